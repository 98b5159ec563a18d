// Key names as input scripts write them.
#include "machine/front/keys.h"

namespace front {

namespace {

// One table serves both directions: key_from_name searches it by name, key_name by kind. The kinds
// that carry a value in n are built and spelled in code instead, so a new key without a value
// needs only its row here.
struct Named {
    const char* name;
    Key::Kind kind;
};

constexpr Named NAMED[] = {
    {"Up", Key::up},         {"Down", Key::down},   {"Left", Key::left},
    {"Right", Key::right},   {"Home", Key::home},   {"End", Key::end},
    {"PgUp", Key::pg_up},    {"PgDn", Key::pg_dn},  {"Ins", Key::ins},
    {"Del", Key::del},       {"S-Home", Key::shift_home},
    {"Enter", Key::enter},   {"Esc", Key::esc},     {"Backspace", Key::backspace},
    {"Tab", Key::tab},       {"Ctrl-Break", Key::ctrl_break},
};

// "F1".."F12" without a leading zero; 0 for anything else.
int function_number(const std::string& s) {
    if (s.size() < 2 || s.size() > 3 || s[0] != 'F' || s[1] < '1' || s[1] > '9') return 0;
    if (s.size() == 2) return s[1] - '0';
    // Only 10, 11 and 12 pass: "F12" gives 10 + 2, while "F13" and "F20" give 0.
    if (s[1] != '1' || s[2] < '0' || s[2] > '2') return 0;
    return 10 + s[2] - '0';
}

}  // namespace

Key key_from_name(const std::string& name) {
    // Which characters a keyboard has is the keyboard's to say.
    if (name.size() == 1) return {Key::character, uint8_t(name[0])};
    if (name == "Space") return {Key::character, ' '};
    for (const Named& k : NAMED)
        if (name == k.name) return {k.kind, 0};
    // "Ctrl-Break" has already matched in the table, and a small letter as in "Ctrl-x" ends as no
    // key.
    if (name.size() == 6 && name.compare(0, 5, "Ctrl-") == 0 && name[5] >= 'A' && name[5] <= 'Z')
        return {Key::ctrl, uint8_t(name[5])};
    if (int f = function_number(name)) return {Key::function, uint8_t(f)};
    // The prefix match proves at least two characters, so substr(2) cannot throw.
    if (name.compare(0, 2, "S-") == 0)
        if (int f = function_number(name.substr(2)); f >= 1 && f <= 10) return {Key::shift_function, uint8_t(f)};
    return {};
}

// HEAD then TAIL, appended in place: GCC 12 warns of an overlapping copy
// (-Wrestrict, a false alarm) in the inlined "literal" + string.
static std::string joined(std::string head, const std::string& tail) {
    head += tail;
    return head;
}

std::string key_name(Key k) {
    switch (k.kind) {
    case Key::none: return "";
    case Key::character: return k.n == ' ' ? "Space" : std::string(1, char(k.n));
    case Key::ctrl: return joined("Ctrl-", std::string(1, char(k.n)));
    case Key::function: return joined("F", std::to_string(k.n));
    case Key::shift_function: return joined("S-F", std::to_string(k.n));
    default: break;
    }
    for (const Named& n : NAMED)
        if (n.kind == k.kind) return n.name;
    return "";
}

}  // namespace front
