/*
 * Runs the show on the fixture archive under a scripted music backend and checks what the
 * recording path makes of it, along with the recording's option checks, its ffmpeg child process,
 * and the timedemo and progress output. A ScriptedShow opens its trace when built. A test then
 * adds a Record stage that hands each refresh to an app::Recorder, calls run with an audio
 * callback, and finishes the sink before reading the results. ToneMusic both reports the scripted
 * positions and sends a known tone, so frame counts match the traced refreshes and audio matches
 * sample for sample. Tests needing ffmpeg and ffprobe are skipped when they are not on PATH; the
 * child process tests use the fake program instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/record/ffmpeg_process.h"
#include "app/record/ffmpeg_sink.h"
#include "app/record/png_folder_sink.h"
#include "app/record/png_writer.h"
#include "app/record/recorder.h"
#include "app/record/run_record.h"
#include "app/timedemo.h"
#include "demo33/facts.h"
#include "demo33/show.h"
#include "host/stages.h"
#include "platform/machine.h"
#include "platform/scripted_music.h"
#include "scene_fixture.h"
#include "support/test_system.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedMusic;

constexpr int kFps = 35;
constexpr std::uint64_t kRate = demo33::kSampleRate;  // the rate of every recording
constexpr app::Size kSize{64, 48};

// The audio every test recording carries: a saw in the left channel, its negative in the right.
std::int16_t toneSample(std::uint64_t frame, int channel) {
    // The saw runs from -2000 to 2000 in steps of 97 modulo 4001, so its negation always fits an
    // int16. Frame 0 gives -2000 left and 2000 right; frame 1 gives -1903 and 1903.
    const auto v = static_cast<std::int16_t>(static_cast<int>((frame * 97) % 4001) - 2000);
    return channel == 0 ? v : static_cast<std::int16_t>(-v);
}

// Scripted positions with audio: refresh k renders floor((k+1)*rate/fps) - floor(k*rate/fps)
// frames of the tone, as the deterministic clock does. When the script runs out the show is
// asked to leave, so it ends by its abort path at the next refresh.
class ToneMusic : public platform::MusicBackend {
public:
    using Sink = std::function<void(const std::int16_t*, std::size_t)>;
    // The machine is kept so the last scripted step can set quitRequested on it.
    ToneMusic(platform::Machine& m, std::vector<ScriptedMusic::Step> steps, Sink sink)
        : machine_(m), steps_(std::move(steps)), sink_(std::move(sink)) {}

    // Playing again restarts both the script and the tone at refresh 0.
    void play() override { k_ = 0; }
    void position(platform::mpInformation& info) override {
        // The ranges telescope: after n refreshes exactly floor(n * rate / fps) frames have been
        // sent, with no gap or overlap however each division rounds.
        const std::uint64_t from = k_ * kRate / kFps, to = (k_ + 1) * kRate / kFps;
        std::vector<std::int16_t> buf;
        // Two interleaved samples per frame, left then right.
        for (std::uint64_t f = from; f < to; ++f) buf.push_back(toneSample(f, 0)), buf.push_back(toneSample(f, 1));
        // The count passed is frames, not samples. With no sink the tone is made and dropped.
        if (sink_) sink_(buf.data(), to - from);
        // Calls past the end of the script keep reporting its last step.
        const auto& step = steps_[std::min<std::size_t>(k_, steps_.size() - 1)];
        if (k_ + 1 >= steps_.size()) machine_.quitRequested = true;
        info.pos = step.pos;
        info.row = step.row;
        ++k_;
    }
    void stop() override {}

private:
    platform::Machine& machine_;
    std::vector<ScriptedMusic::Step> steps_;
    Sink sink_;
    // Refreshes since play; it indexes both the tone and the script.
    std::uint64_t k_ = 0;
};

class TempDir {
public:
    // The process id plus a per-process counter keep two TempDirs of one test, and tests in
    // separate processes, apart. Anything left under that name by an earlier run is removed first.
    TempDir() {
        path_ =
            fs::temp_directory_path() / ("demo33_record_" + std::to_string(::getpid()) + "_" + std::to_string(n_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Removes the folder with everything in it, including what a failed test left.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int n_ = 0;
    fs::path path_;
};

// The show on the fixture archive, traced, for its first two scenes: positions 0..7 one refresh
// a row, then position 8, where the show is asked to leave.
// The machine's refresh runs `stages`, as a session's does.
struct ScriptedShow {
    // Hold the machine's console and error output; tests print errors when the show's exit code is
    // wrong.
    std::ostringstream console, errors;
    platform::Machine machine{platform::MachineConfig{256, &console, &errors}};
    app::Stages stages;
    platform::TraceWriter trace;
    fs::path tracePath;

    // The trace starts here, before any stage is added or run, so every refresh of the run is
    // traced and tracedRefreshes can be compared with the recorder's count.
    explicit ScriptedShow(const fs::path& dir) : tracePath(dir / "trace.txt") {
        machine.onRefresh = [this](platform::Machine& m, const platform::mpInformation& info) { stages.run(m, info); };
        machine.files.setOverride(demo33::kArchiveName, scenetest::fixtureArchive());
        EXPECT_TRUE(trace.open(tracePath.string()));
        machine.startTrace(trace, kFps, "scripted", demo33::kArchiveName, demo33::kModuleName);
    }

    // Installs a loader that builds a fresh ToneMusic over the rows of positions 0..7 plus a last
    // step at position 8. The sink receives each refresh's tone and may be null.
    int run(ToneMusic::Sink sink) {
        auto steps = ScriptedMusic::rows(0, 7);
        steps.push_back({8, 0});
        machine.midas.loader = [this, steps, sink](const fs::path&, bool) {
            return std::make_unique<ToneMusic>(machine, steps, sink);
        };
        demo33::Show show(machine);
        const int code = show.run({"nosound"});
        // Closed before returning so tracedRefreshes reads the whole file.
        trace.close();
        return code;
    }

    // One line per traced refresh; empty lines and lines starting with '#' are skipped.
    std::uint64_t tracedRefreshes() const {
        std::ifstream in(tracePath);
        std::uint64_t n = 0;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') ++n;
        return n;
    }
};

// The tone from frame 0, interleaved as ToneMusic sends it, for comparing whole recordings.
std::vector<std::int16_t> toneFrames(std::uint64_t frames) {
    std::vector<std::int16_t> out;
    for (std::uint64_t f = 0; f < frames; ++f) out.push_back(toneSample(f, 0)), out.push_back(toneSample(f, 1));
    return out;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The output of a shell command (binary safe).
std::string capture(const std::string& command) {
    // popen runs the command through the shell. Reading stops when fread returns 0, and a failed
    // popen yields an empty string.
    std::string out;
    if (std::FILE* f = ::popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// ffmpeg writes and decodes the test videos, and ffprobe reads their streams, so both must be
// found.
bool haveFfmpeg() { return !app::findProgram("ffmpeg").empty() && !app::findProgram("ffprobe").empty(); }

// Forwards everything to two sinks, so one run of the show fills both.
class TeeSink : public app::FrameSink {
public:
    TeeSink(app::FrameSink& a, app::FrameSink& b) : a_(a), b_(b) {}
    // Each call reaches a before b; destination reports a's.
    void video(const std::uint8_t* rgb) override { a_.video(rgb), b_.video(rgb); }
    void audio(const std::int16_t* s, std::size_t n) override { a_.audio(s, n), b_.audio(s, n); }
    void finish() override { a_.finish(), b_.finish(); }
    void discard() override { a_.discard(), b_.discard(); }
    fs::path destination() const override { return a_.destination(); }

private:
    app::FrameSink &a_, &b_;
};

// A finished folder must hold no name starting with '.', exactly `frames` PNGs ending at
// frameName(frames - 1), and a WAV as long as those refreshes' audio.
void expectFrameFolder(const fs::path& folder, std::uint64_t frames) {
    std::uint64_t pngs = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name[0], '.') << "staging left behind: " << name;
        if (e.path().extension() == ".png") ++pngs;
    }
    EXPECT_EQ(pngs, frames);
    EXPECT_TRUE(fs::exists(folder / app::PngFolderSink::frameName(frames - 1)));

    // music.wav: exactly the samples of `frames` refreshes, in order.
    const std::uint64_t audioFrames = frames * kRate / kFps;
    const std::string wav = readFile(folder / "music.wav");
    // 44 header bytes plus 4 per stereo frame of 16-bit samples. Asserting the size first keeps
    // the memcmp inside the string.
    ASSERT_EQ(wav.size(), 44 + audioFrames * 4);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    const auto want = toneFrames(audioFrames);
    EXPECT_EQ(std::memcmp(wav.data() + 44, want.data(), want.size() * 2), 0);
}

TEST(Record, FirstTwoScenesToAFolderOfFramesWithMusic) {
    TempDir dir;
    ScriptedShow show(dir.path());
    const fs::path out = dir.path() / "frames";
    std::uint64_t frames = 0;
    {
        // Sink and recorder live in this block so they are destroyed, after finish, before the
        // folder is read.
        app::PngFolderSink sink(out, kSize);
        app::Recorder recorder(sink, app::present::Presenter(kSize.width, kSize.height), nullptr);
        const auto recordStage =
            show.stages.add(app::Stage::Record, [&](app::Refresh& r) { recorder.frame(r.machine, r.info); });
        // ToneMusic's frames go straight to the recorder, so music.wav holds the tone in refresh
        // order.
        ASSERT_EQ(show.run([&](const std::int16_t* s, std::size_t n) { recorder.audio(s, n); }), 0)
            << show.errors.str();
        sink.finish();
        frames = recorder.frames();
    }
    EXPECT_EQ(frames, show.tracedRefreshes());
    // 8 positions of 64 rows, plus the refresh reporting position 8.
    EXPECT_EQ(frames, 8u * 64 + 1);
    expectFrameFolder(out, frames);

    app::RgbImage first;
    std::string error;
    ASSERT_TRUE(app::readPng(out / "000000.png", first, error)) << error;
    EXPECT_EQ(first.width, kSize.width);
    EXPECT_EQ(first.height, kSize.height);
}

// Keeps the last frame it was given.
class LastFrameSink : public app::FrameSink {
public:
    // Copies last.size() bytes, so last must be sized to a whole frame before the first call.
    void video(const std::uint8_t* rgb) override { last.assign(rgb, rgb + last.size()); }
    void audio(const std::int16_t*, std::size_t) override {}
    void finish() override {}
    void discard() override {}
    fs::path destination() const override { return {}; }
    std::vector<std::uint8_t> last;
};

// The filter reaches the frames: each frame is the Presenter's picture of its refresh in the
// look asked for, not the sharp one.
TEST(Record, FramesAreDrawnWithTheFilter) {
    using app::present::Filter;
    using app::present::Presenter;
    // The recording is 640 x 800, while the machine's picture is read as 320 x 400 indices.
    constexpr int w = 640, h = 800;
    TempDir dir;
    ScriptedShow show(dir.path());
    LastFrameSink sink;
    sink.last.resize(std::size_t{w} * h * 3);
    app::Recorder recorder(sink, Presenter(w, h, Filter::Pixel), nullptr);
    Presenter pixel(w, h, Filter::Pixel), sharp(w, h);
    ASSERT_EQ(pixel.drawn(), Filter::Pixel);
    std::vector<std::uint8_t> indices(320 * 400), want(sink.last.size()), plain(sink.last.size());
    int checked = 0, unlikeSharp = 0;
    const auto recordStage =
        show.stages.add(app::Stage::Record, [&](app::Refresh& r) { recorder.frame(r.machine, r.info); });
    // sink.last is treated as frame recorder.frames() - 1, the one recorded in this refresh. It
    // must equal the Pixel drawing made here from the same indices and palette.
    const auto checkStage = show.stages.add(app::Stage::Present, [&](app::Refresh& r) {
        // One refresh in 16 is checked, at frame counts 1, 17, ..., 513: 33 checks over the
        // 513-frame run.
        if (recorder.frames() % 16 != 1) return;
        r.machine.picture(indices.data());
        pixel.present(indices.data(), r.machine.dac.table(), want.data());
        sharp.present(indices.data(), r.machine.dac.table(), plain.data());
        ++checked;
        EXPECT_TRUE(sink.last == want) << "frame " << recorder.frames() - 1;
        if (sink.last != plain) ++unlikeSharp;
    });
    ASSERT_EQ(show.run(nullptr), 0) << show.errors.str();
    EXPECT_EQ(checked, 33);
    // Most checked frames must differ from the sharp drawing, so a filter silently dropped fails
    // here.
    EXPECT_GT(unlikeSharp, checked / 2);
}

// A filter that cannot be drawn at the recording's size is drawn sharp, and the program says so
// once, before the recording. The bundled show from its last scene, at a size crt cannot draw.
TEST(Record, FilterFallbackIsSaidOnce) {
    TempDir dir;
    app::Options o;
    o.showArgs = {"nosound"};
    o.dataFile = (fs::path(DEMO33_BUNDLED_DIR) / demo33::kArchiveName).string();
    o.musicFile = (fs::path(DEMO33_BUNDLED_DIR) / demo33::kModuleName).string();
    // The trailing '/' makes the output a folder of frames.
    o.recordOut = (dir.path() / "frames").string() + "/";
    o.recordSize = {320, 240};
    o.startScene = 9;
    // At 320 x 240 the crt filter gets 240 / 400 = 0.60 output rows per source line, below the 2.5
    // it needs, so it is drawn sharp.
    o.filter = app::present::Filter::Crt;
    testing::internal::CaptureStderr();
    const int code = app::runRecord(o);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << said;
    const std::string reason =
        "demo33: the crt filter needs 2.5 output rows per source line, 320 x 240 gives 0.60: drawing sharp\n";
    const auto at = said.find(reason);
    ASSERT_NE(at, std::string::npos) << said;
    // Searching again from one past the first match shows the reason is printed once.
    EXPECT_EQ(said.find(reason, at + 1), std::string::npos) << said;
    EXPECT_LT(at, said.find("demo33: recorded ")) << said;
}

// A folder holding a file the sink did not make is refused and the file kept. A new folder
// discarded after one frame is removed whole.
TEST(Record, FolderSinkRefusesForeignFilesAndCleansUpWhenDiscarded) {
    TempDir dir;
    std::ofstream(dir.path() / "notes.txt") << "mine";
    EXPECT_THROW(app::PngFolderSink(dir.path(), kSize), app::RecordError);
    EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));

    const fs::path out = dir.path() / "new";
    {
        app::PngFolderSink sink(out, kSize);
        std::vector<std::uint8_t> frame(kSize.width * kSize.height * 3, 9);
        sink.video(frame.data());
        sink.discard();
    }
    EXPECT_FALSE(fs::exists(out)) << "a discarded recording leaves nothing";
}

TEST(Record, OutputKindAndSettings) {
    TempDir dir;
    using app::RecordFormat;
    // Case of the extension is ignored. A trailing '/', a bare name or an existing folder each
    // mean Frames, and "my.frames/" is a folder despite its dot.
    struct Case {
        std::string out;
        RecordFormat want;
    } cases[] = {{"show.mp4", RecordFormat::Mp4},      {"SHOW.MKV", RecordFormat::Mkv},
                 {"frames/", RecordFormat::Frames},    {"frames", RecordFormat::Frames},
                 {"my.frames/", RecordFormat::Frames}, {dir.path().string(), RecordFormat::Frames}};
    for (const auto& c : cases) EXPECT_EQ(app::recordFormat(c.out), c.want) << c.out;
    // Anything else is refused naming the three forms, never quietly made into a folder.
    for (const std::string& bad :
         std::vector<std::string>{"show.avi", "show.mp3", "a.txt", "-", "", dir.path().string() + ".d"}) {
        try {
            // The ".d" path does not exist, so it is judged by its name alone and refused.
            app::recordFormat(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const app::RecordError& e) {
            // The refusal names the accepted forms; "NAME.mp4" stands for them here.
            EXPECT_NE(std::string(e.what()).find("NAME.mp4"), std::string::npos) << e.what();
        }
    }
    // An existing video is replaced only when asked to; a folder of frames needs no leave.
    const fs::path video = dir.path() / "old.mp4";
    std::ofstream(video) << "earlier";
    // Without the overwrite flag an existing video is refused; with it, accepted.
    EXPECT_THROW(app::checkRecordTarget(video.string(), RecordFormat::Mp4, false), app::RecordError);
    EXPECT_NO_THROW(app::checkRecordTarget(video.string(), RecordFormat::Mp4, true));
    EXPECT_NO_THROW(app::checkRecordTarget((dir.path() / "new.mkv").string(), RecordFormat::Mkv, false));
    EXPECT_NO_THROW(app::checkRecordTarget(dir.path().string(), RecordFormat::Frames, false));

    // Rates 25 and 120 pass while 24 and 121 fail. 641 x 481 passes for Mkv while 641 x 480 fails
    // for Mp4, and a zero width fails even for a folder.
    EXPECT_NO_THROW(app::checkRecordSettings(RecordFormat::Mp4, 25, {1280, 960}));
    EXPECT_NO_THROW(app::checkRecordSettings(RecordFormat::Mkv, 120, {641, 481}));
    EXPECT_THROW(app::checkRecordSettings(RecordFormat::Mp4, 24, {1280, 960}), app::RecordError);
    EXPECT_THROW(app::checkRecordSettings(RecordFormat::Mp4, 121, {1280, 960}), app::RecordError);
    EXPECT_THROW(app::checkRecordSettings(RecordFormat::Mp4, 35, {641, 480}), app::RecordError);
    EXPECT_THROW(app::checkRecordSettings(RecordFormat::Frames, 35, {0, 480}), app::RecordError);
}

// PATH points at an empty folder so ffmpeg cannot be found. The message must suggest a folder
// named after the video, "<dir>/show/".
TEST(Record, MissingFfmpegNamesTheFolderAlternative) {
    TempDir dir;
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    testsupport::setEnv("PATH", dir.path().string());
    std::string message;
    try {
        app::FfmpegSink sink(dir.path() / "show.mp4", app::RecordFormat::Mp4, kFps, kSize);
    } catch (const app::RecordError& e) {
        message = e.what();
    }
    // Restored before any check, so later tests see the real PATH.
    testsupport::setEnv("PATH", oldPath);
    EXPECT_NE(message.find("ffmpeg is not installed"), std::string::npos) << message;
    EXPECT_NE(message.find("--record " + (dir.path() / "show").string() + "/"), std::string::npos) << message;
    // The constructor fails before creating anything.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The video is renamed into place only at the end: a name the folder cannot take is refused
// before ffmpeg starts, naming the file and the cause, with nothing left behind.
TEST(Record, VideoNameTheFolderCannotTakeIsRefusedBeforeTheFirstFrame) {
    TempDir bin, dir;
    const fs::path fake(DEMO33_FAKE_FFMPEG);
    // Keeps the fake's extension so it is found as ffmpeg on each system. The name check refuses
    // first, so it is never run.
    fs::copy_file(fake, bin.path() / ("ffmpeg" + fake.extension().string()));  // found, never started
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    testsupport::setEnv("PATH", bin.path().string());
    const fs::path out = dir.path() / (std::string(252, 'n') + ".mp4");  // 256 characters
    std::string message;
    try {
        app::FfmpegSink sink(out, app::RecordFormat::Mp4, kFps, kSize);
    } catch (const app::RecordError& e) {
        message = e.what();
    }
    testsupport::setEnv("PATH", oldPath);
    // The message begins with the full path and the cause, on one line.
    EXPECT_EQ(message.rfind(out.string() + ": cannot create the video: ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Record, BadArchiveStopsBeforeAnythingIsWritten) {
    TempDir dir;
    app::Options o;
    o.dataFile = (dir.path() / "missing.dat").string();
    o.recordOut = (dir.path() / "show.mkv").string();
    testing::internal::CaptureStderr();
    const int code = app::runRecord(o);
    const std::string said = testing::internal::GetCapturedStderr();
    // A missing archive makes runRecord return 2, and nothing is written in the folder.
    EXPECT_EQ(code, 2) << said;
    EXPECT_NE(said.find("missing.dat"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(RecordVideo, FirstTwoScenesToMkvMatchTheFramesAndTheMusic) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe not on PATH (install the ffmpeg package to run this test)";
    TempDir dir;
    ScriptedShow show(dir.path());
    const fs::path folder = dir.path() / "frames", video = dir.path() / "show.mkv";
    std::uint64_t frames = 0;
    {
        // TeeSink gives both sinks the same frames and audio from one run.
        app::PngFolderSink pngs(folder, kSize);
        app::FfmpegSink mkv(video, app::RecordFormat::Mkv, kFps, kSize);
        TeeSink both(pngs, mkv);
        app::Recorder recorder(both, app::present::Presenter(kSize.width, kSize.height), nullptr);
        const auto recordStage =
            show.stages.add(app::Stage::Record, [&](app::Refresh& r) { recorder.frame(r.machine, r.info); });
        ASSERT_EQ(show.run([&](const std::int16_t* s, std::size_t n) { recorder.audio(s, n); }), 0)
            << show.errors.str();
        both.finish();
        frames = recorder.frames();
    }
    ASSERT_EQ(frames, show.tracedRefreshes());
    // After finish no temporary name starting with '.' is left beside the video.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left: " << e.path();

    const std::string streams =
        capture("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + video.string() + "'");
    // ffv1 and flac are both lossless, so decoded bytes can be compared exactly.
    EXPECT_EQ(streams, "ffv1\nflac\n");

    // Lossless both ways: every decoded frame is the PNG frame of the same refresh.
    const std::string decoded =
        capture("ffmpeg -v error -i '" + video.string() + "' -map 0:v -f rawvideo -pix_fmt rgb24 -");
    const std::size_t frameBytes = static_cast<std::size_t>(kSize.width) * kSize.height * 3;
    // Raw rgb24 is exactly frames * 64 * 48 * 3 bytes.
    ASSERT_EQ(decoded.size(), frames * frameBytes);
    // Every 37th frame, from frame 0, is compared with its PNG.
    for (std::uint64_t k = 0; k < frames; k += 37) {
        app::RgbImage png;
        std::string error;
        ASSERT_TRUE(app::readPng(folder / app::PngFolderSink::frameName(k), png, error)) << error;
        ASSERT_EQ(std::memcmp(decoded.data() + k * frameBytes, png.rgb.data(), frameBytes), 0) << "frame " << k;
    }

    // The music track is the tone, sample for sample, and ends within a frame of the picture.
    const std::string audio = capture("ffmpeg -v error -i '" + video.string() + "' -map 0:a -f s16le -");
    // s16le stereo takes 4 bytes a frame.
    const std::uint64_t audioFrames = audio.size() / 4;
    EXPECT_EQ(audioFrames, frames * kRate / kFps);
    // The track must end within one refresh, 1/35 s, of the picture.
    EXPECT_LE(std::abs(static_cast<double>(frames) / kFps - static_cast<double>(audioFrames) / kRate), 1.0 / kFps);
    const auto want = toneFrames(audioFrames);
    EXPECT_EQ(std::memcmp(audio.data(), want.data(), want.size() * 2), 0) << "audio differs or is silent";
    expectFrameFolder(folder, frames);
}

TEST(RecordVideo, Mp4CarriesH264AndAacOfTheRightLength) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe not on PATH (install the ffmpeg package to run this test)";
    TempDir dir;
    const fs::path video = dir.path() / "clip.mp4";
    constexpr int kFrames = 70;  // two seconds
    {
        app::FfmpegSink sink(video, app::RecordFormat::Mp4, kFps, kSize);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(kSize.width) * kSize.height * 3);
        for (int k = 0; k < kFrames; ++k) {
            std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(k * 3));
            sink.video(frame.data());
            // Frame k carries tone frames floor(k * rate / 35) up to floor((k + 1) * rate / 35).
            // toneFrames(to) builds the tone to the slice's end, and the slice starts 2 * from
            // samples in.
            const std::uint64_t from = k * kRate / kFps, to = (k + 1) * kRate / kFps;
            const auto all = toneFrames(to);
            sink.audio(all.data() + 2 * from, to - from);
        }
        sink.finish();
    }
    EXPECT_EQ(capture("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + video.string() + "'"),
              "h264\naac\n");
    const double duration = std::atof(
        capture("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video.string() + "'").c_str());
    EXPECT_NEAR(duration, 2.0, 1.0 / kFps + 0.03);  // AAC pads to whole packets of 1024 samples
}

// A sink destroyed without finish, as after a failed recording, removes what it started.
TEST(RecordVideo, DiscardedVideoLeavesNothing) {
    if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg not on PATH (install the ffmpeg package to run this test)";
    TempDir dir;
    {
        app::FfmpegSink sink(dir.path() / "cut.mkv", app::RecordFormat::Mkv, kFps, kSize);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(kSize.width) * kSize.height * 3, 1);
        for (int k = 0; k < 5; ++k) sink.video(frame.data());
    }  // destroyed without finish(): a failed recording
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The child process on this system: frames and audio reach it whole through its two inputs, and
// no wait on it is unbounded: an ffmpeg that takes nothing, one that has failed, and the show
// asking to stop each end a frame write with the cause, in bounded time. The stand-in for ffmpeg
// is a small program of the tests.
TEST(RecordVideo, ChildProcessTakesBothInputsWhole) {
    TempDir dir;
    const fs::path out = dir.path() / "copied.txt";
    // No cancel flag, the output path, and 5,000 ms.
    app::FfmpegProcess process({nullptr, out, std::chrono::milliseconds(5000)});
    // In copies mode the fake reads the two inputs named by videoInput and audioInput, then writes
    // their byte counts to out.
    process.start(DEMO33_FAKE_FFMPEG,
                  {"fake_ffmpeg", "copies", process.videoInput(), process.audioInput(), out.string()});
    const std::vector<std::uint8_t> frame(1 << 20, 7);  // more than a pipe holds
    std::string cause;
    // Five frames of 1 MiB are 5,242,880 bytes. A failed write returns false and fills cause.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(process.writeVideo(frame.data(), frame.size(), cause)) << cause;
    const std::vector<std::int16_t> audio(2 * 25000, 3);
    // Four pushes of 25,000 stereo frames of 2-byte samples are 4 * 25,000 * 4 = 400,000 bytes.
    for (int k = 0; k < 4; ++k) process.pushAudio(audio.data(), audio.size() / 2);
    EXPECT_TRUE(process.closeInputs(false, cause)) << cause;
    // The fake exits 0 only after writing its counts.
    ASSERT_TRUE(process.wait(cause)) << cause;
    std::ifstream in(out);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "video 5242880 audio 400000");
}

TEST(RecordVideo, WritesToFfmpegEndWithTheCauseInBoundedTime) {
    TempDir dir;
    std::atomic<bool> cancel{false};
    const struct {
        const char* mode;
        bool cancelSoon;
        std::string cause;
    } cases[] = {
        {"stuck", false, "ffmpeg stopped taking data"},
        {"fails", false, "ffmpeg stopped: Invalid argument"},
        {"stuck", true, "interrupted"},
    };
    const std::vector<std::uint8_t> frame(4 << 20, 7);  // far more than a pipe holds
    // Each case gets a fresh process. Stuck sleeps 30 s taking nothing, fails prints two lines and
    // exits with 1, and the third case sets cancel after 200 ms. Each must end writeVideo with its
    // cause within 10 s.
    for (const auto& c : cases) {
        cancel = false;
        app::FfmpegProcess process({&cancel, dir.path() / "out.mkv", std::chrono::milliseconds(500)});
        process.start(DEMO33_FAKE_FFMPEG, {"fake_ffmpeg", c.mode});
        std::thread stopper([&] {
            if (!c.cancelSoon) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
        const auto start = std::chrono::steady_clock::now();
        std::string cause;
        // For fails, the cause carries the fake's last error line, "Invalid argument".
        EXPECT_FALSE(process.writeVideo(frame.data(), frame.size(), cause)) << c.mode;
        // Joined before checking, so the flag is not set after the next case resets it.
        stopper.join();
        EXPECT_EQ(cause, c.cause) << c.mode << (c.cancelSoon ? ", asked to stop" : "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.mode;
    }
}

// A recording killed outright leaves its temporary file or folder; the next one in that place
// removes those of processes that no longer run, and only those.
TEST(Record, StaleLeftoversOfDeadRecordingsAreRemoved) {
    TempDir dir;
    // Leftovers named .demo33-recording- with a process id are removed only when that process no
    // longer runs. Ids 999999999 and 999999998 are taken as not running; a running process's file
    // and a name with no number must stay.
    const fs::path dead = dir.path() / ".demo33-recording-999999999";
    const fs::path deadVideo = dir.path() / ".demo33-recording-999999998.mkv";
    const fs::path running = dir.path() / (".demo33-recording-" + std::to_string(testsupport::anotherRunningProcess()));
    const fs::path other = dir.path() / ".demo33-recording-notes";
    fs::create_directories(dead / "sub");
    std::ofstream(dead / "000000.png") << "x";
    for (const auto& file : {deadVideo, running, other}) std::ofstream(file) << "x";
    {
        // Building a folder sink on the parent clears the stale leftovers, and they do not count
        // as foreign files.
        app::PngFolderSink sink(dir.path(), kSize);
        sink.discard();
    }
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(deadVideo));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
}

// The clock advances only when read, so the printed table is exact.
TEST(Timedemo, PrintsFramesAndSpeedPerSceneAndAgainstRealTime) {
    TempDir dir;
    ScriptedShow show(dir.path());
    // Each reading of the clock is one millisecond after the last.
    auto t = std::chrono::steady_clock::time_point{};
    app::Timedemo timedemo(kFps, [&t] { return t += std::chrono::milliseconds(1); });
    const auto countStage =
        show.stages.add(app::Stage::Count, [&](app::Refresh& r) { timedemo.count(r.machine.scene); });
    auto steps = ScriptedMusic::rows(0, 7);
    steps.push_back({8, 0});
    show.machine.midas.loader = [&](const fs::path&, bool) {
        return timedemo.timed(std::make_unique<ToneMusic>(show.machine, steps, nullptr));
    };
    demo33::Show s(show.machine);
    ASSERT_EQ(s.run({"nosound"}), 0) << show.errors.str();

    std::ostringstream out;
    // 513 frames at 3 ms give 1.539 s, of which 0.513 s is music and 1.026 s pictures. 513 / 35 =
    // 14.657 s of show, so 1.539 / 14.657 = 0.105 of real time, and 14.657 / 1.026 = 14.3 times
    // faster. alku's 321 is 5 * 64 + 1.
    timedemo.print(out);
    // alku ends at the refresh that reports position 5, vertoki at the one that reports 8. A
    // frame reads the clock three times (two around the music's report), so it takes 3 ms, of
    // which 1 ms is music.
    EXPECT_EQ(out.str(),
              "scene          frames        fps   pictures\n"
              "alku              321      333.3      500.0\n"
              "vertoki           192      333.3      500.0\n"
              "show              513      333.3      500.0\n"
              "start-up 0.00 s; 14.66 s of show at 35 fps rendered in 1.54 s: 0.105 x real time (9.5 x faster)\n"
              "pictures alone (less 0.51 s of music mixing) in 1.03 s: 14.3 x faster\n");
}

// At position 14 of 28 the expected bar fills 10 of its 20 cells.
TEST(Progress, LineShowsSceneOrderPositionFramesSpeedAndTimeLeft) {
    const std::string line = app::ProgressBar::line("killi", 14, 0, 1000, std::chrono::seconds(10));
    EXPECT_EQ(line, "[##########..........] killi     pos 14/28  frame   1000    100 fps  0:10 left");
}

}  // namespace
