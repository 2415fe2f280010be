#pragma once
// What the language run time gave every unit: the random generator, Halt and the
// run-time error exit. The show's units derive from System, so these names are in scope
// in every procedure as they were in the original program.
#include <cstdint>
#include <string>

namespace platform {

class Machine;

// Thrown to end the show: carries the process exit code. The driver's entry catches it,
// so a test can run the whole show in-process and read the code.
struct ExitRequest {
    int code = 0;
};

class System {
public:
    explicit System(Machine& m) : machine(m) {}

    Machine& machine;

    // The generator state; 0 at start and never taken from the clock.
    std::uint32_t RandSeed = 0;

    // 0..n - 1: RandSeed := RandSeed * 134,775,813 + 1 (mod 2^32), result (RandSeed * n) div 2^32.
    std::uint32_t Random(std::uint32_t n) {
        RandSeed = RandSeed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandSeed) * n) >> 32);
    }

    // Ends the process with the given exit code.
    [[noreturn]] void Halt(int code);
    // Ends the process with a run-time error: prints the message and exits with the error number
    // (2 file not found, 100 disk read error, 101 disk write error, 203 heap overflow, ...).
    [[noreturn]] void RunError(int number, const std::string& message);
};

}  // namespace platform
