// A stand-in for ffmpeg in the tests of the child process, built for the system under test (so
// the same cases run on Linux and, cross-built, on Windows):
//   fake_ffmpeg stuck                      takes nothing and stays for 30 s
//   fake_ffmpeg fails                      says two lines on its error output and exits with 1
//   fake_ffmpeg copies VIDEO AUDIO OUT     reads all of VIDEO, then all of AUDIO (as ffmpeg opens
//                                          its inputs one after the other), and writes
//                                          "video N audio M" (the bytes read) to OUT
// An input "pipe:N" is the inherited descriptor N; anything else is opened by name (a named pipe
// on Windows).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

long long readAll(const std::string& input) {
    std::FILE* f =
        input.rfind("pipe:", 0) == 0 ? fdopen(std::atoi(input.c_str() + 5), "rb") : std::fopen(input.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open: %s\n", input.c_str(), std::strerror(errno));
        std::exit(1);
    }
    static char buf[1 << 16];
    long long total = 0;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) total += static_cast<long long>(n);
    std::fclose(f);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stuck") {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
    }
    if (mode == "fails") {
        std::fprintf(stderr, "first line\nInvalid argument\n");
        return 1;
    }
    if (mode == "copies" && argc == 5) {
        const long long video = readAll(argv[2]);
        const long long audio = readAll(argv[3]);
        std::FILE* out = std::fopen(argv[4], "wb");
        if (!out) return 1;
        std::fprintf(out, "video %lld audio %lld", video, audio);
        return std::fclose(out) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: fake_ffmpeg stuck | fails | copies VIDEO AUDIO OUT\n");
    return 2;
}
