#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "demo33/tiny_s3m.h"
#include "platform/openmpt_music.h"
#include "platform/s3m_extent.h"

namespace {

using platform::mpInformation;
using tinys3m::Effect;
using tinys3m::Module;

// The show's rate, 44,100 Hz: the sample counts and positions below are counted at it.
constexpr std::int32_t kRate = demo33::kSampleRate;
constexpr std::uint64_t kRow = 5292;  // samples per row at speed 6, tempo 125

std::string refusal(const std::filesystem::path& file) {
    try {
        platform::loadCheckedModule(file, demo33::kFinalPosition);
    } catch (const platform::MusicError& e) {
        return e.what();
    }
    return {};
}

TEST(ModuleCheck, RefusesModulesThatCannotDriveTheShow) {
    Module shortList = tinys3m::straight(20);
    Module endMarker = tinys3m::straight(40);
    endMarker.orders[12] = tinys3m::kEnd;
    Module jumpBack = tinys3m::straight(40);
    jumpBack.patterns = 2;
    jumpBack.orders[15] = 1;
    jumpBack.effects = {{1, 3, 2, 4}};    // B04 in pattern 1: back to order 4 for ever
    Module slow = tinys3m::straight(40);  // 64 rows of 255 ticks at 33 BPM: about 20 minutes per pattern
    slow.speed = 255;
    slow.tempo = 33;
    Module fast = tinys3m::straight(40);
    fast.speed = 1;
    fast.tempo = 255;
    const auto garbage = std::filesystem::temp_directory_path() / "demo33_garbage.s3m";
    std::ofstream(garbage, std::ios::binary | std::ios::trunc) << std::string(3000, 'x');

    const struct {
        const char* what;
        std::filesystem::path file;
        const char* reason;  // empty: accepted
    } cases[] = {
        {"missing", std::filesystem::temp_directory_path() / "demo33_no_such_module.s3m", "cannot open the module"},
        {"not a module", garbage, "not a module"},
        {"order list too short", shortList.write("demo33_short.s3m"), "order list has 20 positions"},
        {"end marker first", endMarker.write("demo33_end.s3m"), "no further than position 11"},
        {"jump back", jumpBack.write("demo33_jump.s3m"), "never reaches order position 28"},
        {"too slow", slow.write("demo33_slow.s3m"), "takes more than 30 minutes"},
        {"29 orders", tinys3m::straight(29).write("demo33_29.s3m"), ""},
        {"fast song", fast.write("demo33_fast.s3m"), ""},
    };
    for (const auto& c : cases) {
        const std::string why = refusal(c.file);
        if (*c.reason == '\0') {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
            EXPECT_NE(why.find(c.file.filename().string()), std::string::npos) << c.what << ": " << why;
        }
        std::filesystem::remove(c.file);
    }
}

TEST(ModuleCheck, AcceptsSkipMarkersAndJumpsThatGetThere) {
    Module skips = tinys3m::straight(31);
    skips.orders[3] = tinys3m::kSkip;
    skips.orders[20] = tinys3m::kSkip;
    Module jumpAhead = tinys3m::straight(35);
    jumpAhead.patterns = 2;
    jumpAhead.orders[2] = 1;
    jumpAhead.orders.resize(30, tinys3m::kEnd);  // orders 3..29 are end markers...
    jumpAhead.orders.push_back(0);               // ...but the jump lands on 30
    jumpAhead.effects = {{1, 0, 2, 30}};
    for (const auto& file : {skips.write("demo33_skips.s3m"), jumpAhead.write("demo33_jump_ahead.s3m")}) {
        EXPECT_EQ(refusal(file), "");
        std::filesystem::remove(file);
    }
}

// A module cut short loads in the player, which plays what is missing as silence: the check says
// what will be silent, and refuses a file from which no sound at all can come. The fixture: three
// sampled instruments of 1,000, 2,000 and 4,000 frames after one pattern; its 7,472 bytes are the
// header and tables (0..143), the sample headers (144..383), the pattern (384..452) and the
// sample data (464..1463, 1472..3471, 3472..7471).
TEST(ModuleCheck, SaysWhatACutShortModuleLosesAndRefusesOneThatCannotSound) {
    Module m = tinys3m::straight(30);
    m.samples = {1000, 2000, 4000};
    const std::vector<std::uint8_t> whole = m.bytes();
    ASSERT_EQ(whole.size(), 7472u);
    std::vector<std::uint8_t> lenient = whole;  // players ignore the pattern's length word and trailing bytes
    lenient[384] = lenient[385] = 0;
    lenient.resize(lenient.size() + 9, 0x80);

    const struct {
        std::size_t cut;
        const char* said;  // after "NAME: cut short (CUT bytes, its contents need "; empty: nothing said
        bool refused;
    } cases[] = {
        {7472, "", false},
        {7471, "7472): 1 of 3 instruments will be cut off", false},
        {3000, "7472): 1 of 3 instruments will be silent and 1 cut off", false},
        {1472, "7472): 2 of 3 instruments will be silent", false},
        {1000, "7472): 2 of 3 instruments will be silent and 1 cut off", false},
        {464, "7472): none of its 3 instruments has any sample data left, so nothing would sound", true},
        {420, "7472): none of its 3 instruments has any sample data left, so nothing would sound", true},
        // The third sample header is cut: where its data was cannot be known.
        {300, "at least 1464): none of its 3 instruments has any sample data left, so nothing would sound", true},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.cut));
        const std::string expected =
            *c.said ? "cut.s3m: cut short (" + std::to_string(c.cut) + " bytes, its contents need " + c.said : "";
        std::string warned, refused;
        try {
            warned = platform::checkModule(bytes, "cut.s3m", demo33::kFinalPosition);
        } catch (const platform::MusicError& e) {
            refused = e.what();
        }
        EXPECT_EQ(c.refused ? refused : warned, expected) << c.cut;
        EXPECT_EQ(c.refused ? warned : refused, "") << c.cut;
    }
    EXPECT_EQ(platform::checkModule(lenient, "lenient.s3m", demo33::kFinalPosition), "");

    // A cut through the pattern loses its notes too.
    const platform::S3mExtent inPattern =
        platform::s3mExtent(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 420));
    EXPECT_EQ(inPattern.damaged, 1);
    EXPECT_EQ(platform::describeLoss(inPattern), "3 of 3 instruments will be silent, 1 of 1 patterns will lose notes");
}

