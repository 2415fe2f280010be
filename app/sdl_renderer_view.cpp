// The window through SDL's renderer, where OpenGL cannot be used (an old driver, a remote display,
// Wine): the sharp look as two textures the renderer scales (nearest to a whole multiple, then
// linear to the 4:3 area), the other looks drawn by the processor's Presenter at the output size
// and shown through one streaming texture.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/sdl_view.h"
#include "host/argb.h"
#include "host/present/presenter.h"
#include "host/scaler.h"
#include "platform/vga.h"

namespace app {

namespace {

class RendererView final : public WindowView {
public:
    RendererView(SDL_Renderer* renderer, present::Filter filter) : renderer_(renderer), filter_(filter) {}
    ~RendererView() override {
        if (output_) SDL_DestroyTexture(output_);
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (picture_) SDL_DestroyTexture(picture_);
        SDL_DestroyRenderer(renderer_);
    }
    RendererView(const RendererView&) = delete;
    RendererView& operator=(const RendererView&) = delete;

    bool start(std::string& error) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
            if (info.max_texture_width > 0) maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        }
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     platform::Vga::kWidth, platform::Vga::kHeight);
        if (!picture_) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        pixels_.resize(platform::Vga::kPixels);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return true;
    }

    void draw(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac) override {
        const Size out = drawableSize();
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (filter_ == present::Filter::Sharp || !presented(indices, dac, out)) {
            drawn_ = present::Filter::Sharp;
            if (filter_ == present::Filter::Sharp) reason_.clear();
            drawSharp(indices, dac, out);
        }
        SDL_RenderPresent(renderer_);
    }

    void setFilter(present::Filter filter) override {
        filter_ = filter;
        presenter_.reset();
    }
    present::Filter filter() const override { return filter_; }
    present::Filter drawn() const override { return drawn_; }
    const std::string& fallbackReason() const override { return reason_; }
    Size drawableSize() const override {
        Size out;
        SDL_GetRendererOutputSize(renderer_, &out.width, &out.height);
        return {std::max(1, out.width), std::max(1, out.height)};
    }
    bool usesGl() const override { return false; }

private:
    // Nearest-neighbour up to a whole multiple, then one filtered scale to the exact size: every
    // source line ends up equally tall, and the edges stay soft instead of jagged.
    void drawSharp(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, Size out) {
        argbPicture(indices, pixels_.size(), dac, pixels_.data());
        SDL_UpdateTexture(picture_, nullptr, pixels_.data(), platform::Vga::kWidth * 4);
        const Rect r = displayRect(out.width, out.height);
        const SDL_Rect dst{r.x, r.y, r.width, r.height};
        const Prescale p = prescaleFor(r.width, r.height, maxTexture_);
        if (targets_ && (p.sx != prescale_.sx || p.sy != prescale_.sy || !prescaled_)) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           platform::Vga::kWidth * p.sx, platform::Vga::kHeight * p.sy);
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
            prescale_ = p;
        }
        if (targets_ && prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
        }
    }

    // The Presenter's picture of the whole output, one copy into the texture (converted to ARGB on
    // the way); false when no texture of the output's size can be made (drawn sharp instead).
    bool presented(const std::uint8_t* indices, const std::array<std::uint8_t, 768>& dac, Size out) {
        if (!presenter_ || presenter_->width() != out.width || presenter_->height() != out.height) {
            presenter_.emplace(out.width, out.height, filter_);
            rgb_.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
            if (output_) SDL_DestroyTexture(output_);
            output_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, out.width,
                                        out.height);
            if (output_) SDL_SetTextureScaleMode(output_, SDL_ScaleModeNearest);
        }
        if (!output_) {
            reason_ = "the " + std::string(present::filterName(filter_)) + " filter needs a texture of " +
                      std::to_string(out.width) + " x " + std::to_string(out.height) +
                      ", which this renderer cannot make: drawing sharp";
            return false;
        }
        drawn_ = presenter_->drawn();
        reason_ = presenter_->fallbackReason();
        presenter_->present(indices, dac, rgb_.data());
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(output_, nullptr, &texels, &pitch) != 0) return false;
        const auto width = static_cast<std::size_t>(out.width);
        for (int y = 0; y < out.height; ++y)
            present::rgbToArgb(rgb_.data() + static_cast<std::size_t>(y) * width * 3, width,
                               reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                                static_cast<std::ptrdiff_t>(y) * pitch));
        SDL_UnlockTexture(output_);
        SDL_RenderCopy(renderer_, output_, nullptr, nullptr);
        return true;
    }

    SDL_Renderer* renderer_;
    present::Filter filter_;
    present::Filter drawn_ = present::Filter::Sharp;
    std::string reason_;
    SDL_Texture* picture_ = nullptr;    // 320 x 400, nearest sampling
    SDL_Texture* prescaled_ = nullptr;  // integer multiple of the picture, linear sampling
    SDL_Texture* output_ = nullptr;     // the Presenter's picture at the output size
    Prescale prescale_{0, 0};
    bool targets_ = false;  // the renderer can draw into textures
    int maxTexture_ = 4096;
    std::vector<std::uint32_t> pixels_;
    std::optional<present::Presenter> presenter_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace

std::unique_ptr<WindowView> openRendererView(SDL_Window* window, bool vsync, present::Filter filter,
                                             std::string& error) {
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsyncFlag);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, vsyncFlag);
    if (!renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    auto view = std::make_unique<RendererView>(renderer, filter);
    if (!view->start(error)) return nullptr;
    return view;
}

}  // namespace app
