/*
 * Records into a folder by staging every frame and music.wav in a hidden subfolder named with the
 * process id, then moving them into OUT in finish(). The constructor vets OUT and opens the
 * staging folder and the WAV file, and video() and audio() append to them. finish() or discard()
 * sets done_, which tells the destructor whether cleanup is still owed. createdOut_ lets discard
 * remove OUT only when this sink made it.
 */
#include "app/record/png_folder_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/os.h"
#include "app/record/png_writer.h"
#include "platform/files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Reads errno at the moment of the call, so callers take it before any cleanup that may change
// errno.
std::string errnoText() { return std::strerror(errno); }

// The message for a failed write of `file`: a full disk said as such.
std::string writeFailure(const fs::path& file, const std::string& cause) {
    // Tests errno itself, not `cause`, so it must run while errno still holds the failed call's
    // code.
    if (errno == ENOSPC) return "disk full while writing " + file.string();
    return file.string() + ": " + cause;
}

// "OUT/" (or "OUT\" on Windows) names the folder OUT.
fs::path withoutTrailingSlash(const fs::path& out) {
    auto s = out.native();
    while (s.size() > 1 && (s.back() == '/' || s.back() == fs::path::preferred_separator)) s.pop_back();
    return fs::path(s);
}

bool isRecordingFile(const std::string& name) {
    if (name == "music.wav") return true;
    // Matches music.wav or exactly six digits plus ".png": "000042.png" is a recording file,
    // "42.png" and "frame1.png" are not.
    if (name.size() != 10 || name.compare(6, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string PngFolderSink::frameName(std::uint64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(n));
    return name;
}

PngFolderSink::PngFolderSink(fs::path out, Size size) : out_(withoutTrailingSlash(out)), size_(size) {
    std::error_code ec;
    if (fs::exists(out_, ec)) {
        if (!fs::is_directory(out_, ec)) throw RecordError(out_.string() + ": exists and is not a folder");
        for (const auto& entry : fs::directory_iterator(out_, ec)) {
            const std::string name = entry.path().filename().string();
            // Entries with the leftover prefix are tolerated as well; they are staging folders
            // handled below.
            if (!isRecordingFile(name) && name.rfind(kLeftoverPrefix, 0) != 0)
                throw RecordError(out_.string() + ": the folder holds other files (" + name +
                                  "); record into a new or empty folder");
        }
        if (ec) throw RecordError(out_.string() + ": cannot list the folder: " + ec.message());
    } else {
        if (!fs::create_directory(out_, ec) || ec)
            throw RecordError(out_.string() + ": cannot create the folder: " + ec.message());
        createdOut_ = true;
    }
    removeStaleRecordings(out_);
    staging_ = out_ / (kLeftoverPrefix + std::to_string(currentProcessId()));
    // Clears a staging folder left by an earlier run that had the same process id, so numbering
    // starts on an empty folder.
    fs::remove_all(staging_, ec);
    if (!fs::create_directory(staging_, ec) || ec) {
        const std::string cause = ec.message();
        // A constructor that throws gets no destructor call, so cleanup happens here; the cause is
        // taken before discard() can change errno or ec.
        discard();
        throw RecordError(staging_.string() + ": cannot create the folder: " + cause);
    }
    if (!wav_.open(staging_ / "music.wav")) {
        const std::string cause = errnoText();
        discard();
        throw RecordError((out_ / "music.wav").string() + ": " + cause);
    }
}

PngFolderSink::~PngFolderSink() {
    if (!done_) discard();
}

void PngFolderSink::video(const std::uint8_t* rgb) {
    const fs::path path = staging_ / frameName(frames_);
    std::FILE* file = platform::openFile(path, "wb");
    // Errors name the final path in OUT, not the staging path.
    if (!file) throw RecordError(writeFailure(out_ / frameName(frames_), errnoText()));
    std::string cause;
    // Cleared so that a nonzero errno after a failed encode marks a system error, such as a full
    // disk.
    errno = 0;
    bool ok = writePng(file, rgb, size_.width, size_.height, 1, cause);
    if (!ok && errno != 0) cause = errnoText();  // the system's reason, not the encoder's "Write Error"
    if (std::fclose(file) != 0 && ok) ok = false, cause = errnoText();
    if (!ok) throw RecordError(writeFailure(out_ / frameName(frames_), cause));
    // Counted only after the file is complete, so names run 000000.png, 000001.png, ... without
    // gaps.
    ++frames_;
}

void PngFolderSink::audio(const std::int16_t* stereo, std::size_t frames) {
    if (!wav_.write(stereo, frames)) throw RecordError(writeFailure(out_ / "music.wav", errnoText()));
}

void PngFolderSink::finish() {
    // music.wav is completed before OUT is touched, so a failure here leaves an earlier recording
    // in place.
    if (!wav_.close()) {
        const std::string cause = writeFailure(out_ / "music.wav", errnoText());
        discard();
        throw RecordError(cause);
    }
    std::error_code ec;
    // An earlier recording in the folder gives way to this one.
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(out_, ec))
        if (isRecordingFile(entry.path().filename().string())) old.push_back(entry.path());
    // Only names isRecordingFile accepts are removed, and only once the new recording is complete.
    for (const auto& p : old) fs::remove(p, ec);
    for (const auto& entry : fs::directory_iterator(staging_, ec)) {
        fs::rename(entry.path(), out_ / entry.path().filename(), ec);
        if (ec) {
            const std::string cause = out_.string() + ": cannot move the frames into place: " + ec.message();
            discard();
            throw RecordError(cause);
        }
    }
    fs::remove_all(staging_, ec);
    done_ = true;
}

void PngFolderSink::discard() {
    std::error_code ec;
    // Closes music.wav so the file is released before its folder is removed.
    wav_.close();
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    if (createdOut_) {
        fs::remove(out_, ec);  // only if empty: files moved in by a finish stay
        createdOut_ = false;
    }
    done_ = true;
}

}  // namespace app
