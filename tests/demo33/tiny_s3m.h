#pragma once
// Tiny Scream Tracker 3 modules for tests: one channel, empty 64-row patterns, and a few effects
// where a test needs them (pattern breaks, jumps, speed, tempo). No instruments unless asked for:
// then 8-bit samples of the given lengths (a square wave), laid out as trackers write them
// (sample headers, then the patterns, then the sample data), and pattern 0 plays the first on row 0.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tinys3m {

inline constexpr std::uint8_t kSkip = 254;  // order list marker "+++": skipped
inline constexpr std::uint8_t kEnd = 255;   // order list marker "---": end of song

struct Effect {
    int pattern, row;
    std::uint8_t command;  // 1 = A (speed), 2 = B (jump to order), 3 = C (pattern break), 20 = T (tempo)
    std::uint8_t info;
};

struct Module {
    std::vector<std::uint8_t> orders;
    int patterns = 1;
    std::uint8_t speed = 6, tempo = 125;  // a row lasts 6 ticks of 20 ms: 5,292 samples at 44,100 Hz
    std::vector<Effect> effects;
    std::vector<std::uint32_t> samples;  // the instruments' sample lengths in frames

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> f(0x60, 0);
        const std::string title = "tiny";
        std::copy(title.begin(), title.end(), f.begin());
        f[0x1C] = 0x1A;
        f[0x1D] = 16;
        auto put16 = [&](std::size_t at, unsigned v) {
            f[at] = static_cast<std::uint8_t>(v);
            f[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        std::vector<std::uint8_t> ords = orders;
        if (ords.size() % 2 != 0) ords.push_back(kEnd);
        put16(0x20, static_cast<unsigned>(ords.size()));
        put16(0x22, static_cast<unsigned>(samples.size()));
        put16(0x24, static_cast<unsigned>(patterns));
        put16(0x28, 0x1320);
        put16(0x2A, 2);
        f[0x2C] = 'S', f[0x2D] = 'C', f[0x2E] = 'R', f[0x2F] = 'M';
        f[0x30] = 64;
        f[0x31] = speed;
        f[0x32] = tempo;
        f[0x33] = 0xB0;
        for (int c = 0; c < 32; ++c) f[0x40 + c] = c == 0 ? 0 : 255;
        f.insert(f.end(), ords.begin(), ords.end());
        const std::size_t instrumentPointers = f.size();
        const std::size_t pointers = instrumentPointers + 2 * samples.size();
        f.resize(pointers + 2 * patterns);
        auto align = [&] {
            while (f.size() % 16 != 0) f.push_back(0);
        };
        std::vector<std::size_t> headers;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            align();
            put16(instrumentPointers + 2 * i, static_cast<unsigned>(f.size() / 16));
            headers.push_back(f.size());
            f.resize(f.size() + 80);
            f[headers.back()] = 1;  // a PCM sample
            for (int b = 0; b < 4; ++b) f[headers.back() + 0x10 + b] = static_cast<std::uint8_t>(samples[i] >> 8 * b);
            f[headers.back() + 0x1C] = 64;
            put16(headers.back() + 0x20, 8363);
            f[headers.back() + 0x4C] = 'S', f[headers.back() + 0x4D] = 'C', f[headers.back() + 0x4E] = 'R',
                               f[headers.back() + 0x4F] = 'S';
        }
        for (int p = 0; p < patterns; ++p) {
            while (f.size() % 16 != 0) f.push_back(0);
            put16(pointers + 2 * p, static_cast<unsigned>(f.size() / 16));
            std::vector<std::uint8_t> packed;
            for (int row = 0; row < 64; ++row) {
                if (p == 0 && row == 0 && !samples.empty()) packed.insert(packed.end(), {0x20, 0x40, 1});  // C-4
                for (const Effect& e : effects)
                    if (e.pattern == p && e.row == row) packed.insert(packed.end(), {0x80, e.command, e.info});
                packed.push_back(0);
            }
            const unsigned length = static_cast<unsigned>(packed.size() + 2);
            f.push_back(static_cast<std::uint8_t>(length));
            f.push_back(static_cast<std::uint8_t>(length >> 8));
            f.insert(f.end(), packed.begin(), packed.end());
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            align();
            const std::size_t data = f.size() / 16;
            f[headers[i] + 0x0D] = static_cast<std::uint8_t>(data >> 16);
            put16(headers[i] + 0x0E, static_cast<unsigned>(data));
            for (std::uint32_t frame = 0; frame < samples[i]; ++frame)
                f.push_back(frame / 16 % 2 == 0 ? 0xC0 : 0x40);  // unsigned 8-bit: a square wave
        }
        return f;
    }

    std::filesystem::path write(const std::string& name) const {
        const auto path = std::filesystem::temp_directory_path() / name;
        const auto b = bytes();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return path;
    }
};

// `n` orders of pattern 0.
inline Module straight(int n) {
    Module m;
    m.orders.assign(static_cast<std::size_t>(n), 0);
    return m;
}

}  // namespace tinys3m
