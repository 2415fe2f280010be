/*
 * Maps keys, named by their USB HID usage, to the PC keyboard's set-1 bytes and to the host's own
 * keys, using two constant tables. scanCodeBytes looks a usage up in kKeys and builds its press or
 * release bytes, keyAction finds the first host binding of a usage, and steer carries a host key
 * out on a Session. KeyLatch sits between a front end's key events and the show's polls:
 * startPoll() opens each poll, then each event() of that poll goes through it, so the release of a
 * key pressed within the same poll comes out at the next startPoll().
 */
#include "host/keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/session.h"

namespace app {

namespace {

// These are the usages of the host keys, the same numbers as their rows in kKeys.
constexpr std::uint16_t kEscape = 0x29, kEnter = 0x28, kSpace = 0x2C, kF9 = 0x42, kF11 = 0x44, kF12 = 0x45,
                        kPageUp = 0x4B, kPageDown = 0x4E, kRight = 0x4F, kLeft = 0x50;

// By usage. The keypad's Enter, the right Ctrl and Alt, the arrows and the block above them, the
// keypad's slash and the Windows keys came with the enhanced keyboard: they share make codes with
// older keys behind an E0h prefix. The ISO keyboard's key left of Enter (0x32) sends what the
// backslash key does, and the DOM names both "Backslash".
constexpr KeyName kKeys[] = {
    {0x04, "KeyA", 0x1E, KeyKind::Plain},
    {0x05, "KeyB", 0x30, KeyKind::Plain},
    {0x06, "KeyC", 0x2E, KeyKind::Plain},
    {0x07, "KeyD", 0x20, KeyKind::Plain},
    {0x08, "KeyE", 0x12, KeyKind::Plain},
    {0x09, "KeyF", 0x21, KeyKind::Plain},
    {0x0A, "KeyG", 0x22, KeyKind::Plain},
    {0x0B, "KeyH", 0x23, KeyKind::Plain},
    {0x0C, "KeyI", 0x17, KeyKind::Plain},
    {0x0D, "KeyJ", 0x24, KeyKind::Plain},
    {0x0E, "KeyK", 0x25, KeyKind::Plain},
    {0x0F, "KeyL", 0x26, KeyKind::Plain},
    {0x10, "KeyM", 0x32, KeyKind::Plain},
    {0x11, "KeyN", 0x31, KeyKind::Plain},
    {0x12, "KeyO", 0x18, KeyKind::Plain},
    {0x13, "KeyP", 0x19, KeyKind::Plain},
    {0x14, "KeyQ", 0x10, KeyKind::Plain},
    {0x15, "KeyR", 0x13, KeyKind::Plain},
    {0x16, "KeyS", 0x1F, KeyKind::Plain},
    {0x17, "KeyT", 0x14, KeyKind::Plain},
    {0x18, "KeyU", 0x16, KeyKind::Plain},
    {0x19, "KeyV", 0x2F, KeyKind::Plain},
    {0x1A, "KeyW", 0x11, KeyKind::Plain},
    {0x1B, "KeyX", 0x2D, KeyKind::Plain},
    {0x1C, "KeyY", 0x15, KeyKind::Plain},
    {0x1D, "KeyZ", 0x2C, KeyKind::Plain},
    {0x1E, "Digit1", 0x02, KeyKind::Plain},
    {0x1F, "Digit2", 0x03, KeyKind::Plain},
    {0x20, "Digit3", 0x04, KeyKind::Plain},
    {0x21, "Digit4", 0x05, KeyKind::Plain},
    {0x22, "Digit5", 0x06, KeyKind::Plain},
    {0x23, "Digit6", 0x07, KeyKind::Plain},
    {0x24, "Digit7", 0x08, KeyKind::Plain},
    {0x25, "Digit8", 0x09, KeyKind::Plain},
    {0x26, "Digit9", 0x0A, KeyKind::Plain},
    {0x27, "Digit0", 0x0B, KeyKind::Plain},
    {0x28, "Enter", 0x1C, KeyKind::Plain},
    {0x29, "Escape", 0x01, KeyKind::Plain},
    {0x2A, "Backspace", 0x0E, KeyKind::Plain},
    {0x2B, "Tab", 0x0F, KeyKind::Plain},
    {0x2C, "Space", 0x39, KeyKind::Plain},
    {0x2D, "Minus", 0x0C, KeyKind::Plain},
    {0x2E, "Equal", 0x0D, KeyKind::Plain},
    {0x2F, "BracketLeft", 0x1A, KeyKind::Plain},
    {0x30, "BracketRight", 0x1B, KeyKind::Plain},
    {0x31, "Backslash", 0x2B, KeyKind::Plain},
    {0x32, "Backslash", 0x2B, KeyKind::Plain},
    {0x33, "Semicolon", 0x27, KeyKind::Plain},
    {0x34, "Quote", 0x28, KeyKind::Plain},
    {0x35, "Backquote", 0x29, KeyKind::Plain},
    {0x36, "Comma", 0x33, KeyKind::Plain},
    {0x37, "Period", 0x34, KeyKind::Plain},
    {0x38, "Slash", 0x35, KeyKind::Plain},
    {0x39, "CapsLock", 0x3A, KeyKind::Plain},
    {0x3A, "F1", 0x3B, KeyKind::Plain},
    {0x3B, "F2", 0x3C, KeyKind::Plain},
    {0x3C, "F3", 0x3D, KeyKind::Plain},
    {0x3D, "F4", 0x3E, KeyKind::Plain},
    {0x3E, "F5", 0x3F, KeyKind::Plain},
    {0x3F, "F6", 0x40, KeyKind::Plain},
    {0x40, "F7", 0x41, KeyKind::Plain},
    {0x41, "F8", 0x42, KeyKind::Plain},
    {0x42, "F9", 0x43, KeyKind::Plain},
    {0x43, "F10", 0x44, KeyKind::Plain},
    {0x44, "F11", 0x57, KeyKind::Plain},
    {0x45, "F12", 0x58, KeyKind::Plain},
    {0x46, "PrintScreen", 0x00, KeyKind::PrintScreen},
    {0x47, "ScrollLock", 0x46, KeyKind::Plain},
    {0x48, "Pause", 0x00, KeyKind::Pause},
    {0x49, "Insert", 0x52, KeyKind::Extended},
    {0x4A, "Home", 0x47, KeyKind::Extended},
    {0x4B, "PageUp", 0x49, KeyKind::Extended},
    {0x4C, "Delete", 0x53, KeyKind::Extended},
    {0x4D, "End", 0x4F, KeyKind::Extended},
    {0x4E, "PageDown", 0x51, KeyKind::Extended},
    {0x4F, "ArrowRight", 0x4D, KeyKind::Extended},
    {0x50, "ArrowLeft", 0x4B, KeyKind::Extended},
    {0x51, "ArrowDown", 0x50, KeyKind::Extended},
    {0x52, "ArrowUp", 0x48, KeyKind::Extended},
    {0x53, "NumLock", 0x45, KeyKind::Plain},
    {0x54, "NumpadDivide", 0x35, KeyKind::Extended},
    {0x55, "NumpadMultiply", 0x37, KeyKind::Plain},
    {0x56, "NumpadSubtract", 0x4A, KeyKind::Plain},
    {0x57, "NumpadAdd", 0x4E, KeyKind::Plain},
    {0x58, "NumpadEnter", 0x1C, KeyKind::Extended},
    {0x59, "Numpad1", 0x4F, KeyKind::Plain},
    {0x5A, "Numpad2", 0x50, KeyKind::Plain},
    {0x5B, "Numpad3", 0x51, KeyKind::Plain},
    {0x5C, "Numpad4", 0x4B, KeyKind::Plain},
    {0x5D, "Numpad5", 0x4C, KeyKind::Plain},
    {0x5E, "Numpad6", 0x4D, KeyKind::Plain},
    {0x5F, "Numpad7", 0x47, KeyKind::Plain},
    {0x60, "Numpad8", 0x48, KeyKind::Plain},
    {0x61, "Numpad9", 0x49, KeyKind::Plain},
    {0x62, "Numpad0", 0x52, KeyKind::Plain},
    {0x63, "NumpadDecimal", 0x53, KeyKind::Plain},
    {0x64, "IntlBackslash", 0x56, KeyKind::Plain},
    {0x65, "ContextMenu", 0x5D, KeyKind::Extended},
    {0xE0, "ControlLeft", 0x1D, KeyKind::Plain},
    {0xE1, "ShiftLeft", 0x2A, KeyKind::Plain},
    {0xE2, "AltLeft", 0x38, KeyKind::Plain},
    {0xE3, "MetaLeft", 0x5B, KeyKind::Extended},
    {0xE4, "ControlRight", 0x1D, KeyKind::Extended},
    {0xE5, "ShiftRight", 0x36, KeyKind::Plain},
    {0xE6, "AltRight", 0x38, KeyKind::Extended},
    {0xE7, "MetaRight", 0x5C, KeyKind::Extended},
};

// keyAction takes the first row whose usage matches and whose Alt demand is met. F11 and Alt+Enter
// both give FullScreen, while Enter without Alt matches no row and reaches the show as a plain
// key.
constexpr HostKeyBinding kHostKeys[] = {
    {HostKey::NextScene, kPageDown, false, false, true, "next-scene", "PageDown", "next scene"},
    {HostKey::SceneStart, kPageUp, false, false, true, "scene-start", "PageUp",
     "back to the start of this scene (or of the one before, within its first 2 s)"},
    {HostKey::SeekBack, kLeft, false, false, true, "seek-back", "Left", "5 s back"},
    {HostKey::SeekForward, kRight, false, false, true, "seek-forward", "Right", "5 s on"},
    {HostKey::Pause, kSpace, false, false, true, "pause", "Space", "pause and play on"},
    {HostKey::Escape, kEscape, false, true, true, "escape", "Esc", "ends the show (also a paused one)"},
    {HostKey::FullScreen, kF11, false, true, true, "full-screen", "F11", "full screen on and off"},
    {HostKey::FullScreen, kEnter, true, true, true, "full-screen", "Alt+Enter", "full screen on and off"},
    {HostKey::Screenshot, kF12, false, true, false, "screenshot", "F12",
     "saves the picture as demo33-NNNN.png in the current folder"},
    {HostKey::NextFilter, kF9, false, true, false, "next-filter", "F9",
     "the next filter: sharp, pixel, smooth, crt, and sharp again"},
};

// Does a linear search over kKeys and returns nullptr for a usage that no PC key had.
const KeyName* find(std::uint16_t usage) {
    const auto* key =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& k) { return k.usage == usage; });
    return key == std::end(kKeys) ? nullptr : key;
}

}  // namespace

