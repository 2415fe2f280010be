// --record and --timedemo: the show in deterministic mode with no window, as fast as the
// machine allows.
#include "app/record.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/recorder.h"
#include "app/setup.h"
#include "app/timedemo.h"
#include "demo33/show.h"
#include "platform/machine.h"
#include "platform/openmpt_music.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr int kBadOptionExitCode = 2;  // as for any bad option on the command line
constexpr int kInterruptedExitCode = 130;

// Ctrl+C and SIGTERM ask the show to leave at its next refresh, as in the window.
std::atomic<platform::Machine*> signalTarget{nullptr};

void onQuitSignal(int) {
    if (platform::Machine* m = signalTarget.load()) m->quitRequested.store(true);
}

class QuitOnSignals {
public:
    explicit QuitOnSignals(platform::Machine& machine) {
        signalTarget.store(&machine);
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~QuitOnSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        signalTarget.store(nullptr);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    struct sigaction oldInt_ {}, oldTerm_ {};
};

// The data files as every host finds them, the module checked before anything starts, and the
// trace. Returns false (having said why) when the show cannot run.
struct Host {
    std::ostringstream console;  // the dots and the closing line are not part of a recording
    platform::Machine machine;
    platform::TraceWriter trace;
    std::vector<std::uint8_t> module;

    explicit Host(const Options& o) : machine(platform::MachineConfig{o.emsPages, &console, &std::cerr}) {
        configureFiles(machine.files, o);
    }

    // Returns 0, or the exit code after saying why the show cannot run.
    int prepare(const Options& o) {
        if (const int code = checkFiles(machine.files, module, std::cerr); code != 0) return code;
        return openTrace(machine, trace, o, std::cerr);
    }

    // When the show fails, what it wrote to the screen (a memory manager report, say) is part
    // of the explanation.
    void showConsole() {
        std::string text = console.str();
        if (text.empty()) return;
        if (text.back() != '\n') text += '\n';
        std::cout << text << std::flush;
    }

    std::unique_ptr<platform::DeterministicMusic> music(int fps) const {
        return std::make_unique<platform::DeterministicMusic>(module, fps);
    }
};

std::string clockText(double seconds) {
    const auto s = static_cast<long long>(seconds * 100 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", s / 6000, (s / 100) % 60, s % 100);
    return buf;
}

}  // namespace

int runRecord(const Options& options) {
    const std::string out = options.recordOut.value_or("");
    RecordFormat format;
    try {
        format = recordFormat(out);
        checkRecordSettings(format, options.fps, options.recordSize);
    } catch (const RecordError& e) {
        std::cerr << "demo33: " << e.what() << "\n";
        return kBadOptionExitCode;
    }

    Host host(options);
    if (const int failed = host.prepare(options); failed != 0) return failed;

    std::unique_ptr<FrameSink> sink;
    try {
        sink = makeFrameSink(out, format, options.fps, options.recordSize);
    } catch (const RecordError& e) {
        std::cerr << "demo33: " << e.what() << "\n";
        return 1;
    }

    platform::Machine& m = host.machine;
    Recorder recorder(m, *sink, options.recordSize, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    const int fps = options.fps;
    m.midas.loader = [&](const fs::path&, bool) -> std::unique_ptr<platform::MusicBackend> {
        auto music = host.music(fps);
        music->audioSink = [&recorder](const std::int16_t* stereo, std::size_t frames) {
            recorder.audio(stereo, frames);
        };
        return music;
    };

    int code = 0;
    {
        QuitOnSignals signals(m);
        demo33::Show show(m);
        try {
            code = show.run(options.showArgs);
        } catch (const RecordError& e) {
            recorder.clearProgress();
            sink->discard();
            std::cerr << "demo33: " << e.what() << "\n";
            return 1;
        }
    }
    recorder.clearProgress();
    const bool traced = closeTrace(host.trace, options, std::cerr);

    if (code != 0) {
        sink->discard();
        host.showConsole();
        std::cerr << "demo33: the show stopped with exit code " << code << "; " << out << " was not written\n";
        return code;
    }
    if (m.quitRequested.load()) {
        sink->discard();
        std::cerr << "demo33: recording interrupted; " << out << " was not written\n";
        return kInterruptedExitCode;
    }
    if (!traced) {
        sink->discard();
        std::cerr << "demo33: " << out << " was not written\n";
        return 1;
    }
    try {
        sink->finish();
    } catch (const RecordError& e) {
        std::cerr << "demo33: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "demo33: recorded " << recorder.frames() << " frames at " << fps << " fps ("
              << clockText(static_cast<double>(recorder.frames()) / fps) << ") to " << sink->destination().string()
              << "\n";
    return 0;
}

int runTimedemo(const Options& options) {
    Host host(options);
    if (const int failed = host.prepare(options); failed != 0) return failed;

    platform::Machine& m = host.machine;
    Timedemo timedemo(m, options.fps);
    const int fps = options.fps;
    m.midas.loader = [&](const fs::path&, bool) { return timedemo.timed(host.music(fps)); };

    int code = 0;
    {
        QuitOnSignals signals(m);
        demo33::Show show(m);
        code = show.run(options.showArgs);
    }
    const bool traced = closeTrace(host.trace, options, std::cerr);
    if (code != 0) {
        host.showConsole();
        std::cerr << "demo33: the show stopped with exit code " << code << "\n";
        return code;
    }
    if (!traced) return 1;
    timedemo.print(std::cout);
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        std::cout << "peak resident size " << (usage.ru_maxrss + 512) / 1024 << " MB\n";  // ru_maxrss is in KB
    if (m.quitRequested.load()) {
        std::cout << "(interrupted: the times cover the part that was played)\n";
        return kInterruptedExitCode;
    }
    return 0;
}

}  // namespace app
