#pragma once
// The looks a refresh can be shown with, by the names the command line and the page take
// (--filter NAME, ?filter=NAME). Every output path draws a look the same way (host/present/).
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app::present {

enum class Filter {
    Sharp,   // whole-multiple nearest enlargement, then one smooth scale to the 4:3 area (the default)
    Pixel,   // whole multiples only, nearest neighbour, black around
    Smooth,  // one bilinear scale from the 320 x 400 picture to the 4:3 area
    Crt,     // a 70 Hz VGA monitor's tube: scanlines, phosphor mask, glow (host/present/crt.h)
};

inline constexpr Filter kDefaultFilter = Filter::Sharp;

// The filters' names in the order they are listed: "sharp", "pixel", "smooth", "crt".
std::span<const std::string_view> filterNames();
std::string_view filterName(Filter filter);
// The filter of that exact name (lower case), or nothing.
std::optional<Filter> parseFilter(std::string_view name);
// "sharp, pixel, smooth, crt": for a message that refuses an unknown name.
std::string filterNameList();

}  // namespace app::present
