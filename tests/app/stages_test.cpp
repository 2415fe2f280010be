/*
 * Tests app::Stages, the set of functions one refresh runs through. add() gives a stage its single
 * function and returns a Handle that keeps it registered. run() calls the registered functions in
 * the fixed order listed in kAll, whatever order they were added in, and a function that sets
 * Refresh::ended stops the stages after it. Log records which stages ran during one refresh.
 */
#include "host/stages.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace {

using app::Stage;
using app::Stages;

// The order documented in host/stages.h.
constexpr Stage kAll[] = {Stage::TraceCheck, Stage::Input,   Stage::Skip, Stage::Record, Stage::Count,
                          Stage::Stats,      Stage::Present, Stage::Pace, Stage::Pause};
// If kStageCount changes, this no longer compiles until kAll lists the new stages.
static_assert(std::size(kAll) == app::kStageCount);

// A refresh of a bare machine, the names of the stages that ran in the order they ran.
struct Log {
    // The stage functions here ignore the machine and its information, but run() needs both for
    // every refresh.
    platform::Machine machine;
    platform::mpInformation info;
    std::vector<std::string> ran;

    // The function captures this, so each test declares its Log before its Stages, and the Log
    // outlives every registered function.
    Stages::Function stage(Stage s) {
        return [this, s](app::Refresh&) { ran.emplace_back(app::stageName(s)); };
    }
    // The record is cleared first, so the result holds only this refresh's stage names.
    std::vector<std::string> refresh(const Stages& stages) {
        ran.clear();
        stages.run(machine, info);
        return ran;
    }
};

std::vector<std::string> names(std::initializer_list<Stage> stages) {
    std::vector<std::string> out;
    for (const Stage s : stages) out.emplace_back(app::stageName(s));
    return out;
}

TEST(Stages, RunInTheirOrderWhateverTheOrderTheyWereAddedIn) {
    Log log;
    Stages stages;
    std::vector<Stages::Handle> handles;
    // The stages are added in a scrambled order on purpose.
    for (const Stage s : {Stage::Pause, Stage::Record, Stage::TraceCheck, Stage::Pace, Stage::Input, Stage::Stats,
                          Stage::Skip, Stage::Present, Stage::Count})
        handles.push_back(stages.add(s, log.stage(s)));
    std::vector<std::string> documented;
    for (const Stage s : kAll) documented.emplace_back(app::stageName(s));
    EXPECT_EQ(log.refresh(stages), documented);
}

// A recorder that ends takes its stage with it; the others run on, in their order, and the stage
// can be taken again.
TEST(Stages, RemovingOneLeavesTheOthers) {
    Log log;
    Stages stages;
    auto input = stages.add(Stage::Input, log.stage(Stage::Input));
    auto pace = stages.add(Stage::Pace, log.stage(Stage::Pace));
    {
        // When this block ends, the handle is destroyed and the Record stage is removed.
        const auto record = stages.add(Stage::Record, log.stage(Stage::Record));
        EXPECT_EQ(log.refresh(stages), names({Stage::Input, Stage::Record, Stage::Pace}));
    }
    EXPECT_FALSE(stages.has(Stage::Record));
    EXPECT_EQ(log.refresh(stages), names({Stage::Input, Stage::Pace}));

    // A handle moved on keeps the stage; the one it came from removes nothing.
    Stages::Handle kept;
    {
        auto moved = std::move(input);
        kept = std::move(moved);
    }
    // A handle that has been moved from is empty, and destroying it removed nothing, so Input
    // still runs until kept.reset().
    EXPECT_FALSE(input);
    EXPECT_EQ(log.refresh(stages), names({Stage::Input, Stage::Pace}));
    kept.reset();
    EXPECT_EQ(log.refresh(stages), names({Stage::Pace}));

    // A stage that has been freed can be taken again.
    const auto again = stages.add(Stage::Record, log.stage(Stage::Record));
    EXPECT_EQ(log.refresh(stages), names({Stage::Record, Stage::Pace}));
}

TEST(Stages, AStageEndingTheRefreshStopsTheRest) {
    Log log;
    Stages stages;
    bool skipping = true;
    const auto input = stages.add(Stage::Input, log.stage(Stage::Input));
    const auto skip = stages.add(Stage::Skip, [&](app::Refresh& r) {
        log.ran.emplace_back("Skip");
        // Skip ends the refresh while skipping is true, so Present runs only after skipping
        // becomes false.
        r.ended = skipping;
    });
    const auto present = stages.add(Stage::Present, log.stage(Stage::Present));
    EXPECT_EQ(log.refresh(stages), names({Stage::Input, Stage::Skip}));
    skipping = false;
    EXPECT_EQ(log.refresh(stages), names({Stage::Input, Stage::Skip, Stage::Present}));
}

TEST(Stages, EachStageHasOneFunction) {
    Log log;
    Stages stages;
    const auto first = stages.add(Stage::Present, log.stage(Stage::Present));
    try {
        // A second function for the same stage throws std::logic_error and leaves the first
        // function in place.
        const auto second = stages.add(Stage::Present, log.stage(Stage::Present));
        ADD_FAILURE() << "a second Present was taken";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "the refresh stage Present is taken");
    }
    EXPECT_EQ(log.refresh(stages), names({Stage::Present}));
}

}  // namespace
