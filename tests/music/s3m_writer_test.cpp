// The writer against two independent loaders: what goes in must come back out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "players.h"
#include "s3m.h"

namespace {

using music_test::expected_cell;
using music_test::Loaded;

// A cycle of 100 frames gives a C2Spd of 26200. With a loop, the last four cycles are looped: 1000
// frames of cycle 100 loop from 600 to 1000.
s3m::Sample sine(const char* name, int frames, int cycle, bool sixteen_bit, bool loop) {
    s3m::Sample s;
    s.name = name;
    s.filename = "SINE.SMP";
    s.sixteen_bit = sixteen_bit;
    s.c2spd = static_cast<std::uint32_t>(cycle * 262);
    for (int i = 0; i < frames; ++i)
        s.pcm.push_back(static_cast<std::int16_t>(std::lround(30000.0 * std::sin(2.0 * std::numbers::pi * i / cycle))));
    if (loop) {
        s.loop = true;
        s.loop_begin = static_cast<std::uint32_t>(frames - 4 * cycle);
        s.loop_end = static_cast<std::uint32_t>(frames);
    }
    s.volume = 48;
    return s;
}

// Small, but with every kind of cell field, a marker in the order list, an odd channel
// count, 8- and 16-bit, looped, one-shot and empty samples.
s3m::Module fixture() {
    s3m::Module m;
    m.name = "round trip";
    m.speed = 4;
    m.tempo = 150;
    // Three channels, an odd count; the 15 shows up in the pan byte the header test checks.
    m.channels = {{0}, {15}, {4}};
    m.samples.push_back(sine("looped 8-bit", 1000, 100, false, true));
    m.samples.push_back(sine("one-shot 16-bit", 3000, 50, true, false));
    s3m::Sample empty;
    empty.name = "empty";
    m.samples.push_back(empty);
    m.patterns.resize(2);
    s3m::Pattern& a = m.patterns[0];
    a.at(0, 0) = {s3m::note_byte(4, 0), 1, 40, 0, 0};
    a.at(0, 1) = {s3m::note_byte(5, 11), 2, s3m::kNoVolume, s3m::cmd('H'), 0x42};
    // Fills only the volume column, so a loader must report no note, instrument or effect here.
    a.at(16, 2) = {s3m::kNoNote, 0, 20, 0, 0};                             // volume alone
    a.at(31, 2) = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::cmd('S'), 0xC3};  // effect alone
    a.at(40, 0) = {s3m::note_byte(2, 9), 0, 64, 0, 0};                     // note with the channel's instrument
    a.at(63, 0) = {s3m::kNoteCut, 0, s3m::kNoVolume, 0, 0};
    s3m::Pattern& b = m.patterns[1];
    b.at(0, 2) = {s3m::note_byte(3, 7), 3, 0, s3m::cmd('D'), 0x0F};
    b.at(10, 1) = {s3m::note_byte(6, 2), 2, 33, 0, 0};
    // The marker is left out of the played orders, so both loaders must report {0, 1, 0}.
    m.orders = {0, s3m::kOrderMarker, 1, 0};
    return m;
}

// SCOPED_TRACE tags every failure below with the player's name, since both tests share this check.
void expect_same_song(const s3m::Module& m, const Loaded& l, const char* player) {
    SCOPED_TRACE(player);
    EXPECT_EQ(l.channels, static_cast<int>(m.channels.size()));
    EXPECT_EQ(l.speed, m.speed);
    EXPECT_EQ(l.tempo, m.tempo);
    std::vector<int> played;
    for (std::uint8_t o : m.orders)
        if (o != s3m::kOrderMarker) played.push_back(o);
    EXPECT_EQ(l.orders, played);
    // ASSERT rather than EXPECT, because the loop below indexes l.cells by the written pattern
    // count.
    ASSERT_EQ(l.patterns, static_cast<int>(m.patterns.size()));
    for (std::size_t p = 0; p < m.patterns.size(); ++p) {
        // Stops before indexing rows if a player reports a different row count.
        ASSERT_EQ(l.cells[p].size(), static_cast<std::size_t>(s3m::kRows));
        for (int r = 0; r < s3m::kRows; ++r)
            for (std::size_t c = 0; c < m.channels.size(); ++c)
                EXPECT_EQ(l.cells[p][static_cast<std::size_t>(r)][c],
                          expected_cell(m.patterns[p].at(r, static_cast<int>(c))))
                    << "pattern " << p << " row " << r << " channel " << c;
    }
    ASSERT_EQ(l.samples.size(), m.samples.size());
    // Only names are compared, because libopenmpt reports nothing else about samples.
    for (std::size_t i = 0; i < m.samples.size(); ++i) EXPECT_EQ(l.samples[i].name, m.samples[i].name);
}

