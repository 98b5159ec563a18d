// The host keyboard as the machine's: keys by their place on the keyboard
// (scan code), whatever the layout prints on them; printable characters come
// as the layout gives them, as text input.
#pragma once

#include <SDL.h>

#include "machine/front/keys.h"

namespace front {

// A key pressed in the window; kind none for one the machine has no key for
// (and for printable keys, which arrive as text).
Key key_of_keydown(const SDL_Keysym& k);
// A character of the window's text input; kind none beyond ASCII.
Key key_of_text(char c);

}  // namespace front
