#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Pitched samples are built as exact cycles of P frames, so C2Spd = middle C x P puts note
// 0x40 on middle C. Bass uses long cycles for its low register, lead/pad/bell short ones so
// that their high notes (up to about D6) stay within the period range the players resolve to a
// few cents.
constexpr int kBassCycle = 200;
constexpr int kToneCycle = 48;
// Chorused tones repeat after this many cycles; oscillators detuned by one cycle per
// repetition beat slowly and still loop without a seam.
constexpr int kChorusCycles = 128;

// Fixed generator so every build writes the same noise.
class Noise {
 public:
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

// RBJ biquad, direct form I.
class Biquad {
 public:
  static Biquad highpass(double f, double q, double rate) { return make(f, q, rate, Kind::kHigh); }
  static Biquad lowpass(double f, double q, double rate) { return make(f, q, rate, Kind::kLow); }
  static Biquad bandpass(double f, double q, double rate) { return make(f, q, rate, Kind::kBand); }

  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  // Moves the corner without clearing the state (for sweeps).
  void retune(double f, double q, double rate) {
    Biquad b = make(f, q, rate, kind_);
    b0_ = b.b0_, b1_ = b.b1_, b2_ = b.b2_, a1_ = b.a1_, a2_ = b.a2_;
  }

 private:
  enum class Kind { kLow, kHigh, kBand };
  static Biquad make(double f, double q, double rate, Kind kind) {
    const double w = kTwoPi * f / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad b;
    b.kind_ = kind;
    switch (kind) {
      case Kind::kLow:
        b.b0_ = (1.0 - c) / 2.0, b.b1_ = 1.0 - c, b.b2_ = (1.0 - c) / 2.0;
        break;
      case Kind::kHigh:
        b.b0_ = (1.0 + c) / 2.0, b.b1_ = -(1.0 + c), b.b2_ = (1.0 + c) / 2.0;
        break;
      case Kind::kBand:
        b.b0_ = alpha, b.b1_ = 0.0, b.b2_ = -alpha;
        break;
    }
    b.b0_ /= a0, b.b1_ /= a0, b.b2_ /= a0;
    b.a1_ = -2.0 * c / a0;
    b.a2_ = (1.0 - alpha) / a0;
    return b;
  }
  Kind kind_ = Kind::kLow;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

int frames(double seconds, int rate) { return static_cast<int>(std::lround(seconds * rate)); }

// sin(2 pi k n / L) with the phase reduced in integers, so that long tones stay exactly periodic.
double cyclic_sin(std::int64_t k, std::int64_t n, std::int64_t length, double offset = 0.0) {
  const std::int64_t step = (k * n) % length;
  return std::sin(kTwoPi * static_cast<double>(step) / static_cast<double>(length) + offset);
}

// Removes the DC offset that saturation leaves in a wave. A looped wave loses the mean of its
// loop, eased in over the attack so that the note still starts from zero; a one-shot goes
// through a 20 Hz high-pass, which settles back to zero with the sound.
void remove_dc(std::vector<double>& wave, std::size_t loop_begin, double rate) {
  if (wave.empty()) return;
  if (loop_begin < wave.size()) {
    double sum = 0.0;
    for (std::size_t i = loop_begin; i < wave.size(); ++i) sum += wave[i];
    const double mean = sum / static_cast<double>(wave.size() - loop_begin);
    for (std::size_t i = 0; i < wave.size(); ++i)
      wave[i] -=
          mean * (i >= loop_begin || loop_begin == 0 ? 1.0 : static_cast<double>(i) / static_cast<double>(loop_begin));
    return;
  }
  const double a = std::exp(-kTwoPi * 20.0 / rate);
  double x1 = 0.0, y1 = 0.0;
  for (double& v : wave) {
    const double y = v - x1 + a * y1;
    x1 = v;
    y1 = y;
    v = y;
  }
  // The filter's slow settling would leave the end off zero: fade the last few milliseconds.
  const std::size_t fade = std::min<std::size_t>(wave.size(), static_cast<std::size_t>(rate * 0.005));
  for (std::size_t i = 0; i < fade; ++i)
    wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
}

constexpr std::size_t kOneShot = static_cast<std::size_t>(-1);

// Scales to a common peak and rounds to 16 bits; every instrument then reaches full level at
// volume 64 and the composition balances them with cell volumes. The DC offset goes first.
s3m::Sample finish(const char* name, const char* file, std::vector<double> wave, std::uint32_t c2spd,
                   std::uint8_t volume, std::size_t loop_begin = kOneShot) {
  remove_dc(wave, loop_begin, c2spd);
  double peak = 0.0;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  if (peak <= 0.0) throw std::logic_error(std::string("silent instrument ") + name);
  const double gain = 0.95 * 32767.0 / peak;
  s3m::Sample s;
  s.name = name;
  s.filename = file;
  s.c2spd = c2spd;
  s.volume = volume;
  s.pcm.reserve(wave.size());
  for (double v : wave) s.pcm.push_back(static_cast<std::int16_t>(std::lround(v * gain)));
  return s;
}

// Soft saturation: the peaks where many partials line up are rounded off, so a chorused
// tone carries more level for the same peak in the mix.
void saturate(std::vector<double>& wave, double drive) {
  double peak = 0.0;
  for (double v : wave) peak = std::max(peak, std::abs(v));
  for (double& v : wave) v = std::tanh(drive * v / peak);
}

void loop_tail(s3m::Sample& s, std::size_t begin) {
  s.loop = true;
  s.loop_begin = static_cast<std::uint32_t>(begin);
  s.loop_end = static_cast<std::uint32_t>(s.pcm.size());
}

// Short linear fade at the end of a one-shot, so that it never stops on a step.
void fade_end(std::vector<double>& wave, int length) {
  const int n = static_cast<int>(wave.size());
  for (int i = 0; i < length && i < n; ++i)
    wave[static_cast<std::size_t>(n - 1 - i)] *= static_cast<double>(i) / length;
}

std::uint32_t tuned_c2spd(int cycle) { return static_cast<std::uint32_t>(std::lround(kMiddleC * cycle)); }

s3m::Sample kick() {
  constexpr int kRate = 22050;
  const int n = frames(0.45, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 46.0 + 130.0 * std::exp(-t / 0.035) + 300.0 * std::exp(-t / 0.004);
    phase += kTwoPi * f / kRate;
    const double body = std::sin(phase) * std::exp(-t / 0.22) * std::min(1.0, t / 0.001);
    const double click = noise.next() * std::exp(-t / 0.0015) * 0.5;
    w[static_cast<std::size_t>(i)] = std::tanh(1.8 * (body + click));
  }
  fade_end(w, 200);
  return finish("kick", "KICK.SMP", w, kRate, 64);
}

s3m::Sample snare() {
  constexpr int kRate = 32000;
  const int n = frames(0.32, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad hp = Biquad::highpass(1200.0, 0.7, kRate);
  Biquad bp = Biquad::bandpass(4500.0, 0.8, kRate);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 190.0 + 60.0 * std::exp(-t / 0.01);
    phase += kTwoPi * f / kRate;
    const double tone = (std::sin(phase) + 0.4 * std::sin(1.7 * phase)) * std::exp(-t / 0.05);
    const double x = noise.next();
    const double rattle = (0.7 * hp(x) + 0.6 * bp(x)) * std::exp(-t / 0.09);
    w[static_cast<std::size_t>(i)] = std::tanh(1.4 * (0.8 * tone + rattle));
  }
  fade_end(w, 300);
  return finish("snare", "SNARE.SMP", w, kRate, 64);
}

// Six detuned square waves through a high-pass: the metallic part of hats and cymbals.
double metal(double t) {
  static constexpr double kFreqs[] = {317.0, 465.0, 569.0, 811.0, 1043.0, 1377.0};
  double sum = 0.0;
  for (double f : kFreqs) sum += std::sin(kTwoPi * f * t) >= 0.0 ? 1.0 : -1.0;
  return sum / 6.0;
}

s3m::Sample hat(bool open) {
  constexpr int kRate = 32000;
  const double decay = open ? 0.22 : 0.035;
  const int n = frames(open ? 0.6 : 0.12, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad hp1 = Biquad::highpass(7000.0, 0.7, kRate);
  Biquad hp2 = Biquad::highpass(7000.0, 0.7, kRate);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = 0.6 * metal(t) + 0.7 * noise.next();
    w[static_cast<std::size_t>(i)] = hp2(hp1(x)) * std::exp(-t / decay) * std::min(1.0, t / 0.0005);
  }
  fade_end(w, 400);
  return open ? finish("open hat", "OHAT.SMP", w, kRate, 64) : finish("closed hat", "CHAT.SMP", w, kRate, 64);
}

s3m::Sample crash() {
  constexpr int kRate = 32000;
  const int n = frames(1.9, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad hp = Biquad::highpass(3000.0, 0.6, kRate);
  Biquad bp = Biquad::bandpass(6000.0, 0.5, kRate);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = noise.next();
    const double body = hp(0.5 * metal(t * 1.37) + x) + 0.6 * bp(x);
    const double env = 0.55 * std::exp(-t / 0.6) + 0.45 * std::exp(-t / 0.08);
    w[static_cast<std::size_t>(i)] = body * env * std::min(1.0, t / 0.002);
  }
  fade_end(w, 4000);
  return finish("crash", "CRASH.SMP", w, kRate, 64);
}

// A pitched drum; note 0x40 ends its fall on middle C, so fills can play it as a scale.
s3m::Sample tom() {
  constexpr int kRate = 22050;
  const int n = frames(0.5, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad lp = Biquad::lowpass(3000.0, 0.7, kRate);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = kMiddleC * (1.0 + 0.5 * std::exp(-t / 0.04));
    phase += kTwoPi * f / kRate;
    const double body = std::sin(phase) * std::exp(-t / 0.18);
    const double stick = lp(noise.next()) * std::exp(-t / 0.006);
    w[static_cast<std::size_t>(i)] = std::tanh(1.5 * (body + 0.5 * stick));
  }
  fade_end(w, 300);
  return finish("tom", "TOM.SMP", w, kRate, 64);
}

// Saw plus a sine sub through a closing low-pass; the tail after the filter has settled is
// a few exact cycles, looped for sustain.
s3m::Sample bass() {
  constexpr int kAttackCycles = 18;
  constexpr int kLoopCycles = 4;
  constexpr double kNominal = 55.0;  // the low A the filter times are set for
  const int n = (kAttackCycles + kLoopCycles) * kBassCycle;
  std::vector<double> w(static_cast<std::size_t>(n));
  const double attack_end = static_cast<double>(kAttackCycles) / kNominal;
  for (int i = 0; i < n; ++i) {
    const double t = std::min(static_cast<double>(i) / (kBassCycle * kNominal), attack_end);
    const double cutoff = 220.0 + 2400.0 * std::exp(-t / 0.05);
    const double amp = (0.82 + 0.18 * std::exp(-t / 0.1)) * std::min(1.0, t / 0.002 + 0.05);
    double v = 0.7 * cyclic_sin(1, i, kBassCycle);
    for (int h = 1; h <= 40; ++h) {
      const double x = h * kNominal / cutoff;
      v += (1.0 / h) * cyclic_sin(h, i, kBassCycle) / std::sqrt(1.0 + x * x * x * x);
    }
    w[static_cast<std::size_t>(i)] = std::tanh(1.2 * amp * v);
  }
  s3m::Sample s =
      finish("bass", "BASS.SMP", w, tuned_c2spd(kBassCycle), 64, static_cast<std::size_t>(kAttackCycles * kBassCycle));
  loop_tail(s, static_cast<std::size_t>(kAttackCycles * kBassCycle));
  return s;
}

// Five saws, detuned by whole cycles per chorus period, with a gentle roll-off; a quick
// attack, so a chord struck with an accent is there at once.
s3m::Sample pad() {
  constexpr std::int64_t kLength = static_cast<std::int64_t>(kToneCycle) * kChorusCycles;
  const int attack = frames(0.012, static_cast<int>(tuned_c2spd(kToneCycle)));
  const int n = attack + static_cast<int>(kLength);
  static constexpr int kDetune[] = {-2, -1, 0, 1, 2};
  static constexpr double kPhase[] = {0.0, 1.3, 2.1, 4.0, 5.2};
  std::vector<double> w(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    for (int o = 0; o < 5; ++o) {
      const std::int64_t m = kChorusCycles + kDetune[o];
      for (int h = 1; h <= 20; ++h) {
        const double roll = 1.0 / (1.0 + std::pow(h / 7.0, 2.0));
        v += roll / h * cyclic_sin(h * m, i, kLength, kPhase[o] * h);
      }
    }
    const double amp = std::min(1.0, static_cast<double>(i) / attack);
    w[static_cast<std::size_t>(i)] = amp * v;
  }
  saturate(w, 2.5);
  s3m::Sample s = finish("pad", "PAD.SMP", w, tuned_c2spd(kToneCycle), 64, static_cast<std::size_t>(attack));
  loop_tail(s, static_cast<std::size_t>(attack));
  return s;
}

// A 25 % pulse between two saws detuned one cycle either way per chorus period: bright,
// with a slow shimmer, centred on the pulse's pitch.
s3m::Sample lead() {
  constexpr std::int64_t kLength = static_cast<std::int64_t>(kToneCycle) * kChorusCycles;
  const double rate = static_cast<double>(tuned_c2spd(kToneCycle));
  const int attack = frames(0.25, static_cast<int>(rate));
  const int n = attack + static_cast<int>(kLength);
  std::vector<double> w(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    for (int h = 1; h < kToneCycle / 2; ++h) {
      const double roll = 1.0 / (1.0 + std::pow(h / 12.0, 2.0));
      // Pulse of duty 1/4: harmonic h has amplitude sin(pi h / 4) / h.
      const double pulse = std::sin(std::numbers::pi * h / 4.0) / h;
      v += roll * 0.8 * pulse * cyclic_sin(h * kChorusCycles, i, kLength, std::numbers::pi / 2.0);
      v += roll * 0.3 / h * cyclic_sin(h * (kChorusCycles - 1), i, kLength);
      v += roll * 0.3 / h * cyclic_sin(h * (kChorusCycles + 1), i, kLength, 1.0);
    }
    const double t = std::min(static_cast<double>(i), static_cast<double>(attack)) / rate;
    const double amp = std::min(1.0, t / 0.006) * (0.78 + 0.22 * std::exp(-t / 0.06));
    w[static_cast<std::size_t>(i)] = amp * v;
  }
  saturate(w, 1.8);
  s3m::Sample s = finish("lead", "LEAD.SMP", w, tuned_c2spd(kToneCycle), 64, static_cast<std::size_t>(attack));
  loop_tail(s, static_cast<std::size_t>(attack));
  return s;
}

// Plucked bell: harmonics that die faster the higher they are, plus a quiet octave shimmer.
s3m::Sample bell() {
  const double rate = static_cast<double>(tuned_c2spd(kToneCycle));
  const int n = frames(1.4, static_cast<int>(rate));
  std::vector<double> w(static_cast<std::size_t>(n));
  static constexpr int kHarmonics[] = {1, 2, 3, 4, 5, 6, 8};
  static constexpr double kLevel[] = {1.0, 0.5, 0.35, 0.25, 0.12, 0.1, 0.06};
  for (int i = 0; i < n; ++i) {
    const double t = i / rate;
    double v = 0.0;
    for (int k = 0; k < 7; ++k) {
      const int h = kHarmonics[k];
      v += kLevel[k] * std::exp(-t * (2.2 + 2.5 * h)) * cyclic_sin(h, i, kToneCycle);
    }
    w[static_cast<std::size_t>(i)] = v * std::min(1.0, t / 0.002);
  }
  fade_end(w, 2000);
  return finish("bell", "BELL.SMP", w, tuned_c2spd(kToneCycle), 64);
}

// Stab for the accents: root, fifth and octave of detuned saws with a noise burst. Played on
// a chord's root it fits major and minor chords alike.
s3m::Sample hit() {
  constexpr int kRate = 32000;
  const int n = frames(0.9, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad lp = Biquad::lowpass(5000.0, 0.7, kRate);
  static constexpr double kRatios[] = {0.5, 1.0, 1.0 * 1.003, 1.5, 2.0, 2.0 * 0.997, 3.0};
  static constexpr double kLevels[] = {0.7, 1.0, 0.8, 0.7, 0.6, 0.5, 0.25};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0.0;
    for (int k = 0; k < 7; ++k) {
      const double f = kMiddleC * kRatios[k];
      for (int h = 1; h * f < 9000.0; ++h) v += kLevels[k] / h * std::sin(kTwoPi * h * f * t + k);
    }
    const double env = std::min(1.0, t / 0.003) * (0.3 * std::exp(-t / 0.5) + 0.7 * std::exp(-t / 0.12));
    const double burst = lp(noise.next()) * std::exp(-t / 0.02) * 2.0;
    w[static_cast<std::size_t>(i)] = std::tanh(0.6 * (v * env + burst));
  }
  fade_end(w, 1500);
  return finish("hit", "HIT.SMP", w, kRate, 64);
}

// Noise through a band-pass that climbs from 300 Hz to 8 kHz, with a rising whistle under it;
// at note 0x40 it lasts kRiserRows rows and is loudest at its end.
s3m::Sample riser() {
  constexpr int kRate = 22050;
  const double seconds = kRiserRows * kRowSeconds;
  const int n = frames(seconds, kRate);
  std::vector<double> w(static_cast<std::size_t>(n));
  Noise noise;
  Biquad bp = Biquad::bandpass(300.0, 2.0, kRate);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double x = t / seconds;
    const double centre = 300.0 * std::pow(8000.0 / 300.0, x);
    if (i % 32 == 0) bp.retune(centre, 2.0, kRate);
    phase += kTwoPi * centre * 0.25 / kRate;
    const double v = bp(noise.next()) * 2.5 + 0.25 * std::sin(phase);
    w[static_cast<std::size_t>(i)] = v * (0.05 + 0.95 * x * x);
  }
  fade_end(w, 100);
  return finish("riser", "RISER.SMP", w, kRate, 64);
}

}  // namespace

int cycle_frames(Instrument instrument) {
  switch (instrument) {
    case kBass:
      return kBassCycle;
    case kPad:
    case kLead:
    case kBell:
      return kToneCycle;
    default:
      return 0;
  }
}

std::vector<s3m::Sample> make_instruments() {
  std::vector<s3m::Sample> all;
  all.push_back(kick());
  all.push_back(snare());
  all.push_back(hat(false));
  all.push_back(hat(true));
  all.push_back(crash());
  all.push_back(tom());
  all.push_back(bass());
  all.push_back(pad());
  all.push_back(lead());
  all.push_back(bell());
  all.push_back(hit());
  all.push_back(riser());
  return all;
}

}  // namespace synth
