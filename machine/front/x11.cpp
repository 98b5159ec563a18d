// An X server that goes away must end the program, not leave it spinning in
// Xlib or dying inside it: the lost connection becomes a close request, as
// the close button is (the window notices display_lost and asks), and the
// window is never touched again. Xlib is reached through the symbols SDL
// already loaded, so nothing more is linked.
#include "machine/front/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include "machine/dos/dos.h"

namespace front {

namespace {

volatile bool lost = false;

}  // namespace

bool display_lost() { return lost; }

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

int on_x_io_error(Display*) {
    if (!lost) {
        lost = true;
        const char msg[] = "the connection to the display was lost: ending as Exit does\n";
        (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
    }
    return 0;
}

void on_x_io_exit(Display*, void*) {
    // Returning lets the program run on without the display.
}

// A request that fails (one about a window being taken down, say) is no
// reason to end the program, which Xlib's own handler would do from inside
// the call.
int on_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib's handler is set before SDL opens the display as well: SDL puts back
// the handler it found there when it closes the display, and the requests
// that closing flushes may fail too (a window already gone).
void quiet_x_errors_early() {
    using SetError = XErrorHandler (*)(XErrorHandler);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (!x11) return;  // no X here: SDL will not use it either
    if (auto set_error = reinterpret_cast<SetError>(dlsym(x11, "XSetErrorHandler"))) set_error(on_x_error);
}

void watch_x_connection(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SetIo = XIOErrorHandler (*)(XIOErrorHandler);
    using SetIoExit = void (*)(Display*, void (*)(Display*, void*), void*);
    using SetError = XErrorHandler (*)(XErrorHandler);
    if (auto set_error = reinterpret_cast<SetError>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"))) set_error(on_x_error);
    auto set_io = reinterpret_cast<SetIo>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    auto set_io_exit = reinterpret_cast<SetIoExit>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    // Without the exit handler (Xlib before 1.7) Xlib would end the process
    // from inside itself; its own message and exit are kept then.
    if (!set_io || !set_io_exit) return;
    set_io(on_x_io_error);
    set_io_exit(info.info.x11.display, on_x_io_exit, nullptr);
}
bool wait_x(SDL_Window* w, int ms) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using Pending = int (*)(Display*);
    static const auto pending = reinterpret_cast<Pending>(dlsym(RTLD_DEFAULT, "XPending"));
    if (!pending) return false;
    Display* d = info.info.x11.display;
    // Events Xlib has read already (with a reply, say) would never wake the
    // poll below; XPending also sends the requests still buffered, so the
    // server is not left waiting for them while the window sleeps.
    if (pending(d) > 0 || display_lost()) return true;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {dos::signal_fd(), POLLIN, 0}};
    ::poll(fds, fds[1].fd >= 0 ? 2 : 1, ms < 0 ? -1 : ms);
    dos::drain_signal_fd();
    return true;
}
#else
void quiet_x_errors_early() {}
void watch_x_connection(SDL_Window*) {}
bool wait_x(SDL_Window*, int) { return false; }
#endif

}  // namespace front
