#pragma once
// The music of a frame-folder recording as a plain WAV file: little-endian 16-bit stereo at
// the show's sample rate, written as it comes, the header's sizes filled in when it is closed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace app {

class WavWriter {
public:
    bool open(const std::filesystem::path& path);
    bool write(const std::int16_t* stereo, std::size_t frames);
    bool close();  // fills in the header sizes
    std::uint64_t frames() const { return frames_; }

private:
    std::ofstream out_;
    std::uint64_t frames_ = 0;
};

}  // namespace app
