#pragma once
// The show's ten scenes in playing order, by the procedure names the driver gives `Machine::scene`.
// The host uses them to start at a scene, to skip between scenes and to name the running one.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace app {

inline constexpr std::array<std::string_view, 10> kScenes = {"alku",   "vertoki",   "killi",   "trangi", "kurttu",
                                                             "kellik", "arkipaiva", "tyravyo", "paskaa", "sorkki"};

// The scene's place in the order (0 for alku), or -1 for a name that is none of them (the
// start-up before the first scene has an empty name).
int sceneIndex(std::string_view name);

// A scene named on the command line or in the page's address: its name (any case) or its order
// position, 1 to 10. Returns the index 0..9, or nothing.
std::optional<int> parseScene(std::string_view text);

// A moment of the show as --start takes it: "M:SS" or "M:SS.s" (seconds below 60), or seconds with a
// decimal point ("102.5", "102."); a whole number is a scene's place (parseScene), never a time.
// Returns seconds.
std::optional<double> parseTime(std::string_view text);
// "ORDER/ROW", both whole numbers from 0 ("18/32").
std::optional<std::pair<int, int>> parseOrderRow(std::string_view text);
// Seconds as "M:SS.s" ("3:35.2").
std::string formatTime(double seconds);

// "alku, vertoki, ..., sorkki": for the message that refuses a name that is not a scene.
std::string sceneList();

}  // namespace app
