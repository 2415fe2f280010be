#pragma once
// A recording as OUT/000000.png, OUT/000001.png, ... and OUT/music.wav: every frame lossless and
// easy to pick out, no ffmpeg needed. OUT may exist already if it is empty or holds only an
// earlier recording, which is replaced when this one is finished. Frames are written to a hidden
// folder inside OUT first and moved into place by finish(), so a folder never holds half of one
// recording and half of another.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/record/frame_sink.h"
#include "app/record/wav_writer.h"

namespace app {

class PngFolderSink : public FrameSink {
public:
    PngFolderSink(std::filesystem::path out, Size size);
    ~PngFolderSink() override;

    void video(const std::uint8_t* rgb) override;
    void audio(const std::int16_t* stereo, std::size_t frames) override;
    void finish() override;
    void discard() override;
    std::filesystem::path destination() const override { return out_; }

    static std::string frameName(std::uint64_t n);  // "000042.png"

private:
    std::filesystem::path out_, staging_;
    Size size_;
    bool createdOut_ = false;
    bool done_ = false;
    std::uint64_t frames_ = 0;
    WavWriter wav_;
};

}  // namespace app
