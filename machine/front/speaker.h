// The speaker: a square wave queued on the host's audio device, so the
// program never waits for it. Without a device the beep is only logged.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace front {

class Speaker {
public:
    void sound(unsigned hz, unsigned ms);
    // What was queued is heard to its end first.
    void close();

private:
    SDL_AudioDeviceID audio_ = 0;
    int rate_ = 0;
    bool tried_ = false;
    std::vector<int16_t> wave_;

    void open();
};

}  // namespace front
