// Writes the show's music module, and on request a rendering of it for listening and measuring.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "cues.h"
#include "piisli.h"
#include "render.h"
#include "s3m.h"

namespace {

// The module appears under its name only once it is complete.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The module is written beside its target and renamed into place, so the path never holds a
  // partly written file.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Write errors also set the stream's error state, so this check catches them together with a
    // failed flush. The temporary file is removed before throwing.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temp);
      throw std::runtime_error("cannot write " + temp);
    }
  }
  // std::filesystem::rename replaces an existing file at path.
  std::filesystem::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes the music module piisli.s3m, composed and synthesised by this program."};
  std::string out;
  std::string wav;
  bool cues = false;
  app.add_option("--out", out, "Where to write the module (S3M)");
  app.add_flag("--cues", cues,
               "Render the module with libopenmpt and print, for every row the show's scenes act on, the "
               "onset strength there as a percentile over all rows of the show and the level rise, then "
               "the share of cues on a clear accent and the climax's loudness against the groove");
  app.add_option("--wav", wav,
                 "Also render the module with libopenmpt to this WAV file (" + std::to_string(demo33::kSampleRate) +
                     " Hz, 16-bit stereo) and print its peak, loudness and length");
  CLI11_PARSE(app, argc, argv);
  // Exit code 2 marks a usage error, apart from failures during the work, which return 1.
  if (out.empty() && !cues) {
    std::fprintf(stderr, "make_music: nothing to do: give --out FILE, --cues or both\n");
    return 2;
  }

  try {
    // Composed once. The cue check and the WAV each render these same bytes separately.
    const std::vector<std::uint8_t> bytes = s3m::write(piisli::compose());
    if (!out.empty()) write_file(out, bytes);
    if (cues) {
      const music::Rendering r = music::render(bytes);
      std::fputs(music::format(music::cue_report(r)).c_str(), stdout);
      // (26, 28) measures positions 26 and 27, and (8, 11) measures positions 8 to 10. The last
      // figure is their difference in LU.
      std::printf("climax (26-27) %.1f LUFS, groove (8-10) %.1f LUFS: %+.1f LU\n", music::loudness_of(r, 26, 28),
                  music::loudness_of(r, 8, 11), music::loudness_of(r, 26, 28) - music::loudness_of(r, 8, 11));
      // at() throws if the show's end position was not rendered, and the catch below reports it.
      const std::size_t end = r.position_start.at(piisli::kShowEndPosition);
      // A quarter second in frames, counted back from the show's end.
      const std::size_t tail = static_cast<std::size_t>(0.25 * r.rate);
      std::printf("level over the last 250 ms before the show ends at %d/0: %.1f dBFS\n", piisli::kShowEndPosition,
                  music::rms_db(r.stereo, end - tail, end));
    }
    if (!wav.empty()) {
      const music::Rendering r = music::render(bytes);
      music::write_wav(wav, r);
      // 20 log10 turns the linear peak into dBFS.
      std::printf("%s: %zu bytes, %.3f s, peak %.2f dBFS, %.1f LUFS integrated\n", out.c_str(), bytes.size(),
                  static_cast<double>(r.frames()) / r.rate, 20.0 * std::log10(music::peak(r.stereo)),
                  music::integrated_loudness(r.stereo, r.rate));
    }
  } catch (const std::exception& e) {
    // Failures from composing, writing or rendering all end here with exit code 1.
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
