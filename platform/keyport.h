#pragma once
// The keyboard controller: raw scan-code bytes (scan code set 1: make codes, break codes with
// bit 7 set, E0h/E1h prefixes) arrive in a queue and are delivered one at a time through
// port 60h, each raising IRQ 1, whose handler is whatever the interrupt 9 vector holds.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class KeyPort {
public:
    using Vector = std::function<void()>;

    // From the host (any thread): queue one raw byte.
    void push(std::uint8_t byte);
    void pushKey(std::uint8_t makeCode, bool down, bool extended = false);

    // On the show's thread: deliver every queued byte, raising IRQ 1 for each.
    void deliverPending();

    std::uint8_t in60() const { return port60_; }  // the byte last delivered
    std::uint8_t in61() const { return port61_; }
    void out61(std::uint8_t v) { port61_ = v; }
    void endOfInterrupt() { ++eoiCount_; }
    int eoiCount() const { return eoiCount_; }

    // The interrupt 9 vector. Empty means the BIOS handler, which just takes the byte.
    Vector vector;

    // The ports as a value (not the queue: bytes queued are the host's, for whatever runs next).
    struct State {
        std::uint8_t port60 = 0, port61 = 0;
        std::int32_t eoiCount = 0;
    };
    State state() const { return {port60_, port61_, eoiCount_}; }
    void setState(const State& s) {
        port60_ = s.port60;
        port61_ = s.port61;
        eoiCount_ = s.eoiCount;
    }

private:
    std::mutex mutex_;
    std::deque<std::uint8_t> pending_;
    std::uint8_t port60_ = 0;
    std::uint8_t port61_ = 0;
    int eoiCount_ = 0;
};

}  // namespace platform
