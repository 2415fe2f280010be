/*
 * Writes 16-bit stereo PCM as a WAV file. open() writes a header with zero sizes, write() appends
 * samples and counts frames, and close() seeks back to rewrite the header with the real sizes.
 */
#include "app/record/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "demo33/facts.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Little-endian stores, whatever the host's byte order.
void put16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The 44-byte header of a PCM WAV file holding `frames` stereo 16-bit frames.
std::array<char, 44> wavHeader(std::uint64_t frames) {
    // Each frame is 4 bytes, capped so that 36 + data still fits in 32 bits: 1000 frames give a
    // data size of 4000 and a RIFF size of 4036.
    const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::array<char, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + data);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);  // PCM
    put16(h.data() + 22, 2);
    put32(h.data() + 24, demo33::kSampleRate);
    put32(h.data() + 28, demo33::kSampleRate * 4);
    put16(h.data() + 32, 4);
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, data);
    return h;
}

}  // namespace

bool WavWriter::open(const fs::path& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    frames_ = 0;
    if (!out_) return false;
    const auto h = wavHeader(0);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
    return static_cast<bool>(out_);
}

bool WavWriter::write(const std::int16_t* stereo, std::size_t frames) {
    char buf[4096];
    std::size_t done = 0;
    while (done < frames) {
        // At most 1024 frames per pass through the 4096-byte buffer, so 2500 frames go as 1024,
        // 1024 and 452.
        const std::size_t n = std::min<std::size_t>(frames - done, sizeof buf / 4);
        for (std::size_t i = 0; i < 2 * n; ++i) put16(buf + 2 * i, static_cast<std::uint16_t>(stereo[2 * done + i]));
        out_.write(buf, static_cast<std::streamsize>(4 * n));
        done += n;
    }
    frames_ += frames;
    return static_cast<bool>(out_);
}

bool WavWriter::close() {
    // A writer that is not open reports success, so a second close returns true.
    if (!out_.is_open()) return true;
    const auto h = wavHeader(frames_);
    out_.seekp(0);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
    out_.close();
    return !out_.fail();
}

}  // namespace app
