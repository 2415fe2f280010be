/*
 * Host threads queue scan-code bytes under a mutex, and the show's thread drains them, latching
 * each byte into port 60h before calling the interrupt 9 vector.
 */
#include "platform/keyport.h"

namespace platform {

void KeyPort::push(std::uint8_t byte) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(byte);
}

void KeyPort::pushKey(std::uint8_t makeCode, bool down, bool extended) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (extended) pending_.push_back(0xE0);
    // For example, make code 1Eh queues 1Eh on press and 9Eh on release.
    pending_.push_back(static_cast<std::uint8_t>(down ? (makeCode & 0x7F) : (makeCode | 0x80)));
}

void KeyPort::deliverPending() {
    for (;;) {
        std::uint8_t byte;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            byte = pending_.front();
            pending_.pop_front();
        }
        // The lock is released before the vector runs, so a handler that pushes more bytes cannot
        // deadlock, and this loop delivers those bytes too.
        port60_ = byte;
        if (vector) vector();
    }
}

}  // namespace platform
