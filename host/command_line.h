#pragma once
// The command line: every option of the program, defined once in one table (command_line.cpp)
// with its form, its help text and whether the web page can use it. The native program and the
// page's module both parse with this code, so the two take exactly the same grammar; the page
// turns its query string into these arguments (`?name=value` -> `--name=value`, `?name` ->
// `--name`, `nosound` -> the show's parameter) and gets its messages in its own terms.
#include <ostream>
#include <string_view>

#include "host/options.h"

namespace app {

// Who reads the arguments: the program (messages "demo33: --fps ...") or the web page (messages
// naming the query parameter, "fps ...", and refusing what a browser cannot do).
enum class Front { Program, Page };

// Parses argv into `options`. Returns -1 to go on, or the exit code to end with at once: 0 after
// --help or --version (written to `out`), 2 after a bad option (one line on `errors`).
// `quitRequests` names, for the help, what asks the program to leave on this system besides Esc
// and the window ("Ctrl+C, SIGTERM or SIGHUP").
int parseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out, std::ostream& errors,
                     Front front = Front::Program, std::string_view quitRequests = "Ctrl+C");

}  // namespace app
