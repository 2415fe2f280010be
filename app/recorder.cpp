/*
 * Turns a recording target into output. recordFormat() picks PNG frames, .mp4 or .mkv from the
 * name, checkRecordSettings() bounds rate and size, and makeFrameSink() builds the matching sink.
 * A sink takes video() once per frame and audio() in between, then finish() puts the result in
 * place or discard() removes what was written; the destructors discard when neither has.
 * PngFolderSink stages PNGs and a WAV in a hidden folder inside the target. FfmpegSink streams raw
 * pictures and samples over pipes to a child ffmpeg. Recorder hooks a machine's refreshes to a
 * sink.
 */
#include "app/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/png_writer.h"
#include "platform/machine.h"

extern char** environ;

namespace app {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string errnoText() { return std::strerror(errno); }

// "OUT/" names the folder OUT.
fs::path withoutTrailingSlash(const std::string& out) {
    // Strips every trailing slash but keeps a lone slash: out// becomes out.
    std::string s = out;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

}  // namespace

// Decides in order. A trailing slash or an existing folder means frames; then comes the
// case-insensitive extension, so Show.MP4 gives Mp4. A listed video extension is refused, and any
// other name, such as clips, means a folder of frames.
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

// Throws for the first rule broken. 641x480 passes for .mkv and for frames, but not for .mp4,
// which needs both sides even.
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

// ---------------------------------------------------------------------------------------------

namespace {

void put16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The 44-byte header of a PCM WAV file holding `frames` stereo 16-bit frames.
std::array<char, 44> wavHeader(std::uint64_t frames) {
    // The cap keeps 36 + data within 32 bits, so very long audio gets a clamped size rather than a
    // wrapped one.
    const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::array<char, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + data);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);  // PCM
    put16(h.data() + 22, 2);
    put32(h.data() + 24, kRecordSampleRate);
    put32(h.data() + 28, kRecordSampleRate * 4);
    put16(h.data() + 32, 4);
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, data);
    return h;
}

}  // namespace

bool WavWriter::open(const fs::path& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    frames_ = 0;
    if (!out_) return false;
    const auto h = wavHeader(0);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
    return static_cast<bool>(out_);
}

bool WavWriter::write(const std::int16_t* stereo, std::size_t frames) {
    char buf[4096];
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min<std::size_t>(frames - done, sizeof buf / 4);
        for (std::size_t i = 0; i < 2 * n; ++i) put16(buf + 2 * i, static_cast<std::uint16_t>(stereo[2 * done + i]));
        out_.write(buf, static_cast<std::streamsize>(4 * n));
        done += n;
    }
    frames_ += frames;
    return static_cast<bool>(out_);
}

