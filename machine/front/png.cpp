// Snapshots: the screen as an 8-bit indexed PNG, each pixel its colour index.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "machine/front/front.h"

namespace front {

namespace {

// Kept apart from anything with a destructor: libpng reports errors by
// longjmp back here.
bool write_rows(FILE* f, int width, int height, int colours, const uint8_t (*rgb)[3], uint8_t** rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below lands here a second time with setjmp nonzero, so this one
    // branch frees both structures for every failure after the first allocation.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // Only the first `colours` entries are filled, and PLTE is told that same count, so the rest
    // are never read.
    for (int i = 0; i < colours; ++i) palette[i] = png_color{rgb[i][0], rgb[i][1], rgb[i][2]};
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const Machine& m) {
    std::vector<uint8_t> px(std::size_t(m.width) * std::size_t(m.height));
    m.screen(px.data());
    uint8_t rgb[256][3] = {};
    m.palette(rgb);
    // The count is held to 1..256, the size of both palette arrays and what an 8-bit PNG can
    // index: 0 becomes 1, 300 becomes 256.
    int colours = m.colours < 1 ? 1 : m.colours > 256 ? 256 : m.colours;
    std::vector<uint8_t*> rows(std::size_t(m.height));
    // The row pointers point into px, which must stay unresized until the write is over.
    for (int y = 0; y < m.height; ++y) rows[std::size_t(y)] = px.data() + std::size_t(y) * std::size_t(m.width);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = write_rows(f, m.width, m.height, colours, rgb, rows.data());
    // fclose stands first so that it runs even after a failed write; buffered data may also fail
    // only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace front
