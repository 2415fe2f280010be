// Every test process works in a temporary folder of its own (TMPDIR, or on Windows TMP and
// TEMP, point there while it runs), so test cases that ctest runs in parallel never write the
// same file.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateTmpDir {
    std::filesystem::path dir;

    PrivateTmpDir() {
        std::error_code ec;
        dir = std::filesystem::temp_directory_path(ec) / ("demo33-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir, ec);
        if (ec) return;
#ifdef _WIN32
        // GetTempPathW, under temp_directory_path(), reads TMP first, then TEMP.
        ::_wputenv_s(L"TMP", dir.c_str());
        ::_wputenv_s(L"TEMP", dir.c_str());
#else
        ::setenv("TMPDIR", dir.c_str(), 1);
#endif
    }
    ~PrivateTmpDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const PrivateTmpDir privateTmpDir;

}  // namespace
