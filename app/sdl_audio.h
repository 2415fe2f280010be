#pragma once
// The sound card: an SDL audio device at the music's rate, 16-bit stereo, that pulls the module's
// samples on SDL's audio thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio_output.h"

namespace app {

// What the listener has heard, for a device with two buffers of `bufferFrames` in flight: when
// the device pulls a buffer, the one before it starts playing, so everything but those two has
// been heard; from then on it grows with the clock (`sinceLastPull` frames) up to the start of
// the buffer just pulled. Never less than `previous`, so the music never steps back.
std::uint64_t estimateHeard(std::uint64_t pulled, std::uint32_t bufferFrames, std::uint64_t sinceLastPull,
                            std::uint64_t previous);

class SdlAudioOutput : public platform::AudioOutput {
public:
    // Opens the default device at `sampleRate` Hz; nullptr with `error` set when there is none.
    static std::unique_ptr<SdlAudioOutput> open(int sampleRate, std::string& error);
    ~SdlAudioOutput() override;

    void start(Source source) override;
    void stop() override;
    std::uint64_t heardFrames() override;
    std::uint64_t underruns() override;
    // SDL stops a device that has gone (and posts SDL_AUDIODEVICEREMOVED): its status reads
    // stopped, where a device of ours is only ever playing or paused.
    bool lost() override;

private:
    SdlAudioOutput() = default;
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    std::int64_t sampleRate_ = 0;
    std::uint32_t bufferFrames_ = 0;  // the device's buffer: one buffer plays while the next is filled
    Source source_;

    std::mutex mutex_;          // guards the two values below (written on the audio thread)
    std::uint64_t pulled_ = 0;  // frames handed to the device so far
    std::chrono::steady_clock::time_point lastPull_{};
    std::uint64_t heard_ = 0;      // last answer, so the answers never go backwards
    std::uint64_t underruns_ = 0;  // pulls that came after the buffers in flight had run out
};

}  // namespace app
