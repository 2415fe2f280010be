#include "app/record/ffmpeg_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/os.h"
#include "app/record/ffmpeg_process.h"
#include "demo33/facts.h"
#include "platform/files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The message for a cause the process gives: the target named (never the temporary file), the
// cause in words.
std::string failure(const fs::path& out, const fs::path& temp, std::string cause) {
    if (cause == "disk full" || cause.find("No space left on device") != std::string::npos)
        return "disk full while writing " + out.string();
    for (const std::string& name : {temp.string(), temp.filename().string()})
        for (auto at = cause.find(name); !name.empty() && at != std::string::npos; at = cause.find(name, at))
            cause.replace(at, name.size(), out.string());
    return out.string() + ": " + cause;
}

}  // namespace

FfmpegSink::FfmpegSink(fs::path out, RecordFormat format, int fps, Size size, const std::atomic<bool>* cancel)
    : out_(std::move(out)),
      frameBytes_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3) {
    const fs::path ffmpeg = findProgram("ffmpeg");
    if (ffmpeg.empty())
        throw RecordError(std::string("ffmpeg is not installed (it is not ") + kWhereProgramsAreFound +
                          "), and recording " + out_.string() + " needs it: install it (" + kHowToGetFfmpeg +
                          "), or record numbered PNG frames and music.wav into a folder instead: --record " +
                          (out_.parent_path() / out_.stem()).string() + "/");
    const fs::path dir = out_.has_parent_path() ? out_.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        throw RecordError(out_.string() + ": the folder " + dir.string() + " does not exist");
    // The video is written under a short temporary name and only renamed to OUT at the end: a
    // name the folder cannot take (too long, characters the file system refuses) must show now,
    // not after the whole render. Creating the file and removing it again asks the file system.
    if (!fs::exists(out_, ec)) {
        std::FILE* probe = platform::openFile(out_, "wb");
        if (!probe) throw RecordError(out_.string() + ": cannot create the video: " + std::strerror(errno));
        std::fclose(probe);
        fs::remove(out_, ec);
    }
    removeStaleRecordings(dir);
    temp_ =
        dir / (kLeftoverPrefix + std::to_string(currentProcessId()) + (format == RecordFormat::Mp4 ? ".mp4" : ".mkv"));

    process_ = std::make_unique<FfmpegProcess>(FfmpegProcess::Watch{cancel, temp_});
    std::vector<std::string> args = {
        ffmpeg.string(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        // Both inputs are raw with every parameter given: ffmpeg must not read ahead to study
        // them, since while it opens one pipe the other is not read, and the show can only go
        // on producing audio as long as its frames are taken.
        "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
        std::to_string(size.width) + "x" + std::to_string(size.height), "-framerate", std::to_string(fps), "-i",
        process_->videoInput(), "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar",
        std::to_string(demo33::kSampleRate), "-ac", "2", "-i", process_->audioInput(), "-map", "0:v", "-map", "1:a"};
    if (format == RecordFormat::Mp4) {
        for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a",
                              "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"})
            args.emplace_back(a);
    } else {
        for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"})
            args.emplace_back(a);
    }
    args.push_back(temp_.string());
    process_->start(ffmpeg, args);
}

FfmpegSink::~FfmpegSink() {
    if (!done_) discard();
}

void FfmpegSink::video(const std::uint8_t* rgb) {
    if (done_) throw RecordError(out_.string() + ": the recording has already ended");
    std::string cause;
    if (!process_->writeVideo(rgb, frameBytes_, cause)) {
        discard();
        throw RecordError(failure(out_, temp_, cause));
    }
}

void FfmpegSink::audio(const std::int16_t* stereo, std::size_t frames) {
    if (!done_) process_->pushAudio(stereo, frames);
}

void FfmpegSink::finish() {
    if (done_) return;
    FfmpegProcess& p = *process_;
    std::string cause, waited;
    const bool fed = p.closeInputs(false, cause);
    if (!fed) p.kill();
    const bool exited = p.wait(waited);
    if (fed) cause = waited;
    std::error_code ec;
    if (fed && exited) {
        fs::rename(temp_, out_, ec);
        if (!ec) {
            done_ = true;
            return;
        }
        cause = "cannot move the video into place: " + ec.message();
    }
    discard();
    throw RecordError(failure(out_, temp_, cause));
}

void FfmpegSink::discard() {
    if (process_) {
        std::string ignored;
        process_->kill();
        process_->closeInputs(true, ignored);
        process_->wait(ignored);
    }
    std::error_code ec;
    if (!temp_.empty()) fs::remove(temp_, ec);
    done_ = true;
}

}  // namespace app
