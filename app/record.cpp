#include "app/record.h"

#include <iostream>

namespace app {

int runRecord(const Options&) {
    std::cerr << "demo33: recording is not available in this build\n";
    return 1;
}

int runTimedemo(const Options&) {
    std::cerr << "demo33: --timedemo is not available in this build\n";
    return 1;
}

std::string saveScreenshot(const platform::Machine&, std::string& error) {
    error = "screenshots are not available in this build";
    return {};
}

}  // namespace app
