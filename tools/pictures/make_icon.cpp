// make_icon: writes the program's menu icon, drawn from the show's own art, as a square PNG, as
// a Windows icon file holding the sizes Windows shows, or as a C++ header for the window's icon.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/pictures/archive.h"
#include "tools/pictures/icon.h"

// The three outputs are exclusive: --ico writes seven fixed sizes, --header and --out write one
// image at --size, and the process exits with 2 for a bad call and 1 for a failure.
int main(int argc, char** argv) {
  CLI::App app{"Writes the program's icon (the opening scene's spiral) as a square RGBA PNG."};
  std::string out, ico, header;
  int size = 256;
  auto* outOpt = app.add_option("--out", out, "Write the icon to FILE.png (through a temporary file, then renamed)")
                     ->option_text("FILE.png");
  // Checked to lie in 16..1024; --ico ignores it.
  app.add_option("--size", size, "Width and height in pixels")->check(CLI::Range(16, 1024))->capture_default_str();
  auto* icoOpt = app.add_option("--ico", ico, "Write a Windows icon file with the sizes 16 to 256 instead")
                     ->option_text("FILE.ico")
                     ->excludes(outOpt);
  auto* headerOpt = app.add_option("--header", header, "Write a C++ header of the RGBA pixels at --size instead")
                        ->option_text("FILE.h")
                        ->excludes(outOpt)
                        ->excludes(icoOpt);
  // --out was created before the other two options existed, so its exclusions can only be attached
  // here.
  outOpt->excludes(icoOpt)->excludes(headerOpt);
  icoOpt->excludes(headerOpt);
  CLI11_PARSE(app, argc, argv);
  // CLI11 requires none of the options, so asking for at least one output is left to this check.
  if (out.empty() && ico.empty() && header.empty()) {
    std::fprintf(stderr, "make_icon: give --out FILE.png, --ico FILE.ico or --header FILE.h\n");
    return 2;
  }
  try {
    // Built once and shared by whichever output is chosen below.
    const auto pictures = demo33::pictures::make_pictures();
    if (!ico.empty()) {
      std::vector<demo33::pictures::RgbaImage> images;
      // Each size is its own make_icon call at that side.
      for (int side : {16, 24, 32, 48, 64, 128, 256}) images.push_back(demo33::pictures::make_icon(pictures, side));
      demo33::pictures::write_ico(ico, images);
      return 0;
    }
    if (!header.empty()) {
      demo33::pictures::write_rgba_header(header, demo33::pictures::make_icon(pictures, size));
      return 0;
    }
    // Reached only for --out, because the branches above returned and the check above ruled out no
    // output at all.
    demo33::pictures::write_png_rgba(out, demo33::pictures::make_icon(pictures, size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
