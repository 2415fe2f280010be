/*
 * Both exits throw ExitRequest instead of ending the process; RunError first reports its message
 * through the machine.
 */
#include "platform/system.h"

#include "platform/machine.h"

namespace platform {

void System::Halt(int code) { throw ExitRequest{code}; }

void System::RunError(int number, const std::string& message) {
    machine.reportError("Runtime error " + std::to_string(number) + ": " + message);
    throw ExitRequest{number};
}

}  // namespace platform
