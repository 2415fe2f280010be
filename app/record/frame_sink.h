#pragma once
// Where a recording goes. The recorder hands every refresh's picture and audio to a sink: a
// folder of numbered PNG frames with music.wav (png_folder_sink.h), or ffmpeg making an .mp4 or
// .mkv (ffmpeg_sink.h). A sink writes under a temporary name and puts the result in place only in
// finish(); on any failure, discard() removes what was written, so a failed recording leaves
// nothing behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/options.h"

namespace app {

// A recording that cannot go on; the message names the file and the cause.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kMinRecordFps = 25;
inline constexpr int kMaxRecordFps = 120;
inline constexpr int kMaxRecordSide = 7680;

enum class RecordFormat { Mp4, Mkv, Frames };

// What --record OUT asks for: .mp4 and .mkv are videos; a path ending in "/", an existing
// folder or a name without one of those extensions is a folder of frames. Other video
// extensions (.avi, .webm, ...) are refused with a RecordError rather than made into folders.
RecordFormat recordFormat(const std::string& out);

// Checks the frame rate and size for the format; throws RecordError saying what is allowed.
void checkRecordSettings(RecordFormat format, int fps, Size size);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One frame: width x height pixels of red, green, blue bytes, line 0 first.
    virtual void video(const std::uint8_t* rgb) = 0;
    // `frames` frames of 16-bit interleaved stereo at the show's sample rate.
    virtual void audio(const std::int16_t* stereo, std::size_t frames) = 0;
    // Completes the recording and puts it in place. Throws RecordError (after discarding).
    virtual void finish() = 0;
    // Removes everything written so far. Safe to call more than once.
    virtual void discard() = 0;
    // Where the finished recording is.
    virtual std::filesystem::path destination() const = 0;
};

// The sink for `format`: a PngFolderSink or an FfmpegSink. Throws RecordError when it cannot start.
std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size);

}  // namespace app
