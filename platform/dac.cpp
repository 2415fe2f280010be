#include "platform/dac.h"

namespace platform {

void Dac::out(std::uint16_t port, std::uint8_t v) {
    switch (port) {
        case kWriteIndex:
            writeIndex_ = v;
            writeComponent_ = 0;
            break;
        case kReadIndex:
            readIndex_ = v;
            readComponent_ = 0;
            break;
        case kData:
            table_[writeIndex_ * 3 + writeComponent_] = static_cast<std::uint8_t>(v & 0x3F);
            if (++writeComponent_ == 3) {
                writeComponent_ = 0;
                ++writeIndex_;  // wraps from 255 to 0 as the hardware index does
            }
            break;
        default: break;
    }
}

std::uint8_t Dac::in(std::uint16_t port) {
    if (port != kData) return 0;
    const std::uint8_t v = table_[readIndex_ * 3 + readComponent_];
    if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
    }
    return v;
}

void Dac::set(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    table_[entry * 3] = static_cast<std::uint8_t>(r & 0x3F);
    table_[entry * 3 + 1] = static_cast<std::uint8_t>(g & 0x3F);
    table_[entry * 3 + 2] = static_cast<std::uint8_t>(b & 0x3F);
}

void Dac::loadDefault() {
    // The sixteen text colours and a grey ramp; the remaining entries start black. The show
    // sets every colour it uses before it presents anything, so these are never seen in it.
    static constexpr std::uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    table_.fill(0);
    for (int i = 0; i < 16; ++i) set(i, ega[i][0], ega[i][1], ega[i][2]);
    static constexpr std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, grey[i], grey[i], grey[i]);
}

}  // namespace platform