// Spans over the constant tables, valid for the whole run of the program.
std::span<const KeyName> keyTable() { return kKeys; }

std::span<const HostKeyBinding> hostKeyTable() { return kHostKeys; }

std::vector<std::uint8_t> scanCodeBytes(std::uint16_t usage, bool down) {
    const KeyName* key = find(usage);
    // An unknown usage yields no bytes for either press or release.
    if (!key) return {};
    switch (key->kind) {
        // Print Screen sends a fake Shift around its code; Pause a make-and-break pair behind E1h
        // on press and nothing on release.
        case KeyKind::PrintScreen:
            return down ? std::vector<std::uint8_t>{0xE0, 0x2A, 0xE0, 0x37}
                        : std::vector<std::uint8_t>{0xE0, 0xB7, 0xE0, 0xAA};
        case KeyKind::Pause:
            // Releasing Pause yields no bytes, so a latched Pause release adds nothing to held_.
            return down ? std::vector<std::uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5} : std::vector<std::uint8_t>{};
        case KeyKind::Plain:
        case KeyKind::Extended: break;
    }
    // For a plain key the release is the make code with bit 7 set: KeyA (0x1E) gives 1E on press
    // and 9E on release. An extended key gets E0h in front, so releasing ArrowLeft (0x4B) gives E0
    // CB.
    std::vector<std::uint8_t> bytes;
    if (key->kind == KeyKind::Extended) bytes.push_back(0xE0);
    bytes.push_back(static_cast<std::uint8_t>(down ? key->make : (key->make | 0x80)));
    return bytes;
}

