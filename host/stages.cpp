/*
 * Stages holds one function slot per stage, in an array indexed by the enum. add fills a slot and
 * returns a Handle that empties it again on destruction or reset. run calls the filled slots in
 * enum order until one sets `ended`.
 */
#include "host/stages.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace app {

const char* stageName(Stage stage) {
    switch (stage) {
        case Stage::TraceCheck: return "TraceCheck";
        case Stage::Input: return "Input";
        case Stage::Skip: return "Skip";
        case Stage::Record: return "Record";
        case Stage::Count: return "Count";
        case Stage::Stats: return "Stats";
        case Stage::Present: return "Present";
        case Stage::Pace: return "Pace";
        case Stage::Pause: return "Pause";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// The source handle is left empty, so its destructor does not clear the stage that now belongs to
// this handle.
Stages::Handle::Handle(Handle&& other) noexcept
    : stages_(std::exchange(other.stages_, nullptr)), stage_(other.stage_) {}

Stages::Handle& Stages::Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        // Releases any stage this handle already held before it takes the other one.
        reset();
        stages_ = std::exchange(other.stages_, nullptr);
        stage_ = other.stage_;
    }
    return *this;
}

Stages::Handle::~Handle() { reset(); }

void Stages::Handle::reset() {
    // stages_ is nulled before the slot is cleared, so a second reset or the destructor does
    // nothing.
    if (stages_) std::exchange(stages_, nullptr)->slot(stage_) = nullptr;
}

Stages::Handle Stages::add(Stage stage, Function function) {
    if (slot(stage)) throw std::logic_error(std::string("the refresh stage ") + stageName(stage) + " is taken");
    slot(stage) = std::move(function);
    return Handle(this, stage);
}

void Stages::run(Refresh& refresh) const {
    for (const Function& function : functions_) {
        if (!function) continue;
        function(refresh);
        // Stages later than the one that set `ended` are not called at this refresh.
        if (refresh.ended) return;
    }
}

void Stages::run(platform::Machine& machine, const platform::mpInformation& info) const {
    Refresh refresh{machine, info};
    run(refresh);
}

}  // namespace app
