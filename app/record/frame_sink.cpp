/*
 * Decides what a --record target means and checks it before anything is written. recordFormat maps
 * the OUT string to a format, checkRecordTarget and checkRecordSettings refuse unusable targets
 * and settings, and makeFrameSink builds the sink for the format. The leftover helpers read the
 * process id out of temporary names, so a sink can clear what a killed recording of a process that
 * no longer runs left in its folder.
 */
#include "app/record/frame_sink.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "app/os.h"
#include "app/record/ffmpeg_sink.h"
#include "app/record/png_folder_sink.h"
#include "host/utf8_path.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Lower-cases byte by byte through unsigned char, as std::tolower requires, so ".MP4" compares
// equal to ".mp4".
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

constexpr char kForms[] =
    "record to NAME.mp4 (H.264 + AAC), NAME.mkv (lossless FFV1 + FLAC) or a folder of PNG frames and music.wav "
    "(NAME/, an existing folder, or a new name without an extension)";

}  // namespace

RecordFormat recordFormat(const std::string& out) {
    if (out.empty()) throw RecordError(std::string("--record: no output named; ") + kForms);
    if (out == "-") throw RecordError(std::string("--record -: a recording cannot go to standard output; ") + kForms);
    // Order matters: a trailing separator or an existing folder wins over the extension, so an
    // existing folder named clip.mp4 is recorded into as frames; "Clip.MKV" gives Mkv and "take"
    // gives Frames.
    if (endsWithSeparator(out)) return RecordFormat::Frames;
    const fs::path path = pathFromUtf8(out);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return RecordFormat::Frames;
    const std::string ext = lower(path.extension().string());
    if (ext == ".mp4") return RecordFormat::Mp4;
    if (ext == ".mkv") return RecordFormat::Mkv;
    if (ext.empty()) return RecordFormat::Frames;
    throw RecordError(out + ": " + ext + " is not a form recorded here; " + kForms);
}

void checkRecordTarget(const std::string& out, RecordFormat format, bool overwrite) {
    if (format == RecordFormat::Frames || overwrite) return;
    std::error_code ec;
    if (fs::exists(pathFromUtf8(out), ec))
        throw RecordError(out + ": exists; give --overwrite to replace it, or record under another name");
}

bool isRecordingLeftover(const std::string& name, std::uint64_t& pid) {
    if (name.rfind(kLeftoverPrefix, 0) != 0) return false;
    // sizeof counts the terminating zero. At most 18 digits are taken, so std::stoull cannot
    // overflow, and they must end the name or be followed by '.': ".demo33-recording-1234.mp4"
    // gives 1234, while ".demo33-recording-12x" and the bare prefix are rejected.
    const std::size_t start = sizeof kLeftoverPrefix - 1;
    std::size_t end = start;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == start || end - start > 18) return false;
    if (end != name.size() && name[end] != '.') return false;
    pid = std::stoull(name.substr(start, end - start));
    return true;
}

void removeStaleRecordings(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::path> stale;
    // Paths are collected first and removed after the listing, so the iteration never walks a
    // folder it is changing; a folder that cannot be listed yields nothing, and failed removals
    // are ignored.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::uint64_t pid = 0;
        if (isRecordingLeftover(entry.path().filename().string(), pid) && pid != currentProcessId() &&
            !processRunning(pid))
            stale.push_back(entry.path());
    }
    for (const auto& p : stale) fs::remove_all(p, ec);
}

void checkRecordSettings(RecordFormat format, int fps, Size size) {
    if (fps < kMinRecordFps || fps > kMaxRecordFps)
        throw RecordError("--fps " + std::to_string(fps) + ": a recording runs at " + std::to_string(kMinRecordFps) +
                          " to " + std::to_string(kMaxRecordFps) + " frames per second");
    if (size.width < 16 || size.height < 12 || size.width > kMaxRecordSide || size.height > kMaxRecordSide)
        throw RecordError("--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          ": width and height must be 16x12 to " + std::to_string(kMaxRecordSide) + "x" +
                          std::to_string(kMaxRecordSide));
    // yuv420p, which the .mp4 arguments select, stores colour at half width and height, so
    // 1920x1080 passes and 1921x1080 is refused.
    if (format == RecordFormat::Mp4 && (size.width % 2 != 0 || size.height % 2 != 0))
        throw RecordError("--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          ": an .mp4 video needs an even width and height");
}

std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size,
                                         const std::atomic<bool>* cancel) {
    // Only the ffmpeg sink takes `cancel`; the folder sink does no waiting.
    if (format == RecordFormat::Frames) return std::make_unique<PngFolderSink>(pathFromUtf8(out), size);
    return std::make_unique<FfmpegSink>(pathFromUtf8(out), format, fps, size, cancel);
}

}  // namespace app
