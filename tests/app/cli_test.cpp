/*
 * Tests the host's command-line parser and key mapping against fixed expectations. Each case goes
 * through app::parseCommandLine, which fills app::Options and writes to an output and an error
 * stream. Its return code is -1 for a command line that runs the show, 0 after help or version,
 * and 2 for a bad line. The table test reads options_and_keys.txt and runs each option row through
 * both front ends, the program and the page. It runs each key row through the scancode, key table,
 * action and host-binding functions, so both front ends are held to one list.
 */
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/keymap.h"
#include "host/command_line.h"
#include "host/keys.h"

namespace {

// One parse's outcome: the parser's return code, the options it filled, and what it wrote to each
// of its two streams.
struct Parsed {
    int code;
    app::Options options;
    std::string out, errors;
};

// Builds an argv the way main receives it, with the program name first, so tests list only the
// arguments.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "demo33");
    // The pointers point into the strings of args, so args must not change between here and the
    // parser call.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, errors;
    p.code = app::parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, out, errors);
    p.out = out.str();
    p.errors = errors.str();
    return p;
}

TEST(CommandLine, DefaultsAndEveryOption) {
    const Parsed d = parse({});
    // An empty command line still runs, with 35 fps and 256 EMS pages as the defaults checked
    // here.
    EXPECT_EQ(d.code, -1);
    EXPECT_EQ(d.options.fps, 35);
    EXPECT_EQ(d.options.emsPages, 256);
    EXPECT_FALSE(d.options.deterministic || d.options.headless || d.options.fullscreen || d.options.timedemo);
    EXPECT_TRUE(d.options.showArgs.empty());

    // "nosound" is not an option, so it becomes a show parameter; everything else is an option
    // with its value given as the next argument.
    const Parsed p = parse({"nosound", "--data", "d.dat", "--music", "m.s3m", "--fps", "0", "--fullscreen", "--window",
                            "800x600", "--ems-pages", "64", "--trace", "t.txt"});
    ASSERT_EQ(p.code, -1) << p.errors;
    EXPECT_EQ(p.options.showArgs, std::vector<std::string>{"nosound"});
    EXPECT_EQ(p.options.dataFile, "d.dat");
    EXPECT_EQ(p.options.musicFile, "m.s3m");
    EXPECT_EQ(p.options.fps, 0);
    EXPECT_TRUE(p.options.fullscreen);
    ASSERT_TRUE(p.options.window);
    EXPECT_EQ(p.options.window->width, 800);
    EXPECT_EQ(p.options.window->height, 600);
    EXPECT_EQ(p.options.emsPages, 64);
    EXPECT_EQ(p.options.tracePath, "t.txt");

    const Parsed r = parse({"--headless", "--deterministic", "--record", "out.mp4", "--size", "640x480"});
    ASSERT_EQ(r.code, -1) << r.errors;
    EXPECT_TRUE(r.options.headless && r.options.deterministic);
    EXPECT_EQ(r.options.recordOut, "out.mp4");
    EXPECT_EQ(r.options.recordSize.width, 640);
    EXPECT_EQ(r.options.recordSize.height, 480);
    // These two checks read the defaults parse d: vsync is on, and fps display, stats and a start
    // scene are off.
    EXPECT_TRUE(d.options.vsync);
    EXPECT_FALSE(d.options.fpsDisplay || d.options.stats || d.options.startScene);

    const Parsed w = parse({"--fps", "display", "--vsync", "off", "--start", "Kellik", "--stats"});
    ASSERT_EQ(w.code, -1) << w.errors;
    EXPECT_TRUE(w.options.fpsDisplay && w.options.stats);
    EXPECT_FALSE(w.options.vsync);
    // Scene names are matched without regard to case, and startScene is zero-based: kellik is
    // sixth in the scene list, so it gives 5.
    EXPECT_EQ(w.options.startScene, 5);
    // A scene by its place in the order, with the recorder and the timedemo too.
    EXPECT_EQ(parse({"--start", "10", "--record", "a.mp4"}).options.startScene, 9);
    // A place is one-based on the command line, so "10" gives 9 and "1" gives 0.
    EXPECT_EQ(parse({"--start", "1", "--timedemo"}).options.startScene, 0);
}

