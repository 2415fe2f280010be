#pragma once
// The per-refresh trace: "<k> <pos> <row> <screen> <dac> <scene>", where screen and dac are
// FNV-1a 64-bit hashes of the 320 x 400 displayed indices and of the 768 stored DAC bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);
std::string hex16(std::uint64_t v);

// Writes the trace file. Every write is checked as it happens: the first failure is kept with
// the system's reason, so a host can end the show at the next refresh and say why.
class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Opens `path` for writing; header lines are written as "# ..." comments. Lines end in a
    // bare '\n' on every system, so traces compare byte for byte across them.
    bool open(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    bool good() const { return error_.empty(); }         // false once a write has failed
    const std::string& error() const { return error_; }  // the reason of the first failure
    void comment(const std::string& text);
    void line(std::uint64_t k, unsigned pos, unsigned row, std::uint64_t screen, std::uint64_t dac,
              const std::string& scene);
    void close();

private:
    void write(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string error_;
};

}  // namespace platform
