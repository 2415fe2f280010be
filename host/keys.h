#pragma once
// The keyboard of every front end, written once: each key by its identity (its USB HID usage on
// the keyboard page, which is SDL's scancode number, and the DOM's KeyboardEvent.code name) with
// the set-1 scan code the PC keyboard sent for it, and the host's own keys (next scene, back to a
// scene's start, pause, full screen, screenshot, the next filter), which the window and the page both take from
// here. The page gets these tables from the module at start-up.
#include <cstdint>
#include <span>
#include <vector>

namespace app {

class Session;

// How a key reaches the show: one make code (with bit 7 set on release), the same behind E0h for
// the keys the enhanced keyboard added, or the two keys that send longer sequences.
enum class KeyKind : std::uint8_t { Plain, Extended, PrintScreen, Pause };

struct KeyName {
    std::uint16_t usage;  // USB HID usage, keyboard page 07h (= SDL_Scancode)
    const char* code;     // KeyboardEvent.code
    std::uint8_t make;    // set-1 make code (0 for PrintScreen and Pause)
    KeyKind kind;
};

// Every key the PC keyboard had.
std::span<const KeyName> keyTable();

// The set-1 bytes for pressing (`down`) or releasing the key with this usage; empty for keys the
// PC keyboard did not have.
std::vector<std::uint8_t> scanCodeBytes(std::uint16_t usage, bool down);

// The host's own keys. Next scene, scene start and pause never reach the show; Esc is told to the
// host (a paused show plays on, to see it) and reaches the show, as full screen, screenshot and
// the next filter do.
enum class HostKey : std::uint8_t {
    None,
    NextScene,
    SceneStart,
    SeekBack,
    SeekForward,
    Pause,
    Escape,
    FullScreen,
    Screenshot,
    NextFilter
};

struct HostKeyBinding {
    HostKey key;
    std::uint16_t usage;
    bool alt;           // only with Alt held
    bool reachesShow;   // the show sees the key too
    bool inPage;        // the web page has it too
    const char* name;   // for the page: "next-scene", ...
    const char* label;  // "PageDown", "Alt+Enter"
    const char* what;   // "next scene"
};
std::span<const HostKeyBinding> hostKeyTable();

// What a key event means to a front end: the host's key it is (told once, on the first press, not
// on the keyboard's repeats) and whether the show sees the event.
struct KeyAction {
    HostKey host = HostKey::None;
    bool toShow = true;
};
KeyAction keyAction(std::uint16_t usage, bool down, bool repeat, bool alt);

// Carries out the host keys a session handles (next scene, scene start, pause, Esc playing a
// paused show on); false for the others, which are the front end's (full screen, screenshot, the
// next filter).
bool steer(Session& session, HostKey key);

// A key pressed and released between two refreshes (a quick tap) must still be seen down by the
// show, which looks at its key table once a frame: its release waits for the next poll, so the key
// stays down for at least one refresh.
class KeyLatch {
public:
    // Starts a poll: the releases held back at the previous one are due now.
    std::vector<std::uint8_t> startPoll();
    // The bytes to deliver now for a key event; a release of a key pressed during this same poll
    // is held back (returns nothing) until the next startPoll().
    std::vector<std::uint8_t> event(std::uint16_t usage, bool down);

private:
    std::vector<std::uint16_t> pressedThisPoll_;
    std::vector<std::uint8_t> held_;
};

}  // namespace app
