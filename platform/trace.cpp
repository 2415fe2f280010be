#include "platform/trace.h"

#include <cstdio>

namespace platform {

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex16(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool TraceWriter::open(const std::filesystem::path& path) {
    out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return out_.is_open();
}

void TraceWriter::comment(const std::string& text) { out_ << "# " << text << '\n'; }

void TraceWriter::line(std::uint64_t k, unsigned pos, unsigned row, std::uint64_t screen,
                       std::uint64_t dac, const std::string& scene) {
    out_ << k << ' ' << pos << ' ' << row << ' ' << hex16(screen) << ' ' << hex16(dac) << ' '
         << scene << '\n';
}

void TraceWriter::close() {
    if (out_.is_open()) out_.close();
}

}  // namespace platform