TEST(CommandLine, ShowParametersPassThroughInOrder) {
    // Only the show decides what its parameters mean; the host keeps their order and case.
    EXPECT_EQ(parse({"NoSound", "nosound"}).options.showArgs, (std::vector<std::string>{"NoSound", "nosound"}));
    // "--" ends the options, so "-x" after it passes through as a show parameter instead of being
    // refused as unknown.
    EXPECT_EQ(parse({"--headless", "--", "-x", "nosound"}).options.showArgs,
              (std::vector<std::string>{"-x", "nosound"}));
}

TEST(CommandLine, HelpVersionAndBadOptions) {
    const Parsed help = parse({"--help"});
    EXPECT_EQ(help.code, 0);
    // The help must name every option, the "display" value of --fps, and the keys PageDown, PageUp
    // and Space.
    for (const char* option :
         {"--data",      "--music", "--fps",    "--deterministic", "--headless", "--fullscreen", "--window",
          "--ems-pages", "--trace", "--record", "--size",          "--timedemo", "--version",    "--vsync",
          "--start",     "--stats", "display",  "PageDown",        "PageUp",     "Space"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("demo33 "), std::string::npos);

    // Every bad command line: exit code 2, one line naming what is wrong, nothing on stdout. (The
    // documented options, in the program and in the page, are in options_and_keys.txt.)
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--bogus"}, "unknown option --bogus (demo33 --help lists the options)"},
        {{"-x"}, "unknown option -x (demo33 --help lists the options)"},
        {{"--window", "800"}, "--window takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not 800"},
        {{"--window", "0x0"}, "--window takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not \"0x0\""},
        {{"--window", "800x-6"}, "--window takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not \"800x-6\""},
        {{"--size", "12x"}, "--size takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not \"12x\""},
        {{"--record", "a.mp4", "--size", "99999x2"},
         "--size takes WIDTHxHEIGHT with sides 1 to 16384, e.g. 1280x960, not \"99999x2\""},
        {{"--fps", "-1"}, "--fps takes a whole number 0 to 1000 or display, not -1"},
        {{"--fps", "35.5"}, "--fps takes a whole number 0 to 1000 or display, not \"35.5\""},
        {{"--fps"}, "--fps needs a value: --fps N|display"},
        {{"--fps", "--headless"}, "--fps takes a whole number 0 to 1000 or display, not \"--headless\""},
        {{"--ems-pages", "70000"}, "--ems-pages takes a whole number 0 to 4096, not 70000"},
        {{"--ems-pages", "-1"}, "--ems-pages takes a whole number 0 to 4096, not -1"},
        {{"--timedemo", "--fps", "0"}, "--fps 0 cannot be combined with --timedemo, which steps by 1/fps"},
        {{"--record", "a.mp4", "--timedemo"}, "--record cannot be combined with --timedemo"},
        {{"--record", ""}, "--record is empty: give a video name or a folder"},
        {{"--music", ""}, "--music is empty: give the module's file name"},
        {{"--headless", "--fullscreen"}, "--fullscreen cannot be combined with --headless, which opens no window"},
        {{"--window", "800x600", "--headless"}, "--window cannot be combined with --headless, which opens no window"},
        {{"--record", "a.mp4", "--fullscreen"}, "--fullscreen cannot be combined with --record, which opens no window"},
        {{"--timedemo", "--window", "800x600"}, "--window cannot be combined with --timedemo, which opens no window"},
        {{"--size", "640x480"}, "--size is the frame size of --record; give --record OUT too"},
        {{"--overwrite"}, "--overwrite is for --record; give --record OUT too"},
        {{"--start", "11"},
         "--start: 11 is not a scene, a time or a position; the scenes are alku, vertoki, killi, trangi, kurttu, "
         "kellik, arkipaiva, tyravyo, paskaa, sorkki (or their places 1 to 10), a time is M:SS.s or seconds (1:42.5, "
         "102.5), a position is ORDER/ROW (18/32)"},
        {{"--headless", "--fps", "display"}, "--fps display needs the window; it cannot be combined with --headless"},
        {{"--record", "a.mp4", "--fps", "display"},
         "--fps display needs the window; it cannot be combined with --record"},
        {{"--timedemo", "--stats"}, "--stats cannot be combined with --timedemo, which does not play in real time"},
        {{"--record", "a.mp4", "--frames", "10"}, "--frames cannot be combined with --record"},
    };
    // Each bad line must give code 2, exactly one prefixed line on the error stream and nothing on
    // the output stream; failures are labelled by the first argument.
    for (const auto& c : bad) {
        const Parsed p = parse(c.args);
        const std::string line = c.args[0] + " ...";
        EXPECT_EQ(p.code, 2) << line;
        EXPECT_EQ(p.errors, std::string("demo33: ") + c.message + "\n") << line;
        EXPECT_EQ(p.out, "") << line;
    }
}

