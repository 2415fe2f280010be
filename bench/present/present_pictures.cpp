// Pictures of each filter, to look at: frames of the show drawn at an output size with every
// filter, each written whole and as a 640 x 480 crop from the middle of the picture, with the
// crt look's mean luminance against the sharp one's printed beside it.
//   present_pictures [FOLDER [WIDTHxHEIGHT [REFRESH...]]]
// (default: build/present_pictures, 1920x1440, refreshes across the show).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/record/png_writer.h"
#include "host/present/presenter.h"
#include "show_frames.h"

namespace {

double meanLuminance(const std::vector<std::uint8_t>& rgb, const app::Rect& a, int width) {
    double lin[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        lin[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    double sum = 0;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            sum += 0.2126 * lin[p[0]] + 0.7152 * lin[p[1]] + 0.0722 * lin[p[2]];
        }
    return sum / (static_cast<double>(a.width) * a.height);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "build/present_pictures";
    int width = 1920, height = 1440;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "present_pictures: size '%s' is not WIDTHxHEIGHT\n", argv[2]);
        return 2;
    }
    std::vector<std::uint64_t> refreshes;
    for (int i = 3; i < argc; ++i) refreshes.push_back(std::stoull(argv[i]));
    if (refreshes.empty()) refreshes = presenttest::refreshesAcrossTheShow();
    std::filesystem::create_directories(folder);

    const auto frames = presenttest::showFrames(refreshes);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3), crop(640 * 480 * 3);
    for (const auto& f : frames) {
        double sharpMean = 0;
        for (const std::string_view name : app::present::filterNames()) {
            app::present::Presenter p(width, height, *app::present::parseFilter(name));
            if (!p.fallbackReason().empty()) std::printf("%s\n", p.fallbackReason().c_str());
            p.present(f.indices.data(), f.dac, rgb.data());
            const double mean = meanLuminance(rgb, p.area(), width);
            if (name == "sharp") sharpMean = mean;
            std::printf("%5llu %-10s %-6s mean luminance %.4f (%.3f of sharp)\n",
                        static_cast<unsigned long long>(f.refresh), f.scene.c_str(), std::string(name).c_str(), mean,
                        sharpMean > 0 ? mean / sharpMean : 0.0);
            const std::string stem = std::to_string(f.refresh) + "_" + f.scene + "_" + std::string(name);
            std::string error;
            if (!app::writePngFile(folder / (stem + ".png"), rgb.data(), width, height, 1, error)) {
                std::fprintf(stderr, "present_pictures: %s\n", error.c_str());
                return 1;
            }
            const int cw = std::min(640, width), ch = std::min(480, height);
            const int x0 = (width - cw) / 2, y0 = (height - ch) / 2;
            for (int y = 0; y < ch; ++y)
                std::copy_n(&rgb[(static_cast<std::size_t>(y0 + y) * width + x0) * 3], cw * 3,
                            &crop[static_cast<std::size_t>(y) * cw * 3]);
            if (!app::writePngFile(folder / (stem + "_crop.png"), crop.data(), cw, ch, 6, error)) {
                std::fprintf(stderr, "present_pictures: %s\n", error.c_str());
                return 1;
            }
        }
    }
    std::printf("pictures in %s\n", folder.string().c_str());
    return 0;
}
