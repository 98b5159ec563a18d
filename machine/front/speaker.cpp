// The window's speaker through SDL's audio (see speaker.h).
#include "machine/front/speaker.h"

#include <chrono>
#include <thread>

#include "machine/dos/dos.h"
#include "machine/front/quiet.h"

namespace front {

namespace {

uint32_t steady_ms() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void Speaker::sound(unsigned hz, unsigned ms) {
    if (!tried_) open();
    if (audio_ == 0 || hz == 0 || ms == 0) return;
    const uint64_t n = uint64_t(rate_) * ms / 1000;
    wave_.resize(std::size_t(n));
    // The level changes every half period, counted exactly from the
    // sample rate, so the pitch is the one asked for.
    for (uint64_t i = 0; i < n; ++i) wave_[i] = (i * 2 * hz / uint64_t(rate_)) % 2 ? 3000 : -3000;
    SDL_QueueAudio(audio_, wave_.data(), Uint32(n * sizeof(int16_t)));
    SDL_PauseAudioDevice(audio_, 0);
}

void Speaker::open() {
    tried_ = true;
    SDL_LogSetOutputFunction(quiet_sdl_log, nullptr);
    with_stderr_quiet([this] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want = {}, have = {};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        rate_ = have.freq > 0 ? have.freq : want.freq;
    });
    if (audio_ == 0) dos::log("no sound device: the speaker is silent");
}

// Even when the program ends at once (its last bell, say), the device lets
// what was queued go at its own pace.
void Speaker::close() {
    if (audio_ == 0) return;
    const uint32_t bytes_per_s = uint32_t(rate_) * sizeof(int16_t);
    const uint32_t end = steady_ms() + SDL_GetQueuedAudioSize(audio_) * 1000 / bytes_per_s + 200;
    while (SDL_GetQueuedAudioSize(audio_) > 0 && steady_ms() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    with_stderr_quiet([this] {
        SDL_CloseAudioDevice(audio_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    audio_ = 0;
}

}  // namespace front
