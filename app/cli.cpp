/*
 * Defines every command-line option with CLI11, then checks what CLI11 cannot: the options read as
 * text (--fps, --start, --window, --size) are parsed into Options after cli.parse, and
 * combinations that cannot run together are refused. Each refusal is a CLI::ValidationError, so
 * help, version and every error leave through the one catch, which turns CLI11's code into 0 or 2.
 * Otherwise the caller gets -1 with a filled Options.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "app/signals.h"
#include "host/scenes.h"

#ifndef DEMO33_VERSION
// The version text falls back to this when the build defines no DEMO33_VERSION.
#define DEMO33_VERSION "unknown"
#endif

namespace app {

namespace {

// "WxH" with both sides positive.
std::string parseSize(const std::string& text, Size& size) {
    // The first x or X splits the text; for "12x34x5" the height parse stops at the second x, so
    // ph misses the end and the text is refused.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return "expected WIDTHxHEIGHT, e.g. 1280x960";
    int w = 0, h = 0;
    const char* b = text.data();
    const auto [pw, ew] = std::from_chars(b, b + x, w);
    const auto [ph, eh] = std::from_chars(b + x + 1, b + text.size(), h);
    // Each side must be read to its end: "1280x960" gives w 1280 with pw at b+4 and h 960 with ph
    // at the end; a '+', a blank or a missing side fails from_chars, and "0x10" or "-5x3" parse
    // but a side below 1 is refused.
    if (ew != std::errc{} || pw != b + x || eh != std::errc{} || ph != b + text.size() || w <= 0 || h <= 0 ||
        w > 16384 || h > 16384)
        return "expected WIDTHxHEIGHT with sides 1..16384, e.g. 1280x960";
    // Written only after every check passes, so a refused text leaves the caller's value as it
    // was.
    size = {w, h};
    return {};
}

// --fps: a whole number 0..1000, or "display" for the display's own rate.
std::string parseFps(const std::string& text, Options& options) {
    // "display" only sets fpsDisplay; options.fps keeps its earlier value.
    if (text == "display") {
        options.fpsDisplay = true;
        return {};
    }
    int fps = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), fps);
    // Trailing text is refused: "60fps" stops at the f, so end misses the text's end.
    if (err != std::errc{} || end != text.data() + text.size() || fps < 0 || fps > 1000)
        return "expected a whole number 0..1000 or \"display\", not \"" + text + "\"";
    options.fps = fps;
    return {};
}

// What only a played show (the window or headless) can do.
void checkWatchingOptions(const Options& options) {
    // When both are set --record is named, but that pair is refused before this function is
    // called.
    const char* notPlayed = options.recordOut ? "--record" : options.timedemo ? "--timedemo" : nullptr;
    // --fps display is refused with --headless too, while --stats may go with --headless.
    if (options.fpsDisplay && (notPlayed || options.headless))
        throw CLI::ValidationError("--fps", std::string("display needs the window; it cannot be combined with ") +
                                                (notPlayed ? notPlayed : "--headless"));
    if (options.stats && notPlayed)
        throw CLI::ValidationError(
            "--stats", std::string("cannot be combined with ") + notPlayed + ", which does not play in real time");
}

}  // namespace

// Options bound directly to CLI11 are filled while parsing, so on a nonzero return some fields may
// already be set.
int parseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& errors) {
    CLI::App cli{
        "demo33: a real-time audiovisual show in 320 x 400, 256 colours, timed by its music.\n"
        "Esc ends the show; Alt+Enter or F11 toggles full screen; F12 saves a screenshot; PageDown skips to the\n"
        "next scene, PageUp back to the start of this one (or the one before); Space pauses."};
    cli.set_version_flag("--version", std::string("demo33 ") + DEMO33_VERSION);
    cli.footer(std::string("Exit codes: 0 the show ended (also by Esc, the window closed, ") + kQuitRequestsInWords +
               "); 1 the module "
               "refused or not found, the memory manager failed, no window, the trace not written, or a recording "
               "failed (disk full, ffmpeg missing or stopped); 2 a bad option or --record name, or the picture "
               "archive not found; 5 the archive not readable (permission, a folder); 100 the archive too short; "
               "130 a recording or timedemo interrupted.\n");

    cli.add_option("args", options.showArgs,
                   "Parameters of the show itself; only the first is looked at: \"nosound\" plays the music on "
                   "the silent device")
        ->type_name("PARAM");
    cli.add_option("--data", options.dataFile,
                   "Picture archive to use (default: data.dat in the current directory, then beside the program)")
        ->type_name("FILE");
    cli.add_option("--music", options.musicFile,
                   "Scream Tracker 3 module to play (default: piisli.s3m in the current directory, then beside "
                   "the program)")
        ->type_name("FILE");
    // Read as text so "display" can pass; its default is the current fps, which goes through
    // parseFps like typed text.
    std::string fpsText = std::to_string(options.fps);
    cli.add_option("--fps", fpsText,
                   "Music refreshes per second: the window's frame rate and the step of the deterministic clock; "
                   "0 runs unpaced, as fast as the machine allows; \"display\" gives one refresh per refresh of "
                   "the display (60, 75, 144 Hz ...): smoother, the show's per-frame motion then runs at that rate")
        ->type_name("N|display")
        ->capture_default_str();
    // IsMember restricts it during parse; it becomes the bool after.
    std::string vsyncText = "on";
    cli.add_option("--vsync", vsyncText,
                   "Present each picture in step with the display (no tearing); off presents at once")
        ->type_name("on|off")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    std::string startText;
    // Kept as text and checked against the scene names after parsing; startOpt tells whether it
    // was given at all.
    auto* startOpt = cli.add_option("--start", startText,
                                    "Start at a scene, by name or by its place 1..10: the show gets there unpaced "
                                    "and silent on the deterministic clock, then plays on")
                         ->type_name("SCENE");
    cli.add_flag("--stats", options.stats,
                 "When the show ends, print one line of timing figures: refreshes per second, frame intervals, "
                 "late refreshes, audio underruns, music position lag");
    cli.add_flag("--deterministic", options.deterministic,
                 "Advance the music by exactly 44100/fps samples per refresh instead of following the audio "
                 "device: every run gives the same frames and trace");
    cli.add_flag("--headless", options.headless, "Run without a window (the music still plays)");
    cli.add_flag("--fullscreen", options.fullscreen, "Start in full screen");
    std::string windowText, sizeText;
    // options.window is set only when --window is given, so otherwise it stays unset and tests
    // false in windowOptions below.
    auto* windowOpt =
        cli.add_option("--window", windowText, "Window size WIDTHxHEIGHT (default 960x720)")->type_name("WxH");
    cli.add_option("--ems-pages", options.emsPages,
                   "Free 16 KB pages of the emulated expanded memory manager (the show needs 64)")
        ->type_name("N")
        ->check(CLI::Range(0, 4096))
        ->capture_default_str();
    cli.add_option("--trace", options.tracePath,
                   "Write one line per music refresh to FILE: k, position, row, screen hash, palette hash, scene")
        ->type_name("FILE");
    cli.add_option("--record", options.recordOut,
                   "Render the show deterministically, then exit: to NAME.mp4 (H.264 + AAC), NAME.mkv (lossless "
                   "FFV1 + FLAC) or a folder of PNG frames and music.wav (NAME/, an existing folder, or a new name "
                   "without an extension); at --fps 25 to 120, --size 16x12 to 7680x7680 (even sides for .mp4)")
        ->type_name("OUT");
    // The option pointer lets later checks test whether the flag was typed, not what value it
    // holds.
    auto* overwriteOpt = cli.add_flag("--overwrite", options.overwrite,
                                      "Let --record replace an existing video file (without it, one is refused)");
    auto* sizeOpt =
        cli.add_option("--size", sizeText, "Frame size WIDTHxHEIGHT of --record (default 1280x960)")->type_name("WxH");
    cli.add_flag("--timedemo", options.timedemo,
                 "Run the deterministic show with no output as fast as possible and report the time per scene");

    // The checks run in order and the first failure wins, so a later check may rely on an earlier
    // one having passed.
    try {
        cli.parse(argc, argv);
        // Raised as a ValidationError so a bad --fps prints and exits like CLI11's own errors.
        if (auto err = parseFps(fpsText, options); !err.empty()) throw CLI::ValidationError("--fps", err);
        options.vsync = vsyncText == "on";
        if (startOpt->count() > 0) {
            options.startScene = parseScene(startText);
            if (!options.startScene)
                throw CLI::ValidationError("--start", "\"" + startText + "\" is not a scene; the scenes are " +
                                                          sceneList() + " (or their places 1 to 10)");
        }
        if (windowOpt->count() > 0) {
            Size s;
            if (auto err = parseSize(windowText, s); !err.empty()) throw CLI::ValidationError("--window", err);
            options.window = s;
        }
        if (sizeOpt->count() > 0) {
            if (auto err = parseSize(sizeText, options.recordSize); !err.empty())
                throw CLI::ValidationError("--size", err);
        }
        // The deterministic step is 44100/fps samples per refresh, which fps 0 cannot give.
        if (options.deterministic && options.fps == 0)
            throw CLI::ValidationError("--fps", "the deterministic clock needs a frame rate above 0");
        // Options that mean nothing together: only one of the window, --record and --timedemo
        // runs, and the window's options need the window.
        const bool windowOptions = options.fullscreen || options.window;
        // The first of these that is set names the run in messages: --record before --timedemo
        // before --headless.
        const char* noWindow = options.recordOut  ? "--record"
                               : options.timedemo ? "--timedemo"
                               : options.headless ? "--headless"
                                                  : nullptr;
        // Tested before the window options, so --record --timedemo --fullscreen reports this pair
        // first.
        if (options.recordOut && options.timedemo)
            throw CLI::ValidationError("--record", "cannot be combined with --timedemo");
        if (windowOptions && noWindow)
            throw CLI::ValidationError(options.fullscreen ? "--fullscreen" : "--window",
                                       std::string("cannot be combined with ") + noWindow + ", which opens no window");
        if (overwriteOpt->count() > 0 && !options.recordOut)
            throw CLI::ValidationError("--overwrite", "is for --record; give --record OUT too");
        if (sizeOpt->count() > 0 && !options.recordOut)
            throw CLI::ValidationError("--size", "is the frame size of --record; give --record OUT too");
        // The timedemo runs the deterministic show, which needs a positive fps as well.
        if (options.timedemo && options.fps == 0)
            throw CLI::ValidationError("--fps", "the timedemo needs a frame rate above 0");
        // Last, so its choice between --record and --timedemo never meets both set.
        checkWatchingOptions(options);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints help or version on out and an error with its message on errors; its 0
        // stays 0 and any other code becomes 2.
        return cli.exit(e, out, errors) == 0 ? 0 : 2;
    }
    // -1 tells the caller to go on with the show.
    return -1;
}

}  // namespace app