// Every played order runs kRows rows of speed ticks, each 2.5 / tempo seconds long; with speed 4
// and tempo 150 a row lasts 1/15 second.
double seconds_of(const s3m::Module& m) {
    std::size_t rows = 0;
    for (std::uint8_t o : m.orders)
        if (o != s3m::kOrderMarker) rows += s3m::kRows;
    return static_cast<double>(rows) * m.speed * 2.5 / m.tempo;
}

TEST(S3mWriter, RoundTripsThroughLibopenmpt) {
    const s3m::Module m = fixture();
    const Loaded l = music_test::load_openmpt(s3m::write(m));
    expect_same_song(m, l, "libopenmpt");
    EXPECT_NEAR(l.seconds, seconds_of(m), 1e-6);
}

TEST(S3mWriter, RoundTripsThroughLibxmpWithSampleData) {
    const s3m::Module m = fixture();
    const Loaded l = music_test::load_xmp(s3m::write(m));
    expect_same_song(m, l, "libxmp");
    // libxmp's duration comes in whole milliseconds, so the tolerance is one millisecond.
    EXPECT_NEAR(l.seconds, seconds_of(m), 0.001);  // libxmp counts whole milliseconds
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        SCOPED_TRACE(m.samples[i].name);
        const s3m::Sample& s = m.samples[i];
        const music_test::PlayedSample& got = l.samples[i];
        std::vector<std::int16_t> want = s.pcm;
        if (!s.sixteen_bit)
            for (std::int16_t& v : want) v = static_cast<std::int16_t>((v >> 8) * 256);
        EXPECT_EQ(got.pcm, want);
        EXPECT_EQ(got.loop, s.loop);
        // Loop points are checked only for looped samples.
        if (s.loop) {
            EXPECT_EQ(got.loop_begin, s.loop_begin);
            EXPECT_EQ(got.loop_end, s.loop_end);
        }
    }
}

TEST(S3mWriter, LaysOutHeaderAndAlignedBlocks) {
    const std::vector<std::uint8_t> f = s3m::write(fixture());
    // Reads a little-endian 16-bit word, going through at() so a short file fails rather than
    // reads past the end.
    auto u16 = [&](std::size_t at) { return f.at(at) | (f.at(at + 1) << 8); };
    EXPECT_EQ(f[0x1C], 0x1A);
    EXPECT_EQ(f[0x1D], 16);
    EXPECT_EQ(std::string(f.begin() + 0x2C, f.begin() + 0x30), "SCRM");
    EXPECT_EQ(u16(0x28), 0x1320);
    EXPECT_EQ(u16(0x2A), 2);  // unsigned samples
    const int orders = u16(0x20);
    EXPECT_EQ(orders % 2, 0);
    // The fixture writes four orders, so index 4 of the order list is the first entry after them.
    EXPECT_EQ(f.at(0x60 + 4), s3m::kOrderEnd);  // the song ends after the written orders
    // Channel types: distinct, each channel its own, the rest unused.
    EXPECT_EQ(f[0x40], 0);
    EXPECT_EQ(f[0x41], 8);
    EXPECT_EQ(f[0x42], 1);
    EXPECT_EQ(f[0x43], 255);
    // Pan table entries carry the "valid" bit.
    const std::size_t pan = 0x60 + static_cast<std::size_t>(orders) + 2 * 3 + 2 * 2;
    EXPECT_EQ(f.at(pan + 1), 0x20 | 15);
    // Every sample header is where its parapointer says, data included.
    for (int i = 0; i < 3; ++i) {
        // Parapointers count 16-byte units, so a value of 10 means offset 160.
        const std::size_t at = static_cast<std::size_t>(u16(0x60 + static_cast<std::size_t>(orders) + 2 * i)) * 16;
        EXPECT_EQ(std::string(f.begin() + static_cast<std::ptrdiff_t>(at + 0x4C),
                              f.begin() + static_cast<std::ptrdiff_t>(at + 0x50)),
                  "SCRS");
        // The data parapointer is three bytes: a high byte at 0x0D, then a little-endian word at
        // 0x0E, again in 16-byte units.
        const std::size_t data = ((static_cast<std::size_t>(f.at(at + 0x0D)) << 16) | u16(at + 0x0E)) * 16;
        EXPECT_LE(data, f.size());
    }
}

