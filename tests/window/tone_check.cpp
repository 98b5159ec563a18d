// What came out of the speaker, from the sound SDL's disk audio driver
// wrote (16-bit signed little-endian samples, one channel): one line for
// each tone, its length in milliseconds and its pitch in Hz. Silence of 20
// ms or more parts two tones.
// Usage: tone_check FILE RATE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tone_check FILE RATE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long rate = std::atol(argv[2]), gap = rate / 50;
    const long n = long(d.size() / 2);
    auto sample = [&](long i) { return int16_t(uint8_t(d[2 * i]) | uint8_t(d[2 * i + 1]) << 8); };
    long i = 0;
    while (i < n) {
        while (i < n && sample(i) == 0) ++i;
        if (i == n) break;
        long start = i, last = i, flips = 0, first_flip = 0, last_flip = 0;
        int sign = sample(i) > 0;
        for (; i < n && i - last < gap; ++i) {
            if (sample(i) == 0) continue;
            if ((sample(i) > 0) != sign) {
                sign = !sign;
                if (flips++ == 0) first_flip = i;
                last_flip = i;
            }
            last = i;
        }
        const long len = last - start + 1, span = last_flip - first_flip;
        // A square wave turns twice a period: the pitch from the turns
        // between the first and the last.
        const long hz = span > 0 ? ((flips - 1) * rate + span) / (2 * span) : 0;
        std::printf("%ld ms %ld Hz\n", (len * 1000 + rate / 2) / rate, hz);
    }
    return 0;
}
