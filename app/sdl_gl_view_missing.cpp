// Built while the GPU renderer is not in the tree: the window draws through SDL's renderer.
#include "app/sdl_view.h"

namespace app {

void requestGlContext() {}

std::unique_ptr<WindowView> openGlView(SDL_Window*, bool, present::Filter, std::string& whyNot) {
    whyNot = "this build has no GPU renderer";
    return nullptr;
}

}  // namespace app
