#pragma once
// What happens at a refresh, step by step. The machine calls its one refresh callback (which the
// session sets) after the music has reported the position and before the queued keys are delivered
// and the trace line is written; the session then runs the stages below, one function each, always
// in this order:
//
//   TraceCheck  the session: a trace write that failed asks the show to leave (by its abort path)
//   Input       the front end: the window's events or the page's commands and keys; while the
//               show fast-forwards, this is also where the window or page stays responsive
//   Skip        the session: while the show fast-forwards to a scene the refresh ends here (nothing
//               after this is run); otherwise it notes whether this refresh resumes the show
//   Record      --record: the picture becomes one video frame
//   Count       --timedemo: the refresh is counted for its scene
//   Stats       --stats (window, headless): the interval since the last refresh, the music's lag
//   Present     the front end: the picture shown in the window or on the page (where the page's
//               audio is also topped up)
//   Pace        the front end: waiting until the next refresh is due (or the browser's turn)
//   Pause       the front end: holding the refresh while the show is paused
//
// A stage is added in one place (the session's constructor for its own two, the front end's run
// function for the others) and removed when the handle add() returned goes away, which must be
// before the Stages do. Each stage has at most one function.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {
class Machine;
struct mpInformation;
}  // namespace platform

namespace app {

enum class Stage : std::uint8_t { TraceCheck, Input, Skip, Record, Count, Stats, Present, Pace, Pause };
inline constexpr std::size_t kStageCount = 9;
static_assert(static_cast<std::size_t>(Stage::Pause) + 1 == kStageCount);

// The name of a stage as written above ("TraceCheck", ...).
const char* stageName(Stage stage);

// One refresh as the stages see it.
struct Refresh {
    platform::Machine& machine;
    const platform::mpInformation& info;
    // The first refresh played after the start, a skip or a pause (set by the Skip stage): a
    // schedule or a timing starts again here.
    bool resumed = false;
    // Set by a stage: the stages after it are not run at this refresh.
    bool ended = false;
};

class Stages {
public:
    using Function = std::function<void(Refresh&)>;

    // Removes its stage when it goes away (or is reset); empty when default-made or moved from.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        void reset();
        explicit operator bool() const { return stages_ != nullptr; }

    private:
        friend class Stages;
        Handle(Stages* stages, Stage stage) : stages_(stages), stage_(stage) {}
        Stages* stages_ = nullptr;
        Stage stage_ = Stage::TraceCheck;
    };

    Stages() = default;
    Stages(const Stages&) = delete;
    Stages& operator=(const Stages&) = delete;

    // Runs `function` at every refresh, at its stage's place, until the handle goes away. A stage
    // already taken is a mistake of the program: std::logic_error naming it. Not to be called
    // from inside a stage.
    [[nodiscard]] Handle add(Stage stage, Function function);
    bool has(Stage stage) const { return static_cast<bool>(slot(stage)); }

    // Runs the stages in their order, up to the end or to the one that ends the refresh.
    void run(Refresh& refresh) const;
    void run(platform::Machine& machine, const platform::mpInformation& info) const;

private:
    Function& slot(Stage stage) { return functions_[static_cast<std::size_t>(stage)]; }
    const Function& slot(Stage stage) const { return functions_[static_cast<std::size_t>(stage)]; }

    std::array<Function, kStageCount> functions_;
};

}  // namespace app
