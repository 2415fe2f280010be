/*
 * Reads the program's or the web page's parameters into Options, driven by the one table kOptions
 * that also produces the help text. parseCommandLine registers each table entry with CLI11 and
 * rewrites --name=value as two arguments before parsing. It then checks each given value in turn
 * and finally refuses conflicting options in checkTogether. Words gives every message the spelling
 * of the front in use. Any refusal is thrown as Refused and caught once, printed after the prefix,
 * with result 2; help and version give 0, and a read without refusal gives -1.
 */
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo33/facts.h"
#include "host/keys.h"
#include "host/present/filter.h"
#include "host/scenes.h"

#ifndef DEMO33_VERSION
#define DEMO33_VERSION "unknown"
#endif

namespace app {

namespace {

// One option: its name without the dashes, the form of its value ("" for a flag), what it does
// (the help text, defaults said in words; {archive}, {module} and {rate} stand for the show's
// fixed facts), and whether the page can honour it. Where the page's
// form or text differs, `pageForm` / `pageHelp` say it.
struct OptionSpec {
    const char* name;
    // An empty form marks a flag: parseCommandLine registers it with add_flag, whyNotRead refuses
    // a value given to it, and Words::form shows the bare name.
    const char* form;
    const char* help;
    // When false, the page refuses the option if it is given, and the page's help leaves it out.
    bool inPage;
    // nullptr here or in pageHelp means the page uses form or help unchanged.
    const char* pageForm = nullptr;
    const char* pageHelp = nullptr;
};

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"data", "FILE", "the picture archive to use (default: {archive} in the current folder, then beside the program)", false},
    {"music", "FILE", "the Scream Tracker 3 module to play (default: {module} in the current folder, then beside "
                      "the program)", false},
    {"fps", "N|display", "music refreshes per second, 0 to 1000 (default 35): the frame rate and the step of the "
                         "deterministic clock; 0 runs unpaced, as fast as the machine allows; display gives one "
                         "refresh per refresh of the display (60, 75, 144 Hz ...): smoother, the show's per-frame "
                         "motion then runs at that rate", true,
     "N", "music refreshes per second, 0 to 1000 (default 35): the frame rate and the step of the deterministic "
          "clock; 0 runs unpaced, as fast as the browser allows"},
    {"vsync", "on|off", "present each picture in step with the display, no tearing (default on); off presents at once",
     false},
    {"start", "WHERE", "start at a scene, by name or by its place 1 to 10; at a time, M:SS.s or seconds with a "
                       "point (1:42.5, 102.5); or at an order position and row (18/32): the show "
                       "restores the snapshot of the scene before that moment (or gets there from the beginning) "
                       "unpaced and silent on the deterministic clock, then plays on", true},
    {"frames", "N", "end the show after N refreshes (N from 1), as Esc does", true},
    {"stats", "", "when the show ends, print one line of timing figures: refreshes per second, frame intervals, "
                  "late refreshes, audio underruns, music position lag", false},
    {"deterministic", "", "advance the music by exactly {rate}/fps samples per refresh instead of following the "
                          "audio device: every run gives the same frames and trace; no sound is played", true},
    {"headless", "", "run without a window (the music still plays); unpaced with --deterministic", true,
     nullptr, "draw nothing (the music still plays); unpaced with deterministic"},
    {"fullscreen", "", "start in full screen", false},
    {"window", "WxH", "the window's size (default: the largest with every source line the same whole number of rows "
                       "that the desktop has room for, 1067x800, 1600x1200 ..., or 533x400)", false},
    {"filter", "NAME", "the look the picture is shown with, in the window, recordings and screenshots: sharp (crisp "
                       "pixels, smoothed only to fit; the default), pixel (whole multiples only, black around), "
                       "smooth (one smooth scale) or crt (a VGA monitor's scanlines, mask and glow)", true,
     nullptr, "the look the picture is shown with: sharp (crisp pixels, smoothed only to fit; the default), pixel "
              "(whole multiples only, black around), smooth (one smooth scale) or crt (a VGA monitor's scanlines, "
              "mask and glow)"},
    {"ems-pages", "N", "free 16 KB pages of the emulated expanded memory manager, 0 to 4096 (default 256; the show "
                       "needs 64)", true},
    {"trace", "FILE", "write one line per music refresh to FILE: k, position, row, screen hash, palette hash, scene",
     true, nullptr, "keep one line per music refresh (k, position, row, screen hash, palette hash, scene) in FILE, "
                    "offered for download at the end"},
    {"record", "OUT", "render the show deterministically, then exit: to NAME.mp4 (H.264 + AAC), NAME.mkv (lossless "
                      "FFV1 + FLAC) or a folder of PNG frames and music.wav (NAME/, an existing folder, or a new "
                      "name without an extension); at --fps 25 to 120, --size 16x12 to 7680x7680 (even sides for "
                      ".mp4)", false},
    {"overwrite", "", "let --record replace an existing video file (without it, one is refused)", false},
    {"size", "WxH", "the frame size of --record (default 1280x960)", false},
    {"timedemo", "", "run the deterministic show with no output as fast as possible and report the time per scene",
     false},
    {"make-snapshots", "DIR", "play the show headless on the deterministic clock at --fps and write the snapshots of "
                              "its scene starts for the data files in use to DIR/demo33-FPSfps.snapshots, then exit",
     false},
    {"help", "", "list the options, then exit", true, nullptr, "list the parameters"},
    {"version", "", "print the version, then exit", true, nullptr, "show the version"},
};
// clang-format on
constexpr std::size_t kCount = std::size(kOptions);

