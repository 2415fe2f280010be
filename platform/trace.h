#pragma once
// The per-refresh trace: "<k> <pos> <row> <screen> <dac> <scene>", where screen and dac are
// FNV-1a 64-bit hashes of the 320 x 400 displayed indices and of the 768 stored DAC bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);
std::string hex16(std::uint64_t v);

class TraceWriter {
public:
    // Opens `path` for writing; header lines are written as "# ..." comments. Lines end in a
    // bare '\n' on every system, so traces compare byte for byte across them.
    bool open(const std::filesystem::path& path);
    bool isOpen() const { return out_.is_open(); }
    bool good() const { return static_cast<bool>(out_); }  // false once a write has failed
    void comment(const std::string& text);
    void line(std::uint64_t k, unsigned pos, unsigned row, std::uint64_t screen, std::uint64_t dac,
              const std::string& scene);
    void close();

private:
    std::ofstream out_;
};

}  // namespace platform