bool WavWriter::close() {
    if (!out_.is_open()) return true;
    const auto h = wavHeader(frames_);
    // Rewrites the header in place with the counted frames. A failed stream, from this or any
    // earlier write, makes the result false.
    out_.seekp(0);
    out_.write(h.data(), static_cast<std::streamsize>(h.size()));
    out_.close();
    return !out_.fail();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The names a recording leaves in its folder: music.wav, or exactly six digits then .png. So
// 000042.png counts, and 42.png or frame1.png do not.
bool isRecordingFile(const std::string& name) {
    if (name == "music.wav") return true;
    if (name.size() != 10 || name.compare(6, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
}

// Staging folders are this prefix plus a process id; they are the only other entries tolerated in
// an existing target.
constexpr char kStagingPrefix[] = ".demo33-recording-";

}  // namespace

std::string PngFolderSink::frameName(std::uint64_t n) {
    char name[32];
    // Zero-padded to six digits: frame 0 is 000000.png, frame 1234 is 001234.png.
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(n));
    return name;
}

// An existing target is accepted only if it holds nothing but recording files and staging folders.
// A missing one is created and marked so discard() can remove it again. Everything is then written
// into a per-process staging folder inside it.
PngFolderSink::PngFolderSink(fs::path out, Size size) : out_(withoutTrailingSlash(out.string())), size_(size) {
    std::error_code ec;
    if (fs::exists(out_, ec)) {
        if (!fs::is_directory(out_, ec)) throw RecordError(out_.string() + ": exists and is not a folder");
        for (const auto& entry : fs::directory_iterator(out_, ec)) {
            const std::string name = entry.path().filename().string();
            if (!isRecordingFile(name) && name.rfind(kStagingPrefix, 0) != 0)
                throw RecordError(out_.string() + ": the folder holds other files (" + name +
                                  "); record into a new or empty folder");
        }
        if (ec) throw RecordError(out_.string() + ": cannot list the folder: " + ec.message());
    } else {
        if (!fs::create_directory(out_, ec) || ec)
            throw RecordError(out_.string() + ": cannot create the folder: " + ec.message());
        createdOut_ = true;
    }
    staging_ = out_ / (kStagingPrefix + std::to_string(::getpid()));
    // A staging folder left by an earlier process with the same id is cleared first.
    fs::remove_all(staging_, ec);
    if (!fs::create_directory(staging_, ec) || ec) {
        const std::string cause = ec.message();
        // A throwing constructor never runs the destructor, so discard() undoes the created
        // folders here.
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
    // Frames go straight into the staging folder, but errors name the path the frame would have in
    // the target.
    const fs::path path = staging_ / frameName(frames_);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw RecordError((out_ / frameName(frames_)).string() + ": " + errnoText());
    std::string cause;
    bool ok = writePng(file, rgb, size_.width, size_.height, 1, cause);
    if (std::fclose(file) != 0 && ok) ok = false, cause = errnoText();
    if (!ok) throw RecordError((out_ / frameName(frames_)).string() + ": " + cause);
    ++frames_;
}

void PngFolderSink::audio(const std::int16_t* stereo, std::size_t frames) {
    if (!wav_.write(stereo, frames)) throw RecordError((out_ / "music.wav").string() + ": " + errnoText());
}

// Completes the WAV header, deletes the earlier recording's files from the target, then moves the
// staged files in. The old recording goes only once the new one is complete in staging.
void PngFolderSink::finish() {
    if (!wav_.close()) {
        const std::string cause = errnoText();
        discard();
        throw RecordError((out_ / "music.wav").string() + ": " + cause);
    }
    std::error_code ec;
    // An earlier recording in the folder gives way to this one.
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(out_, ec))
        if (isRecordingFile(entry.path().filename().string())) old.push_back(entry.path());
    for (const auto& p : old) fs::remove(p, ec);
    for (const auto& entry : fs::directory_iterator(staging_, ec)) {
        fs::rename(entry.path(), out_ / entry.path().filename(), ec);
        // Files already moved stay in the target; discard() removes the rest with the staging
        // folder.
        if (ec) {
            const std::string cause = out_.string() + ": cannot move the frames into place: " + ec.message();
            discard();
            throw RecordError(cause);
        }
    }
    fs::remove_all(staging_, ec);
    done_ = true;
}

// Also reached from the constructor and from failed finish() calls. The target goes only if this
// sink created it. Marking the sink done leaves the destructor nothing to do.
void PngFolderSink::discard() {
    std::error_code ec;
    wav_.close();
    if (!staging_.empty()) fs::remove_all(staging_, ec);
    if (createdOut_) {
        fs::remove(out_, ec);  // only if empty: files moved in by a finish stay
        createdOut_ = false;
    }
    done_ = true;
}

// ---------------------------------------------------------------------------------------------

fs::path findProgram(const std::string& program) {
    // Searches each colon-separated PATH entry in order for an executable regular file. An empty
    // entry means the current folder, so /usr/bin::/bin tries /usr/bin, then ., then /bin. With no
    // PATH at all the result is empty.
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

// Writes all of `size` bytes; false with errno set on failure.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // Partial writes continue where they stopped and EINTR retries. Any other error returns
        // false, with errno left from write().
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor number of 10 or more, close-on-exec, so the child's 0..4 can be set up without
// one dup2 overwriting another's source.
int highDescriptor(int fd) {
    // F_DUPFD_CLOEXEC takes the lowest free number of at least 10; the original is closed either
    // way.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

}  // namespace

// ffmpeg and the threads that feed it: the frames are written by the show's thread, the audio
// by a thread of its own from a queue (so ffmpeg may read the two pipes in any order without
// ever waiting for data that is stuck behind a blocked write), and a third thread collects
// what ffmpeg says on its error output, for the message when it fails.
struct FfmpegSink::Process {
    pid_t pid = -1;
    int video = -1;
    int audio = -1;
    int errors = -1;
    // The SIGPIPE handling in force before the sink changed it. wait() restores it only when
    // pipeSignalSet says it was replaced.
    struct sigaction oldPipe {};
    bool pipeSignalSet = false;

    std::thread errorReader;
    std::mutex errorMutex;
    std::string errorText;

    std::thread audioWriter;
    std::mutex audioMutex;
    std::condition_variable audioReady;
    // Audio waiting for the writer thread, in chunks of about 32768 samples; audioClosing and
    // audioFailed share its mutex.
    std::deque<std::vector<std::int16_t>> audioQueue;
    bool audioClosing = false;
    bool audioFailed = false;

    void readErrors() {
        char buf[1024];
        for (;;) {
            const ssize_t n = ::read(errors, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // Ends on end-of-file, once every copy of the pipe's write end is closed, or on a read
            // error.
            if (n <= 0) break;
            std::lock_guard lock(errorMutex);
            errorText.append(buf, static_cast<std::size_t>(n));
            // Only the last 8192 bytes are kept, enough for ffmpeg's closing messages.
            if (errorText.size() > 8192) errorText.erase(0, errorText.size() - 8192);
        }
    }

    void writeAudio() {
        for (;;) {
            std::vector<std::int16_t> chunk;
            {
                std::unique_lock lock(audioMutex);
                audioReady.wait(lock, [&] { return !audioQueue.empty() || audioClosing; });
                // Leaves only when closing with the queue empty, so everything queued before
                // closeInputs(false) is written. The pipe is then closed, giving ffmpeg
                // end-of-file on its audio input.
                if (audioQueue.empty()) break;
                chunk = std::move(audioQueue.front());
                audioQueue.pop_front();
            }
            // The write happens outside the lock, so pushAudio() never waits on ffmpeg. After a
            // failure, later chunks are still taken and dropped, so the queue keeps emptying.
            if (!audioFailed && !writeAll(audio, chunk.data(), chunk.size() * sizeof(std::int16_t))) {
                std::lock_guard lock(audioMutex);
                audioFailed = true;
            }
        }
        ::close(audio);
        audio = -1;
    }

    void pushAudio(const std::int16_t* stereo, std::size_t frames) {
        {
            std::lock_guard lock(audioMutex);
            // Samples are appended to the last chunk until it holds 32768. Pushes of 1470 frames
            // make 32340 samples after eleven; the twelfth brings it to 35280, so the thirteenth
            // starts a new chunk.
            if (audioQueue.empty() || audioQueue.back().size() >= 32768) audioQueue.emplace_back();
            auto& back = audioQueue.back();
            back.insert(back.end(), stereo, stereo + 2 * frames);
        }
        audioReady.notify_one();
    }

    // Ends the feeding: the video pipe closes, the audio queue drains (or is dropped) and closes.
    void closeInputs(bool dropAudio) {
        // Closing the video pipe gives ffmpeg end-of-file on its video input.
        if (video >= 0) ::close(video), video = -1;
        if (audioWriter.joinable()) {
            {
                std::lock_guard lock(audioMutex);
                audioClosing = true;
                // Dropping clears only what is still queued; a chunk already being written
                // finishes or fails.
                if (dropAudio) audioQueue.clear();
            }
            audioReady.notify_one();
            audioWriter.join();
        }
    }

    // Waits for ffmpeg to exit; true when it succeeded.
    bool wait() {
        int status = 0;
        bool ok = false;
        if (pid > 0) {
            // Retried on EINTR. Success means a normal exit with status 0, so death by a signal
            // counts as failure.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            pid = -1;
        }
        // The error reader ends once the child's end of the error pipe is closed, which its exit
        // ensures.
        if (errorReader.joinable()) errorReader.join();
        if (errors >= 0) ::close(errors), errors = -1;
        if (pipeSignalSet) ::sigaction(SIGPIPE, &oldPipe, nullptr), pipeSignalSet = false;
        return ok;
    }

    std::string messages() {
        std::lock_guard lock(errorMutex);
        std::string text = errorText;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
};

// Locates ffmpeg, checks the output's folder, builds the command, creates three pipes, spawns
// ffmpeg on them, ignores SIGPIPE and starts the two threads. Each failure before the spawn closes
// what it opened and throws.
FfmpegSink::FfmpegSink(fs::path out, RecordFormat format, int fps, Size size)
    : out_(std::move(out)),
      frameBytes_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3),
      process_(std::make_unique<Process>()) {
    const fs::path ffmpeg = findProgram("ffmpeg");
    if (ffmpeg.empty())
        throw RecordError("ffmpeg is not installed (it is not on PATH), and recording " + out_.string() +
                          " needs it: install it (Debian: apt install ffmpeg), or record numbered PNG frames "
                          "and music.wav into a folder instead: --record " +
                          (out_.parent_path() / out_.stem()).string() + "/");
    const fs::path dir = out_.has_parent_path() ? out_.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw RecordError(out_.string() + ": the folder " + dir.string() + " does not exist");
    // ffmpeg writes to a hidden name beside the output, which finish() renames onto it:
    // clips/show.mp4 from process 4242 goes to clips/.show.mp4.partial-4242.
    temp_ = dir / ("." + out_.filename().string() + ".partial-" + std::to_string(::getpid()));

    // Descriptor 3 carries rgb24 pictures of exactly the given size and rate. Descriptor 4 carries
    // signed 16-bit little-endian stereo at kRecordSampleRate. -y lets ffmpeg replace an old
    // temporary file.
    std::vector<std::string> args = {
        ffmpeg.string(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        // Both inputs are raw with every parameter given: ffmpeg must not read ahead to study
        // them, since while it opens one pipe the other is not read, and the show can only go
        // on producing audio as long as its frames are taken.
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "rawvideo", "-pixel_format", "rgb24",
        "-video_size", std::to_string(size.width) + "x" + std::to_string(size.height),
        "-framerate", std::to_string(fps), "-i", "pipe:3",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "s16le", "-ar", std::to_string(kRecordSampleRate), "-ac", "2", "-i", "pipe:4",
        "-map", "0:v", "-map", "1:a"};
    if (format == RecordFormat::Mp4) {
        for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a",
                              "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"})
            args.emplace_back(a);
    } else {
        for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"})
            args.emplace_back(a);
    }
    args.push_back(temp_.string());

    Process& p = *process_;
    int videoPipe[2], audioPipe[2], errorPipe[2];
    // Every end is close-on-exec, so the child keeps only what the file actions dup2 onto 2, 3 and
    // 4; dup2 clears that flag on the copy.
    if (::pipe2(videoPipe, O_CLOEXEC) != 0) throw RecordError("cannot start ffmpeg: " + errnoText());
    if (::pipe2(audioPipe, O_CLOEXEC) != 0) {
        ::close(videoPipe[0]), ::close(videoPipe[1]);
        throw RecordError("cannot start ffmpeg: " + errnoText());
    }
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        for (int fd : {videoPipe[0], videoPipe[1], audioPipe[0], audioPipe[1]}) ::close(fd);
        throw RecordError("cannot start ffmpeg: " + errnoText());
    }
    int childEnds[3] = {highDescriptor(videoPipe[0]), highDescriptor(audioPipe[0]), highDescriptor(errorPipe[1])};
    p.video = highDescriptor(videoPipe[1]);
    p.audio = highDescriptor(audioPipe[1]);
    p.errors = highDescriptor(errorPipe[0]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdin and stdout use /dev/null, stderr feeds the error pipe, and 3 and 4 are
    // the read ends of the video and audio pipes.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, childEnds[2], 2);
    posix_spawn_file_actions_adddup2(&actions, childEnds[0], 3);
    posix_spawn_file_actions_adddup2(&actions, childEnds[1], 4);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // ffmpeg gets a process group of its own: Ctrl+C in the terminal is for the show, which then
    // stops the recording itself, and must not end ffmpeg behind its back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = ::posix_spawn(&p.pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends at once. Once ffmpeg exits, the error reader then sees
    // end-of-file and the writers get EPIPE.
    for (int fd : childEnds) ::close(fd);
    if (spawned != 0) {
        p.pid = -1;
        for (int* fd : {&p.video, &p.audio, &p.errors}) ::close(*fd), *fd = -1;
        throw RecordError("cannot start " + ffmpeg.string() + ": " + std::strerror(spawned));
    }

    // A write to a pipe whose reader has gone must fail with EPIPE, not end this process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // This is process-wide; pipeSignalSet records whether it took effect, so only a replaced
    // setting is restored.
    p.pipeSignalSet = ::sigaction(SIGPIPE, &ignore, &p.oldPipe) == 0;

    // The threads hold a reference to the heap-allocated Process, whose address stays fixed for
    // the sink's life.
    p.errorReader = std::thread([&p] { p.readErrors(); });
    p.audioWriter = std::thread([&p] { p.writeAudio(); });
}

FfmpegSink::~FfmpegSink() {
    if (!done_) discard();
}

// Writes the whole frame on the caller's thread, blocking while ffmpeg does not read. On failure
// it stops ffmpeg, gathers what it printed and discards before throwing.
void FfmpegSink::video(const std::uint8_t* rgb) {
    if (done_) throw RecordError(out_.string() + ": the recording has already ended");
    if (!writeAll(process_->video, rgb, frameBytes_)) {
        const std::string cause = errno == EPIPE ? std::string("ffmpeg stopped reading") : errnoText();
        process_->closeInputs(true);
        process_->wait();
        const std::string said = process_->messages();
        discard();
        throw RecordError(out_.string() + ": " + cause + (said.empty() ? "" : ": " + said));
    }
}

void FfmpegSink::audio(const std::int16_t* stereo, std::size_t frames) {
    if (!done_) process_->pushAudio(stereo, frames);
}

// Closes the inputs without dropping audio, so every queued sample is written, then reaps ffmpeg.
// Only exit status 0 with no failed audio write lets the temporary file be renamed onto the
// output.
void FfmpegSink::finish() {
    if (done_) return;
    Process& p = *process_;
    p.closeInputs(false);
    // Read after closeInputs() has joined the audio thread, so no lock is needed.
    const bool audioOk = !p.audioFailed;
    const bool exited = p.wait();
    std::error_code ec;
    if (exited && audioOk) {
        fs::rename(temp_, out_, ec);
        if (!ec) {
            done_ = true;
            return;
        }
    }
    std::string cause = !exited || !audioOk ? "ffmpeg failed" : "cannot move the video into place: " + ec.message();
    const std::string said = p.messages();
    if (!said.empty()) cause += ": " + said;
    discard();
    throw RecordError(out_.string() + ": " + cause);
}

void FfmpegSink::discard() {
    Process& p = *process_;
    // Killing first means an audio thread blocked in a write fails instead of waiting forever, so
    // closeInputs() can join it.
    if (p.pid > 0) ::kill(p.pid, SIGKILL);
    p.closeInputs(true);
    p.wait();
    std::error_code ec;
    if (!temp_.empty()) fs::remove(temp_, ec);
    done_ = true;
}

std::unique_ptr<FrameSink> makeFrameSink(const std::string& out, RecordFormat format, int fps, Size size) {
    if (format == RecordFormat::Frames) return std::make_unique<PngFolderSink>(fs::path(out), size);
    return std::make_unique<FfmpegSink>(fs::path(out), format, fps, size);
}

// ---------------------------------------------------------------------------------------------

namespace {

std::string clockText(double seconds) {
    // Rounds a non-negative time to whole seconds as m:ss: 125.4 s gives 2:05, and a negative time
    // gives 0:00.
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

std::string ProgressBar::line(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames,
                              std::chrono::duration<double> elapsed) {
    constexpr unsigned kLastPosition = 28;
    // Each position counts as 64 rows, with the row capped at 63: pos 9 row 32 gives (576 + 32) /
    // 1792 ≈ 0.34, so 6 of the 20 cells are filled. The fraction never exceeds 1.
    const double done = std::min(1.0, (pos * 64.0 + std::min(row, 63u)) / (kLastPosition * 64.0));
    constexpr int kBar = 20;
    const int filled = static_cast<int>(done * kBar);
    std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBar - filled), '.') + "]";
    const double seconds = elapsed.count();
    const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    // Shown only past 0.5% and half a second; 10 s at 0.34 done leaves about 19 s.
    const std::string left = done > 0.005 && seconds > 0.5 ? clockText(seconds * (1.0 - done) / done) : "-:--";
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %-9s pos %2u/%u  frame %6llu  %5.0f fps  %s left", bar.c_str(), scene.c_str(),
                  pos, kLastPosition, static_cast<unsigned long long>(frames), fps, left.c_str());
    return buf;
}

void ProgressBar::update(const std::string& scene, unsigned pos, unsigned row, std::uint64_t frames) {
    if (!out_) return;
    const auto now = Clock::now();
    if (!started_) start_ = now, started_ = true;
    // The first call starts the clock; after the first drawing, calls within 100 ms of the last
    // one are skipped.
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    *out_ << '\r' << line(scene, pos, row, frames, now - start_) << "\x1b[K" << std::flush;
    shown_ = true;
}

void ProgressBar::clear() {
    if (out_ && shown_) *out_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

// ---------------------------------------------------------------------------------------------

Recorder::Recorder(platform::Machine& machine, FrameSink& sink, Size size, std::ostream* progress)
    : machine_(machine),
      sink_(sink),
      scaler_(size.width, size.height),
      indices_(platform::Vga::kPixels),
      rgb_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3),
      progress_(progress) {
    // Every machine refresh now becomes a frame. The hook captures this recorder, so the
    // destructor clears it.
    machine_.onRefresh = [this](platform::Machine& m, const platform::mpInformation& info) { frame(m, info); };
}

Recorder::~Recorder() { machine_.onRefresh = nullptr; }

void Recorder::frame(platform::Machine& machine, const platform::mpInformation& info) {
    // Reads the colour indices, scales them with the current DAC table into RGB, and hands the
    // frame to the sink before counting it.
    machine.picture(indices_.data());
    scaler_.scale(indices_.data(), machine.dac.table(), rgb_.data());
    sink_.video(rgb_.data());
    ++frames_;
    progress_.update(machine.scene, info.pos, info.row, frames_);
}

void Recorder::audio(const std::int16_t* stereo, std::size_t frames) {
    sink_.audio(stereo, frames);
    audioFrames_ += frames;
}

}  // namespace app
