// The synthesised instruments: pitched ones play in tune, sustained ones loop without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render.h"
#include "s3m.h"
#include "synth.h"

namespace {

// One note of one instrument, alone, rendered by libopenmpt.
std::vector<double> play(const s3m::Sample& sample, int midi) {
    s3m::Module m;
    m.channels = {{8}};
    m.samples = {sample};
    m.patterns.resize(1);
    m.patterns[0].at(0, 0) = {s3m::midi_note(midi), 1, 64, 0, 0};
    m.orders = {0};
    const music::Rendering r = music::render(s3m::write(m));
    std::vector<double> mono(r.frames());
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = r.stereo[2 * i] + r.stereo[2 * i + 1];
    return mono;
}

// Fundamental near `guess` from the autocorrelation of the window [begin, begin + length).
double pitch(const std::vector<double>& x, double guess, std::size_t begin, std::size_t length) {
    constexpr double kRate = 44100.0;
    const int lo = static_cast<int>(kRate / (guess * 1.06));
    const int hi = static_cast<int>(kRate / (guess / 1.06)) + 1;
    std::vector<double> score;
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = begin; i < begin + length; ++i) {
            const double a = x.at(i), b = x.at(i + static_cast<std::size_t>(lag));
            xy += a * b, xx += a * a, yy += b * b;
        }
        score.push_back(xy / std::sqrt(xx * yy + 1e-30));
    }
    std::size_t best = 1;
    for (std::size_t i = 1; i + 1 < score.size(); ++i)
        if (score[i] > score[best]) best = i;
    const double a = score[best - 1], b = score[best], c = score[best + 1];
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return kRate / (lo - 1 + static_cast<double>(best) + shift);
}

TEST(Instruments, PitchedOnesPlayInTune) {
    const std::vector<s3m::Sample> all = synth::make_instruments();
    struct Case {
        synth::Instrument instrument;
        int midi;
    };
    const Case cases[] = {
        {synth::kBass, 33}, {synth::kBass, 45}, {synth::kPad, 57},  {synth::kPad, 69},
        {synth::kLead, 69}, {synth::kLead, 76}, {synth::kBell, 72}, {synth::kBell, 81},
    };
    for (const Case& c : cases) {
        const double want = 440.0 * std::pow(2.0, (c.midi - 69) / 12.0);
        const std::vector<double> x = play(all.at(c.instrument - 1), c.midi);
        const double got = pitch(x, want, 11025, 16384);
        const double cents = 1200.0 * std::log2(got / want);
        // The players' period tables are within 5 cents of equal temperament.
        EXPECT_LT(std::abs(cents), 8.0) << all.at(c.instrument - 1).name << " at MIDI " << c.midi << ": " << got
                                        << " Hz for " << want;
    }
}

TEST(Instruments, SustainedOnesLoopWithoutAStep) {
    const std::vector<s3m::Sample> all = synth::make_instruments();
    int looped = 0;
    for (const s3m::Sample& s : all) {
        if (!s.loop) continue;
        ++looped;
        int steepest = 0;
        for (std::uint32_t i = s.loop_begin; i + 1 < s.loop_end; ++i)
            steepest = std::max(steepest, std::abs(s.pcm[i + 1] - s.pcm[i]));
        const int seam = std::abs(s.pcm[s.loop_begin] - s.pcm[s.loop_end - 1]);
        EXPECT_LE(seam, steepest) << s.name;
    }
    EXPECT_EQ(looped, 3);  // bass, pad, lead
}

// A held note sounds its loop for as long as it lasts, so an offset there shifts the whole mix.
TEST(Instruments, NoneCarriesADcOffset) {
    for (const s3m::Sample& s : synth::make_instruments()) {
        const std::uint32_t begin = s.loop ? s.loop_begin : 0;
        const std::uint32_t end = s.loop ? s.loop_end : static_cast<std::uint32_t>(s.pcm.size());
        double sum = 0.0;
        for (std::uint32_t i = begin; i < end; ++i) sum += s.pcm[i];
        const double mean = sum / (end - begin) / 32768.0;
        // Well under one step of 8-bit audio; the saturated tones had about 0.01 of full scale.
        EXPECT_LT(std::abs(mean), s.loop ? 1e-4 : 2e-3) << s.name;
    }
}

TEST(Instruments, EveryInstrumentFitsTheFormat) {
    const std::vector<s3m::Sample> all = synth::make_instruments();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(synth::kInstrumentCount));
    for (const s3m::Sample& s : all) {
        EXPECT_FALSE(s.pcm.empty()) << s.name;
        EXPECT_LE(s.pcm.size(), 64000u) << s.name;
        EXPECT_GE(s.c2spd, 1024u) << s.name;
        EXPECT_LE(s.c2spd, 65535u) << s.name;
        // A one-shot ends in silence rather than on a step.
        if (!s.loop) {
            EXPECT_LT(std::abs(s.pcm.back()), 64) << s.name;
        }
    }
}

}  // namespace