TEST(DeterministicMusic, AdvancesExactSampleCountsPerRefresh) {
    const auto bytes = tinys3m::straight(30).bytes();
    for (const int fps : {35, 30, 1000, 7}) {
        platform::DeterministicMusic music(bytes, fps, kRate);
        std::uint64_t sunk = 0;
        std::vector<std::size_t> sizes;
        music.audioSink = [&](const std::int16_t*, std::size_t frames) { sunk += frames; };
        music.play();
        mpInformation info;
        for (std::uint64_t k = 0; k < 50; ++k) {
            const std::uint64_t before = sunk;
            music.position(info);
            sizes.push_back(sunk - before);
            ASSERT_EQ(sunk, (k + 1) * kRate / fps) << "fps " << fps << " refresh " << k;
        }
        if (fps == 1000) {  // 44.1 samples per refresh: 44 and 45 in turn, never drifting
            EXPECT_EQ(sizes[0], 44u);
            EXPECT_EQ(sizes[9], 45u);
        }
    }
}

TEST(DeterministicMusic, ReportsThePositionAfterAdvancing) {
    Module m = tinys3m::straight(30);
    platform::DeterministicMusic music(m.bytes(), 35, kRate);  // 1,260 samples per refresh
    music.play();
    mpInformation info;
    struct Expect {
        std::uint64_t k;
        std::uint16_t pos, row;
    };
    // Refresh k has rendered (k + 1) * 1260 samples; row = samples / 5292 within the pattern.
    const Expect table[] = {{0, 0, 0}, {9, 0, 2}, {30, 0, 7}, {268, 1, 0}, {300, 1, 7}, {600, 2, 15}};
    std::uint64_t k = 0;
    for (const auto& e : table) {
        for (; k <= e.k; ++k) music.position(info);
        EXPECT_EQ(info.pos, e.pos) << "refresh " << e.k;
        EXPECT_EQ(info.row, e.row) << "refresh " << e.k;
    }
    // play() starts again from the top.
    music.play();
    music.position(info);
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 0);
    EXPECT_EQ(music.refreshes(), 1u);
}

