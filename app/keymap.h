#pragma once
// Keys of the window turned into what the keyboard controller sends: scan code set 1.
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

namespace app {

// The set-1 bytes for pressing (`down`) or releasing a key: a make code, or the make code with
// bit 7 set for a release, preceded by E0h for the keys added by the enhanced keyboard. Empty
// for keys the PC keyboard did not have.
std::vector<std::uint8_t> scanCodeBytes(SDL_Scancode key, bool down);

// A key pressed and released between two refreshes (a quick tap) must still be seen down by the
// show, which looks at its key table once a frame: its release waits for the next poll of the
// window's events, so the key stays down for at least one refresh.
class KeyLatch {
public:
    // Starts a poll: the releases held back at the previous one are due now.
    std::vector<std::uint8_t> startPoll();
    // The bytes to deliver now for a key event; a release of a key pressed during this same poll
    // is held back (returns nothing) until the next startPoll().
    std::vector<std::uint8_t> event(SDL_Scancode key, bool down);

private:
    std::vector<SDL_Scancode> pressedThisPoll_;
    std::vector<std::uint8_t> held_;
};

}  // namespace app
