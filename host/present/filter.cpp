/*
 * Maps each filter to its name and back through one table, whose position for a name is the
 * enumerator's value, and joins all the names for messages.
 */
#include "host/present/filter.h"

#include <array>

namespace app::present {

namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, 4> kNames{"sharp", "pixel", "smooth", "crt"};

}  // namespace

std::span<const std::string_view> filterNames() { return kNames; }

// Indexes by the enumerator's value, so kNames must stay in the enumeration's order.
std::string_view filterName(Filter filter) { return kNames[static_cast<std::size_t>(filter)]; }

// Exact, case-sensitive match; an unknown name gives nullopt.
std::optional<Filter> parseFilter(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Filter>(i);
    return std::nullopt;
}

std::string filterNameList() {
    std::string list;
    for (const std::string_view name : kNames) {
        // The separator goes before every name but the first: "sharp, pixel, smooth, crt".
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

}  // namespace app::present
