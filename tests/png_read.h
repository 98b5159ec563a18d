// Reads an 8-bit indexed PNG back as its colour indexes and palette, for
// tests that look at snapshots the way a person would.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// Decodes a PNG through libpng into one byte per pixel, rows packed without padding, so in a
// picture 640 wide at(3, 2) is px[2 * 640 + 3] = px[1283]; at checks no bounds. A PNG of another
// colour type or depth still gives true, but with indexed false and px all zero.
struct IndexedPng {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> px;
    std::vector<png_color> palette;
    int at(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

inline bool read_indexed_png(const std::string& path, IndexedPng* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Given no error handler, libpng reports a fatal error in a later call by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out->width = int(png_get_image_width(png, info));
    out->height = int(png_get_image_height(png, info));
    out->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
    png_colorp pal = nullptr;
    int n = 0;
    // pal points into memory that info owns, hence the copy.
    if (png_get_PLTE(png, info, &pal, &n)) out->palette.assign(pal, pal + n);
    out->px.assign(std::size_t(out->width) * std::size_t(out->height), 0);
    std::vector<png_bytep> rows(std::size_t(out->height));
    for (int y = 0; y < out->height; ++y) rows[std::size_t(y)] = out->px.data() + std::size_t(y) * std::size_t(out->width);
    // Only 8-bit indexed rows fit px's one byte per pixel; RGB rows would overrun it.
    if (out->indexed) png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}
