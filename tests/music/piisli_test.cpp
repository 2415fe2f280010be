// The show's module: long enough, steady, cut to the scene changes, and mixed within level.
#include "piisli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "cues.h"
#include "players.h"
#include "render.h"
#include "s3m.h"
#include "synth.h"

namespace {

constexpr double kRowSeconds = 0.12;
constexpr double kPositionSeconds = 64 * kRowSeconds;

class Piisli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = new s3m::Module(piisli::compose());
        file_ = new std::vector<std::uint8_t>(s3m::write(*module_));
    }
    static void TearDownTestSuite() {
        delete rendering_;
        rendering_ = nullptr;
        delete file_;
        delete module_;
    }

    // Rendered on first use: under ctest every test runs in its own process.
    static const music::Rendering& rendering() {
        if (rendering_ == nullptr) rendering_ = new music::Rendering(music::render(*file_));
        return *rendering_;
    }

    // Frames of rows [first, last) of an order position, from the rendering's position marks.
    static std::pair<std::size_t, std::size_t> frames_of(int position, int first = 0, int last = 64) {
        const music::Rendering& r = rendering();
        const std::size_t start = r.position_start.at(static_cast<std::size_t>(position));
        const auto row = static_cast<std::size_t>(kRowSeconds * r.rate);
        return {start + row * static_cast<std::size_t>(first), start + row * static_cast<std::size_t>(last)};
    }
    static double level(int position, int first = 0, int last = 64) {
        const auto [a, b] = frames_of(position, first, last);
        return music::rms_db(rendering().stereo, a, b);
    }

    static s3m::Module* module_;
    static std::vector<std::uint8_t>* file_;
    static music::Rendering* rendering_;
};

s3m::Module* Piisli::module_ = nullptr;
std::vector<std::uint8_t>* Piisli::file_ = nullptr;
music::Rendering* Piisli::rendering_ = nullptr;

TEST_F(Piisli, PlaysEveryPositionOfTheShowAndAnEnding) {
    const s3m::Module& m = *module_;
    ASSERT_GE(m.orders.size(), 30u);
    for (int pos = 0; pos <= piisli::kShowEndPosition + 1; ++pos)
        EXPECT_LT(m.orders[static_cast<std::size_t>(pos)], m.patterns.size()) << "position " << pos;
    EXPECT_GE(m.channels.size(), 6u);
    EXPECT_LE(m.channels.size(), 12u);
    EXPECT_LT(file_->size(), 1u << 20);
}

TEST_F(Piisli, KeepsOneSpeedAndTempoWithRowsOfAboutATenthOfASecond) {
    const s3m::Module& m = *module_;
    const double row = m.speed * 2.5 / m.tempo;
    EXPECT_GE(row, 0.10);
    EXPECT_LE(row, 0.13);
    for (const s3m::Pattern& p : m.patterns)
        for (const auto& cells : p.rows)
            for (const s3m::Cell& c : cells) {
                // No speed, tempo, jump, break, loop or row delay: every position lasts 64 rows.
                EXPECT_NE(c.command, s3m::cmd('A'));
                EXPECT_NE(c.command, s3m::cmd('T'));
                EXPECT_NE(c.command, s3m::cmd('B'));
                EXPECT_NE(c.command, s3m::cmd('C'));
                if (c.command == s3m::cmd('S')) {
                    EXPECT_NE(c.info >> 4, 0xB);
                    EXPECT_NE(c.info >> 4, 0xE);
                }
            }
}

TEST_F(Piisli, IsTheSameBytesEveryTime) { EXPECT_EQ(s3m::write(piisli::compose()), *file_); }

TEST_F(Piisli, BothPlayersLoadTheSameSong) {
    const music_test::Loaded a = music_test::load_openmpt(*file_);
    const music_test::Loaded b = music_test::load_xmp(*file_);
    for (const music_test::Loaded* l : {&a, &b}) {
        EXPECT_EQ(l->speed, module_->speed);
        EXPECT_EQ(l->tempo, module_->tempo);
        EXPECT_EQ(l->channels, static_cast<int>(module_->channels.size()));
        EXPECT_EQ(l->patterns, static_cast<int>(module_->patterns.size()));
        EXPECT_EQ(l->orders.size(), module_->orders.size());
    }
    EXPECT_EQ(a.cells, b.cells);
    const double expected = static_cast<double>(module_->orders.size()) * kPositionSeconds;
    EXPECT_NEAR(a.seconds, expected, 1e-6);
    EXPECT_NEAR(b.seconds, a.seconds, 0.02);  // within one tick
}

// Every row on which a scene changes its picture or flashes the palette carries an accent
// written on that very row: a drum and a crash or stab.
TEST_F(Piisli, EveryCueRowCarriesAnAccent) {
    const std::set<int> drums = {synth::kKick, synth::kSnare, synth::kCrash, synth::kTom, synth::kHit};
    ASSERT_FALSE(piisli::show_cues().empty());
    for (const piisli::Cue& cue : piisli::show_cues()) {
        const s3m::Pattern& p = module_->patterns.at(module_->orders.at(static_cast<std::size_t>(cue.position)));
        bool crash = false, drum = false;
        for (const s3m::Cell& c : p.rows.at(static_cast<std::size_t>(cue.row))) {
            if (c.note >= s3m::kNoteCut || c.volume == 0) continue;
            drum = drum || drums.contains(c.instrument);
            crash = crash || c.instrument == synth::kCrash || c.instrument == synth::kHit;
        }
        EXPECT_TRUE(drum && crash) << "position " << cue.position << " row " << cue.row;
    }
}

