// The picture archive check against the loaders, on archives of any length and content.
//
// The input describes the archive: its first four bytes (little-endian) give the length, modulo
// a little more than the show reads, and the rest is repeated to fill it. Every loader call of
// the show then runs on it. The check before the show must agree with the loaders: it accepts
// exactly the archives on which no loader fails, and when it refuses one as too short, the
// loader that fails ends with the same run-time error. A loader may fail, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo33/facts.h"
#include "demo33/show.h"
#include "host/session.h"
#include "platform/machine.h"

namespace {

struct Loaders {
    std::ostringstream console, errors;
    platform::Machine machine{platform::MachineConfig{256, &console, &errors}};
    demo33::Show show{machine};
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("demo33_archive_fuzz_" + std::to_string(::getpid()) + ".dat");

    Loaders() {
        for (platform::Seg* p : {&show.vs, &show.vs2, &show.vs3, &show.vs4, &show.vs5}) *p = machine.memory.allocate();
        show.setems();
        machine.files.setOverride(demo33::kArchiveName, file);
    }
    ~Loaders() { std::filesystem::remove(file); }

    // Every loader call the show makes; the exit code of the first that fails, or 0.
    int runAll() {
        try {
            for (std::int32_t n = 0; n < 22; ++n) show.loadscipak(n, show.vs, static_cast<std::uint16_t>(n & 1));
            show.loadsci3pak(4, show.vs2, 120);
            show.loadpaleescipak(5, show.vs2);
            show.loadpaleescipak(10, show.vs4);
            show.loadpalettez(7, 1, 0);
            show.loadpalettez(11, 0, 1);
            show.loadpalettez(22, 0, 1);
        } catch (const platform::ExitRequest& exit) {
            return exit.code;
        }
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loaders loaders;
    if (size < 4) return 0;
    const std::uint32_t length = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24) %
                                 static_cast<std::uint32_t>(demo33::kArchiveBytes + 2 * demo33::kPaletteBytes + 1);
    std::string bytes(length, '\0');
    if (size > 4)
        for (std::uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(data[4 + i % (size - 4)]);
    std::ofstream(loaders.file, std::ios::binary | std::ios::trunc).write(bytes.data(), length);

    std::ostringstream refusal;
    const int checked = app::checkArchive(loaders.machine.files, refusal);
    const int loaded = loaders.runAll();
    if ((checked == 0) != (loaded == 0)) std::abort();  // the check and the show disagree
    if (checked == 100 && loaded != 100) std::abort();
    return 0;
}
