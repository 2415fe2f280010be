// The processor's pictures a GPU drawing is compared with (the page's browser test, which has no
// Presenter of its own to ask): a refresh of the show, drawn by Presenter with every filter at
// one output size.
//
//   present_reference REFRESH WIDTHxHEIGHT FOLDER
//
// writes FOLDER/refresh.bin (the 320 x 400 indices, then the 768-byte 6-bit DAC) and for each
// filter FOLDER/NAME.rgb (width x height pixels of red, green, blue bytes, line 0 first), and
// prints one line per filter: its name, the filter drawn, and why when that is another.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/present/presenter.h"
#include "show_frames.h"

namespace {

void write(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: present_reference REFRESH WIDTHxHEIGHT FOLDER\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long refresh = std::strtoull(argv[1], &end, 10);
    int width = 0, height = 0;
    char tail = 0;
    if (*argv[1] == '\0' || *end != '\0' || std::sscanf(argv[2], "%dx%d%c", &width, &height, &tail) != 2 || width < 1 ||
        height < 1 || width > 16384 || height > 16384) {
        std::fprintf(stderr, "present_reference: \"%s %s\" is not a refresh and a size such as 1280x960\n", argv[1],
                     argv[2]);
        return 2;
    }
    try {
        const presenttest::Frame frame = presenttest::showFrames({refresh}).front();
        const std::filesystem::path folder = argv[3];
        std::vector<std::uint8_t> refreshBytes = frame.indices;
        refreshBytes.insert(refreshBytes.end(), frame.dac.begin(), frame.dac.end());
        write(folder / "refresh.bin", refreshBytes.data(), refreshBytes.size());
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (const std::string_view name : app::present::filterNames()) {
            app::present::Presenter p(width, height, *app::present::parseFilter(name));
            p.present(frame.indices.data(), frame.dac, rgb.data());
            write(folder / (std::string(name) + ".rgb"), rgb.data(), rgb.size());
            std::printf("%s %s %s\n", std::string(name).c_str(), std::string(filterName(p.drawn())).c_str(),
                        p.fallbackReason().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "present_reference: %s\n", e.what());
        return 1;
    }
    return 0;
}
