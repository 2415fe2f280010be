/*
 * Stands in for a sound kit's interface. Loading a module resolves its name through the machine's
 * data files and calls the loader to get a backend. The player's information callback is the
 * machine's refresh, so every position query from the show drives one refresh. midasMP is set only
 * while a module plays. Any failure switches to text mode, reports the error and throws
 * ExitRequest.
 */
#include "platform/midas.h"

#include "platform/machine.h"
#include "platform/openmpt_music.h"

namespace platform {

Midas::Midas(Machine& m) : machine_(m) {
    player_.GetInformation = [this](mpInformation** info) {
        // The position comes from the backend only while playing; otherwise the last info_ is
        // reported again.
        if (backend_ && playing_) backend_->position(info_);
        *info = &info_;
        // The refresh runs inside the show's own information call, which gives onRefresh, key
        // delivery and tracing their timing.
        machine_.refresh(info_);
        return 0;
    };
}

void Midas::fail(const std::string& message) {
    machine_.vga.setMode(0x03);
    machine_.reportError("demo33: sound kit: " + message);
    throw ExitRequest{kFailureExitCode};
}

void Midas::midasSetDefaults() { midasSDNumber = -1; }

void Midas::midasInit() { initialised_ = true; }

mpModule* Midas::midasLoadModule(const char* fileName, ModulePlayerKind, void*) {
    if (!loader) fail(std::string(fileName) + ": no module player available");
    auto path = machine_.files.resolve(fileName);
    try {
        backend_ = loader(path, midasSDNumber == kNoSoundDevice);
    } catch (const std::exception& e) {  // MusicError, or the module library giving up
        // fail throws, so after a loader error backend_ keeps its previous value and module_ is
        // not replaced.
        fail(e.what());
    }
    module_ = std::make_unique<mpModule>(mpModule{path});
    return module_.get();
}

void Midas::midasPlayModule(mpModule*, int) {
    // Information starts from zero, so no position from an earlier module is reported.
    info_ = mpInformation{};
    if (backend_) backend_->play();
    playing_ = true;
    midasMP = &player_;
}

bool Midas::playFrom(const MusicPlace& place, const mpInformation& info) {
    SteeredMusic* music = steered();
    // Only a steered backend can resume from a place. A false return leaves info_, playing_ and
    // midasMP as they were.
    if (!music || !music->playFrom(place)) return false;
    info_ = info;
    info_.chans = nullptr;
    playing_ = true;
    midasMP = &player_;
    return true;
}

void Midas::midasStopModule(mpModule*) {
    if (backend_ && playing_) backend_->stop();
    playing_ = false;
    midasMP = nullptr;
}

void Midas::midasFreeModule(mpModule*) {
    backend_.reset();
    module_.reset();
}

void Midas::midasClose() { initialised_ = false; }

}  // namespace platform
