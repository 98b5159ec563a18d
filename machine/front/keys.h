// A keystroke as the hand gives it to a machine: a printable character, Ctrl
// with a letter, or a key of its own. Front ends hand keys over in this form;
// the names are the input scripts' (and the recorder's) way of writing them.
#pragma once

#include <cstdint>
#include <string>

namespace front {

struct Key {
    enum Kind : uint8_t {
        none,
        character,       // n: the character (Space is ' '); the keyboards have printable ASCII
        ctrl,            // n: the letter 'A'..'Z'; Ctrl-C is the break
        function,        // n: 1..12
        shift_function,  // n: 1..10
        up, down, left, right, home, end, pg_up, pg_dn, ins, del,
        shift_home,
        enter, esc, backspace, tab,
        ctrl_break,
    };
    Kind kind = none;
    uint8_t n = 0;

    bool operator==(const Key&) const = default;
    // Ctrl-C and Ctrl-Break put nothing into a key buffer: they raise the break.
    bool is_break() const { return kind == ctrl_break || (kind == ctrl && n == 'C'); }
};

// The key an input script names ("a", "F5", "S-F1", "Ctrl-X", "PgUp",
// "Space"...); kind none for a name that is no key.
Key key_from_name(const std::string& name);
// The name key_from_name reads back as `k` ("Space" for ' ').
std::string key_name(Key k);

}  // namespace front
