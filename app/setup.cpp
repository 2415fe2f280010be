#include "app/setup.h"

#include <system_error>

#include "platform/files.h"

namespace app {

std::filesystem::path programDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

void configureFiles(platform::DataFiles& files, const Options& options, const std::filesystem::path& bundledDir) {
    if (options.dataFile) files.setOverride("data.dat", *options.dataFile);
    if (options.musicFile) files.setOverride("piisli.s3m", *options.musicFile);
    files.clearSearchDirs();
    files.addSearchDir(".");
    files.addSearchDir(bundledDir);
}

int checkArchive(const platform::DataFiles& files, std::ostream& errors) {
    const auto path = files.resolve("data.dat");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        errors << "demo33: " << path.string()
               << ": picture archive not found (looked in --data, the current directory and the program's folder)\n";
        return 2;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        errors << "demo33: " << path.string() << ": cannot read the picture archive: " << ec.message() << '\n';
        return 100;
    }
    if (size < kArchiveSize) {
        errors << "demo33: " << path.string() << ": picture archive too short: " << size << " bytes, the show reads "
               << kArchiveSize << '\n';
        return 100;
    }
    return 0;
}

}  // namespace app

namespace app {

platform::MusicLoader deterministicLoader(int fps, platform::AudioSink sink) {
    return [fps, sink = std::move(sink)](const std::filesystem::path& file, bool) {
        auto music = std::make_unique<platform::DeterministicMusic>(platform::loadCheckedModule(file), fps);
        music->audioSink = sink;
        return std::unique_ptr<platform::MusicBackend>(std::move(music));
    };
}

}  // namespace app
