#pragma once
// Keys of the window turned into what the keyboard controller sends: scan code set 1.
#include <cstdint>
#include <vector>

#include <SDL_scancode.h>

namespace app {

// The set-1 bytes for pressing (`down`) or releasing a key: a make code, or the make code with
// bit 7 set for a release, preceded by E0h for the keys added by the enhanced keyboard. Empty
// for keys the PC keyboard did not have.
std::vector<std::uint8_t> scanCodeBytes(SDL_Scancode key, bool down);

}  // namespace app
