#pragma once
// Recording the show: every music refresh becomes one video frame (the picture drawn at the
// output size with the chosen filter, host/present/) and the audio rendered for that refresh goes
// with it, so picture and sound stay together to the sample. The recorder only joins the machine to a sink
// (frame_sink.h); what is written, and how, is the sink's concern.
#include <cstdint>
#include <ostream>
#include <vector>

#include "app/record/frame_sink.h"
#include "app/record/progress.h"
#include "host/options.h"
#include "host/present/presenter.h"

namespace platform {
class Machine;
struct mpInformation;
}  // namespace platform

namespace app {

// Joins a machine to a sink: frame() (the Record stage, host/stages.h) draws the picture through
// the presenter and hands it over as one frame; audio() (the music backend's audio sink) passes
// samples through.
class Recorder {
public:
    // `presenter` draws every frame (its size is the frame's); `progress` is where the progress
    // line goes, or null for none.
    Recorder(FrameSink& sink, present::Presenter presenter, std::ostream* progress);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void frame(const platform::Machine& machine, const platform::mpInformation& info);
    void audio(const std::int16_t* stereo, std::size_t frames);
    std::uint64_t frames() const { return frames_; }
    std::uint64_t audioFrames() const { return audioFrames_; }
    void clearProgress() { progress_.clear(); }

private:
    FrameSink& sink_;
    present::Presenter presenter_;
    std::vector<std::uint8_t> indices_, rgb_;
    ProgressBar progress_;
    std::uint64_t frames_ = 0, audioFrames_ = 0;
};

}  // namespace app
