/*
 * Rebuilds a page in memory around one report's fresh tables, then writes the whole file back.
 */
#include "page.h"

#include <cstdio>
#include <fstream>
#include <iterator>

std::string Spliced(const std::string& page, const std::string& report, const std::string& tables)
{
    const std::string first = "<!-- " + report + ": begin -->\n", last = "<!-- " + report + ": end -->\n";
    const size_t begin = page.find(first);
    // The end mark is searched for only after the begin mark, so a stray earlier one is ignored.
    const size_t end = begin == std::string::npos ? begin : page.find(last, begin);
    if (end == std::string::npos) return page + (page.empty() ? "" : "\n") + first + tables + last;
    return page.substr(0, begin + first.size()) + tables + page.substr(end);
}

bool WriteTables(const std::string& path, const std::string& report, const std::string& tables)
{
    std::string page;
    // Read in full first, because opening the ofstream empties the file; a missing file leaves the
    // page empty.
    if (std::ifstream old(path, std::ios::binary); old) page.assign(std::istreambuf_iterator<char>(old), {});
    std::ofstream file(path, std::ios::binary);
    file << Spliced(page, report, tables);
    return bool(file.flush());
}

std::string Fixed(double v, int digits)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}
