// make_data: writes the picture archive "data.dat" that ships beside the program, and on request
// a contact sheet of all 22 pictures as their scenes show them.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/pictures/archive.h"
#include "tools/pictures/sheet.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates the picture archive data.dat (22 pictures and their palettes)."};
  std::string out;
  std::string sheet;
  int scale = 1;
  app.add_option("--out", out, "Write the archive to FILE (through a temporary file, then renamed)")
      ->option_text("FILE");
  app.add_option("--sheet", sheet, "Write a contact sheet of every picture, as its scene shows it, to FILE.png")
      ->option_text("FILE.png");
  // Accepted only from 1 to 4; CLI11 rejects anything else before any work starts.
  app.add_option("--scale", scale, "Enlarge every pixel of the contact sheet this many times")
      ->check(CLI::Range(1, 4))
      ->capture_default_str();
  // Returns from main on a parse error or a help request.
  CLI11_PARSE(app, argc, argv);
  // Exit status 2 when neither output is asked for.
  if (out.empty() && sheet.empty()) {
    std::fprintf(stderr, "make_data: nothing to do; give --out FILE and/or --sheet FILE.png\n");
    return 2;
  }
  try {
    // The pictures are made once and shared by the archive and the contact sheet.
    const auto pictures = demo33::pictures::make_pictures();
    if (!out.empty()) demo33::pictures::write_file_atomically(out, demo33::pictures::build_archive(pictures));
    if (!sheet.empty()) demo33::pictures::write_png(sheet, demo33::pictures::contact_sheet(pictures, scale));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
