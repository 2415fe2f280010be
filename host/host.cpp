/*
 * Prepares and runs one show on a platform::Machine. configureFiles sets where the data files are
 * looked for, checkFiles vets the picture archive and loads the module, openTrace starts an
 * optional trace, and a music loader picks deterministic, streamed or wall-clock music. Host ties
 * these together: its constructor configures the files, prepare() fills the module and opens the
 * trace, and run() installs the loader and the refresh hook, plays the show, then closes the
 * trace. Failures come back as exit codes with one line on `errors`: 2 for a missing archive, 5
 * for an archive that is not an openable regular file, 100 for other archive problems, and Midas's
 * failure code for the module.
 */
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "host/data_dirs.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace app {

// Reads the running executable's folder from the /proc/self/exe link; if that link cannot be read,
// it falls back to the current folder, and to an empty path if even that fails.
std::filesystem::path programDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

// clearSearchDirs runs first, so calling this again does not pile up folders; "." is added before
// the bundled folders, so the working folder comes first in the list.
void configureFiles(platform::DataFiles& files, const Options& options, const std::filesystem::path& bundledDir) {
    if (options.dataFile) files.setOverride(demo33::kArchiveName, *options.dataFile);
    if (options.musicFile) files.setOverride(demo33::kModuleName, *options.musicFile);
    files.clearSearchDirs();
    files.addSearchDir(".");
    for (const auto& dir : bundledDataDirs(bundledDir)) files.addSearchDir(dir);
}

// Checks in order that the resolved archive exists, is a regular file, can be opened and is long
// enough, and stops at the first failure with its code; 0 means every check passed.
int checkArchive(const platform::DataFiles& files, std::ostream& errors) {
    namespace fs = std::filesystem;
    const auto path = files.resolve(demo33::kArchiveName);
    const auto refuse = [&](int code, const std::string& cause) {
        errors << "demo33: " << path.string() << ": " << cause << '\n';
        return code;
    };
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // The not_found test comes before the `ec` test, so a missing file is reported with every
    // place searched rather than as a read error.
    if (status.type() == fs::file_type::not_found)
        return refuse(2, notFoundMessage("picture archive", files.candidates(demo33::kArchiveName)));
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // A directory (or a pipe, or a device) is no archive; opening one is refused as access denied.
    if (status.type() == fs::file_type::directory) return refuse(5, "is a directory, not the picture archive");
    if (status.type() != fs::file_type::regular) return refuse(5, "not a regular file, so not the picture archive");
    // Opening and closing the file at once proves it can be read; EACCES gives 5, the same code as
    // a non-regular file, and any other errno gives 100.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        // errno is copied before any other call can change it.
        const int err = errno;
        return refuse(err == EACCES ? 5 : 100, std::string("cannot open the picture archive: ") + std::strerror(err));
    }
    const auto size = fs::file_size(path, ec);
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // A file one byte short of kArchiveBytes N is refused as "N-1 bytes, the show reads N".
    if (size < demo33::kArchiveBytes)
        return refuse(100, "picture archive too short: " + std::to_string(size) + " bytes, the show reads " +
                               std::to_string(demo33::kArchiveBytes));
    return 0;
}

// The module is only tested here for existing; any other problem with it is left to
// loadCheckedModule, whose MusicError becomes one line. `module` is assigned only when loading
// succeeds.
int checkFiles(const platform::DataFiles& files, std::vector<std::uint8_t>& module, std::ostream& errors) {
    if (const int code = checkArchive(files, errors); code != 0) return code;
    const auto music = files.resolve(demo33::kModuleName);
    if (std::error_code ec; std::filesystem::status(music, ec).type() == std::filesystem::file_type::not_found) {
        errors << "demo33: " << music.string() << ": " << notFoundMessage("module", files.candidates(demo33::kModuleName)) << '\n';
        return platform::Midas::kFailureExitCode;
    }
    try {
        module = platform::loadCheckedModule(music, demo33::kFinalPosition);
    } catch (const platform::MusicError& e) {
        errors << "demo33: " << e.what() << '\n';
        return platform::Midas::kFailureExitCode;
    }
    return 0;
}

