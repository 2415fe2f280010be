#pragma once
// What every host does before the show starts: where the data files are looked for, the
// checks that refuse a bad archive before anything is shown, and the trace.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "app/options.h"

namespace platform {
class DataFiles;
class Machine;
class TraceWriter;
}

namespace app {

// The archive size the show needs: 22 pictures and palette records up to number 22.
inline constexpr std::uintmax_t kArchiveSize = 22 * 64778 + 22 * 768;

// The folder of the running program, where the build puts the bundled data files.
std::filesystem::path programDir();

// Search order for "data.dat" and "piisli.s3m": --data / --music, then the current directory,
// then the bundled data folders of a program in `bundledDir` (see app/data_dirs.h).
void configureFiles(platform::DataFiles& files, const Options& options,
                    const std::filesystem::path& bundledDir = programDir());

// Refuses an archive the show could not read with one line naming the file and the cause.
// Returns 0 when the archive can be used, otherwise the run-time error the show would end with:
// 2 not found, 5 access denied (also a directory or other non-file), 100 too short or unreadable.
int checkArchive(const platform::DataFiles& files, std::ostream& errors);

// Everything a host checks before it opens a window or writes anything: the archive, then the
// module (read into `module`, which the host's music loader then plays). Returns 0, or the exit
// code after one line naming the file and the cause (the module's refusal is the kit's exit 1).
int checkFiles(const platform::DataFiles& files, std::vector<std::uint8_t>& module, std::ostream& errors);

// Opens --trace FILE (when given) into `trace` and starts the machine's trace there, the header
// naming the clock the run follows (--deterministic, --record and --timedemo: the deterministic
// one). Returns 0, or 1 after one line naming the file and the cause.
int openTrace(platform::Machine& machine, platform::TraceWriter& trace, const Options& options,
              std::ostream& errors);

// Closes the trace when one was opened. Returns false after one line naming the file when a
// write to it failed, so the run ends with an error.
bool closeTrace(platform::TraceWriter& trace, const Options& options, std::ostream& errors);

}  // namespace app

#include "platform/midas.h"
#include "platform/openmpt_music.h"

namespace app {

// The kit's loader for the deterministic clock: the checked `module` (which must outlive the
// loader) played by DeterministicMusic at `fps`, every rendered sample handed to `sink` (may be empty).
platform::MusicLoader deterministicLoader(const std::vector<std::uint8_t>& module, int fps,
                                         platform::AudioSink sink = {});

}  // namespace app
