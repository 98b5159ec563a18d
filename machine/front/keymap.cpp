// The window's key map (see keymap.h).
#include "machine/front/keymap.h"

namespace front {

namespace {

// Turns SDL key presses and text characters into the machine's keys, and keeps no state between
// calls. A key press is first tried as a Ctrl-letter by the layout's character, then looked up by
// its place on the keyboard. Printable keys match neither and give kind none, since their
// characters come through the text path instead, so one press is not counted twice.
Key named(Key::Kind k) { return {k, 0}; }

// The keypad's second meanings, when Num Lock is off.
Key keypad(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_KP_8: return named(Key::up);
    case SDL_SCANCODE_KP_2: return named(Key::down);
    case SDL_SCANCODE_KP_4: return named(Key::left);
    case SDL_SCANCODE_KP_6: return named(Key::right);
    case SDL_SCANCODE_KP_7: return named(Key::home);
    case SDL_SCANCODE_KP_1: return named(Key::end);
    case SDL_SCANCODE_KP_9: return named(Key::pg_up);
    case SDL_SCANCODE_KP_3: return named(Key::pg_dn);
    case SDL_SCANCODE_KP_0: return named(Key::ins);
    case SDL_SCANCODE_KP_PERIOD: return named(Key::del);
    default: return {};
    }
}

Key by_place(SDL_Scancode sc, SDL_Keymod mod) {
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return {mod & KMOD_SHIFT ? Key::shift_function : Key::function, uint8_t(sc - SDL_SCANCODE_F1 + 1)};
    // Keypad Enter is not in the keypad table, so it falls through to the switch below; with Num
    // Lock on, the digits find no case there either and are left to text input.
    if (!(mod & KMOD_NUM))
        if (Key k = keypad(sc); k.kind != Key::none) return k;
    switch (sc) {
    case SDL_SCANCODE_F11: return {Key::function, 11};
    case SDL_SCANCODE_F12: return {Key::function, 12};
    case SDL_SCANCODE_UP: return named(Key::up);
    case SDL_SCANCODE_DOWN: return named(Key::down);
    case SDL_SCANCODE_LEFT: return named(Key::left);
    case SDL_SCANCODE_RIGHT: return named(Key::right);
    case SDL_SCANCODE_HOME: return named(Key::home);
    case SDL_SCANCODE_END: return named(Key::end);
    case SDL_SCANCODE_PAGEUP: return named(Key::pg_up);
    case SDL_SCANCODE_PAGEDOWN: return named(Key::pg_dn);
    case SDL_SCANCODE_INSERT: return named(Key::ins);
    case SDL_SCANCODE_DELETE: return named(Key::del);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return named(Key::enter);
    case SDL_SCANCODE_ESCAPE: return named(Key::esc);
    case SDL_SCANCODE_BACKSPACE: return named(Key::backspace);
    case SDL_SCANCODE_TAB: return named(Key::tab);
    case SDL_SCANCODE_PAUSE: return named(Key::ctrl_break);
    case SDL_SCANCODE_SCROLLLOCK: return mod & KMOD_CTRL ? named(Key::ctrl_break) : Key{};
    default: return {};
    }
}

}  // namespace

Key key_of_keydown(const SDL_Keysym& k) {
    SDL_Keymod mod = SDL_Keymod(k.mod);
    SDL_Keycode sym = k.sym;
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
    // Control codes go by the character the layout puts on the key, as text
    // does; Ctrl-C is the break. A layout without Latin letters has them by
    // their place.
    SDL_Scancode sc = k.scancode;
    // The 0x20 to 0x7E test keeps a Latin layout's punctuation on a letter's place from passing as
    // that letter. A Cyrillic key at the place of C has a sym above 0x7E, so its place gives 2,
    // and 'A' + 2 is Ctrl-C.
    int letter = sym >= SDLK_a && sym <= SDLK_z ? int(sym - SDLK_a)
                 : sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z && (sym < 0x20 || sym > 0x7E) ? int(sc - SDL_SCANCODE_A)
                                                                                                : -1;
    // Alt rules this out because AltGr can arrive as Ctrl+Alt, and its characters must stay text.
    if (ctrl && !alt && letter >= 0) return {Key::ctrl, uint8_t('A' + letter)};
    return by_place(sc, mod);
}

Key key_of_text(char c) {
    // Bytes of a multi-byte UTF-8 character fail here whether char is signed or not.
    if (c >= 0x20 && c < 0x7F) return {Key::character, uint8_t(c)};  // the machine has ASCII keys only
    return {};
}

}  // namespace front
