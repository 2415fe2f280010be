// make_icon: writes the program's menu icon, drawn from the show's own art, as a square PNG.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/pictures/archive.h"
#include "tools/pictures/icon.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the program's icon (the opening scene's spiral) as a square RGBA PNG."};
  std::string out;
  int size = 256;
  app.add_option("--out", out, "Write the icon to FILE.png (through a temporary file, then renamed)")
      ->option_text("FILE.png")
      ->required();
  app.add_option("--size", size, "Width and height in pixels")->check(CLI::Range(16, 1024))->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  try {
    demo33::pictures::write_png_rgba(out, demo33::pictures::make_icon(demo33::pictures::make_pictures(), size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
