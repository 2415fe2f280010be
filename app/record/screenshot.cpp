#include "app/record/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/record/png_writer.h"
#include "host/scaler.h"
#include "platform/machine.h"

namespace app {

namespace {

// rename() that fails with EEXIST instead of replacing `to`. Where the file system cannot do
// that atomically, a check before the rename does (a race there only costs a number).
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const platform::Machine& machine, Size size,
                                       std::string& error) {
    std::vector<std::uint8_t> indices(platform::Vga::kPixels);
    machine.picture(indices.data());
    Scaler scaler(size.width, size.height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3);
    scaler.scale(indices.data(), machine.dac.table(), rgb.data());

    // Written under a name of our own first, then moved to the first free number without
    // replacing anything, so two screenshots at once never take the same name.
    const std::filesystem::path temp = dir / (".demo33-screenshot-" + std::to_string(::getpid()) + ".partial");
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = temp.string() + ": " + std::strerror(errno);
        return {};
    }
    std::string cause;
    bool ok = writePng(file, rgb.data(), size.width, size.height, 9, cause);
    if (std::fclose(file) != 0 && ok) ok = false, cause = std::strerror(errno);
    std::filesystem::path path;
    for (int n = 1; ok && n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "demo33-%04d.png", n);
        const std::filesystem::path candidate = dir / name;
        if (moveNoReplace(temp, candidate)) {
            path = candidate;
            break;
        }
        if (errno != EEXIST) ok = false, cause = candidate.string() + ": " + std::strerror(errno);
    }
    if (ok && path.empty()) ok = false, cause = "demo33-0001.png to demo33-9999.png are all taken";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    if (!ok) {
        error = cause;
        return {};
    }
    return path;
}

std::string saveScreenshot(const platform::Machine& machine, std::string& error) {
    const std::filesystem::path path = saveScreenshotIn(".", machine, kScreenshotSize, error);
    if (path.empty()) return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

}  // namespace app
