/*
 * Computes FNV-1a hashes, formats them as 16 hex digits, and writes trace lines through
 * TraceWriter, which keeps only the first write failure.
 */
#include "platform/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace platform {

// Each byte is xored into the hash, which is then multiplied by the 64-bit FNV prime, wrapping mod
// 2^64. Passing an earlier result as hash continues the hash over more data.
std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size, std::uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex16(std::uint64_t v) {
    // Sixteen hex digits plus the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::filesystem::path& path) {
    // Reopening closes any earlier file first and clears the error, so the new file starts good.
    close();
    error_.clear();
    file_ = openFile(path, "wb");
    return file_ != nullptr;
}

void TraceWriter::write(const std::string& text) {
    // After the first failure, later writes are dropped, so error_ keeps the first reason.
    if (!file_ || !error_.empty()) return;
    // errno is cleared so that a failure which sets no errno gets the generic message and not a
    // stale reason.
    errno = 0;
    if (std::fputs(text.c_str(), file_) == EOF || std::ferror(file_))
        error_ = errno != 0 ? std::strerror(errno) : "write error";
}

void TraceWriter::comment(const std::string& text) { write("# " + text + '\n'); }

void TraceWriter::line(std::uint64_t k, unsigned pos, unsigned row, std::uint64_t screen, std::uint64_t dac,
                       const std::string& scene) {
    write(std::to_string(k) + ' ' + std::to_string(pos) + ' ' + std::to_string(row) + ' ' + hex16(screen) + ' ' +
          hex16(dac) + ' ' + scene + '\n');
}

void TraceWriter::close() {
    if (!file_) return;
    errno = 0;
    // Flushing before fclose makes a failed buffered write show up here; an error already recorded
    // is kept.
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!flushed && error_.empty()) error_ = errno != 0 ? std::strerror(errno) : "write error";
    if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
    file_ = nullptr;
}

}  // namespace platform
