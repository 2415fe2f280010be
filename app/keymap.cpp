/*
 * Turns window key events into the keyboard controller's set-1 bytes: set1 gives each key's make
 * code and whether it needs the E0h prefix, and scanCodeBytes adds the break bit on release and
 * the two longer sequences. KeyLatch sits between the window's events and its polls: a key pressed
 * and released between two polls has its release bytes held back until the next startPoll, so a
 * reader polling once per refresh sees the key down for at least one poll. Call startPoll at the
 * start of each poll, before that poll's events go through event.
 */
#include "app/keymap.h"

#include <algorithm>
#include <utility>

namespace app {

// Starts a poll: forgets which keys went down in the last one and hands back the release bytes
// kept from it, leaving none held.
std::vector<std::uint8_t> KeyLatch::startPoll() {
    pressedThisPoll_.clear();
    return std::exchange(held_, {});
}

// Press bytes always pass at once. A release passes at once unless its key went down earlier in
// this poll; then it is appended to held_ and nothing is returned. Example: A down then up in one
// poll gives 1Eh now and 9Eh from the next startPoll.
std::vector<std::uint8_t> KeyLatch::event(SDL_Scancode key, bool down) {
    std::vector<std::uint8_t> bytes = scanCodeBytes(key, down);
    // Looked up for both directions: a release needs to know whether this poll saw the press.
    const auto pressed = std::find(pressedThisPoll_.begin(), pressedThisPoll_.end(), key);
    if (down) {
        // Each key is listed once per poll however often it repeats.
        if (pressed == pressedThisPoll_.end()) pressedThisPoll_.push_back(key);
        return bytes;
    }
    if (pressed != pressedThisPoll_.end()) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return {};
    }
    return bytes;
}

