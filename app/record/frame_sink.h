#pragma once
// Where a recording goes. The recorder hands every refresh's picture and audio to a sink: a
// folder of numbered PNG frames with music.wav (png_folder_sink.h), or ffmpeg making an .mp4 or
// .mkv (ffmpeg_sink.h). A sink writes under a temporary name and puts the result in place only in
// finish(); on any failure, discard() removes what was written, so a failed recording leaves
// nothing behind.
#include <atomic>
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

// What --record OUT asks for: .mp4 and .mkv are videos; a path ending in "/", an existing folder
// or a new name without an extension is a folder of frames. Anything else (.avi, .mp3, .txt, "-")
// is refused with a RecordError naming the three forms, rather than quietly made into a folder.
RecordFormat recordFormat(const std::string& out);

// Refuses to replace an existing video unless `overwrite` (--overwrite) is given. A folder of
// frames needs no such leave: it is only ever replaced by another recording (png_folder_sink.h).
void checkRecordTarget(const std::string& out, RecordFormat format, bool overwrite);

// The temporary files and folders of a recording are named ".demo33-recording-PID" (a video's
// with an extension), short whatever OUT is called, in the folder the recording goes to. A
// recording killed outright leaves one behind; the next recording there removes those of
// processes that no longer run.
inline constexpr char kLeftoverPrefix[] = ".demo33-recording-";
bool isRecordingLeftover(const std::string& name, std::uint64_t& pid);
void removeStaleRecordings(const std::filesystem::path& dir);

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
// A wait on ffmpeg ends soon after `cancel` (the show's quit request) is set.
std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size,
                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace app
