#pragma once
// The show's ten scenes in playing order, by the procedure names the driver gives `Machine::scene`.
// The host uses them to start at a scene, to skip between scenes and to name the running one.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::array<std::string_view, 10> kScenes = {"alku",   "vertoki",   "killi",   "trangi", "kurttu",
                                                             "kellik", "arkipaiva", "tyravyo", "paskaa", "sorkki"};

// The scene's place in the order (0 for alku), or -1 for a name that is none of them (the
// start-up before the first scene has an empty name).
int sceneIndex(std::string_view name);

// A scene named on the command line or in the page's address: its name (any case) or its order
// position, 1 to 10. Returns the index 0..9, or nothing.
std::optional<int> parseScene(std::string_view text);

// "alku, vertoki, ..., sorkki": for the message that refuses a name that is not a scene.
std::string sceneList();

}  // namespace app
