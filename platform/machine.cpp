/*
 * Wires the machine's parts together and runs the work of each music refresh: the session
 * callback, then key delivery, then an optional trace line. Each trace line holds the position,
 * screen and palette hashes and the scene. Setting text mode 03h starts a fresh console line, and
 * no trace lines are written until startTrace has written the header and set trace.
 */
#include "platform/machine.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

Machine::Machine(const MachineConfig& config)
    : emm(memory, config.emsFreePages), console(*config.console), errors_(config.errors) {
    vga.onModeSet = [this](std::uint8_t mode) {
        if (mode == 0x03) console.startLine();
    };
}

void Machine::refresh(const mpInformation& info) {
    if (onRefresh) onRefresh(*this, info);
    keys.deliverPending();
    // The line carries the count from before this refresh's increment.
    if (trace) trace->line(refreshCount, info.pos, info.row, screenHash(), dacHash(), scene);
    ++refreshCount;
}

namespace {
std::string describeFile(const DataFiles& files, const std::string& name) {
    const auto path = files.resolve(name);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // file_size reports failure through ec rather than throwing, so an unresolved or unreadable
    // name still gets a header entry, marked missing.
    return path.string() + (ec ? std::string(" (missing)") : " (" + std::to_string(size) + " bytes)");
}
}  // namespace

void Machine::startTrace(TraceWriter& writer, int fps, const std::string& clock, const std::string& archiveName,
                         const std::string& moduleName) {
    writer.comment("data " + describeFile(files, archiveName) + ", music " + describeFile(files, moduleName) +
                   ", fps " + std::to_string(fps) + ", " + clock);
    writer.comment("k pos row screen dac scene");
    trace = &writer;
}

std::uint64_t Machine::screenHash() const {
    // This hashes the rendered picture of Vga::kPixels bytes, not the raw plane contents, so two
    // states that display the same image hash alike.
    std::vector<std::uint8_t> pic(Vga::kPixels);
    vga.picture(pic.data());
    return fnv1a64(pic.data(), pic.size());
}

std::uint64_t Machine::dacHash() const { return fnv1a64(dac.table().data(), dac.table().size()); }

void Machine::reportError(const std::string& message) { *errors_ << message << std::endl; }

}  // namespace platform
