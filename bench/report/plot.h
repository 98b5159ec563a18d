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
};

// False when the file cannot be written.
bool PlotCurves(const std::string& path, const std::string& title, const std::vector<Curve>& curves);
// An indexed picture in the VGA's colours (one byte a pixel, row after row).
bool WritePicture(const std::string& path, int width, int height, const uint8_t* px);
