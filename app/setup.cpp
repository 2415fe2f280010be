/*
 * Prepares a run before the show starts. configureFiles sets where "data.dat" and "piisli.s3m" are
 * looked for, and checkFiles then resolves both names through the same DataFiles, so
 * configureFiles must be called first. checkFiles stops at the first failing check, prints one
 * line to `errors` and returns an exit code; `module` is filled only once the archive has passed.
 * openTrace and closeTrace bracket an optional trace file. deterministicLoader keeps a reference
 * to the checked module bytes, so that vector must outlive the loader.
 */
#include "app/setup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "app/data_dirs.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace app {

std::filesystem::path programDir() {
    std::error_code ec;
    // The link names the running executable. When it cannot be read, the current directory is used
    // instead, and that is an empty path if it fails too.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

void configureFiles(platform::DataFiles& files, const Options& options, const std::filesystem::path& bundledDir) {
    // Overrides apply to one name each and are set apart from the search list below.
    if (options.dataFile) files.setOverride("data.dat", *options.dataFile);
    if (options.musicFile) files.setOverride("piisli.s3m", *options.musicFile);
    // The list is cleared first, so a second call does not add the same folders twice.
    files.clearSearchDirs();
    files.addSearchDir(".");
    for (const auto& dir : bundledDataDirs(bundledDir)) files.addSearchDir(dir);
}

int checkArchive(const platform::DataFiles& files, std::ostream& errors) {
    namespace fs = std::filesystem;
    const auto path = files.resolve("data.dat");
    // Each refusal writes "demo33: PATH: CAUSE" and hands back its code, so every check below is a
    // single return.
    const auto refuse = [&](int code, const std::string& cause) {
        errors << "demo33: " << path.string() << ": " << cause << '\n';
        return code;
    };
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A missing file is tested before `ec`, so it gets code 2 and the list of places searched
    // rather than the generic 100.
    if (status.type() == fs::file_type::not_found)
        return refuse(2, notFoundMessage("picture archive", files.candidates("data.dat")));
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // A directory (or a pipe, or a device) is no archive; opening one is refused as access denied.
    if (status.type() == fs::file_type::directory) return refuse(5, "is a directory, not the picture archive");
    if (status.type() != fs::file_type::regular) return refuse(5, "not a regular file, so not the picture archive");
    // status says nothing about read permission, so the file is opened and closed at once; EACCES
    // maps to 5 and any other errno to 100.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        const int err = errno;
        return refuse(err == EACCES ? 5 : 100, std::string("cannot open the picture archive: ") + std::strerror(err));
    }
    const auto size = fs::file_size(path, ec);
    if (ec) return refuse(100, "cannot read the picture archive: " + ec.message());
    // kArchiveSize is 22 × 64778 + 22 × 768 = 1,442,012 bytes, so a 1,000,000-byte file is refused
    // with 100.
    if (size < kArchiveSize)
        return refuse(100, "picture archive too short: " + std::to_string(size) + " bytes, the show reads " +
                               std::to_string(kArchiveSize));
    return 0;
}

int checkFiles(const platform::DataFiles& files, std::vector<std::uint8_t>& module, std::ostream& errors) {
    // When the archive fails, the module is not looked at and `module` is left as it was.
    if (const int code = checkArchive(files, errors); code != 0) return code;
    const auto music = files.resolve("piisli.s3m");
    // Only a missing module is reported here, with the candidates searched; any other problem is
    // left to loadCheckedModule.
    if (std::error_code ec; std::filesystem::status(music, ec).type() == std::filesystem::file_type::not_found) {
        errors << "demo33: " << music.string() << ": " << notFoundMessage("module", files.candidates("piisli.s3m")) << '\n';
        return platform::Midas::kFailureExitCode;
    }
    try {
        module = platform::loadCheckedModule(music);
    } catch (const platform::MusicError& e) {
        errors << "demo33: " << e.what() << '\n';
        return platform::Midas::kFailureExitCode;
    }
    return 0;
}

int openTrace(platform::Machine& machine, platform::TraceWriter& trace, const Options& options,
              std::ostream& errors) {
    if (!options.tracePath) return 0;
    if (!trace.open(*options.tracePath)) {
        errors << "demo33: cannot write the trace " << *options.tracePath << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    // Any of the three puts the run on the deterministic clock, and the trace header names it.
    const bool deterministic = options.deterministic || options.recordOut || options.timedemo;
    machine.startTrace(trace, options.fps, deterministic ? "deterministic clock" : "real-time clock");
    return 0;
}

bool closeTrace(platform::TraceWriter& trace, const Options& options, std::ostream& errors) {
    // When no trace was opened, closing it counts as success.
    if (!trace.isOpen()) return true;
    trace.close();  // a failed write, or the last one failing as the file closes
    const bool ok = trace.good();
    if (!ok) errors << "demo33: writing the trace " << options.tracePath.value_or("") << " failed\n";
    return ok;
}

}  // namespace app

namespace app {

platform::MusicLoader deterministicLoader(const std::vector<std::uint8_t>& module, int fps,
                                         platform::AudioSink sink) {
    // The path and silent flag are ignored. Each call builds a new DeterministicMusic over the
    // same referenced bytes, each with its own copy of the sink.
    return [&module, fps, sink = std::move(sink)](const std::filesystem::path&, bool) {
        auto music = std::make_unique<platform::DeterministicMusic>(module, fps);
        music->audioSink = sink;
        return std::unique_ptr<platform::MusicBackend>(std::move(music));
    };
}

}  // namespace app
