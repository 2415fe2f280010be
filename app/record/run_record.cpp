#include "app/record/run_record.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "app/os.h"
#include "app/record/frame_sink.h"
#include "app/record/recorder.h"
#include "app/signals.h"
#include "host/session.h"
#include "host/stages.h"
#include "platform/machine.h"

namespace app {

namespace {

constexpr int kBadOptionExitCode = 2;  // as for any bad option on the command line
constexpr int kInterruptedExitCode = 130;
constexpr int kRecordFailedExitCode = 1;  // the output could not be written: disk full, ffmpeg failed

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
        checkRecordTarget(out, format, options.overwrite);
    } catch (const RecordError& e) {
        std::cerr << "demo33: " << e.what() << "\n";
        return kBadOptionExitCode;
    }

    Session session(options, nullptr, std::cerr);  // the dots and the closing line are not part of a recording
    session.useSnapshots(false);                   // the audio from a snapshot differs in its first milliseconds
    if (const int failed = session.prepare(); failed != 0) return failed;

    std::unique_ptr<FrameSink> sink;
    try {
        sink = makeFrameSink(out, format, options.fps, options.recordSize, &session.machine().quitRequested);
    } catch (const RecordError& e) {
        std::cerr << "demo33: " << e.what() << "\n";
        return kRecordFailedExitCode;
    }

    // Every frame is drawn with the filter asked for; one it cannot draw at this size (crt with too
    // few rows to a source line, pixel smaller than the picture) is drawn sharp, said once here.
    present::Presenter presenter(options.recordSize.width, options.recordSize.height, options.filter);
    if (!presenter.fallbackReason().empty()) std::cerr << "demo33: " << presenter.fallbackReason() << "\n";
    Recorder recorder(*sink, std::move(presenter), errorsAreTerminal() ? &std::cerr : nullptr);
    // With --start the video begins at the scene: no frame is taken while the show gets there (the
    // Skip stage ends those refreshes), and the music is not handed over then either.
    const auto recordStage =
        session.stages().add(Stage::Record, [&recorder](Refresh& r) { recorder.frame(r.machine, r.info); });
    RunResult result;
    try {
        QuitSignals signals(session.machine().quitRequested, QuitSignals::SecondSignal::KeepCleaningUp);
        result = session.run(session.deterministicLoader(
            [&recorder](const std::int16_t* stereo, std::size_t frames) { recorder.audio(stereo, frames); }));
    } catch (const RecordError& e) {
        recorder.clearProgress();
        sink->discard();
        if (!session.traceWritten()) {  // the failed trace ended a wait on ffmpeg
            std::cerr << "demo33: " << out << " was not written\n";
            return kRecordFailedExitCode;
        }
        if (session.machine().quitRequested.load()) {  // the signal ended a wait on ffmpeg
            std::cerr << "demo33: recording interrupted; " << out << " was not written\n";
            return kInterruptedExitCode;
        }
        std::cerr << "demo33: " << e.what() << "\n";
        return kRecordFailedExitCode;
    }
    recorder.clearProgress();

    if (result.showCode != 0) {
        sink->discard();
        std::cout << session.consoleText() << std::flush;
        std::cerr << "demo33: the show stopped with exit code " << result.showCode << "; " << out
                  << " was not written\n";
        return result.showCode;
    }
    if (!result.traceWritten) {
        sink->discard();
        std::cerr << "demo33: " << out << " was not written\n";
        return kRecordFailedExitCode;
    }
    if (result.quitRequested) {
        sink->discard();
        std::cerr << "demo33: recording interrupted; " << out << " was not written\n";
        return kInterruptedExitCode;
    }
    try {
        sink->finish();
    } catch (const RecordError& e) {
        if (session.machine().quitRequested.load()) {
            std::cerr << "demo33: recording interrupted; " << out << " was not written\n";
            return kInterruptedExitCode;
        }
        std::cerr << "demo33: " << e.what() << "\n";
        return kRecordFailedExitCode;
    }
    std::cerr << "demo33: recorded " << recorder.frames() << " frames at " << options.fps << " fps ("
              << clockText(static_cast<double>(recorder.frames()) / options.fps) << ") to "
              << sink->destination().string() << "\n";
    return 0;
}

}  // namespace app
