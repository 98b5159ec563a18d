// The window's X connection: a server that goes away ends the program as the
// close button does, and a failed request is no reason to end it at all; an
// idle window sleeps on it.
#pragma once

struct SDL_Window;

namespace front {

// Before SDL opens the display.
void quiet_x_errors_early();
// Once the window is there (nothing happens off X).
void watch_x_connection(SDL_Window* w);
// The connection was lost: nothing of the display may be touched again.
bool display_lost();
// Sleeps until the window's X connection has something, a host signal comes
// or `ms` pass (negative: no limit); what came is then SDL's to read. False
// at once, having waited for nothing, when the window is not on X.
bool wait_x(SDL_Window* w, int ms);

}  // namespace front
