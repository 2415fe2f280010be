// show_trace: plays the whole show headless on the deterministic clock (44100/fps samples of
// music per refresh) and writes one trace line per refresh, as the program does with
// "--headless --deterministic --trace FILE". The console (the dots and the closing line) goes
// to standard output and the show's exit code is the tool's.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

int main(int argc, char** argv) {
  CLI::App cli{"Plays the whole show headless on the deterministic clock and writes its trace."};
  std::string dataFile = demo33::kArchiveName, musicFile = demo33::kModuleName, tracePath;
  int fps = 35;
  std::vector<std::string> showArgs = {"nosound"};
  cli.add_option("--data", dataFile, "Picture archive")->type_name("FILE")->capture_default_str();
  cli.add_option("--music", musicFile, "Scream Tracker 3 module")->type_name("FILE")->capture_default_str();
  cli.add_option("--trace", tracePath, "Trace file to write")->type_name("FILE")->required();
  cli.add_option("--fps", fps, "Music refreshes per second")->check(CLI::Range(1, 1000))->capture_default_str();
  cli.add_option("args", showArgs, "Parameters of the show itself")->type_name("PARAM");
  CLI11_PARSE(cli, argc, argv);

  try {
    platform::Machine machine({256, &std::cout, &std::cerr});
    machine.files.clearSearchDirs();
    machine.files.setOverride(demo33::kArchiveName, dataFile);
    machine.files.setOverride(demo33::kModuleName, musicFile);
    machine.midas.loader = [fps](const std::filesystem::path& file, bool) -> std::unique_ptr<platform::MusicBackend> {
      return std::make_unique<platform::DeterministicMusic>(platform::loadCheckedModule(file, demo33::kFinalPosition),
                                                            fps, demo33::kSampleRate);
    };
    platform::TraceWriter trace;
    if (!trace.open(tracePath)) {
      std::cerr << "show_trace: cannot write the trace " << tracePath << ": " << std::strerror(errno) << '\n';
      return 1;
    }
    machine.startTrace(trace, fps, "deterministic clock", demo33::kArchiveName, demo33::kModuleName);
    auto show = std::make_unique<demo33::Show>(machine);
    const int code = show->run(showArgs);
    machine.trace = nullptr;
    trace.close();
    if (!trace.good()) {
      std::cerr << "show_trace: writing the trace " << tracePath << " failed\n";
      return code != 0 ? code : 1;
    }
    return code;
  } catch (const std::exception& e) {
    std::cerr << "show_trace: " << e.what() << '\n';
    return 1;
  }
}
