/*
 * Plays 16-bit stereo through an SDL audio device whose thread calls callback(), which fills each
 * buffer from the source given to start() or with silence, then counts pulled frames and late
 * pulls under mutex_. heardFrames() turns the pulled count plus the time since the last pull into
 * an estimate of what has been heard, through estimateHeard(), and never lets it go back. start()
 * resets the counters before unpausing; stop() pauses, then waits out a running callback before
 * dropping the source.
 */
#include "app/sdl_audio.h"

#include <SDL.h>

#include <algorithm>

#include "app/os.h"

namespace app {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(int sampleRate, std::string& error) {
    // ALSA and the sound servers print several lines of their own while SDL probes for a device
    // that is not there; the user gets our one line with SDL's reason instead.
    QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The object exists before the device opens because its address is the callback's userdata.
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput);
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = out.get();
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device may grant a buffer size other than 1024; the underrun threshold and the heard
    // estimate use the granted one.
    out->bufferFrames_ = have.samples;
    out->sampleRate_ = sampleRate;  // SDL converts to the device's own rate
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto& out = *static_cast<SdlAudioOutput*>(self);
    // One frame is two 16-bit samples, so 4096 bytes are 1024 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t));
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    if (out.source_) {
        out.source_(samples, frames);
    } else {
        std::fill(samples, samples + 2 * frames, std::int16_t{0});
    }
    std::lock_guard<std::mutex> lock(out.mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Two buffers are in flight: a pull that comes later than both last has left a gap.
    if (out.pulled_ > 0 && now - out.lastPull_ > std::chrono::microseconds(2ull * out.bufferFrames_ * 1000000 /
                                                                           static_cast<std::uint64_t>(out.sampleRate_)))
        ++out.underruns_;
    out.pulled_ += frames;
    out.lastPull_ = now;
}

void SdlAudioOutput::start(Source source) {
    // The device lock keeps the callback from running while source_ is replaced and the counters
    // start over from zero.
    SDL_LockAudioDevice(device_);
    source_ = std::move(source);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pulled_ = 0;
        heard_ = 0;
        lastPull_ = std::chrono::steady_clock::now();
    }
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::stop() {
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);  // waits for a running callback to finish
    source_ = nullptr;
    SDL_UnlockAudioDevice(device_);
}

std::uint64_t SdlAudioOutput::underruns() {
    std::lock_guard<std::mutex> lock(mutex_);
    return underruns_;
}

bool SdlAudioOutput::lost() { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

std::uint64_t estimateHeard(std::uint64_t pulled, std::uint32_t bufferFrames, std::uint64_t sinceLastPull,
                            std::uint64_t previous) {
    // Example: pulled 10240, buffer 1024, 500 frames since the last pull: base 8192, ceiling 9216,
    // giving 8692 unless `previous` was already higher.
    const std::uint64_t inFlight = 2ull * bufferFrames;
    const std::uint64_t base = pulled > inFlight ? pulled - inFlight : 0;
    const std::uint64_t ceiling = pulled > bufferFrames ? pulled - bufferFrames : 0;
    return std::max(previous, std::min(base + sinceLastPull, ceiling));
}

std::uint64_t SdlAudioOutput::heardFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto since = std::chrono::steady_clock::now() - lastPull_;
    // 10 ms since the last pull at 44,100 Hz adds 441 frames.
    const auto grown = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count() *
                                                  sampleRate_ / 1000000);
    heard_ = estimateHeard(pulled_, bufferFrames_, grown, heard_);
    return heard_;
}

}  // namespace app