TEST(CommandLine, RepeatedOptionTakesTheLastAndSpacedOrJoinedValuesAreOne) {
    // A later --fps overrides an earlier one, and "--fps=40" is taken like "--fps 40".
    EXPECT_EQ(parse({"--fps", "30", "--fps=40"}).options.fps, 40);
    EXPECT_EQ(parse({"--start=kellik"}).options.startScene, 5);
    // frames is compared as unsigned, so the expected 7 carries the u suffix.
    EXPECT_EQ(parse({"--frames", "7", "nosound"}).options.frames, 7u);
}

TEST(CommandLine, HelpIsAlignedAndForPeople) {
    const Parsed help = parse({"--help"});
    // No parser's raw forms: no ":INT", no "[0 - 4096]", no "=35" default marks.
    for (const char* raw : {":INT", ":TEXT", "in [", "=35", "REQUIRED"})
        EXPECT_EQ(help.out.find(raw), std::string::npos) << raw;
    // Every option line starts its text in the same column.
    std::istringstream lines(help.out);
    std::size_t column = 0;
    // Only lines starting with two spaces and "--" are option lines. The option's text begins at
    // the first non-space after the first double space past the indent. For "  --fps N|display
    // Frames", that is the F after the gap. The first option line sets the column that all the
    // others must match.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::size_t text = line.find_first_not_of(' ', line.find("  ", 2));
        if (column == 0) column = text;
        EXPECT_EQ(text, column) << line;
    }
    // A zero column means no option line was found, which would make the alignment check vacuous.
    EXPECT_GT(column, 0u);
    EXPECT_NE(help.out.find("  --fps N|display "), std::string::npos);

    // The page's help names its query parameters, and only those it can use.
    std::vector<const char*> argv = {"demo33", "--help"};
    app::Options options;
    std::ostringstream out, errors;
    // For the page front end, help names query parameters in the form "fps=N" and must not mention
    // recording at all.
    EXPECT_EQ(app::parseCommandLine(2, argv.data(), options, out, errors, app::Front::Page), 0);
    EXPECT_NE(out.str().find("  fps=N "), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("record"), std::string::npos) << out.str();
}

// The table both front ends are held to: every documented option in the program and in the page,
// every documented key through the window's keyboard.
std::vector<std::string> splitAt(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const auto next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return parts;
        at = next + separator.size();
    }
}

// "-" in a table cell means no bytes. Otherwise the text is a list of hex tokens separated by
// spaces, each turned into one byte: "e0 48" gives {0xe0, 0x48}.
std::vector<std::uint8_t> hexBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (text == "-") return bytes;
    std::istringstream in(text);
    for (std::string b; in >> b;) bytes.push_back(static_cast<std::uint8_t>(std::stoi(b, nullptr, 16)));
    return bytes;
}

