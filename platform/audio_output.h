#pragma once
// The sound card as the music sees it: a device that pulls samples on its own thread. The window's
// SDL audio and the page's WebAudio implement it; the streamed music player drives it.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// An audio device that pulls samples on its own thread.
class AudioOutput {
public:
    using Source = std::function<void(std::int16_t* interleavedStereo, std::size_t frames)>;
    virtual ~AudioOutput() = default;
    // Starts pulling: `source` is called from the device's thread until stop() returns.
    virtual void start(Source source) = 0;
    // Stops pulling; after return `source` is never called again.
    virtual void stop() = 0;
    // Frames the listener has heard so far: frames pulled minus those still on their way out
    // (the output latency). May be called from any thread.
    virtual std::uint64_t heardFrames() = 0;
    // Times the device ran dry (pulled too late to play on without a gap) since it was opened.
    virtual std::uint64_t underruns() { return 0; }
    // True once the device has gone (unplugged, its server stopped): it pulls no more.
    virtual bool lost() { return false; }
};

}  // namespace platform
