// The window's X connection: a server that goes away ends the program as the
// close button does, and a failed request is no reason to end it at all.
#pragma once

struct SDL_Window;

namespace front {

// Before SDL opens the display.
void quiet_x_errors_early();
// Once the window is there (nothing happens off X).
void watch_x_connection(SDL_Window* w);
// The connection was lost: nothing of the display may be touched again.
bool display_lost();

}  // namespace front
