// The show in a web page: the module's main. The page (web/page/) fetches the data files into the
// module's file system and calls main with the arguments its query string gives (one rule,
// web/page/query.js); from then on this front end parses them with the program's own command line
// (host/command_line.h, in the page's terms), builds a session and, at every music refresh, shows
// the picture on the canvas (page_picture.h: WebGL 2 and the filter chosen), hands the page's key events to the shared
// keyboard (host/keys.h), feeds the music to WebAudio and paces with the shared pacer, whose waits give the browser its
// turn (emscripten_sleep under ASYNCIFY), so the show's loops keep their shape.
//
// Before main, the page asks the module for what it must not write again (demo33_facts: the data
// files' names, the sample rate, the keys) and has its arguments checked (demo33_check), so a bad
// parameter is told on the start screen.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo33/facts.h"
#include "host/command_line.h"
#include "host/keys.h"
#include "host/options.h"
#include "host/pacer.h"
#include "host/present/filter.h"
#include "host/session.h"
#include "host/stages.h"
#include "page_picture.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

// The page's side. `Module.page` is the object the page passed when it created the module.
// clang-format off
// The next key event of the page (usage | down << 16 | repeat << 17 | alt << 18), -1 when none.
EM_JS(int, js_take_key_event, (), { return Module.page.takeKeyEvent(); });
// A key event as the show and the host took it: for the page's record (window.demo33.keys).
EM_JS(void, js_key_taken, (int usage, int down, const char* host, const std::uint8_t* bytes, int count), {
    Module.page.keyTaken(usage, down !== 0, UTF8ToString(host), Array.from(HEAPU8.subarray(bytes, bytes + count)));
});
EM_JS(void, js_text, (int stream, const char* text, int length), {
    Module.page.text(stream, UTF8ArrayToString(HEAPU8, text, length));
});
EM_JS(void, js_status, (int pos, int row, double refreshes, const char* scene), {
    Module.page.status(pos, row, refreshes, UTF8ToString(scene));
});
EM_JS(int, js_audio_available, (), { return Module.page.audio ? 1 : 0; });
EM_JS(void, js_audio_start, (), { Module.page.audio.start(); });
EM_JS(void, js_audio_stop, (), { Module.page.audio.stop(); });
EM_JS(double, js_audio_ahead, (), { return Module.page.audio.ahead(); });
EM_JS(void, js_audio_push, (const std::int16_t* frames, int count), {
    Module.page.audio.push(HEAP16.subarray(frames >> 1, (frames >> 1) + 2 * count), count);
});
EM_JS(double, js_audio_heard, (), { return Module.page.audio.heard(); });
EM_JS(void, js_finished, (int code), { Module.page.finished(code); });
EM_JS(void, js_paused, (int paused), { Module.page.paused(paused !== 0); });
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

// Yields to the browser for about `d` (a zero wait still lets it draw and handle input): the
// pacer's sleep, and the turns of an unpaced run.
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
constexpr std::chrono::milliseconds kUnpacedTurn{10};

// The page's key events since the last call: the host's keys steer the session (full screen the
// page has done itself, inside the event, where the browser allows it), the others reach the
// show through the latch, as in the window.
void takeKeys(app::Session& session, platform::Machine& m, app::KeyLatch& latch) {
    for (const std::uint8_t byte : latch.startPoll()) m.keys.push(byte);
    for (int e; (e = js_take_key_event()) >= 0;) {
        const auto usage = static_cast<std::uint16_t>(e & 0xFFFF);
        const bool down = (e >> 16 & 1) != 0;
        const app::KeyAction action = app::keyAction(usage, down, (e >> 17 & 1) != 0, (e >> 18 & 1) != 0);
        app::steer(session, action.host);
        const char* host = "";
        for (const app::HostKeyBinding& b : app::hostKeyTable())
            if (b.key == action.host) host = b.name;
        const std::vector<std::uint8_t> bytes =
            action.toShow ? app::scanCodeBytes(usage, down) : std::vector<std::uint8_t>{};
        js_key_taken(usage, down, host, bytes.data(), static_cast<int>(bytes.size()));
        if (action.toShow)
            for (const std::uint8_t byte : latch.event(usage, down)) m.keys.push(byte);
    }
}

