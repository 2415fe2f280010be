// demo33: the show in a window with its music, headless, or rendered to a video.
#include <exception>
#include <iostream>

#include "app/cli.h"
#include "app/record/run_record.h"
#include "app/run.h"
#include "app/timedemo.h"

int main(int argc, char** argv) {
    app::Options options;
    if (const int code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr); code >= 0) return code;
    try {
        if (options.recordOut) return app::runRecord(options);
        if (options.timedemo) return app::runTimedemo(options);
        return app::runShow(options, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "demo33: " << e.what() << '\n';
        return 1;
    }
}