int openTrace(platform::Machine& machine, platform::TraceWriter& trace, const Options& options,
              std::ostream& errors) {
    // Without a trace path there is nothing to open, and the run goes on.
    if (!options.tracePath) return 0;
    if (!trace.open(*options.tracePath)) {
        errors << "demo33: cannot write the trace " << *options.tracePath << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    // Any of the three options that fix the clock labels the trace "deterministic clock".
    const bool deterministic = options.deterministic || options.recordOut || options.timedemo;
    machine.startTrace(trace, options.fps, deterministic ? "deterministic clock" : "real-time clock",
                       demo33::kArchiveName, demo33::kModuleName);
    return 0;
}

// Returns true when no trace was opened; otherwise it returns whether every write succeeded and
// reports a failure once on `errors`.
bool closeTrace(platform::TraceWriter& trace, const Options& options, std::ostream& errors) {
    if (!trace.isOpen()) return true;
    trace.close();  // a failed write, or the last one failing as the file closes
    const bool ok = trace.good();
    if (!ok) errors << "demo33: writing the trace " << options.tracePath.value_or("") << " failed\n";
    return ok;
}


// The loader ignores the path and the silent flag: each call builds a new DeterministicMusic from
// `module` at `fps`, feeding `sink`. `module` is held by reference, so it must outlive the loader.
platform::MusicLoader deterministicLoader(const std::vector<std::uint8_t>& module, int fps,
                                         platform::AudioSink sink) {
    return [&module, fps, sink = std::move(sink)](const std::filesystem::path&, bool) {
        auto music = std::make_unique<platform::DeterministicMusic>(module, fps, demo33::kSampleRate);
        music->audioSink = sink;
        return std::unique_ptr<platform::MusicBackend>(std::move(music));
    };
}

// Unless `silent` is set, the loader tries to open an audio output and streams to it, reporting a
// lost device on `errors`. If the output will not open, the reason is printed and the music is a
// WallClockMusic, as it is for a silent request. `module` and `errors` are held by reference.
platform::MusicLoader realTimeLoader(const std::vector<std::uint8_t>& module, OpenAudioOutput open,
                                     std::ostream& errors) {
    return [&module, open = std::move(open), &errors](const std::filesystem::path&,
                                                      bool silent) -> std::unique_ptr<platform::MusicBackend> {
        if (!silent) {
            std::string whyNot;
            if (auto output = open(whyNot)) {
                auto music = std::make_unique<platform::StreamedMusic>(module, std::move(output), demo33::kSampleRate);
                music->onDeviceLost = [&errors] {
                    errors << "demo33: the audio device is gone; the music goes on on the silent device\n";
                };
                return music;
            }
            errors << "demo33: " << whyNot << "; the music plays on the silent device\n";
        }
        return std::make_unique<platform::WallClockMusic>(module, demo33::kSampleRate);
    };
}

// Lets a present through only when at least kMinInterval has passed since the last accepted one; a
// refused call leaves last_ unchanged, so the interval counts from the last acceptance and not
// from the last call.
bool PresentGate::due(std::chrono::steady_clock::time_point now) {
    if (now - last_ < kMinInterval) return false;
    last_ = now;
    return true;
}

// ---------------------------------------------------------------------------------------------

Host::Host(const Options& options, std::ostream* console, std::ostream& errors,
           const std::filesystem::path& bundledDir)
    : options_(options),
      errors_(errors),
      machine_(std::make_unique<platform::Machine>(
          platform::MachineConfig{options.emsPages, console ? console : &captured_, &errors})) {
    // The machine writes its console to `console`, or to captured_ when none is given, which is
    // what consoleText() returns.
    configureFiles(machine_->files, options_, bundledDir);
}

// Drops any refresh hook still installed before machine_ is destroyed.
Host::~Host() { machine_->onRefresh = nullptr; }

int Host::prepare() {
    if (const int code = checkFiles(machine_->files, module_, errors_); code != 0) return code;
    return openTrace(*machine_, trace_, options_, errors_);
}

platform::MusicLoader Host::deterministicLoader(platform::AudioSink sink) const {
    return app::deterministicLoader(module_, options_.fps, std::move(sink));
}

// A hook is installed only when one is given and is removed after the show, so a run without a
// hook leaves onRefresh as it was.
RunResult Host::run(platform::MusicLoader loader, RefreshHook hook) {
    machine_->midas.loader = std::move(loader);
    const bool hooked = static_cast<bool>(hook);
    if (hooked) machine_->onRefresh = std::move(hook);
    RunResult result;
    {
        auto show = std::make_unique<demo33::Show>(*machine_);
        result.showCode = show->run(options_.showArgs);
    }
    if (hooked) machine_->onRefresh = nullptr;
    result.traceWritten = closeTrace(trace_, options_, errors_);
    result.quitRequested = machine_->quitRequested.load();
    return result;
}

std::string Host::consoleText() const {
    std::string text = captured_.str();
    // Ends non-empty text with a newline: "abc" becomes "abc\n", and "" stays "".
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

}  // namespace app
