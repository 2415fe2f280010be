#include "host/scenes.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace app {

int sceneIndex(std::string_view name) {
    const auto it = std::find(kScenes.begin(), kScenes.end(), name);
    return it == kScenes.end() ? -1 : static_cast<int>(it - kScenes.begin());
}

std::optional<int> parseScene(std::string_view text) {
    int position = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), position);
    if (err == std::errc{} && end == text.data() + text.size()) {
        if (position >= 1 && position <= static_cast<int>(kScenes.size())) return position - 1;
        return std::nullopt;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const int index = sceneIndex(lower);
    if (index < 0) return std::nullopt;
    return index;
}

std::string sceneList() {
    std::string list;
    for (const auto name : kScenes) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

}  // namespace app
