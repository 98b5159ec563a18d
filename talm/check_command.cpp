// talm check, the command: the data file loaded as the boards load it, then
// read entry by entry (check.cpp).
#include <cstdio>

#include "moji/moji.h"
#include "talm/check.h"
#include "talm/talm.h"
namespace talm {

int Check(const Args& a) {
    std::string error;
    if (!LoadTable(a.data, &error)) {
        Complain(error);
        return BAD_INPUT;
    }
    if (CharCount == 0) {
        Complain(a.data + ": no entry to check (nothing taught, or not a data file)");
        return BAD_INPUT;
    }
    const CheckReport r = CheckTable();
    const std::string s = a.json ? CheckJson(r) : CheckText(r);
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}

}  // namespace talm
