// The real talm command run in a folder, for the tests of what it prints, the
// status it ends with and the files it leaves. TALM_TALM is its path.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace e2e {

// `args` go to the shell as they stand (quote what needs it).
inline Result Talm(const std::string& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir + "' && '" TALM_TALM "' " + args + " >talm.out 2>talm.err";
    const int s = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = read_file(dir + "/talm.out");
    r.err = read_file(dir + "/talm.err");
    return r;
}

// An 8-bit grey PNG, `shade(x, y)` its pixels, for the images talm reads.
inline bool WriteGreyPng(const std::string& path, int w, int h, const std::function<int(int, int)>& shade) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(w > 0 ? w : 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[std::size_t(x)] = png_byte(shade(x, y));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace e2e