// A help text with the show's fixed facts in place of their names in braces.
std::string withFacts(std::string text) {
    // Each name is replaced wherever it occurs: the inner loop searches again from the start after
    // every replacement, so a text naming {archive} twice gets kArchiveName in both places.
    const std::pair<std::string_view, std::string> facts[] = {
        {"{archive}", demo33::kArchiveName},
        {"{module}", demo33::kModuleName},
        {"{rate}", std::to_string(demo33::kSampleRate)},
    };
    for (const auto& [name, value] : facts)
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    return text;
}

// Returns kCount for a name not in the table, which callers test as unknown.
std::size_t indexOf(std::string_view name) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (name == kOptions[i].name) return i;
    return kCount;
}

// A refusal: the one line the parser ends with.
struct Refused {
    std::string message;
};

// How names are written: "--fps" and "--fps 0" for the program, "fps" and "fps=0" for the page.
class Words {
public:
    explicit Words(Front front) : front_(front) {}
    bool page() const { return front_ == Front::Page; }
    std::string name(std::string_view option) const { return (page() ? "" : "--") + std::string(option); }
    // with("fps", "0") gives --fps 0 for the program and fps=0 for the page.
    std::string with(std::string_view option, std::string_view value) const {
        return name(option) + (page() ? "=" : " ") + std::string(value);
    }
    std::string form(const OptionSpec& o) const {
        const char* form = page() && o.pageForm ? o.pageForm : o.form;
        // fps shows as --fps N|display for the program but as fps=N for the page, which has a
        // pageForm; a flag such as stats shows as its name alone.
        return *form ? with(o.name, form) : name(o.name);
    }
    // Throws rather than returns, so a check at any depth ends the whole read; parseCommandLine
    // catches Refused in one place.
    [[noreturn]] void refuse(std::string message) const { throw Refused{std::move(message)}; }

private:
    Front front_;
};

