// The real program as a child process: bad files and options, signals at any time, an
// interrupted recording, and one whole show on the program's own data files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/record/png_writer.h"
#include "child_process.h"
#include "demo33/facts.h"
#include "demo33/show.h"
#include "demo33/tiny_s3m.h"
#include "host/session.h"
#include "platform/console.h"
#include "scenes/scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using childtest::Child;
using childtest::Result;

const std::string kProgram = DEMO33_PROGRAM;
const std::string kClosingLine = platform::cp437ToUtf8(demo33::kClosingLine);

fs::path tmp(const std::string& name) { return fs::temp_directory_path() / name; }

// A file holding the first `size` bytes of `from`.
fs::path cut(const fs::path& from, std::uintmax_t size, const std::string& name) {
    const auto to = tmp(name);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::resize_file(to, size);
    return to;
}

fs::path withText(const std::string& text, const std::string& name) {
    std::ofstream(tmp(name), std::ios::binary | std::ios::trunc) << text;
    return tmp(name);
}

fs::path unreadable(const fs::path& from, const std::string& name) {
    const auto to = cut(from, fs::file_size(from), name);
    fs::permissions(to, fs::perms::none);
    return to;
}

fs::path fifo(const std::string& name) {
    ::mkfifo(tmp(name).c_str(), 0666);
    return tmp(name);
}

// A module whose rows last about 30 ms: the show runs for almost a minute in real time.
fs::path quickModule() {
    static const fs::path file = [] {
        tinys3m::Module m = tinys3m::straight(30);
        m.speed = 3;
        m.tempo = 255;
        return m.write("demo33_process.s3m");
    }();
    return file;
}

fs::path bundledModule() { return fs::path(kProgram).parent_path() / demo33::kModuleName; }

Result run(std::vector<std::string> args, const childtest::Settings& settings = childtest::Settings{}) {
    args.insert(args.begin(), kProgram);
    return Child(args, settings).finish(60s);
}

struct Refusal {
    const char* what;
    fs::path data, music;
    int code;
    const char* message;  // in the one line on stderr, after the file's name
    bool named = true;    // the line starts with the file's name
};

// Runs the show on the case's files and expects it refused with the case's code and line.
void expectRefused(const Refusal& c, bool dropRoot = false) {
    // No video driver can start: a file checked only after the window would show up as
    // "cannot open a window" instead of its own message.
    const childtest::Settings settings{{"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy"}, dropRoot};
    const Result r = run({"--data", c.data.string(), "--music", c.music.string(), "nosound"}, settings);
    ASSERT_FALSE(r.hung) << c.what;
    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    const fs::path& named = c.music != quickModule() ? c.music : c.data;
    if (c.named) {
        EXPECT_EQ(r.err.rfind("demo33: " + named.string() + ": ", 0), 0u) << c.what << ": " << r.err;
    }
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
}

TEST(Program, RefusesBadFilesBeforeTheWindowWithOneLine) {
    const fs::path archive = scenetest::fixtureArchive();
    const fs::path module = quickModule();
    fs::create_directories(tmp("a_directory"));
    // Sparse: far longer than the show reads, and longer than 32 bits can count.
    const fs::path oversized = cut(archive, (std::uintmax_t{5} << 30) + 7, "oversized.dat");

    const Refusal cases[] = {
        {"archive missing", tmp("no_such.dat"), module, 2, "picture archive not found"},
        {"archive empty", cut(archive, 0, "empty.dat"), module, 100, "too short: 0 bytes"},
        {"archive cut in a picture", cut(archive, 70000, "cut1.dat"), module, 100, "too short: 70000 bytes"},
        {"archive one byte short", cut(archive, demo33::kArchiveBytes - 1, "cut2.dat"), module, 100,
         "too short: 1442011 bytes"},
        {"archive is a directory", tmp("a_directory"), module, 5, "is a directory"},
        {"archive is a pipe", fifo("data.fifo"), module, 5, "not a regular file"},
        {"module missing", archive, tmp("no_such.s3m"), 1, "module not found"},
        {"module empty", archive, withText("", "empty.s3m"), 1, "empty file, not a module"},
        {"module garbage", archive, withText(std::string(5000, '\x7f'), "garbage.s3m"), 1, "not a module"},
        {"module cut in its header", archive, cut(module, 60, "cut.s3m"), 1, "not a module"},
        {"module ends before 28", archive, tinys3m::straight(20).write("short.s3m"), 1, "order list has 20 positions"},
        {"module is a directory", archive, tmp("a_directory"), 1, "is a directory, not a module"},
        {"module is a pipe", archive, fifo("music.fifo"), 1, "not a regular file"},
        {"module cut before its samples", archive, cut(bundledModule(), 1000, "cut_samples.s3m"), 1,
         "cut short (1000 bytes, its contents need "},
        // Accepted: the trailing bytes are never read, so what fails is the window.
        {"archive oversized", oversized, module, 1, "cannot open a window", false},
    };
    for (const auto& c : cases) expectRefused(c);
    fs::remove(oversized);
}

