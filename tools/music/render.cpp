/*
 * Plays a module through libopenmpt into float stereo while recording the frame at which each
 * order position begins, then measures the result or saves it. render fills a Rendering. peak,
 * rms_db and integrated_loudness read its interleaved stereo vector, and write_wav stores the
 * whole struct, including its rate, as 16-bit PCM. Loudness follows BS.1770: K-weighting, 400 ms
 * blocks every 100 ms, then an absolute and a relative gate.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace music {

Rendering render(const std::vector<std::uint8_t>& file, int rate) {
  openmpt::module mod(file);
  Rendering r;
  r.rate = rate;
  r.reported_seconds = mod.get_duration_seconds();
  // Small blocks so that the position changes are placed to within 1.5 ms.
  constexpr std::size_t kBlock = 64;
  std::vector<float> block(kBlock * 2);
  int last = -1;
  for (;;) {
    // Returns the number of frames actually rendered, at most kBlock; 0 means the song has ended.
    const std::size_t done = mod.read_interleaved_stereo(rate, kBlock, block.data());
    if (done == 0) break;
    const int position = mod.get_current_order();
    // At the end the player already reports the restart; what it renders there is not the song.
    if (position < last) break;
    if (position != last) {
      // The block that crossed into the new position ends it; its start is within the block.
      r.position_start.push_back(r.frames());
      r.position.push_back(position);
      last = position;
    }
    // Only done frames are copied, so a short final block adds no stale samples from the previous
    // read.
    r.stereo.insert(r.stereo.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(done * 2));
  }
  return r;
}

double peak(const std::vector<float>& stereo) {
  double p = 0.0;
  for (float v : stereo) p = std::max(p, static_cast<double>(std::abs(v)));
  return p;
}

double rms_db(const std::vector<float>& stereo, std::size_t begin, std::size_t end) {
  double sum = 0.0;
  std::size_t n = 0;
  // Indices count samples of both channels, so frames 10..20 cover entries 20..39 with n = 20; an
  // end past the data is cut off at stereo.size().
  for (std::size_t i = begin * 2; i < end * 2 && i < stereo.size(); ++i, ++n)
    sum += static_cast<double>(stereo[i]) * stereo[i];
  // n is 0 when begin >= end or begin lies past the data.
  if (n == 0 || sum == 0.0) return -std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(sum / static_cast<double>(n));
}

namespace {

// Two-stage K-weighting filter (high shelf, then high-pass) for any sample rate, from the
// analogue prototypes of BS.1770.
struct KWeighting {
  // Coefficients per stage; a[s][0] is implicitly 1 because every term is divided by a0.
  double b[2][3]{};
  double a[2][3]{};
  // Two delay values per stage, carried from call to call, so each channel needs its own instance.
  double z[2][2]{};

  explicit KWeighting(int rate) {
    const double fs = rate;
    {
      const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
      const double k = std::tan(std::numbers::pi * f0 / fs);
      const double vh = std::pow(10.0, gain / 20.0);
      const double vb = std::pow(vh, 0.4996667741545416);
      const double a0 = 1.0 + k / q + k * k;
      b[0][0] = (vh + vb * k / q + k * k) / a0;
      b[0][1] = 2.0 * (k * k - vh) / a0;
      b[0][2] = (vh - vb * k / q + k * k) / a0;
      a[0][1] = 2.0 * (k * k - 1.0) / a0;
      a[0][2] = (1.0 - k / q + k * k) / a0;
    }
    {
      const double f0 = 38.13547087602444, q = 0.5003270373238773;
      const double k = std::tan(std::numbers::pi * f0 / fs);
      const double a0 = 1.0 + k / q + k * k;
      b[1][0] = 1.0, b[1][1] = -2.0, b[1][2] = 1.0;
      a[1][1] = 2.0 * (k * k - 1.0) / a0;
      a[1][2] = (1.0 - k / q + k * k) / a0;
    }
  }

  // The shelf's output feeds the high-pass, so the result has passed both stages.
  double operator()(double x) {
    for (int s = 0; s < 2; ++s) {  // transposed direct form II
      const double y = b[s][0] * x + z[s][0];
      z[s][0] = b[s][1] * x - a[s][1] * y + z[s][1];
      z[s][1] = b[s][2] * x - a[s][2] * y;
      x = y;
    }
    return x;
  }
};

// Callers only pass positive values, so log10 never sees zero.
double lufs(double mean_square) { return -0.691 + 10.0 * std::log10(mean_square); }

}  // namespace

double integrated_loudness(const std::vector<float>& stereo, int rate) {
  const std::size_t frames = stereo.size() / 2;
  // At 48000 Hz one step is 4800 frames.
  const std::size_t step = static_cast<std::size_t>(rate) / 10;  // 100 ms: blocks overlap by 75 %
  // Fewer than four steps cannot fill a single 400 ms block.
  if (frames < 4 * step) return -std::numeric_limits<double>::infinity();
  // Squared K-weighted power (both channels summed) per 100 ms step.
  std::vector<double> power(frames / step, 0.0);
  KWeighting left(rate), right(rate);
  for (std::size_t i = 0; i < power.size() * step; ++i) {
    const double l = left(stereo[2 * i]);
    const double r = right(stereo[2 * i + 1]);
    power[i / step] += l * l + r * r;
  }
  std::vector<double> blocks;
  // Four consecutive steps form one block; dividing by its frame count gives the mean square, with
  // both channels weighted 1.
  for (std::size_t i = 0; i + 4 <= power.size(); ++i)
    blocks.push_back((power[i] + power[i + 1] + power[i + 2] + power[i + 3]) / static_cast<double>(4 * step));
  auto gated_mean = [&](double threshold) {
    double sum = 0.0;
    std::size_t n = 0;
    for (double z : blocks)
      if (z > 0.0 && lufs(z) > threshold) sum += z, ++n;
    return n == 0 ? 0.0 : sum / static_cast<double>(n);
  };
  const double absolute = gated_mean(-70.0);
  if (absolute <= 0.0) return -std::numeric_limits<double>::infinity();
  // The relative gate lies 10 LU below the loudness of blocks passing -70, e.g. -30 LUFS when
  // those average -20.
  return lufs(gated_mean(lufs(absolute) - 10.0));
}

void write_wav(const std::string& path, const Rendering& r) {
  // Writing to path.tmp and renaming afterwards means a failed write never leaves a partial file
  // under path.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp);
    // WAV fields are little-endian; the low byte goes first.
    auto u32 = [&](std::uint32_t v) {
      const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
      out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
      const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
      out.write(b, 2);
    };
    // Two bytes per sample, and stereo already counts both channels.
    const auto data_bytes = static_cast<std::uint32_t>(r.stereo.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size excludes its first 8 bytes: "WAVE" (4), the fmt chunk (24) and the data header
    // (8) make 36.
    u32(36 + data_bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(static_cast<std::uint32_t>(r.rate));
    // Byte rate is rate times 2 channels times 2 bytes; the block alignment that follows is 4.
    u32(static_cast<std::uint32_t>(r.rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(data_bytes);
    for (float v : r.stereo) {
      // Clamping first keeps the product within ±32767, so the int16 cast cannot overflow; 1.5
      // becomes 32767.
      const long s = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    // Checking the flush catches write errors before the rename can publish the file.
    if (!out.flush()) throw std::runtime_error("cannot write " + temp);
  }
  std::filesystem::rename(temp, path);
}

}  // namespace music