// As heard: every cue is among the strongest tenth of the show's onsets and stronger than the
// rows around it that are not cues themselves.
TEST_F(Piisli, EveryCueIsAClearAccentInTheRendering) {
    const music::CueReport report = music::cue_report(rendering());
    ASSERT_EQ(report.cues.size(), piisli::show_cues().size());
    for (const music::CueResult& c : report.cues) {
        EXPECT_GE(c.percentile, 90.0) << "position " << c.cue.position << " row " << c.cue.row;
        EXPECT_LT(c.louder_neighbour, 0) << "position " << c.cue.position << " row " << c.cue.row << ": row "
                                         << c.louder_neighbour % 64 << " of " << c.louder_neighbour / 64
                                         << " is stronger";
    }
    EXPECT_EQ(report.clear_share, 100.0);
}

// The cue report itself, on a fixture: one loud hit among soft ones ranks at the top, and the
// soft rows next to it are found when they are louder than it.
TEST(CueReport, RanksRowsByTheirOnset) {
    music::Rendering r;
    const std::size_t row = static_cast<std::size_t>(kRowSeconds * r.rate);
    r.position_start = {0, 64 * row};
    r.position = {0, 1};
    r.stereo.assign(2 * 2 * 64 * row, 0.0f);
    auto hit = [&](int index, float level) {
        for (std::size_t i = 0; i < 800; ++i) {
            const float v = level * static_cast<float>((i / 20) % 2 == 0 ? 1 : -1);
            r.stereo[2 * (static_cast<std::size_t>(index) * row + i)] = v;
            r.stereo[2 * (static_cast<std::size_t>(index) * row + i) + 1] = v;
        }
    };
    for (int i = 0; i < 128; i += 2) hit(i, 0.1f);
    hit(0, 0.8f);  // the first cue of the show: 0/0
    const music::RowOnsets onsets = music::row_onsets(r, 2);
    ASSERT_EQ(onsets.strength.size(), 128u);
    EXPECT_GT(onsets.strength[0], 5.0 * onsets.strength[2]);
    EXPECT_NEAR(onsets.strength[1], 0.0, 1e-6);  // a silent row has no onset
    EXPECT_GT(onsets.rise_db[2], 20.0);
}

TEST_F(Piisli, TheClimaxIsLouderThanTheGroove) {
    const double climax = music::loudness_of(rendering(), 26, 28);
    const double groove = music::loudness_of(rendering(), 8, 11);
    EXPECT_GE(climax - groove, 3.0) << climax << " LUFS against " << groove;
}

// The last chord lands on the last accent of 27 and has rung out when the show stops at 28.
TEST_F(Piisli, TheShowEndsOnAChordThatHasRungOut) {
    const double chord = level(27, 48, 52);
    const std::size_t end = frames_of(piisli::kShowEndPosition).first;
    const double last = music::rms_db(rendering().stereo, end - static_cast<std::size_t>(0.25 * rendering().rate), end);
    EXPECT_GT(chord, -20.0);
    EXPECT_LT(last, chord - 30.0) << "the last 250 ms before the end: " << last << " dB";
}

TEST_F(Piisli, RenderedPositionsStartOnTheBeat) {
    const music::Rendering& r = rendering();
    ASSERT_EQ(r.position.size(), module_->orders.size());
    for (std::size_t i = 0; i < r.position.size(); ++i) {
        EXPECT_EQ(r.position[i], static_cast<int>(i));
        EXPECT_NEAR(static_cast<double>(r.position_start[i]) / r.rate, static_cast<double>(i) * kPositionSeconds,
                    0.005);
    }
    EXPECT_NEAR(static_cast<double>(r.frames()) / r.rate, r.reported_seconds, 0.01);
}

TEST_F(Piisli, NeverClipsAndIsAsLoudAsReleasedMusic) {
    const music::Rendering& r = rendering();
    EXPECT_LT(music::peak(r.stereo), 1.0);
    const double lufs = music::integrated_loudness(r.stereo, r.rate);
    EXPECT_GE(lufs, -16.0);
    EXPECT_LE(lufs, -10.0);
}

TEST_F(Piisli, NoPositionIsSilent) {
    for (int pos = 0; pos < static_cast<int>(module_->orders.size()); ++pos) {
        // After the show's end only a soft echo follows; the show itself stays well above it.
        const double floor = pos >= piisli::kShowEndPosition ? -60.0 : pos == 0 ? -32.0 : -25.0;
        EXPECT_GT(level(pos), floor) << "position " << pos;
    }
}

// Where the pictures fade or swell, the music does too.
TEST_F(Piisli, FadesAndSwellsFollowThePictures) {
    struct Span {
        const char* what;
        int position, first, last;
    };
    struct Change {
        Span quieter, louder;
        double by_db;
    };
    const Change changes[] = {
        {{"fade at the end of the third opening position", 2, 54, 64}, {"before it", 2, 0, 46}, 6.0},
        {{"fade at the start of position 4", 4, 12, 30}, {"the return in position 3", 3, 0, 64}, 6.0},
        {{"the quiet scene", 12, 0, 64}, {"the groove before it", 10, 0, 64}, 3.0},
        {{"winding down at the end of 11", 11, 48, 64}, {"its first half", 11, 0, 32}, 3.0},
        {{"before the swell", 25, 16, 32}, {"the swell's last bar", 25, 56, 64}, 1.5},
    };
    for (const Change& c : changes) {
        const double quiet = level(c.quieter.position, c.quieter.first, c.quieter.last);
        const double loud = level(c.louder.position, c.louder.first, c.louder.last);
        EXPECT_GT(loud - quiet, c.by_db) << c.quieter.what << " (" << quiet << " dB) against " << c.louder.what << " ("
                                         << loud << " dB)";
    }
}

}  // namespace
