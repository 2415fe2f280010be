// demo33: the show in a window with its music, headless, or rendered to a video.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/os.h"
#include "app/record/run_record.h"
#include "app/run.h"
#include "app/signals.h"
#include "app/timedemo.h"
#include "host/command_line.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    platform::rememberProgramName(argc > 0 ? argv[0] : nullptr);
    app::prepareProcess();
    // The arguments as UTF-8 on every system, so a file named in any language is found.
    std::vector<std::string> arguments = app::programArguments(argc, argv);
    std::vector<const char*> args;
    for (const std::string& a : arguments) args.push_back(a.c_str());
    args.push_back(nullptr);
    app::Options options;
    if (const int code = app::parseCommandLine(static_cast<int>(arguments.size()), args.data(), options, std::cout,
                                               std::cerr, app::Front::Program, app::kQuitRequestsInWords);
        code >= 0)
        return code;
    try {
        if (options.recordOut) return app::runRecord(options);
        if (options.timedemo) return app::runTimedemo(options);
        if (options.makeSnapshots) return app::makeSnapshots(options, std::cout, std::cerr);
        return app::runShow(options, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "demo33: " << e.what() << '\n';
        return 1;
    }
}
