#pragma once
// Bytes in and out for the snapshots of the show: fixed-width little-endian numbers and byte
// runs, so that a snapshot written on one system reads the same on any other (the page's
// 32-bit WebAssembly included).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    template <class T>
    void number(T value) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        auto v = static_cast<std::uint64_t>(value);
        for (std::size_t n = 0; n < sizeof(T); ++n) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * n)));
    }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void text(std::string_view s) {
        number(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
};

// Reads what a ByteWriter wrote. A read past the end sets failed() and gives zeros, so a reader
// checks once at the end instead of after every field.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    template <class T>
    T number() {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        if (!have(sizeof(T))) return T{};
        std::uint64_t v = 0;
        for (std::size_t n = 0; n < sizeof(T); ++n) v |= std::uint64_t{p_[n]} << (8 * n);
        p_ += sizeof(T);
        return static_cast<T>(v);
    }
    template <class T>
    void number(T& value) {
        value = number<T>();
    }
    void raw(void* data, std::size_t size) {
        if (!have(size)) {
            std::memset(data, 0, size);
            return;
        }
        std::memcpy(data, p_, size);
        p_ += size;
    }
    std::string text(std::size_t most = 1u << 20) {
        const auto size = number<std::uint32_t>();
        if (size > most || !have(size)) {
            failed_ = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), size);
        p_ += size;
        return s;
    }
    const std::uint8_t* here() const { return p_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    bool skip(std::size_t size) {
        if (!have(size)) return false;
        p_ += size;
        return true;
    }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    bool have(std::size_t size) {
        if (failed_ || static_cast<std::size_t>(end_ - p_) < size) {
            failed_ = true;
            return false;
        }
        return true;
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool failed_ = false;
};

}  // namespace platform