// Releases and repeats still say whether the show sees the key but name no host key, so a host
// action fires once per press. Holding PageDown gives NextScene with toShow false, then None with
// toShow false on each repeat. An unbound usage gives the default: no host key, and the show sees
// it.
KeyAction keyAction(std::uint16_t usage, bool down, bool repeat, bool alt) {
    for (const HostKeyBinding& b : kHostKeys) {
        // A binding that needs Alt is skipped when Alt is up, and the search goes on to the next
        // row.
        if (b.usage != usage || (b.alt && !alt)) continue;
        return {down && !repeat ? b.key : HostKey::None, b.reachesShow};
    }
    return {};
}

// Returns true when the session acted on the key, so the front end need not.
bool steer(Session& session, HostKey key) {
    switch (key) {
        case HostKey::NextScene: session.nextScene(); return true;
        case HostKey::SceneStart: session.sceneStart(); return true;
        case HostKey::SeekBack: session.seek(session.timeNow() - Session::kSeekStep); return true;
        case HostKey::SeekForward: session.seek(session.timeNow() + Session::kSeekStep); return true;
        case HostKey::Pause: session.togglePause(); return true;
        case HostKey::Escape:  // the show sees Esc once it plays on
            if (session.paused()) session.togglePause();
            return true;
        // These keys belong to the front end, which acts on them itself when it gets false.
        case HostKey::None:
        case HostKey::FullScreen:
        case HostKey::Screenshot:
        case HostKey::NextFilter: return false;
    }
    return false;
}

// Forgets the presses of the last poll and hands over the releases it held back, leaving held_
// empty.
std::vector<std::uint8_t> KeyLatch::startPoll() {
    pressedThisPoll_.clear();
    return std::exchange(held_, {});
}

// For a tap of KeyA within one poll, the press returns 1E at once, the release returns nothing,
// and 9E comes out of the next startPoll(). A release of a key pressed in an earlier poll goes out
// at once.
std::vector<std::uint8_t> KeyLatch::event(std::uint16_t usage, bool down) {
    std::vector<std::uint8_t> bytes = scanCodeBytes(usage, down);
    const auto pressed = std::find(pressedThisPoll_.begin(), pressedThisPoll_.end(), usage);
    if (down) {
        // A repeated press within one poll is recorded once.
        if (pressed == pressedThisPoll_.end()) pressedThisPoll_.push_back(usage);
        return bytes;
    }
    if (pressed != pressedThisPoll_.end()) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return {};
    }
    return bytes;
}

}  // namespace app