int runShow(const app::Options& options, std::ostream& out, std::ostream& errors) {
    app::Session session(options, &out, errors, "/");
    if (const int code = session.prepare(); code != 0) return code;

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
        options.deterministic ? session.deterministicLoader() : app::realTimeLoader(session.module(), webAudio, errors);

    // As in the program: a deterministic run that shows nothing is not paced; otherwise refreshes
    // come 1/fps apart on the pacer's fixed schedule, the browser getting the waits. An unpaced
    // run still gives the browser a turn every 10 ms, so the page stays responsive.
    bool turned = false;  // the pacer slept: the browser had its turn
    app::Pacer pacer(options.deterministic && options.headless ? 0 : options.fps, now,
                     [&turned](std::chrono::nanoseconds d) {
                         yieldFor(d);
                         turned = true;
                     });
    app::PresentGate gate;
    app::KeyLatch latch;
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    app::PagePicture& picture = app::PagePicture::get();
    picture.setFilter(options.filter);
    std::chrono::nanoseconds lastTurn = now();

    // The page's stages (host/stages.h gives their order).
    app::Stages& stages = session.stages();
    const auto input = stages.add(app::Stage::Input, [&](app::Refresh& r) {
        if (session.skipping()) {
            // Fast-forward: nothing shown, the browser's turn every 100 ms (each turn costs it a
            // redraw of the page: more often took a tenth of the skip).
            if (now() - lastTurn >= kFastForwardTurn) {
                js_status(r.info.pos, r.info.row, static_cast<double>(r.machine.refreshCount), r.machine.scene.c_str());
                yieldFor({});
                takeKeys(session, r.machine, latch);
                lastTurn = now();
            }
            return;
        }
        takeKeys(session, r.machine, latch);
    });
    const auto present = stages.add(app::Stage::Present, [&](app::Refresh& r) {
        if (audio) audio->pump();
        if (!gate.due()) return;
        if (!options.headless) {
            r.machine.picture(indices.data());
            picture.show(indices.data(), r.machine.dac.table());
        }
        js_status(r.info.pos, r.info.row, static_cast<double>(r.machine.refreshCount), r.machine.scene.c_str());
    });
    const auto pace = stages.add(app::Stage::Pace, [&](app::Refresh& r) {
        if (r.resumed) pacer.restart();
        // A paced refresh that is due at once still lets the browser show the picture.
        turned = false;
        pacer.wait();
        if (!turned && (pacer.fps() > 0 || now() - lastTurn >= kUnpacedTurn)) {
            yieldFor({});
            turned = true;
        }
        if (turned) lastTurn = now();
    });
    const auto pause = stages.add(app::Stage::Pause, [&](app::Refresh& r) {
        if (!session.paused()) return;
        js_paused(1);
        while (session.paused() && !r.machine.quitRequested && !session.skipping()) {
            yieldFor(std::chrono::milliseconds(20));
            takeKeys(session, r.machine, latch);
        }
        js_paused(0);
    });
    return session.run(std::move(loader)).exitCode();
}

// Appends a JSON string.
void json(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

// What the page needs from the show and the shared host, so that it writes none of it again:
// {"files": [archive, module], "sampleRate": 44100, "keys": {"KeyA": 4, ...} (KeyboardEvent.code
// to the key's usage), "hostKeys": [{"usage", "alt", "key", "label", "what"}, ...] (those the page
// has), "filters": ["sharp", ...] (the looks, in the order the page lists them), "defaultFilter"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* demo33_facts() {
    static std::string facts;
    if (!facts.empty()) return facts.c_str();
    facts = "{\"files\":[";
    json(facts, demo33::kArchiveName);
    facts += ',';
    json(facts, demo33::kModuleName);
    facts += "],\"sampleRate\":" + std::to_string(demo33::kSampleRate) + ",\"keys\":{";
    bool first = true;
    std::vector<std::string_view> named;
    for (const app::KeyName& k : app::keyTable()) {
        if (std::find(named.begin(), named.end(), k.code) != named.end()) continue;  // the first usage of a name
        named.push_back(k.code);
        if (!std::exchange(first, false)) facts += ',';
        json(facts, k.code);
        facts += ':' + std::to_string(k.usage);
    }
    facts += "},\"hostKeys\":[";
    first = true;
    for (const app::HostKeyBinding& b : app::hostKeyTable()) {
        if (!b.inPage) continue;
        if (!std::exchange(first, false)) facts += ',';
        facts += "{\"usage\":" + std::to_string(b.usage) + ",\"alt\":" + (b.alt ? "true" : "false") + ",\"key\":";
        json(facts, b.name);
        facts += ",\"label\":";
        json(facts, b.label);
        facts += ",\"what\":";
        json(facts, b.what);
        facts += '}';
    }
    facts += "],\"filters\":[";
    first = true;
    for (const std::string_view name : app::present::filterNames()) {
        if (!std::exchange(first, false)) facts += ',';
        json(facts, name);
    }
    facts += "],\"defaultFilter\":";
    json(facts, app::present::filterName(app::present::kDefaultFilter));
    facts += '}';
    return facts.c_str();
}

// Reads the page's arguments as main will, without running anything. Returns -1 when they can be
// used, else main's exit code (0 after help or version, 2 after a bad parameter), with what was
// written in demo33_check_text().
namespace {
std::string checkText;
}
extern "C" EMSCRIPTEN_KEEPALIVE int demo33_check(int argc, char** argv) {
    app::Options options;
    std::ostringstream out, errors;
    const int code = app::parseCommandLine(argc, argv, options, out, errors, app::Front::Page);
    checkText = out.str() + errors.str();
    return code;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* demo33_check_text() { return checkText.c_str(); }

int main(int argc, char** argv) {
    PageStream outBuffer(1), errorBuffer(2);
    std::ostream out(&outBuffer), errors(&errorBuffer);
    int code = 2;
    try {
        app::Options options;
        code = app::parseCommandLine(argc, argv, options, out, errors, app::Front::Page);
        if (code < 0) code = runShow(options, out, errors);
    } catch (const std::exception& e) {
        errors << "demo33: " << e.what() << '\n';
        code = 1;
    }
    app::PagePicture::get().release();
    out.flush();
    errors.flush();
    js_finished(code);
    return code;
}
