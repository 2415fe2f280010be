#pragma once
// How a refresh becomes a picture at an output size: the 320 x 400 colour indices and the
// 768-byte 6-bit DAC, placed in the centred 4:3 area (displayRect, black around it), looked up
// through the DAC and drawn with one of the filters (filter.h). This is the processor's
// reference for every look; a filter that cannot be drawn at the output size (crt with fewer
// than 2.5 rows per source line, pixel on an output smaller than the picture) draws the sharp
// look instead and says why in fallbackReason(), for the caller to print once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/present/crt.h"
#include "host/present/filter.h"
#include "host/present/pixel.h"
#include "host/scaler.h"

namespace app::present {

class Presenter {
public:
    Presenter(int width, int height, Filter filter = kDefaultFilter, const CrtParams& crt = {});
    ~Presenter();
    Presenter(Presenter&&) noexcept;
    Presenter& operator=(Presenter&&) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    Rect area() const { return displayRect(width_, height_); }
    Filter filter() const { return filter_; }  // the one asked for
    Filter drawn() const { return drawn_; }    // the one drawn at this size
    // One line saying why the filter asked for is not drawn at this size; empty when it is.
    const std::string& fallbackReason() const { return fallbackReason_; }

    // `indices`: 320 x 400 colour indices, line 0 first; `dac`: the 768 stored components.
    // Writes width x height pixels of red, green, blue bytes to `rgb`, line 0 first.
    void present(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, std::uint8_t* rgb);

private:
    int width_, height_;
    Filter filter_, drawn_;
    std::string fallbackReason_;
    std::optional<Scaler> scaler_;  // sharp and smooth
    std::optional<PixelScaler> pixel_;
    std::unique_ptr<CrtScaler> crt_;
};

// The filter drawn for `filter` at an output of width x height: the filter itself, or sharp where
// it cannot be drawn, with the line that says why in `why` (emptied when it is drawn as asked).
// Presenter and the GPU renderer (gl_renderer.h) both follow it.
Filter drawnFilter(Filter filter, int width, int height, const CrtParams& crt, std::string& why);

// The RGB bytes of `count` pixels as 32-bit ARGB (alpha opaque), or as R, G, B, A bytes.
void rgbToArgb(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out);
void rgbToRgba(const std::uint8_t* rgb, std::size_t count, std::uint8_t* out);

}  // namespace app::present