// Fast-forward mixes roughly (nobody hears it) but keeps the player's time and the channels'
// places: on the bundled module, with its sampled instruments at many pitches, the positions are
// those of the plain run at every refresh, and from one tick after the hand-back on the audio is
// the plain run's to the sample.
TEST(DeterministicMusic, FastForwardKeepsPositionsAndTheAudioAfterIt) {
    const auto module = platform::loadCheckedModule(std::filesystem::path(DEMO33_PROGRAM).parent_path() / "piisli.s3m",
                                                    demo33::kFinalPosition);
    constexpr std::uint64_t kSkipped = 2000, kAfter = 300;  // refreshes: into order 7, then 8.6 s more
    std::vector<std::int16_t> plainAudio, skippedAudio;
    platform::DeterministicMusic plain(module, 35, kRate), skipped(module, 35, kRate);
    plain.audioSink = [&](const std::int16_t* s, std::size_t frames) {
        plainAudio.insert(plainAudio.end(), s, s + 2 * frames);
    };
    skipped.audioSink = [&](const std::int16_t* s, std::size_t frames) {
        skippedAudio.insert(skippedAudio.end(), s, s + 2 * frames);
    };
    plain.play();
    skipped.play();
    skipped.fastForward(35);
    mpInformation expected, info;
    std::uint64_t tickFrames = 0;
    for (std::uint64_t k = 0; k < kSkipped + kAfter; ++k) {
        if (k == kSkipped) {
            skipped.fastForward(0);
            tickFrames = kRate * 5 / 2 / info.BPM + 1;  // a tick lasts 2.5 / BPM seconds
        }
        plain.position(expected);
        skipped.position(info);
        ASSERT_EQ(info.pos, expected.pos) << "refresh " << k;
        ASSERT_EQ(info.row, expected.row) << "refresh " << k;
    }
    EXPECT_GE(expected.pos, 7);
    const std::uint64_t handedBack = platform::DeterministicMusic::framesBefore(kSkipped, 35, kRate);
    ASSERT_EQ(skippedAudio.size(), plainAudio.size() - 2 * handedBack) << "nothing reaches the sink while skipping";
    const auto from = static_cast<std::ptrdiff_t>(2 * tickFrames);
    EXPECT_TRUE(std::equal(skippedAudio.begin() + from, skippedAudio.end(),
                           plainAudio.begin() + static_cast<std::ptrdiff_t>(2 * handedBack) + from));
    EXPECT_TRUE(std::any_of(skippedAudio.begin(), skippedAudio.end(), [](std::int16_t s) { return s != 0; }));
}
TEST(WallClockMusic, FollowsTheClock) {
    std::chrono::nanoseconds now{5'000'000'000};
    platform::WallClockMusic music(tinys3m::straight(30).bytes(), kRate, [&] { return now; });
    music.play();
    mpInformation info;
    now += std::chrono::milliseconds(1000);  // 44,100 samples: row 8 (8.33 rows)
    music.position(info);
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 8);
    now += std::chrono::milliseconds(7000);  // 8 s: 66.7 rows, order 1 row 2
    music.position(info);
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 2);
}

// An audio device whose "thread" is the test: it pulls when told to, and the listener hears
// each sample a fixed number of frames after it was pulled.
class FakeOutput : public platform::AudioOutput {
public:
    explicit FakeOutput(std::uint64_t latency) : latency_(latency) {}
    void start(Source source) override { source_ = std::move(source); }
    void stop() override { source_ = nullptr; }
    std::uint64_t heardFrames() override { return pulled_ > latency_ ? pulled_ - latency_ : 0; }
    bool lost() override { return gone; }
    bool gone = false;

    void pull(std::uint64_t frames) {
        std::vector<std::int16_t> buffer(2 * 1024);
        while (frames > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, 1024));
            if (source_) source_(buffer.data(), n);
            pulled_ += n;
            frames -= n;
        }
    }
    bool running() const { return static_cast<bool>(source_); }

