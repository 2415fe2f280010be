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

    // What the show wrote so far (code page 437, as written) and whether the next text starts a
    // line: a show started again from a snapshot writes the same and goes on the same.
    const std::string& written() const { return written_; }
    bool atLineStart() const { return atLineStart_; }
    void setState(std::string written, bool atLineStart) {
        written_ = std::move(written);
        atLineStart_ = atLineStart;
    }

private:
    std::ostream* out_;
    bool atLineStart_ = true;
    std::string written_;
};

}  // namespace platform
