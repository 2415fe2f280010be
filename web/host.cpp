// The show in a web page. The page (web/page/demo33-page.js) fetches the data files into the
// module's file system, creates the module and calls main with the show's parameters and the
// host's options; from then on this host builds the machine, hands it to the show and, at every
// music refresh, shows the picture on the canvas, delivers the keys pressed on the page, feeds
// the music to WebAudio and gives the browser its turn (emscripten_sleep under ASYNCIFY), so the
// show's loops keep their shape.
//
// Host options (the page sets them from its query string), then the show's own parameters:
//   --deterministic   the deterministic clock: the same frames and trace as the native build
//   --fps N           refreshes per second (default 35), also the deterministic clock's step
//   --unpaced         run as fast as the machine allows (the browser still gets a turn every 10 ms)
//   --trace FILE      one trace line per refresh, written to FILE in the module's file system
//   --frames N        end the show (as Esc does) after N refreshes
//   --start SCENE     start at a scene (a name or its place 1..10): the show gets there unpaced and
//                     silent on the deterministic clock, giving the browser a turn every 100 ms
//
// The page's own keys, which never reach the show, arrive as commands: PageDown (next scene),
// PageUp (start of this scene, or the one before), Space (pause and play on), and Esc (which
// also ends a paused show: it plays on, and the show sees the key).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "host/argb.h"
#include "host/options.h"
#include "host/scenes.h"
#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