// With no display at all, the one thing said is that the window cannot open: neither what the
// display libraries print while SDL looks for one nor the rate --fps display could not read.
TEST(Program, NoDisplaySaysOnlyThatTheWindowCannotOpen) {
    const childtest::Settings noDisplay{{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}};
    const std::vector<std::vector<std::string>> runs = {{"nosound"}, {"--fps", "display", "nosound"}};
    for (const auto& args : runs) {
        const Result r = run(args, noDisplay);
        ASSERT_FALSE(r.hung);
        EXPECT_EQ(r.code, 1) << args.front();
        EXPECT_EQ(r.err.rfind("demo33: cannot open a window (", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A module cut short that can still sound is played, after one line saying what will be silent.
TEST(Program, SaysWhatACutShortModuleLosesBeforeTheShow) {
    const fs::path module = cut(bundledModule(), 50000, "cut_50000.s3m");
    const childtest::Settings settings{{"SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=dummy"}};
    const Result r = run({"--music", module.string(), "nosound"}, settings);
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.code, 1) << r.err;  // the window, which opens after the checks, cannot
    const std::string said = "demo33: " + module.string() + ": cut short (50000 bytes, its contents need ";
    EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first.find(" instruments will be silent"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\ndemo33: cannot open a window"), std::string::npos) << r.err;
    fs::remove(module);
}

// A trace that cannot be written ends the show at the next refresh with the cause, in every mode,
// instead of after the whole show; a recording then writes nothing.
TEST(Program, FailedTraceWriteEndsTheShowWithTheCause) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    const std::vector<std::vector<std::string>> modes = {
        {"--headless", "--deterministic"}, {"--timedemo"}, {"--record", tmp("trace-full").string() + "/"}};
    for (auto args : modes) {
        args.insert(args.begin(), kProgram);
        for (const char* a : {"--data", "--music", "--trace"}) args.push_back(a), args.push_back("");
        args[args.size() - 5] = scenetest::fixtureArchive().string();
        args[args.size() - 3] = quickModule().string();
        args[args.size() - 1] = "/dev/full";
        args.push_back("nosound");
        const Result r = Child(args).finish(60s);
        ASSERT_FALSE(r.hung) << args[1];
        EXPECT_EQ(r.code, 1) << args[1] << ": " << r.err;
        EXPECT_NE(r.err.find("demo33: writing the trace /dev/full failed: No space left on device"), std::string::npos)
            << args[1] << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(tmp("trace-full"))) << "a recording with a failed trace is not kept";
}

TEST(Program, RefusesUnreadableFilesBeforeTheWindowWithOneLine) {
    // Root reads any file, so as root the program runs as "nobody" here; that needs every folder
    // above the program open to other users, which a checkout under /root, say, is not.
    if (::geteuid() == 0) {
        const Result r = Child({kProgram, "--version"}, {{}, true}).finish(60s);
        ASSERT_FALSE(r.hung);
        if (r.code == 126 || r.code == 127)
            GTEST_SKIP() << "user nobody cannot run " << kProgram << " (exit code " << r.code
                         << "): a folder above it is closed to other users";
    }
    const Refusal cases[] = {
        {"archive unreadable", unreadable(scenetest::fixtureArchive(), "locked.dat"), quickModule(), 5,
         "Permission denied"},
        {"module unreadable", scenetest::fixtureArchive(), unreadable(quickModule(), "locked.s3m"), 1,
         "Permission denied"},
    };
    for (const auto& c : cases) expectRefused(c, true);
}

TEST(Program, BadOptionsGiveOneLineAndExitCode2) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--fps", "-1"},
                                                 {"--window", "0x0"},
                                                 {"--ems-pages", "70000"},
                                                 {"--headless", "--fullscreen"},
                                                 {"--no-such-option"}}) {
        const Result r = run(args);
        EXPECT_EQ(r.code, 2) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.rfind("demo33: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

class Signals : public ::testing::Test {
protected:
    std::vector<std::string> show() const {
        return {kProgram,  "--headless",           "--data", scenetest::fixtureArchive().string(),
                "--music", quickModule().string(), "nosound"};
    }
    static std::function<bool()> dots(const Child& child, std::size_t n) {
        return [&child, n] {
            return static_cast<std::size_t>(std::count(child.out().begin(), child.out().end(), '.')) >= n;
        };
    }
};

TEST_F(Signals, InterruptDuringPreloadingOrAnySceneTakesTheAbortPath) {
    // The first dot: the pictures are being parked. Sixteen dots and a while: a scene runs.
    // In a window too (on SDL's dummy video driver), where SDL must leave the signals to us.
    const struct {
        const char* when;
        std::size_t dots;
        std::chrono::milliseconds then;
        int signal;
        bool window = false;
    } cases[] = {{"preloading", 1, 0ms, SIGINT},
                 {"first scene", 16, 300ms, SIGTERM},
                 {"later", 16, 2500ms, SIGINT},
                 {"in a window", 16, 1000ms, SIGINT, true}};
    for (const auto& c : cases) {
        std::vector<std::string> args = show();
        if (c.window) args.erase(args.begin() + 1);  // no --headless
        Child child(args, {{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}});
        ASSERT_TRUE(child.waitFor(dots(child, c.dots), 20s)) << c.when << ": " << child.err();
        child.sleep(c.then);
        child.signal(c.signal, true);
        const Result r = child.finish(20s);
        ASSERT_FALSE(r.hung) << c.when;
        EXPECT_EQ(r.code, 0) << c.when << ": " << r.err;
        EXPECT_EQ(r.out, std::string(16, '.') + "\n" + kClosingLine + "\n") << c.when;
        EXPECT_EQ(r.err, "") << c.when;
    }
}

TEST_F(Signals, ASecondInterruptEndsAShowThatNoLongerRefreshes) {
    Child child(show());
    ASSERT_TRUE(child.waitFor(dots(child, 16), 20s)) << child.err();
    child.signal(SIGINT);
    child.signal(SIGINT);
    const Result r = child.finish(20s);
    ASSERT_FALSE(r.hung);
    // The first asks for the abort path; the second, if it comes before that is done, ends at once.
    EXPECT_TRUE(r.code == 0 || r.code == 130) << r.code << ": " << r.err;
}

TEST_F(Signals, InterruptedRecordingLeavesNothingAndSaysSo) {
    // Ctrl+C reaches ffmpeg too; SIGTERM and SIGHUP (the terminal closed) only the program, which
    // must then end ffmpeg itself.
    struct Case {
        std::string out;
        int signal;
        bool group;
    };
    std::vector<Case> cases = {{tmp("frames").string() + "/", SIGINT, true},
                               {tmp("hup-frames").string() + "/", SIGHUP, false}};
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) {
        cases.push_back({tmp("show.mp4").string(), SIGINT, true});
        cases.push_back({tmp("show.mkv").string(), SIGTERM, false});
        cases.push_back({tmp("hup.mp4").string(), SIGHUP, false});
        cases.push_back({tmp("hup.mkv").string(), SIGHUP, false});
    }
    for (const auto& [out, signal, group] : cases) {
        const bool folder = out.back() == '/';
        const fs::path target = folder ? fs::path(out).parent_path() : fs::path(out);
        fs::remove_all(target);  // a folder left by an earlier run would be recorded into, and stay
        // A song of three and a half minutes: still rendering when the signal comes.
        static const fs::path song = tinys3m::straight(30).write("demo33_record.s3m");
        Child child({kProgram, "--data", scenetest::fixtureArchive().string(), "--music", song.string(), "--size",
                     "320x240", "--record", out});
        // Where the recording grows until it is complete: a hidden folder of frames inside the
        // folder, or a hidden file that ffmpeg writes beside the video.
        const std::string pid = std::to_string(child.pid());
        const fs::path partial =
            folder ? target / (".demo33-recording-" + pid)
                   : target.parent_path() / (".demo33-recording-" + pid + target.extension().string());
        // The signal comes once frames are being written, however slowly the show starts.
        const fs::path grows = folder ? partial / "000000.png" : partial;
        const bool recording = child.waitFor(
            [&] {
                std::error_code ec;
                const auto size = fs::file_size(grows, ec);
                return !ec && size > 0;
            },
            60s);
        ASSERT_TRUE(recording) << out << ": " << child.err();
        child.signal(signal, group);
        const Result r = child.finish(30s);
        ASSERT_FALSE(r.hung) << out;
        EXPECT_EQ(r.code, 130) << out << ": " << r.err;
        EXPECT_NE(r.err.find("recording interrupted; " + out + " was not written"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(target)) << target;
        EXPECT_FALSE(fs::exists(partial)) << partial;
    }
}

// A recording onto a file system that fills up ends with one line naming the cause, the
// documented exit code and nothing left behind, in bounded time, for every form. The file system
// is a small tmpfs mounted here, which needs root (and a system that lets the test mount).
TEST(Program, RecordingOntoAFullDiskEndsWithTheCauseAndLeavesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path disk = tmp("small-disk");
    fs::create_directories(disk);
    if (std::system(("mount -t tmpfs -o size=3m demo33test '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (a container without the right to mount)";
    std::vector<std::string> outs = {"frames/"};
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) outs.insert(outs.end(), {"show.mp4", "show.mkv"});
    for (const auto& out : outs) {
        const std::string target = (disk / out).string();
        Child child({kProgram, "--size", "640x480", "--record", target});
        const Result r = child.finish(120s);
        EXPECT_FALSE(r.hung) << out;
        EXPECT_EQ(r.code, 1) << out << ": " << r.err;
        const std::string named = out.back() == '/' ? (disk / "frames").string() : target;
        EXPECT_NE(r.err.find("demo33: disk full while writing " + named), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(fs::is_empty(disk)) << out << ": something was left on the disk";
    }
    EXPECT_EQ(std::system(("umount '" + disk.string() + "'").c_str()), 0) << "cannot unmount " << disk;
}

// The program's own data files, end to end on the deterministic clock: in the sanitizer build
// this is the whole show with its 16-bit arithmetic under UndefinedBehaviorSanitizer.
// The window on a real X server (Xvfb, OpenGL through Mesa's llvmpipe where it is installed): it
// opens at the default size rule's size for the screen, carries the program's icon, and its title
// is plain ASCII, so it reads the same where the window system takes titles as Latin-1. F9 steps
// to the next filter (the title says which) and F12 saves a screenshot of the window's size. Once
// through OpenGL (or a line says why not), once with the fallback forced.
TEST(Program, WindowDrawsEachFilterAndSavesWhatItShows) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xprop", "/usr/bin/xdotool"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup-debian.sh installs it)";
    Child xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    ASSERT_TRUE(xvfb.waitFor([&] { return xvfb.out().find('\n') != std::string::npos; }, 20s)) << xvfb.err();
    const std::string display = "DISPLAY=:" + xvfb.out().substr(0, xvfb.out().find('\n'));
    const childtest::Settings x{{display}};
    const std::string noGl = "demo33: no OpenGL for the window (";
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "the fallback forced" : "OpenGL where it can be made");
        const fs::path dir = tmp(forced ? "demo33_window_nogl" : "demo33_window_gl");
        fs::remove_all(dir);
        fs::create_directories(dir);
        childtest::Settings windowed{
            {display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", forced ? "DEMO33_NO_GL=1" : "DEMO33_NO_GL"}};
        // The window's system libraries (D-Bus, the drivers SDL loads for X11) keep allocations for
        // the life of the process; a sanitizer build's leak check would report them as the program's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        windowed.env.push_back("ASAN_OPTIONS=" + (asan && *asan ? std::string(asan) + ":" : std::string()) +
                               "detect_leaks=0");
        // The program saves its screenshots in the folder it runs in: the child starts in `dir`.
        const fs::path here = fs::current_path();
        fs::current_path(dir);
        Child show({kProgram, "--music", quickModule().string(), "nosound"}, windowed);
        fs::current_path(here);
        std::string window;
        show.waitFor(
            [&] {  // the window is titled by the first scene once the show starts
                const Result found = Child({"/usr/bin/xdotool", "search", "--name", "^demo33 - alku"}, x).finish(10s);
                window = found.out.substr(0, found.out.find('\n'));
                if (window.empty()) std::this_thread::sleep_for(100ms);  // not yet: look again a little later
                return !window.empty();
            },
            30s);
        ASSERT_FALSE(window.empty()) << show.err();
        const auto property = [&](const char* name) {
            return Child({"/usr/bin/xprop", "-id", window, name}, x).finish(10s).out;
        };
        const std::string props = Child({"/usr/bin/xprop", "-id", window, "_NET_WM_ICON"}, x).finish(10s).out;
        EXPECT_NE(property("WM_NAME").find("WM_NAME(STRING) = \"demo33 - alku (1/10) - 35 fps - sharp\""),
                  std::string::npos);
        EXPECT_NE(props.find("Icon (64 x 64)"), std::string::npos) << props.substr(0, 300);
        // 1280 x 1024 less a frame's room holds 800 rows: two to each source line.
        const Result geometry = Child({"/usr/bin/xdotool", "getwindowgeometry", window}, x).finish(10s);
        EXPECT_NE(geometry.out.find("Geometry: 1067x800"), std::string::npos) << geometry.out;

        Child({"/usr/bin/xdotool", "key", "--window", window, "F9"}, x).finish(10s);
        std::string title;
        show.waitFor([&] { return (title = property("WM_NAME")).find("- pixel\"") != std::string::npos; }, 10s);
        EXPECT_NE(title.find("demo33 - alku (1/10) - 35 fps - pixel\""), std::string::npos) << title;
        Child({"/usr/bin/xdotool", "key", "--window", window, "F12"}, x).finish(10s);
        EXPECT_TRUE(show.waitFor([&] { return show.err().find("screenshot saved") != std::string::npos; }, 20s))
            << show.err();
        show.signal(SIGTERM);
        const Result ended = show.finish(20s);
        EXPECT_EQ(ended.code, 0) << ended.err;
        // A line says when the window draws without OpenGL, and nothing else is said but the
        // screenshot.
        const bool fellBack = ended.err.find(noGl) != std::string::npos;
        if (forced) {
            EXPECT_NE(ended.err.find(noGl + "DEMO33_NO_GL is set)"), std::string::npos) << ended.err;
        }
        EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), fellBack ? 2 : 1) << ended.err;
        app::RgbImage shot;
        std::string error;
        EXPECT_TRUE(app::readPng(dir / "demo33-0001.png", shot, error)) << error;
        EXPECT_EQ(shot.width, 1067);
        EXPECT_EQ(shot.height, 800);
        fs::remove_all(dir);
    }
    xvfb.signal(SIGTERM);
    xvfb.finish(10s);
}

TEST(Program, WholeShowOnTheBundledFiles) {
    const Result r = run({"nosound", "--headless", "--deterministic"});
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(16, '.') + "\n" + kClosingLine + "\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
