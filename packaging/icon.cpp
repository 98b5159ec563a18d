// talm_icon: an application icon cut from a snapshot of the program's own
// screen, scaled by averaging the area each icon pixel covers, so the pen's
// lines stay dark and the colours stay the machine's.
//
//   talm_icon SNAPSHOT.png X Y SIDE SIZE ICON.png    cut SIDE x SIDE at (X, Y), scale to SIZE
//   talm_icon --same A.png B.png                    status 0 when the pixels are the same
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<png_byte> px;  // 3 bytes a pixel, rows top down
};

bool Load(const char* path, Rgb* out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) return false;
    img.format = PNG_FORMAT_RGB;
    out->width = int(img.width);
    out->height = int(img.height);
    out->px.assign(PNG_IMAGE_SIZE(img), 0);
    return png_image_finish_read(&img, nullptr, out->px.data(), 0, nullptr) != 0;
}

bool Save(const char* path, const Rgb& in) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(in.width);
    img.height = png_uint_32(in.height);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path, 0, in.px.data(), 0, nullptr) != 0;
}

// How much of source pixel [i, i+1) lies in [lo, hi), in source pixels.
double Overlap(int i, double lo, double hi) {
    const double a = i > lo ? i : lo, b = i + 1 < hi ? i + 1 : hi;
    return b > a ? b - a : 0;
}

Rgb Scale(const Rgb& src, int x0, int y0, int side, int size) {
    Rgb out;
    out.width = out.height = size;
    out.px.assign(std::size_t(size) * std::size_t(size) * 3, 0);
    const double step = double(side) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double top = y0 + y * step, left = x0 + x * step;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int sy = int(top); sy < top + step && sy < y0 + side; ++sy)
                for (int sx = int(left); sx < left + step && sx < x0 + side; ++sx) {
                    const double w = Overlap(sy, top, top + step) * Overlap(sx, left, left + step);
                    const png_byte* p = &src.px[(std::size_t(sy) * std::size_t(src.width) + std::size_t(sx)) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                    weight += w;
                }
            png_byte* q = &out.px[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) q[c] = png_byte(sum[c] / weight + 0.5);
        }
    return out;
}

bool Number(const char* s, int* v) {
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    if (!*s || *end || n < 0 || n > 100000) return false;
    *v = int(n);
    return true;
}

int Usage() {
    std::fputs("usage: talm_icon SNAPSHOT.png X Y SIDE SIZE ICON.png\n       talm_icon --same A.png B.png\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--same") == 0) {
        Rgb a, b;
        if (!Load(argv[2], &a) || !Load(argv[3], &b)) {
            std::fprintf(stderr, "talm_icon: cannot read %s or %s\n", argv[2], argv[3]);
            return 2;
        }
        if (a.width != b.width || a.height != b.height) {
            std::fprintf(stderr, "talm_icon: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
            return 1;
        }
        for (std::size_t i = 0; i < a.px.size(); ++i)
            if (a.px[i] != b.px[i]) {
                const std::size_t n = i / 3;
                std::fprintf(stderr, "talm_icon: pixel (%zu, %zu) differs\n", n % std::size_t(a.width), n / std::size_t(a.width));
                return 1;
            }
        return 0;
    }
    int x, y, side, size;
    if (argc != 7 || !Number(argv[2], &x) || !Number(argv[3], &y) || !Number(argv[4], &side) || !Number(argv[5], &size) ||
        side < 1 || size < 1)
        return Usage();
    Rgb snap;
    if (!Load(argv[1], &snap)) {
        std::fprintf(stderr, "talm_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    if (x + side > snap.width || y + side > snap.height) {
        std::fprintf(stderr, "talm_icon: the square lies beyond the %dx%d picture\n", snap.width, snap.height);
        return 1;
    }
    if (!Save(argv[6], Scale(snap, x, y, side, size))) {
        std::fprintf(stderr, "talm_icon: cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}
