#pragma once
// Screenshots: the picture on the screen now, as the window shows it (its size, its filter, drawn
// by the processor's Presenter, so the file is the same whichever way the window draws), as
// demo33-NNNN.png.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/options.h"
#include "host/present/filter.h"

namespace platform {
class Machine;
}

namespace app {

// The size screenshots are taken at when none is given: 4:3, every source column four pixels wide.
inline constexpr Size kScreenshotSize{1280, 960};

// Saves the current picture drawn at `size` with `filter` (host/present/presenter.h) as the next
// free demo33-NNNN.png (from 0001) in `dir`. The file appears complete or not at all, and never replaces an existing
// one. Returns the path written, or an empty path with `error` set. Takes screenshots for the window: the picture and
// the DAC are copied at once, and the scaling, the PNG compression and the writing happen on a thread of its own, so a
// screenshot costs the show no more than the copy (compressing 1280 x 960 takes longer than a refresh). The lines to
// tell the user ("saved to ...", or why not) are collected for the window to print.
class ScreenshotSaver {
public:
    explicit ScreenshotSaver(std::filesystem::path dir = ".", Size size = kScreenshotSize);
    ~ScreenshotSaver();  // writes what was asked for, then ends the thread
    ScreenshotSaver(const ScreenshotSaver&) = delete;
    ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;

    void take(const platform::Machine& machine);
    // The same at a size and with a filter of its own (the window's drawable size and filter).
    void take(const platform::Machine& machine, Size size, present::Filter filter);
    // The messages of the screenshots written since the last call, each one line.
    std::vector<std::string> messages();
    // Waits until every screenshot asked for is written (for tests and the end of the show).
    void wait();

private:
    struct Job {
        std::vector<std::uint8_t> indices;
        std::array<std::uint8_t, 768> dac;
        Size size;
        present::Filter filter;
    };
    void run();

    std::filesystem::path dir_;
    Size size_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<std::string> messages_;
    bool busy_ = false, stopping_ = false;
    std::thread thread_;
};

std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const platform::Machine& machine, Size size,
                                       std::string& error, present::Filter filter = present::kDefaultFilter);
// The same for a picture already copied: 320 x 400 colour indices and the 768 DAC components.
std::filesystem::path saveScreenshotIn(const std::filesystem::path& dir, const std::uint8_t* indices,
                                       const std::array<std::uint8_t, 768>& dac, Size size, std::string& error,
                                       present::Filter filter = present::kDefaultFilter);

}  // namespace app
