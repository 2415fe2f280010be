/*
 * Converts the scene, time and position texts of the command line and the page address into
 * values, and seconds back into text. parseScene takes an order number or a name, parseTime
 * minutes and seconds or decimal seconds, and parseOrderRow two whole numbers. The two helpers in
 * the unnamed namespace hold the strict character checks they share.
 */
#include "host/scenes.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace app {

int sceneIndex(std::string_view name) {
    // The match is exact and case-sensitive, so parseScene lowercases first.
    const auto it = std::find(kScenes.begin(), kScenes.end(), name);
    return it == kScenes.end() ? -1 : static_cast<int>(it - kScenes.begin());
}

std::optional<int> parseScene(std::string_view text) {
    int position = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), position);
    // The whole text must be the number: "3" gives 2, while "0" and "11" give nothing. "3x" is not
    // a number, falls to the name lookup and fails there.
    if (err == std::errc{} && end == text.data() + text.size()) {
        if (position >= 1 && position <= static_cast<int>(kScenes.size())) return position - 1;
        return std::nullopt;
    }
    // Any case is accepted: "Alku" gives 0.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const int index = sceneIndex(lower);
    if (index < 0) return std::nullopt;
    return index;
}

namespace {
// A number of the forms 12, 12.5, .5 (digits and at most one point, nothing else).
std::optional<double> decimal(std::string_view text) {
    // Only digits and at most one point pass. Signs, exponents and spaces that stod would accept
    // are refused before it runs, and "." alone fails the digit check.
    if (text.empty() || text.size() > 32) return std::nullopt;
    bool point = false, digit = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    return std::stod(std::string(text));
}

std::optional<int> whole(std::string_view text) {
    int value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, trailing characters, values too large for int and negative values all give
    // nothing.
    if (err != std::errc{} || end != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
    return value;
}
}  // namespace

std::optional<double> parseTime(std::string_view text) {
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const auto minutes = whole(text.substr(0, colon));
        const auto seconds = decimal(text.substr(colon + 1));
        // "1:02.5" gives 62.5. Refused are seconds of 60 or more, fewer than two characters after
        // the colon ("1:5") and seconds that start with the point ("1:.5"). A second colon makes
        // the seconds fail decimal.
        if (!minutes || !seconds || *seconds >= 60 || text.size() - colon < 3 || text[colon + 1] == '.')
            return std::nullopt;
        return *minutes * 60.0 + *seconds;
    }
    // Seconds alone have a decimal point: a whole number is a scene's place.
    if (text.find('.') == std::string_view::npos) return std::nullopt;
    // "102.5" gives 102.5 and "102." gives 102.
    return decimal(text);
}

std::optional<std::pair<int, int>> parseOrderRow(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto order = whole(text.substr(0, slash));
    const auto row = whole(text.substr(slash + 1));
    if (!order || !row) return std::nullopt;
    return std::pair{*order, *row};
}

std::string formatTime(double seconds) {
    // Rounding to tenths first lets a carry reach the minutes. 215.24 s is 2152 tenths: 3 minutes
    // and 352 left, written "3:35.2". 65 s leaves 50, padded to "1:05.0".
    const auto tenths = static_cast<long long>(seconds * 10 + 0.5);
    const long long minutes = tenths / 600, rest = tenths % 600;
    std::string s = std::to_string(minutes) + ":";
    if (rest < 100) s += "0";
    return s + std::to_string(rest / 10) + "." + std::to_string(rest % 10);
}

std::string sceneList() {
    std::string list;
    for (const auto name : kScenes) {
        // Names are joined with ", " in playing order.
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

}  // namespace app
