// The curve of recognition against the number of samples taught, drawn in
// the VGA's 16 colours and the system's own bitmap font, saved as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Curve {
    std::string label;
    int colour;                      // VGA palette index
    std::vector<int> k;              // samples taught per character
    std::vector<double> percent;     // characters read correctly
    // Where each point's figure is written: by default above the first
    // curve's points and below the others'.
    enum class Figures { usual, above, below, none } figures = Figures::usual;
};

// Where the k go across: evenly from 0 to the last tick, or on a scale of
// their logarithm (each doubling the same width) from the first to the last.
struct XAxis {
    std::vector<int> ticks = {1, 2, 3, 4, 5};
    bool log = false;
    std::string label = "samples taught per character (k)";
};

// False when the file cannot be written.
bool PlotCurves(const std::string& path, const std::string& title, const std::vector<Curve>& curves,
                const XAxis& axis = {});
// An indexed picture in the VGA's colours (one byte a pixel, row after row).
bool WritePicture(const std::string& path, int width, int height, const uint8_t* px);