// The page's side of the host. `Module.host` is the object the page passed when it created
// the module.
// clang-format off
EM_JS(void, js_present, (const std::uint8_t* rgba, int width, int height), {
    Module.host.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, js_take_keys, (std::uint8_t* out, int max), {
    return Module.host.takeKeys(HEAPU8.subarray(out, out + max));
});
EM_JS(void, js_text, (int stream, const char* text, int length), {
    Module.host.text(stream, UTF8ArrayToString(HEAPU8, text, length));
});
EM_JS(void, js_status, (int pos, int row, double refreshes, const char* scene), {
    Module.host.status(pos, row, refreshes, UTF8ToString(scene));
});
EM_JS(int, js_audio_available, (), { return Module.host.audio ? 1 : 0; });
EM_JS(void, js_audio_start, (), { Module.host.audio.start(); });
EM_JS(void, js_audio_stop, (), { Module.host.audio.stop(); });
EM_JS(double, js_audio_ahead, (), { return Module.host.audio.ahead(); });
EM_JS(void, js_audio_push, (const std::int16_t* frames, int count), {
    Module.host.audio.push(HEAP16.subarray(frames >> 1, (frames >> 1) + 2 * count), count);
});
EM_JS(double, js_audio_heard, (), { return Module.host.audio.heard(); });
EM_JS(void, js_finished, (int code), { Module.host.finished(code); });
EM_JS(int, js_take_command, (), { return Module.host.takeCommand(); });
EM_JS(void, js_paused, (int paused), { Module.host.paused(paused !== 0); });
// A turn for the browser without a wait: a zero timeout is held back to 4 ms once timeouts nest,
// a posted message comes back as soon as the browser has handled what was waiting.
EM_ASYNC_JS(void, js_turn, (), {
    if (!Module.turnChannel) Module.turnChannel = new MessageChannel();
    await new Promise((resolve) => {
        Module.turnChannel.port1.onmessage = resolve;
        Module.turnChannel.port2.postMessage(null);
    });
});
// clang-format on

namespace {

// A stream that hands whole lines (and whatever is left at a flush) to the page.
class PageStream : public std::streambuf {
public:
    explicit PageStream(int stream) : stream_(stream) {}
    ~PageStream() override { sync(); }

protected:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        pending_.push_back(static_cast<char>(c));
        if (c == '\n') sync();
        return c;
    }
    int sync() override {
        if (!pending_.empty()) js_text(stream_, pending_.data(), static_cast<int>(pending_.size()));
        pending_.clear();
        return 0;
    }

private:
    int stream_;
    std::string pending_;
};

// WebAudio as the sound card. The page has no audio thread to pull samples, so the host pushes
// them: at every refresh it renders until the page holds `kAhead` frames not yet played. The
// page schedules each piece on the audio clock and answers how far playback has got, which is
// what the show's position follows (as the native sound card's heard frames do).
class WebAudioOutput : public platform::AudioOutput {
public:
    static constexpr std::size_t kPiece = 2048;
    static constexpr double kAhead = 0.4 * demo33::kSampleRate;  // frames queued ahead

    void start(Source source) override {
        source_ = std::move(source);
        js_audio_start();
        base_ = static_cast<std::uint64_t>(std::max(0.0, js_audio_heard()));
        pump();
    }
    void stop() override {
        if (source_) js_audio_stop();
        source_ = nullptr;
    }
    // Counted from the last start(), as the device's own count is after a pause or a skip.
    std::uint64_t heardFrames() override {
        const auto heard = static_cast<std::uint64_t>(std::max(0.0, js_audio_heard()));
        return heard > base_ ? heard - base_ : 0;
    }

    // Renders until the page holds enough to play through the next frames.
    void pump() {
        if (!source_) return;
        while (js_audio_ahead() < kAhead) {
            source_(buffer_.data(), kPiece);
            js_audio_push(buffer_.data(), static_cast<int>(kPiece));
        }
    }

private:
    Source source_;
    std::uint64_t base_ = 0;
    std::array<std::int16_t, 2 * kPiece> buffer_{};
};

struct HostOptions {
    app::Options show;
    std::optional<std::uint64_t> frames;
    bool unpaced = false;
};

// Reads the host's options; returns false with a message for one it does not know.
bool parseOptions(int argc, char** argv, HostOptions& options, std::ostream& errors) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--deterministic") {
            options.show.deterministic = true;
        } else if (arg == "--unpaced") {
            options.unpaced = true;
        } else if (arg == "--fps" && hasValue) {
            options.show.fps = std::atoi(argv[++i]);
        } else if (arg == "--trace" && hasValue) {
            options.show.tracePath = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--start" && hasValue) {
            const std::string scene = argv[++i];
            options.show.startScene = app::parseScene(scene);
            if (!options.show.startScene) {
                errors << "demo33: start=" << scene << " is not a scene; the scenes are " << app::sceneList()
                       << " (or their places 1 to 10)\n";
                return false;
            }
        } else if (arg.rfind("--", 0) == 0) {
            errors << "demo33: unknown option " << arg << '\n';
            return false;
        } else {
            options.show.showArgs.push_back(arg);
        }
    }
    if (options.show.fps < 1 || options.show.fps > 1000) {
        errors << "demo33: --fps must be 1 to 1000 (--unpaced runs as fast as possible)\n";
        return false;
    }
    return true;
}

// Yields to the browser for about `d` (a zero wait still lets it draw and handle input).
void yieldFor(std::chrono::nanoseconds d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    if (ms > 0)
        emscripten_sleep(static_cast<unsigned>(ms));
    else
        js_turn();
}

std::chrono::nanoseconds now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

constexpr std::chrono::milliseconds kFastForwardTurn{100};

// The page's keys for the host.
void takeCommands(app::Session& host) {
    enum Command { kNone, kNextScene, kSceneStart, kPause, kEscape };
    for (int c; (c = js_take_command()) != kNone;) {
        if (c == kNextScene) host.nextScene();
        if (c == kSceneStart) host.sceneStart();
        if (c == kPause || (c == kEscape && host.paused())) host.togglePause();
    }
}

