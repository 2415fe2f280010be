#include "app/record/frame_sink.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "app/record/ffmpeg_sink.h"
#include "app/record/png_folder_sink.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}


}  // namespace

RecordFormat recordFormat(const std::string& out) {
    if (out.empty()) throw RecordError("--record: no output named");
    if (out.back() == '/') return RecordFormat::Frames;
    std::error_code ec;
    if (fs::is_directory(out, ec)) return RecordFormat::Frames;
    const std::string ext = lower(fs::path(out).extension().string());
    if (ext == ".mp4") return RecordFormat::Mp4;
    if (ext == ".mkv") return RecordFormat::Mkv;
    for (const char* video : {".avi", ".mov", ".webm", ".m4v", ".gif", ".wmv", ".flv", ".ogv", ".mpg", ".mpeg", ".ts"})
        if (ext == video)
            throw RecordError(out + ": " + ext + " videos are not made here; record to .mp4 (H.264 + AAC), "
                              ".mkv (lossless FFV1 + FLAC) or a folder of PNG frames (NAME/)");
    return RecordFormat::Frames;
}

void checkRecordSettings(RecordFormat format, int fps, Size size) {
    if (fps < kMinRecordFps || fps > kMaxRecordFps)
        throw RecordError("--fps " + std::to_string(fps) + ": a recording runs at " + std::to_string(kMinRecordFps) +
                          " to " + std::to_string(kMaxRecordFps) + " frames per second");
    if (size.width < 16 || size.height < 12 || size.width > kMaxRecordSide || size.height > kMaxRecordSide)
        throw RecordError("--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          ": width and height must be 16x12 to " + std::to_string(kMaxRecordSide) + "x" +
                          std::to_string(kMaxRecordSide));
    if (format == RecordFormat::Mp4 && (size.width % 2 != 0 || size.height % 2 != 0))
        throw RecordError("--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          ": an .mp4 video needs an even width and height");
}

std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size) {
    if (format == RecordFormat::Frames) return std::make_unique<PngFolderSink>(fs::path(out), size);
    return std::make_unique<FfmpegSink>(fs::path(out), format, fps, size);
}

}  // namespace app
