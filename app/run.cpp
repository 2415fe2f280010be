#include "app/run.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/sdl_audio.h"
#include "app/sdl_window.h"
#include "app/signals.h"
#include "demo33/facts.h"
#include "host/keys.h"
#include "host/pacer.h"
#include "host/scenes.h"
#include "host/session.h"
#include "host/snapshots.h"
#include "host/stages.h"
#include "host/stats.h"
#include "host/utf8_path.h"
#include "platform/machine.h"

namespace app {

namespace {

// --fps display on a display that does not say its rate (a virtual one, say): the common rate.
constexpr int kUnknownDisplayRate = 60;

std::chrono::nanoseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::string windowTitle(const Session& session, int fps, const SdlWindow& window) {
    return app::windowTitle(session.sceneIndexNow(), fps, session.paused(), window.filter(), window.drawn());
}

}  // namespace

int makeSnapshots(const Options& givenOptions, std::ostream& out, std::ostream& errors) {
    Options options = givenOptions;
    options.deterministic = true;
    options.headless = true;
    options.showArgs = {"nosound"};
    Session session(options, nullptr, errors);
    QuitSignals signals(session.machine().quitRequested, QuitSignals::SecondSignal::ExitAtOnce);
    if (const int code = session.prepare(); code != 0) return code;
    const auto result = session.run(session.deterministicLoader());
    if (result.exitCode() != 0) return result.exitCode();
    if (result.quitRequested) return 130;
    const auto file =
        pathFromUtf8(*options.makeSnapshots) / ("demo33-" + std::to_string(options.fps) + "fps.snapshots");
    if (session.snapshots().count(true) != kScenes.size() || !session.snapshots().lastRefresh) {
        errors << "demo33: --make-snapshots: the show did not pass every scene start on the deterministic clock\n";
        return 1;
    }
    std::string why;
    if (!session.writeSnapshots(file, why)) {
        errors << "demo33: --make-snapshots: " << why << '\n';
        return 1;
    }
    out << "demo33: wrote " << file.string() << '\n';
    return 0;
}

std::string windowTitle(int scene, int fps, bool paused, present::Filter filter, present::Filter drawn) {
    std::string title = "demo33";
    if (scene >= 0 && static_cast<std::size_t>(scene) < kScenes.size())
        title += " - " + std::string(kScenes[static_cast<std::size_t>(scene)]) + " (" + std::to_string(scene + 1) +
                 "/" + std::to_string(kScenes.size()) + ")";
    title += " - " + (fps > 0 ? std::to_string(fps) + " fps" : std::string("unpaced"));
    title += " - " + std::string(present::filterName(filter));
    if (drawn != filter) title += " (window too small, drawn " + std::string(present::filterName(drawn)) + ")";
    if (paused) title += " - paused";
    return title;
}

int runShow(const Options& givenOptions, std::ostream& out, std::ostream& errors) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and SIGTERM are ours
    Options options = givenOptions;
    if (options.fpsDisplay) {
        std::string error;
        const int rate = SdlWindow::displayRate(error);
        options.fps = rate > 0 ? rate : kUnknownDisplayRate;
        // With no display at all, the window that cannot open is the one thing to say.
        if (rate == 0)
            errors << "demo33: --fps display: cannot read the display's refresh rate (" << error << "); playing at "
                   << options.fps << " refreshes per second\n";
    }
    Session session(options, &out, errors);
    QuitSignals signals(session.machine().quitRequested, QuitSignals::SecondSignal::ExitAtOnce);
    // Every run reads the cache; the runs on the deterministic clock add what they take.
    session.useSnapshotCache(cacheDir(), options.deterministic);
    if (const int code = session.prepare(); code != 0) return code;

    std::unique_ptr<SdlWindow> window;
    if (!options.headless) {
        std::string error;
        window = SdlWindow::open(options, error);
        if (!window) {
            errors << "demo33: cannot open a window (" << error
                   << "). Use --headless to play without a window, or --record OUT to render the show to a video.\n";
            return 1;
        }
        window->onHostKey = [&session](HostKey key) { steer(session, key); };
        window->setTitle(windowTitle(session, options.fps, *window));
    }

    // The sound card, unless the show asked for the silent device or none can be opened.
    auto soundCard = [](std::string& whyNot) -> std::unique_ptr<platform::AudioOutput> {
        std::string error;
        if (auto output = SdlAudioOutput::open(demo33::kSampleRate, error)) return output;
        whyNot = "no audio device (" + error + ")";
        return nullptr;
    };
    auto loader =
        options.deterministic ? session.deterministicLoader() : realTimeLoader(session.module(), soundCard, errors);

    // A deterministic run without a window is not paced: nobody watches it. With a window, the
    // pacer keeps the schedule and the present (with vsync) waits for the display: the show's
    // refresh may wait for the display, the music never does (it plays on its own thread, and
    // the position was taken before the refresh got here).
    Pacer pacer(options.deterministic && !window ? 0 : options.fps);
    // Paced, every refresh is presented (at --fps display, every display refresh gets a new
    // picture) and the window answers at each; unpaced, at most as often as a display can show
    // pictures (and while the show fast-forwards, too).
    const bool presentEvery = pacer.fps() > 0;
    PresentGate inputGate, presentGate;
    RunStats stats;
    std::string title;
    auto showTitle = [&] {
        if (auto now = windowTitle(session, options.fps, *window); now != title)
            window->setTitle(title = std::move(now));
    };

    // The stages of this front end (host/stages.h gives their order).
    Stages& stages = session.stages();
    Stages::Handle inputStage, presentStage, pauseStage, statsStage;
    if (window) {
        inputStage = stages.add(Stage::Input, [&](Refresh& r) {
            if ((presentEvery && !session.skipping()) || inputGate.due()) window->poll(r.machine);
        });
        presentStage = stages.add(Stage::Present, [&](Refresh& r) {
            if (!presentEvery && !presentGate.due()) return;
            showTitle();
            window->present(r.machine);
        });
        pauseStage = stages.add(Stage::Pause, [&](Refresh& r) {
            while (session.paused() && !r.machine.quitRequested && !session.skipping()) {
                showTitle();
                window->poll(r.machine);
                window->present(r.machine);  // keeps an uncovered or resized window drawn
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            showTitle();
        });
    }
    if (options.stats)
        statsStage = stages.add(Stage::Stats, [&](Refresh& r) {
            if (r.resumed) stats.gap();
            stats.refresh(steadyNow());
            stats.lag(session.musicLagMs());
        });
    const auto paceStage = stages.add(Stage::Pace, [&](Refresh& r) {
        if (r.resumed) pacer.restart();
        pacer.wait();
    });

    const auto result = session.run(std::move(loader));
    if (options.stats) {
        stats.setLate(pacer.late());
        stats.setUnderruns(session.audioUnderruns());
        errors << "demo33: " << stats.line() << '\n';
    }
    return result.exitCode();
}

}  // namespace app
