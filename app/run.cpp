#include "app/run.h"

#include <SDL.h>

#include <chrono>
#include <memory>

#include "app/pacer.h"
#include "app/sdl_audio.h"
#include "app/sdl_window.h"
#include "app/setup.h"
#include "app/signals.h"
#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

namespace app {

namespace {

// The real-time loader: the sound card unless the show asked for the silent device; the silent
// device also when no card can be opened.
platform::MusicLoader realTimeLoader(const std::vector<std::uint8_t>& module, std::ostream& errors) {
    return [&module, &errors](const std::filesystem::path&, bool silent) -> std::unique_ptr<platform::MusicBackend> {
        if (!silent) {
            std::string error;
            if (auto output = SdlAudioOutput::open(error)) {
                auto music = std::make_unique<platform::StreamedMusic>(module, std::move(output));
                music->onDeviceLost = [&errors] {
                    errors << "demo33: the audio device is gone; the music goes on on the silent device\n";
                };
                return music;
            }
            errors << "demo33: no audio device (" << error << "); the music plays on the silent device\n";
        }
        return std::make_unique<platform::WallClockMusic>(module);
    };
}

}  // namespace

int runShow(const Options& options, std::ostream& out, std::ostream& errors) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and SIGTERM are ours
    auto machine = std::make_unique<platform::Machine>(platform::MachineConfig{options.emsPages, &out, &errors});
    QuitSignals signals(machine->quitRequested);
    configureFiles(machine->files, options);
    std::vector<std::uint8_t> module;
    if (const int code = checkFiles(machine->files, module, errors); code != 0) return code;

    platform::TraceWriter trace;
    if (const int code = openTrace(*machine, trace, options, errors); code != 0) return code;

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

    machine->midas.loader =
        options.deterministic ? deterministicLoader(module, options.fps) : realTimeLoader(module, errors);

    // The window shows at most one picture per 1/120 s, so an unpaced run is not held up by it.
    // A deterministic run without a window is not paced: nobody watches it.
    Pacer pacer(options.deterministic && !window ? 0 : options.fps);
    auto lastShown = std::chrono::steady_clock::time_point{};
    machine->onRefresh = [&](platform::Machine& m, const platform::mpInformation&) {
        if (window) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown >= std::chrono::microseconds(8333)) {
                lastShown = now;
                window->poll(m);
                window->present(m);
            }
        }
        pacer.wait();
    };

    auto show = std::make_unique<demo33::Show>(*machine);
    int code = show->run(options.showArgs);
    machine->onRefresh = nullptr;
    if (!closeTrace(trace, options, errors) && code == 0) code = 1;
    return code;
}

}  // namespace app
