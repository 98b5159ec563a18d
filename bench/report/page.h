// The recognition reports' page: each report writes its tables between marks
// of its own, and the words written around them by hand stay.
#pragma once

#include <string>

// The page with `tables` between "<!-- REPORT: begin -->" and
// "<!-- REPORT: end -->" (each a line); a page without both marks gets them,
// with the tables, at its end.
std::string Spliced(const std::string& page, const std::string& report, const std::string& tables);
// The same on the file at `path` (made when missing); false when it cannot
// be written.
bool WriteTables(const std::string& path, const std::string& report, const std::string& tables);
// v with `digits` digits after the point.
std::string Fixed(double v, int digits);