namespace {

// A make code of 0 means the key has no set-1 code here.
struct Code {
    std::uint8_t make = 0;
    bool extended = false;
};

Code set1(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_ESCAPE: return {0x01};
        case SDL_SCANCODE_1: return {0x02};
        case SDL_SCANCODE_2: return {0x03};
        case SDL_SCANCODE_3: return {0x04};
        case SDL_SCANCODE_4: return {0x05};
        case SDL_SCANCODE_5: return {0x06};
        case SDL_SCANCODE_6: return {0x07};
        case SDL_SCANCODE_7: return {0x08};
        case SDL_SCANCODE_8: return {0x09};
        case SDL_SCANCODE_9: return {0x0A};
        case SDL_SCANCODE_0: return {0x0B};
        case SDL_SCANCODE_MINUS: return {0x0C};
        case SDL_SCANCODE_EQUALS: return {0x0D};
        case SDL_SCANCODE_BACKSPACE: return {0x0E};
        case SDL_SCANCODE_TAB: return {0x0F};
        case SDL_SCANCODE_Q: return {0x10};
        case SDL_SCANCODE_W: return {0x11};
        case SDL_SCANCODE_E: return {0x12};
        case SDL_SCANCODE_R: return {0x13};
        case SDL_SCANCODE_T: return {0x14};
        case SDL_SCANCODE_Y: return {0x15};
        case SDL_SCANCODE_U: return {0x16};
        case SDL_SCANCODE_I: return {0x17};
        case SDL_SCANCODE_O: return {0x18};
        case SDL_SCANCODE_P: return {0x19};
        case SDL_SCANCODE_LEFTBRACKET: return {0x1A};
        case SDL_SCANCODE_RIGHTBRACKET: return {0x1B};
        case SDL_SCANCODE_RETURN: return {0x1C};
        case SDL_SCANCODE_LCTRL: return {0x1D};
        case SDL_SCANCODE_A: return {0x1E};
        case SDL_SCANCODE_S: return {0x1F};
        case SDL_SCANCODE_D: return {0x20};
        case SDL_SCANCODE_F: return {0x21};
        case SDL_SCANCODE_G: return {0x22};
        case SDL_SCANCODE_H: return {0x23};
        case SDL_SCANCODE_J: return {0x24};
        case SDL_SCANCODE_K: return {0x25};
        case SDL_SCANCODE_L: return {0x26};
        case SDL_SCANCODE_SEMICOLON: return {0x27};
        case SDL_SCANCODE_APOSTROPHE: return {0x28};
        case SDL_SCANCODE_GRAVE: return {0x29};
        case SDL_SCANCODE_LSHIFT: return {0x2A};
        case SDL_SCANCODE_BACKSLASH: return {0x2B};
        // Non-US hash sends the same code as backslash, so the two keys read the same.
        case SDL_SCANCODE_NONUSHASH: return {0x2B};
        case SDL_SCANCODE_Z: return {0x2C};
        case SDL_SCANCODE_X: return {0x2D};
        case SDL_SCANCODE_C: return {0x2E};
        case SDL_SCANCODE_V: return {0x2F};
        case SDL_SCANCODE_B: return {0x30};
        case SDL_SCANCODE_N: return {0x31};
        case SDL_SCANCODE_M: return {0x32};
        case SDL_SCANCODE_COMMA: return {0x33};
        case SDL_SCANCODE_PERIOD: return {0x34};
        case SDL_SCANCODE_SLASH: return {0x35};
        case SDL_SCANCODE_RSHIFT: return {0x36};
        case SDL_SCANCODE_KP_MULTIPLY: return {0x37};
        case SDL_SCANCODE_LALT: return {0x38};
        case SDL_SCANCODE_SPACE: return {0x39};
        case SDL_SCANCODE_CAPSLOCK: return {0x3A};
        case SDL_SCANCODE_F1: return {0x3B};
        case SDL_SCANCODE_F2: return {0x3C};
        case SDL_SCANCODE_F3: return {0x3D};
        case SDL_SCANCODE_F4: return {0x3E};
        case SDL_SCANCODE_F5: return {0x3F};
        case SDL_SCANCODE_F6: return {0x40};
        case SDL_SCANCODE_F7: return {0x41};
        case SDL_SCANCODE_F8: return {0x42};
        case SDL_SCANCODE_F9: return {0x43};
        case SDL_SCANCODE_F10: return {0x44};
        case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45};
        case SDL_SCANCODE_SCROLLLOCK: return {0x46};
        case SDL_SCANCODE_KP_7: return {0x47};
        case SDL_SCANCODE_KP_8: return {0x48};
        case SDL_SCANCODE_KP_9: return {0x49};
        case SDL_SCANCODE_KP_MINUS: return {0x4A};
        case SDL_SCANCODE_KP_4: return {0x4B};
        case SDL_SCANCODE_KP_5: return {0x4C};
        case SDL_SCANCODE_KP_6: return {0x4D};
        case SDL_SCANCODE_KP_PLUS: return {0x4E};
        case SDL_SCANCODE_KP_1: return {0x4F};
        case SDL_SCANCODE_KP_2: return {0x50};
        case SDL_SCANCODE_KP_3: return {0x51};
        case SDL_SCANCODE_KP_0: return {0x52};
        case SDL_SCANCODE_KP_PERIOD: return {0x53};
        case SDL_SCANCODE_NONUSBACKSLASH: return {0x56};
        case SDL_SCANCODE_F11: return {0x57};
        case SDL_SCANCODE_F12: return {0x58};
        // The enhanced keyboard's extra keys share make codes with older keys behind an E0h prefix.
        case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
        case SDL_SCANCODE_RCTRL: return {0x1D, true};
        case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
        case SDL_SCANCODE_RALT: return {0x38, true};
        case SDL_SCANCODE_HOME: return {0x47, true};
        case SDL_SCANCODE_UP: return {0x48, true};
        case SDL_SCANCODE_PAGEUP: return {0x49, true};
        case SDL_SCANCODE_LEFT: return {0x4B, true};
        case SDL_SCANCODE_RIGHT: return {0x4D, true};
        case SDL_SCANCODE_END: return {0x4F, true};
        case SDL_SCANCODE_DOWN: return {0x50, true};
        case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
        case SDL_SCANCODE_INSERT: return {0x52, true};
        case SDL_SCANCODE_DELETE: return {0x53, true};
        case SDL_SCANCODE_LGUI: return {0x5B, true};
        case SDL_SCANCODE_RGUI: return {0x5C, true};
        case SDL_SCANCODE_APPLICATION: return {0x5D, true};
        // Unlisted keys get make 0, which scanCodeBytes turns into no bytes.
        default: return {};
    }
}

}  // namespace

// Only key and down decide the bytes; nothing is remembered between calls.
std::vector<std::uint8_t> scanCodeBytes(SDL_Scancode key, bool down) {
    // Two keys send longer sequences: Print Screen a fake Shift around its code, Pause a
    // make-and-break pair behind E1h on press and nothing on release.
    if (key == SDL_SCANCODE_PRINTSCREEN)
        return down ? std::vector<std::uint8_t>{0xE0, 0x2A, 0xE0, 0x37}
                    : std::vector<std::uint8_t>{0xE0, 0xB7, 0xE0, 0xAA};
    if (key == SDL_SCANCODE_PAUSE)
        return down ? std::vector<std::uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5} : std::vector<std::uint8_t>{};
    const Code c = set1(key);
    if (c.make == 0) return {};
    std::vector<std::uint8_t> bytes;
    // Extended keys put E0h before both their make and break byte: Up pressed gives E0h 48h,
    // released E0h C8h.
    if (c.extended) bytes.push_back(0xE0);
    // A release is the make code with bit 7 set: A (1Eh) releases as 9Eh.
    bytes.push_back(static_cast<std::uint8_t>(down ? c.make : (c.make | 0x80)));
    return bytes;
}

}  // namespace app
