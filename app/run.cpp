#include "app/run.h"

#include <SDL.h>

#include <memory>

#include "app/sdl_audio.h"
#include "app/sdl_window.h"
#include "app/signals.h"
#include "demo33/facts.h"
#include "host/host.h"
#include "host/pacer.h"
#include "platform/machine.h"

namespace app {

int runShow(const Options& options, std::ostream& out, std::ostream& errors) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and SIGTERM are ours
    Host host(options, &out, errors);
    QuitSignals signals(host.machine().quitRequested, QuitSignals::SecondSignal::ExitAtOnce);
    if (const int code = host.prepare(); code != 0) return code;

    std::unique_ptr<SdlWindow> window;
    if (!options.headless) {
        std::string error;
        window = SdlWindow::open(options, error);
        if (!window) {
            errors << "demo33: cannot open a window (" << error
                   << "). Use --headless to play without a window, or --record OUT to render the show to a video.\n";
            return 1;
        }
    }

    // The sound card, unless the show asked for the silent device or none can be opened.
    auto soundCard = [](std::string& whyNot) -> std::unique_ptr<platform::AudioOutput> {
        std::string error;
        if (auto output = SdlAudioOutput::open(demo33::kSampleRate, error)) return output;
        whyNot = "no audio device (" + error + ")";
        return nullptr;
    };
    auto loader = options.deterministic ? host.deterministicLoader() : realTimeLoader(host.module(), soundCard, errors);

    // A deterministic run without a window is not paced: nobody watches it.
    Pacer pacer(options.deterministic && !window ? 0 : options.fps);
    PresentGate gate;
    return host
        .run(std::move(loader),
             [&](platform::Machine& m, const platform::mpInformation&) {
                 if (window && gate.due()) {
                     window->poll(m);
                     window->present(m);
                 }
                 pacer.wait();
             })
        .exitCode();
}

}  // namespace app
