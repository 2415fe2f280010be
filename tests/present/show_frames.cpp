/*
 * Runs the show headless, deterministic and without sound on the bundled data, and a hook on the
 * Record stage copies the machine's 320 x 400 picture, DAC table, refresh and scene whenever the
 * refresh count equals the next refresh asked for. After the last one it asks the machine to quit.
 * A show that ends first makes the call throw.
 */
#include "show_frames.h"

#include <sstream>
#include <stdexcept>

#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"

namespace presenttest {

std::vector<Frame> showFrames(const std::vector<std::uint64_t>& refreshes) {
    app::Options options;
    options.showArgs = {"nosound"};
    options.deterministic = true;
    options.headless = true;
    std::ostringstream errors;
    app::Session session(options, nullptr, errors, DEMO33_BUNDLED_DIR);
    if (session.prepare() != 0) throw std::runtime_error("the show cannot run: " + errors.str());
    std::vector<Frame> frames;
    // The frames are taken where a recording takes its own.
    const auto take = session.stages().add(app::Stage::Record, [&](app::Refresh& r) {
        platform::Machine& m = r.machine;
        // Only the next entry of the list is compared, so the list must be ascending: a later
        // entry is not looked at until every earlier one has been taken.
        if (frames.size() == refreshes.size() || m.refreshCount != refreshes[frames.size()]) return;
        Frame f;
        f.refresh = m.refreshCount;
        f.scene = m.scene;
        f.indices.resize(320 * 400);
        m.picture(f.indices.data());
        f.dac = m.dac.table();
        frames.push_back(std::move(f));
        if (frames.size() == refreshes.size()) m.quitRequested = true;
    });
    session.run(session.deterministicLoader());
    if (frames.size() != refreshes.size()) throw std::runtime_error("the show ended before the last refresh asked for");
    return frames;
}

std::vector<std::uint64_t> refreshesAcrossTheShow() {
    std::vector<std::uint64_t> r;
    // 300, 900, and so on up to 7,200: twelve refreshes, 600 apart.
    for (std::uint64_t n = 300; n < 7500; n += 600) r.push_back(n);
    return r;
}

}  // namespace presenttest