std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    // from_chars takes a leading minus but no plus sign or spaces, and reports an error for a
    // number beyond long long's range.
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so 12x and the empty text both give nullopt.
    if (err != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "5000" as it is, anything else in quotes (so an empty value shows as "").
std::string shown(std::string_view text) {
    // -3 stays as it is, while 3.5 is shown as "3.5".
    return wholeNumber(text) ? std::string(text) : "\"" + std::string(text) + "\"";
}

long long numberIn(const Words& w, const char* option, const std::string& text, long long low, long long high) {
    const auto value = wholeNumber(text);
    // The bounds are inclusive: --ems-pages 5000 is refused with "--ems-pages takes a whole number
    // 0 to 4096, not 5000".
    if (!value || *value < low || *value > high)
        w.refuse(w.name(option) + " takes a whole number " + std::to_string(low) + " to " + std::to_string(high) +
                 ", not " + shown(text));
    return *value;
}

// "WxH" with both sides 1..16384.
Size parseSize(const Words& w, const char* option, const std::string& text) {
    // The split is at the first x or X: 1280x960 gives 1280 and 960, while x960 fails because its
    // empty width is no number.
    const auto x = text.find_first_of("xX");
    const auto width = wholeNumber(std::string_view(text).substr(0, x));
    // Without an x the height stays empty, so the size is refused.
    const auto height = x == std::string::npos ? std::nullopt : wholeNumber(std::string_view(text).substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
        w.refuse(w.name(option) + " takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not " + shown(text));
    return {static_cast<int>(*width), static_cast<int>(*height)};
}

std::string fileName(const Words& w, const char* option, const std::string& text, const char* what) {
    // Only an empty name is refused; whether the file exists is not checked here.
    if (text.empty()) w.refuse(w.name(option) + " is empty: give " + what);
    return text;
}

// Wraps `text` to `width` columns, every line after the first indented by `indent`.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out, line;
    std::istringstream words{std::string(text)};
    // Reading with >> splits on any whitespace, so runs of spaces and line breaks in the text
    // collapse to one space.
    for (std::string word; words >> word;) {
        // The indent is counted on the first line too, because that line starts at the help
        // column. A word longer than the width still gets a line of its own, since the break needs
        // a line that is not empty.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

void writeHelp(std::ostream& out, const Words& w, std::string_view quitRequests) {
    constexpr std::size_t kWidth = 100;
    if (w.page()) {
        out << "The page's address takes parameters after a ?, joined by &: name=value, or the name alone.\n"
               "nosound is the show's own parameter (the music on the silent device); autostart starts the show\n"
               "without waiting for a click. The others:\n\n";
    } else {
        out << "demo33: a real-time audiovisual show: one Scream Tracker 3 module and ten scenes on a 320 x 400,\n"
               "256-colour screen, timed by its music.\n\n"
               "Usage: demo33 [options] [nosound]\n\n"
               "  nosound  the show's own parameter, given as the first parameter: the music plays on the silent\n"
               "           device\n\n"
               "Options:\n";
    }
    // The column is the widest form shown on this front plus four: two spaces before the form and
    // at least two after it. The key labels and the final line use the same column.
    std::size_t column = 0;
    for (const OptionSpec& o : kOptions)
        if (!w.page() || o.inPage) column = std::max(column, w.form(o).size());
    column += 4;
    for (const OptionSpec& o : kOptions) {
        if (w.page() && !o.inPage) continue;
        const std::string form = w.form(o);
        const std::string help = withFacts(w.page() && o.pageHelp ? o.pageHelp : o.help);
        // The padding is column - 2 - form.size(), which is at least 2 because column was built
        // from the widest form.
        out << "  " << form << std::string(column - 2 - form.size(), ' ') << wrapped(help, column, kWidth) << '\n';
    }
    out << "\nKeys:\n";
    for (const HostKeyBinding& k : hostKeyTable()) {
        if (w.page() && !k.inPage) continue;
        out << "  " << k.label << std::string(column - 2 - std::string_view(k.label).size(), ' ')
            << wrapped(k.what, column, kWidth) << '\n';
    }
    // An empty label column lines this catch-all up under the key descriptions.
    out << "  " << std::string(column - 2, ' ')
        << wrapped("every other key reaches the show as the PC keyboard's scan code", column, kWidth) << '\n';
    // Only the program lists exit codes; the page's help has none.
    if (!w.page())
        out << "\n"
            << wrapped("Exit codes: 0 the show ended (also by Esc, the window closed, " + std::string(quitRequests) +
                           "); 1 the module refused or not found, the memory manager failed, no window, the trace not "
                           "written, or a recording "
                           "failed (disk full, ffmpeg missing or stopped); 2 a bad option or --record name, or the "
                           "picture archive not found; 5 the archive not readable (permission, a folder); 100 the "
                           "archive too short; 130 a recording or timedemo interrupted.",
                       0, kWidth)
            << '\n';
}

// Why CLI11 stopped, in our words: an option it does not know, a value missing or given to a flag.
std::string whyNotRead(const Words& w, int argc, const char* const* argv) {
    // Works on the original argv rather than the split one, so the message names the option as the
    // user wrote it. Its checks run in the order the arguments were given, and the first problem
    // found is reported.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After -- every argument is a show parameter, so nothing more is checked.
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') continue;
        if (arg[1] != '-') {
            if (arg[1] >= '0' && arg[1] <= '9') continue;  // a negative number: a show parameter
            return w.page() ? std::string(arg) + " is not a parameter of this page (help lists them)"
                            : "unknown option " + std::string(arg) + " (demo33 --help lists the options)";
        }
        const auto eq = arg.find('=');
        // The name runs up to any =, so --fps=3 is looked up as fps.
        const std::string name(arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2));
        const std::size_t index = indexOf(name);
        if (index == kCount)
            return w.page() ? name + " is not a parameter of this page (help lists them)"
                            : "unknown option --" + name + " (demo33 --help lists the options)";
        const OptionSpec& o = kOptions[index];
        if (!*o.form) {
            if (eq != std::string_view::npos) return w.name(name) + " takes no value";
            continue;
        }
        // --name=value carries its own value; only the spaced form needs the next argument.
        if (eq != std::string_view::npos) continue;
        // The next argument is a value unless it looks like an option, that is a dash followed by
        // something other than a digit. So - and -5 count as values, but --x does not.
        const bool hasValue = i + 1 < argc && !(argv[i + 1][0] == '-' && argv[i + 1][1] != '\0' &&
                                                !(argv[i + 1][1] >= '0' && argv[i + 1][1] <= '9'));
        if (!hasValue) return w.name(name) + " needs a value: " + w.form(o);
        ++i;
    }
    // Empty when nothing here explains the failure; the caller then shows CLI11's own message.
    return {};
}

// Options that mean nothing together: only one of the window, --record and --timedemo runs, and
// the window's options need the window.
// `size`: whether --size was given (its field always holds a size).
void checkTogether(const Words& w, const Options& options, bool size) {
    // notPlayed names the run that replaces the real-time show, if any. --record is named first
    // when both are set, but the next line refuses that pair anyway.
    const char* notPlayed = options.recordOut ? "--record" : options.timedemo ? "--timedemo" : nullptr;
    if (options.recordOut && options.timedemo) w.refuse("--record cannot be combined with --timedemo");
    if (options.deterministic && options.fps == 0)
        w.refuse(w.with("fps", "0") + " cannot be combined with " + w.name("deterministic") +
                 ": its clock steps by 1/fps");
    if (options.timedemo && options.fps == 0)
        w.refuse("--fps 0 cannot be combined with --timedemo, which steps by 1/fps");
    const bool windowOptions = options.fullscreen || options.window;
    // noWindow adds --headless to those runs: any one of the three opens no window. Because refuse
    // throws, only the first failing check in this function is reported.
    const char* noWindow = notPlayed ? notPlayed : options.headless ? "--headless" : nullptr;
    if (windowOptions && noWindow)
        w.refuse(std::string(options.fullscreen ? "--fullscreen" : "--window") + " cannot be combined with " +
                 noWindow + ", which opens no window");
    if (options.overwrite && !options.recordOut) w.refuse("--overwrite is for --record; give --record OUT too");
    if (size && !options.recordOut) w.refuse("--size is the frame size of --record; give --record OUT too");
    if (options.fpsDisplay && noWindow)
        w.refuse(std::string("--fps display needs the window; it cannot be combined with ") + noWindow);
    if (options.stats && notPlayed)
        w.refuse(std::string("--stats cannot be combined with ") + notPlayed + ", which does not play in real time");
    if (options.frames && notPlayed) w.refuse(std::string("--frames cannot be combined with ") + notPlayed);
    if (options.makeSnapshots) {
        // Only the first conflicting option in this order is named: with both --start and --frames
        // given, the message names --start.
        const char* other = options.recordOut                                                     ? "--record"
                            : options.timedemo                                                    ? "--timedemo"
                            : options.startScene || options.startSeconds || options.startOrderRow ? "--start"
                            : options.frames                                                      ? "--frames"
                            : options.fullscreen                                                  ? "--fullscreen"
                            : options.window                                                      ? "--window"
                                                                                                  : nullptr;
        if (other)
            w.refuse(std::string("--make-snapshots cannot be combined with ") + other +
                     ": it plays the whole show headless");
        // fps 0 is refused here even without --deterministic, because the snapshots are always
        // taken on the deterministic clock.
        if (options.fps == 0 || options.fpsDisplay)
            w.refuse("--make-snapshots needs a whole --fps from 1: the snapshots are taken on the deterministic clock");
    }
}

}  // namespace

int parseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& errors,
                     Front front, std::string_view quitRequests) {
    const Words w(front);
    const std::string prefix = w.page() ? "" : "demo33: ";
    CLI::App cli;
    // Given no name, CLI11 keeps no help flag of its own, so the table's --help parses as an
    // ordinary flag.
    cli.set_help_flag();  // ours, with the rest of the table
    // An option's text, its flag state and its CLI11 handle all sit at its index in kOptions, so
    // indexOf finds all three.
    std::array<std::string, kCount> values;
    std::array<bool, kCount> flags{};
    std::array<CLI::Option*, kCount> given{};
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string name = std::string("--") + kOptions[i].name;
        given[i] =
            *kOptions[i].form ? cli.add_option(name, values[i]) : cli.add_flag(name, flags[i])->disable_flag_override();
        given[i]->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    // Every positional argument, such as the show's nosound, goes to showArgs.
    cli.add_option("args", options.showArgs);
    // "--name=value" as "--name" "value" for the options that take one, so that an empty value
    // ("--fps=", the page's "?fps=") is a value like any other, as "--fps ''" is.
    std::vector<std::string> split;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto eq = arg.find('=');
        // i > 0 skips the program's own name. Only known options that take a value are split, so
        // --stats=1 reaches CLI11 whole; the parse then fails and whyNotRead reports that --stats
        // takes no value.
        if (i > 0 && arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            if (const std::size_t index = indexOf(arg.substr(2, eq - 2)); index < kCount && *kOptions[index].form) {
                split.emplace_back(arg.substr(0, eq));
                split.emplace_back(arg.substr(eq + 1));
                continue;
            }
        }
        // From -- on, every argument is copied as it stands, the -- included, so CLI11 still takes
        // the rest as positional even when an argument contains =.
        if (arg == "--")
            for (; i < argc; ++i) split.emplace_back(argv[i]);
        else
            split.emplace_back(arg);
    }
    std::vector<const char*> splitArgv;
    // split owns the strings and splitArgv only points into them, so split must outlive the parse.
    for (const std::string& arg : split) splitArgv.push_back(arg.c_str());
    try {
        cli.parse(static_cast<int>(splitArgv.size()), splitArgv.data());
    } catch (const CLI::ParseError& e) {
        const std::string why = whyNotRead(w, argc, argv);
        errors << prefix << (why.empty() ? "cannot read the command line: " + std::string(e.what()) : why) << '\n';
        return 2;
    }
    // has is true when the option appeared at all; flag also needs the flag to be set. Every name
    // passed to these must be in kOptions.
    const auto has = [&](const char* name) { return given[indexOf(name)]->count() > 0; };
    const auto value = [&](const char* name) -> const std::string& { return values[indexOf(name)]; };
    const auto flag = [&](const char* name) { return has(name) && flags[indexOf(name)]; };
    // --help and --version are answered before any value is checked, so a bad value given with
    // them is not reported.
    if (flag("help")) {
        writeHelp(out, w, quitRequests);
        return 0;
    }
    if (flag("version")) {
        out << "demo33 " << DEMO33_VERSION << '\n';
        return 0;
    }
    try {
        // The page refuses any program-only option before reading values, naming the first one in
        // table order.
        if (w.page())
            for (std::size_t i = 0; i < kCount; ++i)
                if (!kOptions[i].inPage && given[i]->count() > 0)
                    w.refuse(std::string(kOptions[i].name) + " cannot be used in the browser");
        if (has("data")) options.dataFile = fileName(w, "data", value("data"), "the picture archive's file name");
        if (has("music")) options.musicFile = fileName(w, "music", value("music"), "the module's file name");
        if (has("fps")) {
            // display is a word, not a number, and only the program takes it; the page gets its
            // own message rather than "not a number".
            if (value("fps") == "display") {
                if (w.page()) w.refuse("fps=display cannot be used in the browser");
                options.fpsDisplay = true;
            } else {
                const auto fps = wholeNumber(value("fps"));
                if (!fps || *fps < 0 || *fps > 1000)
                    w.refuse(w.name("fps") + " takes a whole number 0 to 1000" + (w.page() ? "" : " or display") +
                             ", not " + shown(value("fps")));
                options.fps = static_cast<int>(*fps);
            }
        }
        if (has("vsync")) {
            if (value("vsync") != "on" && value("vsync") != "off")
                w.refuse("--vsync takes on or off, not " + shown(value("vsync")));
            options.vsync = value("vsync") == "on";
        }
        if (has("start")) {
            const std::string& text = value("start");
            options.startText = text;
            // parseScene is tried first; parseTime and then parseOrderRow are tried only if it
            // finds nothing, and the first match wins.
            options.startScene = parseScene(text);
            if (!options.startScene) {
                if (const auto seconds = parseTime(text))
                    options.startSeconds = *seconds;
                else if (const auto at = parseOrderRow(text))
                    options.startOrderRow = *at;
                if (const auto at = options.startOrderRow) {
                    // A Scream Tracker 3 pattern has 64 rows; the show ends at its final position, row 0.
                    if (at->second > 63) w.refuse(w.name("start") + ": " + shown(text) + ": a row is 0 to 63");
                    // With a final position F, F/0 is accepted, but F/1 and any later order are
                    // refused.
                    if (at->first > demo33::kFinalPosition || (at->first == demo33::kFinalPosition && at->second > 0))
                        w.refuse(w.name("start") + ": " + shown(text) + " is beyond the show's end (order " +
                                 std::to_string(demo33::kFinalPosition) + ", row 0)");
                } else if (!options.startSeconds) {
                    w.refuse(w.name("start") + ": " + shown(text) +
                             " is not a scene, a time or a position; the scenes are " + sceneList() +
                             " (or their places 1 to 10), a time is M:SS.s or seconds (1:42.5, 102.5), "
                             "a position is ORDER/ROW (18/32)");
                }
            }
        }
        if (has("make-snapshots"))
            options.makeSnapshots =
                fileName(w, "make-snapshots", value("make-snapshots"), "the folder to write the snapshots to");
        if (has("frames"))
            options.frames = static_cast<std::uint64_t>(numberIn(w, "frames", value("frames"), 1, 1'000'000'000'000));
        // Flags are assigned whether or not they were given, so each ends false unless it was set
        // on this command line.
        options.stats = flag("stats");
        options.deterministic = flag("deterministic");
        options.headless = flag("headless");
        options.fullscreen = flag("fullscreen");
        if (has("window")) options.window = parseSize(w, "window", value("window"));
        if (has("filter")) {
            const auto filter = present::parseFilter(value("filter"));
            if (!filter)
                w.refuse(w.name("filter") + ": " + shown(value("filter")) + " is not a filter; the filters are " +
                         present::filterNameList());
            options.filter = *filter;
        }
        if (has("ems-pages"))
            options.emsPages = static_cast<std::uint16_t>(numberIn(w, "ems-pages", value("ems-pages"), 0, 4096));
        if (has("trace"))
            options.tracePath = fileName(w, "trace", value("trace"), "the name of the file to write the trace to");
        if (has("record")) options.recordOut = fileName(w, "record", value("record"), "a video name or a folder");
        options.overwrite = flag("overwrite");
        if (has("size")) options.recordSize = parseSize(w, "size", value("size"));
        options.timedemo = flag("timedemo");
        // Runs last, once every field read above is set, because its checks compare the fields
        // with each other.
        checkTogether(w, options, has("size"));
    } catch (const Refused& r) {
        errors << prefix << r.message << '\n';
        return 2;
    }
    // -1 is neither of the results used above: the line was read and options holds its values.
    return -1;
}

}  // namespace app
