#pragma once
// A recording as a video made by ffmpeg: .mp4 (H.264 + AAC, for sharing) or .mkv (lossless FFV1
// + FLAC, for archiving). ffmpeg writes under a short hidden temporary name beside OUT
// (".demo33-recording-PID.mp4"); finish() renames it into place once ffmpeg has succeeded.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/record/frame_sink.h"

namespace app {

class FfmpegProcess;

class FfmpegSink : public FrameSink {
public:
    // Throws RecordError when ffmpeg is not installed (naming the folder alternative) or cannot
    // be started.
    // A wait on ffmpeg ends soon after `cancel` (may be null) is set.
    FfmpegSink(std::filesystem::path out, RecordFormat format, int fps, Size size,
               const std::atomic<bool>* cancel = nullptr);
    ~FfmpegSink() override;

    void video(const std::uint8_t* rgb) override;
    void audio(const std::int16_t* stereo, std::size_t frames) override;
    void finish() override;
    void discard() override;
    std::filesystem::path destination() const override { return out_; }

private:
    std::filesystem::path out_, temp_;
    std::size_t frameBytes_;
    std::unique_ptr<FfmpegProcess> process_;
    bool done_ = false;
};

}  // namespace app
