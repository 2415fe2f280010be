// Pictures of each filter, to look at: frames of the show drawn at an output size with every
// filter, each written whole and as a 640 x 480 crop from the middle of the picture, with the
// crt look's mean luminance against the sharp one's printed beside it.
//   present_pictures [FOLDER [WIDTHxHEIGHT [REFRESH...]]]
// (default: build/present_pictures, 1920x1440, refreshes across the show).
//   present_pictures --readme FOLDER
// writes the README's pictures: FOLDER/NAME.png for each filter, one bright, detailed moment
// (vertoki's title over the sunset) drawn at 1920 x 1440 and cut to 480 x 360 at 1:1, so that
// every output pixel, the crt look's scanlines and mask included, is seen as drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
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

bool writeCrop(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgb, int width, app::Rect crop,
               int level) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(crop.width) * crop.height * 3);
    for (int y = 0; y < crop.height; ++y)
        std::copy_n(&rgb[(static_cast<std::size_t>(crop.y + y) * width + crop.x) * 3], crop.width * 3,
                    &out[static_cast<std::size_t>(y) * crop.width * 3]);
    std::string error;
    if (app::writePngFile(file, out.data(), crop.width, crop.height, level, error)) return true;
    std::fprintf(stderr, "present_pictures: %s\n", error.c_str());
    return false;
}

// The README's pictures (see the top).
int readmePictures(const std::filesystem::path& folder) {
    constexpr std::uint64_t kRefresh = 2100;
    constexpr int kWidth = 1920, kHeight = 1440;
    constexpr app::Rect kCrop{720, 380, 480, 360};  // the lower title line, the sun and the hills
    std::filesystem::create_directories(folder);
    const presenttest::Frame f = presenttest::showFrames({kRefresh}).front();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (const std::string_view name : app::present::filterNames()) {
        app::present::Presenter p(kWidth, kHeight, *app::present::parseFilter(name));
        if (p.drawn() != p.filter()) {
            std::fprintf(stderr, "present_pictures: %s\n", p.fallbackReason().c_str());
            return 1;
        }
        p.present(f.indices.data(), f.dac, rgb.data());
        const std::filesystem::path file = folder / (std::string(name) + ".png");
        if (!writeCrop(file, rgb, kWidth, kCrop, 9)) return 1;
        std::printf("%s: %s, refresh %llu, %dx%d cut at %d,%d to %dx%d\n", file.string().c_str(), f.scene.c_str(),
                    static_cast<unsigned long long>(f.refresh), kWidth, kHeight, kCrop.x, kCrop.y, kCrop.width,
                    kCrop.height);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--readme") {
        if (argc != 3) {
            std::fprintf(stderr, "present_pictures: --readme takes the folder to write to\n");
            return 2;
        }
        return readmePictures(argv[2]);
    }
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
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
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
            if (!writeCrop(folder / (stem + "_crop.png"), rgb, width, {(width - cw) / 2, (height - ch) / 2, cw, ch}, 6))
                return 1;
        }
    }
    std::printf("pictures in %s\n", folder.string().c_str());
    return 0;
}
