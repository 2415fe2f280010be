#pragma once
// The window's keys: SDL's scancodes are the USB HID usages that host/keys.h names every key by,
// so the shared table turns them into what the keyboard controller sends (scan code set 1).
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

#include "host/keys.h"

namespace app {

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_F11 == 0x44 &&
                  SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_NONUSBACKSLASH == 0x64 &&
                  SDL_SCANCODE_APPLICATION == 0x65 && SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7,
              "SDL's scancodes are the USB HID keyboard usages");

inline std::uint16_t keyUsage(SDL_Scancode key) { return static_cast<std::uint16_t>(key); }

// The set-1 bytes for pressing (`down`) or releasing a key of the window.
inline std::vector<std::uint8_t> scanCodeBytes(SDL_Scancode key, bool down) {
    return scanCodeBytes(keyUsage(key), down);
}

}  // namespace app