int runShow(const HostOptions& options, std::ostream& out, std::ostream& errors) {
    app::Session host(options.show, &out, errors, "/");
    if (const int code = host.prepare(); code != 0) return code;

    // WebAudio, unless the show asked for the silent device or the page could not make an
    // audio context.
    WebAudioOutput* audio = nullptr;
    auto webAudio = [&audio](std::string& whyNot) -> std::unique_ptr<platform::AudioOutput> {
        if (!js_audio_available()) {
            whyNot = "no audio output in this browser";
            return nullptr;
        }
        auto output = std::make_unique<WebAudioOutput>();
        audio = output.get();
        return output;
    };
    auto loader =
        options.show.deterministic ? host.deterministicLoader() : app::realTimeLoader(host.module(), webAudio, errors);

    // Refreshes 1/fps apart on a fixed schedule, the browser getting the waits (sleeping whole
    // milliseconds from the end of each wait would lose a little every frame). A run more than a
    // frame behind starts the schedule afresh. An unpaced run still gives the browser a turn
    // every 10 ms, so the page stays responsive.
    const std::chrono::nanoseconds period(1000000000LL / options.show.fps);
    std::chrono::nanoseconds next = now(), lastYield = now();
    app::PresentGate gate;
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    std::vector<std::uint8_t> rgba(platform::Vga::kPixels * 4);
    std::array<std::uint8_t, 64> keys{};

    // The page's stages (host/stages.h gives their order).
    app::Stages& stages = host.stages();
    const auto inputStage = stages.add(app::Stage::Input, [&](app::Refresh& r) {
        takeCommands(host);
        if (host.skipping()) {
            // Fast-forward: nothing shown, the browser's turn every 100 ms (each turn costs it a
            // redraw of the page: more often took a tenth of the skip).
            if (now() - lastYield >= kFastForwardTurn) {
                js_status(r.info.pos, r.info.row, static_cast<double>(r.machine.refreshCount), r.machine.scene.c_str());
                yieldFor({});
                lastYield = now();
            }
            return;
        }
        const int keyCount = js_take_keys(keys.data(), static_cast<int>(keys.size()));
        for (int i = 0; i < keyCount; ++i) r.machine.keys.push(keys[static_cast<std::size_t>(i)]);
        if (options.frames && r.machine.refreshCount + 1 >= *options.frames) r.machine.quitRequested = true;
    });
    const auto presentStage = stages.add(app::Stage::Present, [&](app::Refresh& r) {
        if (audio) audio->pump();
        if (!gate.due()) return;
        r.machine.picture(indices.data());
        app::rgbaPicture(indices.data(), indices.size(), r.machine.dac.table(), rgba.data());
        js_present(rgba.data(), platform::Vga::kWidth, platform::Vga::kHeight);
        js_status(r.info.pos, r.info.row, static_cast<double>(r.machine.refreshCount), r.machine.scene.c_str());
    });
    const auto paceStage = stages.add(app::Stage::Pace, [&](app::Refresh& r) {
        if (r.resumed) next = now();
        if (!options.unpaced) {
            next += period;
            const auto t = now();
            if (t > next + period) next = t;
            yieldFor(std::max(next - t, std::chrono::nanoseconds(0)));
        } else if (now() - lastYield >= std::chrono::milliseconds(10)) {
            yieldFor({});
            lastYield = now();
        }
    });
    const auto pauseStage = stages.add(app::Stage::Pause, [&](app::Refresh& r) {
        if (!host.paused()) return;
        js_paused(1);
        while (host.paused() && !r.machine.quitRequested && !host.skipping()) {
            yieldFor(std::chrono::milliseconds(20));
            takeCommands(host);
        }
        js_paused(0);
    });
    return host.run(std::move(loader)).exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    PageStream outBuffer(1), errorBuffer(2);
    std::ostream out(&outBuffer), errors(&errorBuffer);
    int code = 2;
    try {
        HostOptions options;
        if (parseOptions(argc, argv, options, errors)) code = runShow(options, out, errors);
    } catch (const std::exception& e) {
        errors << "demo33: " << e.what() << '\n';
        code = 1;
    }
    out.flush();
    errors.flush();
    js_finished(code);
    return code;
}
