#pragma once
// Paths from UTF-8 text (options, the page's arguments). A std::filesystem::path made from a plain
// std::string reads the bytes in the system's own narrow encoding, which on Windows is not UTF-8,
// so a folder named in any language would be lost there; from char8_t text the library converts
// from UTF-8 everywhere. The way back, path.string(), gives UTF-8 on every system this builds for.
#include <filesystem>
#include <string>
#include <string_view>

namespace app {

inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// True when `text` ends with a folder separator of this system ("OUT/", or "OUT\" on Windows).
inline bool endsWithSeparator(std::string_view text) {
    return !text.empty() &&
           (text.back() == '/' || text.back() == static_cast<char>(std::filesystem::path::preferred_separator));
}

}  // namespace app
