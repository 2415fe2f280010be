/*
 * Each refresh's picture, drawn through the presenter, goes to the sink as one frame, and each
 * block of audio is passed straight through; both are counted.
 */
#include "app/record/recorder.h"

#include <utility>

#include "platform/machine.h"

namespace app {

// rgb_ is sized from the member presenter_, which declaration order builds before it, not from the
// moved-from parameter.
Recorder::Recorder(FrameSink& sink, present::Presenter presenter, std::ostream* progress)
    : sink_(sink),
      presenter_(std::move(presenter)),
      indices_(platform::Vga::kPixels),
      rgb_(static_cast<std::size_t>(presenter_.width()) * static_cast<std::size_t>(presenter_.height()) * 3),
      progress_(progress) {}

void Recorder::frame(const platform::Machine& machine, const platform::mpInformation& info) {
    machine.picture(indices_.data());
    presenter_.present(indices_.data(), machine.dac.table(), rgb_.data());
    sink_.video(rgb_.data());
    ++frames_;
    progress_.update(machine.scene, info.pos, info.row, frames_);
}

void Recorder::audio(const std::int16_t* stereo, std::size_t frames) {
    sink_.audio(stereo, frames);
    audioFrames_ += frames;
}

}  // namespace app