TEST(S3mWriter, PacksRowsWithExactLengthWord) {
    s3m::Pattern p;
    p.at(0, 2) = {s3m::note_byte(4, 0), 1, 40, 0, 0};
    p.at(1, 3) = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::cmd('A'), 3};
    // Four channels, so the cells on channels 2 and 3 are both in range.
    const std::vector<std::uint8_t> packed = s3m::pack_pattern(p, 4);
    const std::vector<std::uint8_t> rows01 = {0x62, 0x40, 0x01, 0x28, 0x00, 0x83, 0x01, 0x03, 0x00};
    // Two length bytes, the two filled rows, then one byte for each of the 62 empty rows.
    ASSERT_EQ(packed.size(), 2 + rows01.size() + 62);
    // The length word counts the whole packed block, itself included.
    EXPECT_EQ(packed[0] | (packed[1] << 8), static_cast<int>(packed.size()));
    EXPECT_TRUE(std::equal(rows01.begin(), rows01.end(), packed.begin() + 2));
}

TEST(S3mWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        void (*spoil)(s3m::Module&);
    };
    // Each case spoils one thing in the otherwise valid fixture: instrument 4 when there are three
    // samples, a loop end of 1001 on 1000 frames, channel 3 of three, pattern 2 of two, and a low
    // nibble of 12 in the note byte.
    const Case cases[] = {
        {"no channels", [](s3m::Module& m) { m.channels.clear(); }},
        {"17 channels", [](s3m::Module& m) { m.channels.resize(17); }},
        {"tempo 32", [](s3m::Module& m) { m.tempo = 32; }},
        {"speed 0", [](s3m::Module& m) { m.speed = 0; }},
        {"order of a missing pattern", [](s3m::Module& m) { m.orders.push_back(2); }},
        {"only markers", [](s3m::Module& m) { m.orders = {s3m::kOrderMarker}; }},
        {"C2Spd above 16 bits", [](s3m::Module& m) { m.samples[0].c2spd = 70000; }},
        {"loop past the end", [](s3m::Module& m) { m.samples[0].loop_end = 1001; }},
        {"event beyond the channels", [](s3m::Module& m) { m.patterns[0].at(5, 3).note = 0x40; }},
        {"missing instrument", [](s3m::Module& m) { m.patterns[0].at(5, 0).instrument = 4; }},
        {"volume 65", [](s3m::Module& m) { m.patterns[0].at(5, 0).volume = 65; }},
        {"semitone 12", [](s3m::Module& m) { m.patterns[0].at(5, 0).note = 0x4C; }},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so one case's spoiling cannot hide another's.
        s3m::Module m = fixture();
        c.spoil(m);
        EXPECT_THROW(s3m::write(m), std::invalid_argument) << c.what;
    }
}

}  // namespace
