#include "platform/machine.h"

#include <vector>

namespace platform {

Machine::Machine(const MachineConfig& config)
    : emm(memory, config.emsFreePages), console(*config.console), errors_(config.errors) {}

void Machine::refresh(const mpInformation& info) {
    if (onRefresh) onRefresh(*this, info);
    keys.deliverPending();
    if (trace) trace->line(refreshCount, info.pos, info.row, screenHash(), dacHash(), scene);
    ++refreshCount;
}

std::uint64_t Machine::screenHash() const {
    std::vector<std::uint8_t> pic(Vga::kPixels);
    vga.picture(pic.data());
    return fnv1a64(pic.data(), pic.size());
}

std::uint64_t Machine::dacHash() const { return fnv1a64(dac.table().data(), dac.table().size()); }

void Machine::reportError(const std::string& message) {
    *errors_ << message << std::endl;
}

}  // namespace platform
