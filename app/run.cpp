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
#include "host/stats.h"
#include "platform/machine.h"

namespace app {

namespace {

// --fps display on a display that does not say its rate (a virtual one, say): the common rate.
constexpr int kUnknownDisplayRate = 60;

std::chrono::nanoseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// "demo33 · kellik (6/10) · 35 fps", and "paused" while it is.
std::string windowTitle(const Session& session, int fps) {
    std::string title = "demo33";
    if (const int scene = session.sceneIndexNow(); scene >= 0)
        title += " \xC2\xB7 " + std::string(kScenes[static_cast<std::size_t>(scene)]) + " (" +
                 std::to_string(scene + 1) + "/" + std::to_string(kScenes.size()) + ")";
    title += " \xC2\xB7 " + (fps > 0 ? std::to_string(fps) + " fps" : std::string("unpaced"));
    if (session.paused()) title += " \xC2\xB7 paused";
    return title;
}

}  // namespace

int runShow(const Options& givenOptions, std::ostream& out, std::ostream& errors) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and SIGTERM are ours
    Options options = givenOptions;
    if (options.fpsDisplay) {
        std::string error;
        options.fps = SdlWindow::displayRate(error);
        if (options.fps == 0) {
            options.fps = kUnknownDisplayRate;
            errors << "demo33: --fps display: cannot read the display's refresh rate (" << error << "); playing at "
                   << options.fps << " refreshes per second\n";
        }
    }
    Session session(options, &out, errors);
    QuitSignals signals(session.machine().quitRequested, QuitSignals::SecondSignal::ExitAtOnce);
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
        window->setTitle(windowTitle(session, options.fps));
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
    // picture); unpaced, at most as often as a display can show them.
    const bool presentEvery = pacer.fps() > 0;
    PresentGate gate;
    RunStats stats;
    std::string title;
    auto showTitle = [&] {
        if (!window) return;
        if (auto now = windowTitle(session, options.fps); now != title) window->setTitle(title = std::move(now));
    };
    const auto result = session.run(std::move(loader), [&](platform::Machine& m, const platform::mpInformation&) {
        if (session.skipping()) {
            // Fast-forward: nothing shown, no pacing; the window still answers now and then.
            if (window && gate.due()) window->poll(m);
            return;
        }
        if (session.takeResumed()) {
            pacer.restart();
            stats.gap();
        }
        stats.refresh(steadyNow());
        stats.lag(session.musicLagMs());
        if (window && (presentEvery || gate.due())) {
            window->poll(m);
            showTitle();
            window->present(m);
        }
        pacer.wait();
        if (!window) return;
        while (session.paused() && !m.quitRequested && !session.skipping()) {
            showTitle();
            window->poll(m);
            window->present(m);  // keeps an uncovered or resized window drawn
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        showTitle();
    });
    if (options.stats) {
        stats.setLate(pacer.late());
        stats.setUnderruns(session.audioUnderruns());
        errors << "demo33: " << stats.line() << '\n';
    }
    return result.exitCode();
}

}  // namespace app