private:
    std::uint64_t latency_;
    std::uint64_t pulled_ = 0;
    Source source_;
};

TEST(StreamedMusic, ReportsWhatIsHeardNotWhatIsRendered) {
    const std::uint64_t latency = 2 * kRow + 100;
    auto output = std::make_unique<FakeOutput>(latency);
    FakeOutput* device = output.get();
    platform::StreamedMusic music(tinys3m::straight(30).bytes(), std::move(output), kRate);
    mpInformation info;
    music.play();
    EXPECT_TRUE(device->running());
    music.position(info);  // nothing pulled yet
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 0);

    // Rendered to row 12.5; heard to row 10.5 - 100 samples.
    device->pull(12 * kRow + kRow / 2);
    music.position(info);
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 10);
    // Reading again without pulling more gives the same answer.
    music.position(info);
    EXPECT_EQ(info.row, 10);

    // Into the second pattern: heard 70.5 rows -> order 1, row 6 (within one piece of 256 samples).
    device->pull(60 * kRow);
    music.position(info);
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 6);

    music.stop();
    EXPECT_FALSE(device->running());
}

// Starting at a scene and skipping: the device is silent while the module steps exactly as on
// the deterministic clock; handed back, it plays on from exactly there. A pause holds it there.
TEST(StreamedMusic, FastForwardStepsAsTheDeterministicClockAndPauseHolds) {
    const auto bytes = tinys3m::straight(30).bytes();
    auto output = std::make_unique<FakeOutput>(0);
    FakeOutput* device = output.get();
    platform::StreamedMusic music(bytes, std::move(output), kRate);
    platform::DeterministicMusic reference(bytes, 35, kRate);
    mpInformation info, expected;
    music.fastForward(35);
    music.play();
    reference.play();
    EXPECT_FALSE(device->running());
    for (int k = 0; k < 300; ++k) {  // 300 * 1260 samples: 71.4 rows, order 1 row 7
        music.position(info);
        reference.position(expected);
        ASSERT_EQ(info.pos, expected.pos) << "refresh " << k;
        ASSERT_EQ(info.row, expected.row) << "refresh " << k;
    }
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 7);

    music.fastForward(0);
    EXPECT_TRUE(device->running());
    music.position(info);  // nothing heard yet: where the steps left the module
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 7);
    device->pull(10 * kRow + kRow / 2);  // 81.9 rows
    music.position(info);
    EXPECT_EQ(info.row, 17);

    music.pause(true);
    EXPECT_FALSE(device->running());
    music.pause(false);
    EXPECT_TRUE(device->running());
    music.position(info);
    EXPECT_EQ(info.row, 17);
    device->pull(5 * kRow);
    music.position(info);
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 22);
}

TEST(StreamedMusic, GoesOnWithTheClockWhenTheDeviceIsLost) {
    std::chrono::nanoseconds now{1'000'000'000};
    auto output = std::make_unique<FakeOutput>(0);
    FakeOutput* device = output.get();
    platform::StreamedMusic music(tinys3m::straight(30).bytes(), std::move(output), kRate, [&] { return now; });
    int notices = 0;
    music.onDeviceLost = [&] { ++notices; };
    mpInformation info;
    music.play();
    device->pull(10 * kRow + kRow / 2);
    music.position(info);
    EXPECT_EQ(info.row, 10);

    // Unplugged: the device pulls no more. The music goes on from where it was, with the clock.
    device->gone = true;
    now += std::chrono::milliseconds(10);
    music.position(info);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(device->running()) << "a lost device is stopped, so the module is the refresh's alone";
    EXPECT_EQ(info.row, 10);
    now += std::chrono::milliseconds(1000);  // 8.33 rows more
    music.position(info);
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 18);
    now += std::chrono::milliseconds(6000);  // 50 rows more: order 1, row 4
    music.position(info);
    EXPECT_EQ(info.pos, 1);
    EXPECT_EQ(info.row, 4);
    EXPECT_EQ(notices, 1);

    // Played again (the show's restart), it starts from the top on the clock.
    music.play();
    now += std::chrono::milliseconds(1000);
    music.position(info);
    EXPECT_EQ(info.pos, 0);
    EXPECT_EQ(info.row, 8);
}

}  // namespace