TEST(OptionsAndKeys, TheProgramAndThePageTakeTheSameTable) {
    std::ifstream table(std::string(DEMO33_TESTS_DIR) + "/app/options_and_keys.txt");
    ASSERT_TRUE(table) << "tests/app/options_and_keys.txt";
    int options = 0, keys = 0;
    for (std::string line; std::getline(table, line);) {
        // Blank lines and lines starting with '#' are table comments.
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find(' ');
        const std::string kind = line.substr(0, space);
        // The kind is the first word; the rest of the line holds cells separated by " | ".
        const std::vector<std::string> cells = splitAt(line.substr(space + 1), " | ");
        if (kind == "option") {
            // Option rows have three cells: the arguments, the program's expected outcome and the
            // page's expected outcome.
            ASSERT_EQ(cells.size(), 3u) << line;
            ++options;
            // Arguments within the first cell are split on single spaces, so a table argument
            // cannot itself contain a space.
            const std::vector<std::string> args = splitAt(cells[0], " ");
            for (const app::Front front : {app::Front::Program, app::Front::Page}) {
                std::vector<const char*> argv = {"demo33"};
                for (const auto& a : args) argv.push_back(a.c_str());
                app::Options parsed;
                std::ostringstream out, errors;
                const int code =
                    app::parseCommandLine(static_cast<int>(argv.size()), argv.data(), parsed, out, errors, front);
                const std::string& want = cells[front == app::Front::Program ? 1 : 2];
                const char* where = front == app::Front::Program ? "program" : "page";
                // An expected "ok" means the line runs; "exit 0" means help or version with some
                // output. Any other text is the exact error line, with code 2.
                if (want == "ok") {
                    EXPECT_EQ(code, -1) << cells[0] << " in the " << where << ": " << errors.str();
                } else if (want == "exit 0") {
                    EXPECT_EQ(code, 0) << cells[0] << " in the " << where;
                    EXPECT_FALSE(out.str().empty()) << cells[0] << " in the " << where;
                } else {
                    EXPECT_EQ(code, 2) << cells[0] << " in the " << where;
                    EXPECT_EQ(errors.str(), want + "\n") << cells[0] << " in the " << where;
                }
            }
        } else {
            // Key rows have five cells: the key with an optional "Alt+" prefix, its SDL scancode
            // name, the bytes for press and for release, and the host action's name or "-".
            ASSERT_EQ(kind, "key") << line;
            ASSERT_EQ(cells.size(), 5u) << line;
            ++keys;
            // "Alt+" is stripped to get the key's code, so "Alt+Enter" looks up "Enter" with alt
            // set.
            const bool alt = cells[0].rfind("Alt+", 0) == 0;
            const std::string code = alt ? cells[0].substr(4) : cells[0];
            const SDL_Scancode sc = SDL_GetScancodeFromName(cells[1].c_str());
            ASSERT_NE(sc, SDL_SCANCODE_UNKNOWN) << cells[1];
            // The page finds the key by its DOM code in the same table the window finds it by usage.
            const auto keyTable = app::keyTable();
            const auto named = std::find_if(keyTable.begin(), keyTable.end(),
                                            [&](const app::KeyName& k) { return std::string_view(k.code) == code; });
            ASSERT_NE(named, keyTable.end()) << code;
            EXPECT_EQ(named->usage, app::keyUsage(sc)) << code;
            const app::KeyAction down = app::keyAction(app::keyUsage(sc), true, false, alt);
            const app::KeyAction up = app::keyAction(app::keyUsage(sc), false, false, alt);
            // Scan-code bytes are compared only when the action goes to the show; otherwise the
            // cell must be "-", giving no bytes.
            EXPECT_EQ(down.toShow ? app::scanCodeBytes(sc, true) : std::vector<std::uint8_t>{}, hexBytes(cells[2]))
                << cells[0];
            EXPECT_EQ(up.toShow ? app::scanCodeBytes(sc, false) : std::vector<std::uint8_t>{}, hexBytes(cells[3]))
                << cells[0];
            // The press's host action is turned back into its name through the binding table. It
            // stays "-" when no binding matches, and the last matching binding wins.
            std::string host = "-";
            for (const app::HostKeyBinding& b : app::hostKeyTable())
                if (b.key == down.host) host = b.name;
            EXPECT_EQ(host, cells[4]) << cells[0];
            // A release never triggers a host action, whatever the press did.
            EXPECT_EQ(up.host, app::HostKey::None) << cells[0];
        }
    }
    // Minimum row counts keep a table that is short or misread from passing with too few checks.
    EXPECT_GT(options, 30);
    EXPECT_GT(keys, 10);
}

}  // namespace
