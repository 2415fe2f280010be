#pragma once
// The VGA colour table: 256 entries of red, green, blue. A write keeps the low 6 bits of the
// value, as the hardware does; a read returns what is stored. Ports: 3C8h write index,
// 3C7h read index, 3C9h data; after three data accesses the index advances by itself.
#include <array>
#include <cstdint>

namespace platform {

class Dac {
public:
    static constexpr std::uint16_t kWriteIndex = 0x3C8;
    static constexpr std::uint16_t kReadIndex = 0x3C7;
    static constexpr std::uint16_t kData = 0x3C9;

    void out(std::uint16_t port, std::uint8_t v);
    std::uint8_t in(std::uint16_t port);

    // Stored components, entry i at 3i, 3i + 1, 3i + 2 (red, green, blue), each 0..63.
    const std::array<std::uint8_t, 768>& table() const { return table_; }
    void set(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void loadDefault();  // the BIOS colours of a mode set

    // The table and where the ports' indices stand, as a value.
    struct State {
        std::array<std::uint8_t, 768> table{};
        std::uint8_t writeIndex = 0, readIndex = 0;
        std::uint8_t writeComponent = 0, readComponent = 0;
    };
    State state() const {
        return {table_, writeIndex_, readIndex_, static_cast<std::uint8_t>(writeComponent_),
                static_cast<std::uint8_t>(readComponent_)};
    }
    void setState(const State& s) {
        table_ = s.table;
        writeIndex_ = s.writeIndex;
        readIndex_ = s.readIndex;
        writeComponent_ = s.writeComponent;
        readComponent_ = s.readComponent;
    }

private:
    std::array<std::uint8_t, 768> table_{};
    std::uint8_t writeIndex_ = 0, readIndex_ = 0;
    int writeComponent_ = 0, readComponent_ = 0;
};

}  // namespace platform
