#pragma once
// The page's picture: every shown refresh drawn on the page's canvas (#screen) at its drawable
// size (its CSS size times devicePixelRatio, which the page's picture.js gives) with the filter
// chosen, through WebGL 2 and the GPU renderer (host/present/gl_renderer.h). Where the browser
// gives no WebGL 2 context, or the renderer cannot be made in it, the processor's Presenter draws
// the picture and the page puts it on a 2D canvas; the page is told so once.
//
// One per module, as the canvas is one: the page's controls reach it between refreshes too (a
// new filter, a resize), and it draws the last refresh again.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/present/filter.h"
#include "host/present/gl_renderer.h"
#include "host/present/presenter.h"

namespace app {

class PagePicture {
public:
    static PagePicture& get();

    // The filter from now on; the last refresh is drawn again with it.
    void setFilter(present::Filter filter);
    present::Filter filter() const { return filter_; }

    // Draws a refresh (320 x 400 indices, the 768-byte 6-bit DAC) and keeps it for redraws.
    void show(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac);
    // Draws the last refresh again at the canvas's size now (after a resize).
    void redraw();
    // At the end of a show: the GPU's objects go and nothing is drawn again until the next show.
    void release();

private:
    PagePicture() = default;
    void draw();
    void start();  // makes the context and the renderer at the first picture
    void say(const std::string& line);

    present::Filter filter_ = present::kDefaultFilter;
    bool started_ = false;
    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE, 0: none
    std::unique_ptr<present::GlRenderer> renderer_;
    std::optional<present::Presenter> presenter_;  // without WebGL 2
    std::vector<std::uint8_t> rgb_, rgba_;
    bool toldFallback_ = false;  // the current filter's fallback reason has been said

    bool hasRefresh_ = false;
    std::vector<std::uint8_t> indices_ = std::vector<std::uint8_t>(320 * 400);
    std::array<std::uint8_t, 768> dac_{};
};

}  // namespace app
