#pragma once
// The command line: every option of the program, defined once here; its help text is the
// documentation the README repeats.
#include <ostream>

#include "host/options.h"

namespace app {

// Parses argv into `options`. Returns -1 to go on, or the exit code to end with at once
// (0 after --help or --version, 2 after a bad option, with its message on `errors`).
int parseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& errors);

}  // namespace app
