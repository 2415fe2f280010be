#pragma once
// What every host does before the show starts: where the data files are looked for, and the
// checks that refuse a bad archive before anything is shown.
#include <cstdint>
#include <filesystem>
#include <ostream>

#include "app/options.h"

namespace platform {
class DataFiles;
}

namespace app {

// The archive size the show needs: 22 pictures and palette records up to number 22.
inline constexpr std::uintmax_t kArchiveSize = 22 * 64778 + 22 * 768;

// The folder of the running program, where the build puts the bundled data files.
std::filesystem::path programDir();

// Search order for "data.dat" and "piisli.s3m": --data / --music, then the current directory,
// then `bundledDir` (the program's folder).
void configureFiles(platform::DataFiles& files, const Options& options,
                    const std::filesystem::path& bundledDir = programDir());

// Refuses a missing or short archive with one line naming the file and the cause. Returns 0
// when the archive can be used, otherwise the exit code (2 not found, 100 too short or unreadable).
int checkArchive(const platform::DataFiles& files, std::ostream& errors);

}  // namespace app

#include "platform/midas.h"
#include "platform/openmpt_music.h"

namespace app {

// The kit's loader for the deterministic clock: the module is checked, then played by
// DeterministicMusic at `fps` with every rendered sample handed to `sink` (may be empty).
platform::MusicLoader deterministicLoader(int fps, platform::AudioSink sink = {});

}  // namespace app
