#pragma once
// The PC under the show: memory, VGA and DAC, the expanded memory manager, the keyboard
// port, the console, the data files and the sound kit. A session (host/session.h) builds one,
// sets its music loader and its refresh callback, and hands it to the show; a test of the show
// may drive a bare one the same way.
#include <atomic>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/dac.h"
#include "platform/ems.h"
#include "platform/files.h"
#include "platform/keyport.h"
#include "platform/memory.h"
#include "platform/midas.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace platform {

struct MachineConfig {
    std::uint16_t emsFreePages = 256;  // free 16 KB pages the manager reports
    std::ostream* console = &std::cout;
    std::ostream* errors = &std::cerr;
};

class Machine {
public:
    explicit Machine(const MachineConfig& config = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory memory;
    Dac dac;
    Vga vga{dac};
    Emm emm;
    KeyPort keys;
    Console console;
    DataFiles files;
    Midas midas{*this};

    // Called by the player at every music information refresh, after the position is known:
    // onRefresh runs first (the session's stages: host/stages.h), then queued key bytes are
    // delivered (raising IRQ 1) and the trace line is written.
    void refresh(const mpInformation& info);
    // The one refresh callback: set by the session that owns the machine, or by a test that
    // drives a bare machine.
    std::function<void(Machine&, const mpInformation&)> onRefresh;

    // Set from any thread (window closed, Ctrl+C, SIGTERM); the show runs its abort path at
    // the next refresh.
    std::atomic<bool> quitRequested{false};

    std::string scene;               // the running scene's procedure name
    std::uint64_t refreshCount = 0;  // refreshes so far
    TraceWriter* trace = nullptr;

    // Writes the trace's header and sends every following refresh to `writer`. The header names
    // the show's archive and module (`archiveName`, `moduleName`: the bare names the show opens,
    // resolved through `files`) with their sizes, then the frame rate and the clock.
    void startTrace(TraceWriter& writer, int fps, const std::string& clock, const std::string& archiveName,
                    const std::string& moduleName);

    void picture(std::uint8_t* out) const { vga.picture(out); }
    std::uint64_t screenHash() const;
    std::uint64_t dacHash() const;

    void reportError(const std::string& message);

private:
    std::ostream* errors_;
};

}  // namespace platform
