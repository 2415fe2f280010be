#pragma once
// The text console. The show writes code-page-437 bytes; the terminal of today speaks UTF-8,
// so each byte is translated ("ä" is 84h, the frames of the memory report are B3h, C4h, ...).
// Carriage returns are dropped: a DOS line end CR LF becomes one newline.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

std::string cp437ToUtf8(std::string_view bytes);

class Console {
public:
    explicit Console(std::ostream& out) : out_(&out) {}
    // Returns false when the output failed (the show then stops with a run-time I/O error).
    bool write(std::string_view cp437);
    void setStream(std::ostream& out) { out_ = &out; }

    // A text-mode switch cleared the screen on the original; a terminal keeps what it shows, so
    // the next text starts on a line of its own instead.
    void startLine();

private:
    std::ostream* out_;
    bool atLineStart_ = true;
};

}  // namespace platform
