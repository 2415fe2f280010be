#include "app/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Parsed {
    int code;
    app::Options options;
    std::string out, errors;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "demo33");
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
    EXPECT_EQ(d.code, -1);
    EXPECT_EQ(d.options.fps, 35);
    EXPECT_EQ(d.options.emsPages, 256);
    EXPECT_FALSE(d.options.deterministic || d.options.headless || d.options.fullscreen || d.options.timedemo);
    EXPECT_TRUE(d.options.showArgs.empty());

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
    EXPECT_TRUE(d.options.vsync);
    EXPECT_FALSE(d.options.fpsDisplay || d.options.stats || d.options.startScene);

    const Parsed w = parse({"--fps", "display", "--vsync", "off", "--start", "Kellik", "--stats"});
    ASSERT_EQ(w.code, -1) << w.errors;
    EXPECT_TRUE(w.options.fpsDisplay && w.options.stats);
    EXPECT_FALSE(w.options.vsync);
    EXPECT_EQ(w.options.startScene, 5);
    // A scene by its place in the order, with the recorder and the timedemo too.
    EXPECT_EQ(parse({"--start", "10", "--record", "a.mp4"}).options.startScene, 9);
    EXPECT_EQ(parse({"--start", "1", "--timedemo"}).options.startScene, 0);
}

TEST(CommandLine, ShowParametersPassThroughInOrder) {
    // Only the show decides what its parameters mean; the host keeps their order and case.
    EXPECT_EQ(parse({"NoSound", "nosound"}).options.showArgs, (std::vector<std::string>{"NoSound", "nosound"}));
    EXPECT_EQ(parse({"--headless", "--", "-x", "nosound"}).options.showArgs,
              (std::vector<std::string>{"-x", "nosound"}));
}

TEST(CommandLine, HelpVersionAndBadOptions) {
    const Parsed help = parse({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option :
         {"--data",      "--music", "--fps",    "--deterministic", "--headless", "--fullscreen", "--window",
          "--ems-pages", "--trace", "--record", "--size",          "--timedemo", "--version",    "--vsync",
          "--start",     "--stats", "display",  "PageDown",        "PageUp",     "Space"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("demo33 "), std::string::npos);

    // Every bad command line: exit code 2, a message naming what is wrong, nothing on stdout.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--bogus"}, "--bogus"},
        {{"--window", "800"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "0x0"}, "sides 1..16384"},
        {{"--window", "0x600"}, "sides 1..16384"},
        {{"--window", "800x-6"}, "sides 1..16384"},
        {{"--size", "12x"}, "--size: expected WIDTHxHEIGHT"},
        {{"--record", "a.mp4", "--size", "99999x2"}, "sides 1..16384"},
        {{"--fps", "-1"}, "--fps"},
        {{"--fps", "x"}, "--fps"},
        {{"--fps", "1001"}, "--fps"},
        {{"--fps"}, "--fps"},
        {{"--ems-pages", "70000"}, "--ems-pages"},
        {{"--ems-pages", "-1"}, "--ems-pages"},
        {{"--deterministic", "--fps", "0"}, "needs a frame rate above 0"},
        {{"--timedemo", "--fps", "0"}, "needs a frame rate above 0"},
        {{"--record", "a.mp4", "--timedemo"}, "--record: cannot be combined with --timedemo"},
        {{"--headless", "--fullscreen"}, "--fullscreen: cannot be combined with --headless"},
        {{"--window", "800x600", "--headless"}, "--window: cannot be combined with --headless"},
        {{"--record", "a.mp4", "--fullscreen"}, "--fullscreen: cannot be combined with --record"},
        {{"--timedemo", "--window", "800x600"}, "--window: cannot be combined with --timedemo"},
        {{"--size", "640x480"}, "--size: is the frame size of --record"},
        {{"--fps", "35.5"}, "whole number"},
        {{"--vsync", "maybe"}, "--vsync"},
        {{"--start", "intro"},
         "\"intro\" is not a scene; the scenes are alku, vertoki, killi, trangi, kurttu, kellik, arkipaiva, "
         "tyravyo, paskaa, sorkki"},
        {{"--start", "11"}, "is not a scene"},
        {{"--start", "0"}, "is not a scene"},
        {{"--headless", "--fps", "display"}, "--fps: display needs the window"},
        {{"--record", "a.mp4", "--fps", "display"}, "--fps: display needs the window"},
        {{"--timedemo", "--stats"}, "--stats: cannot be combined with --timedemo"},
    };
    for (const auto& c : bad) {
        const Parsed p = parse(c.args);
        const std::string line = c.args[0] + " ...";
        EXPECT_EQ(p.code, 2) << line;
        EXPECT_NE(p.errors.find(c.message), std::string::npos) << line << ": " << p.errors;
        EXPECT_EQ(p.out, "") << line;
    }
}

}  // namespace
