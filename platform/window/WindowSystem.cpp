/*
 * Picks the window system backend and holds the shared handling of pictures: a size check and the
 * premultiplying of straight pixels.
 */
#include "platform/window/WindowSystem.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/Premultiply.h"
#include "platform/window/WindowSystemChoice.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace OV::Platform {

std::unique_ptr<WindowSystem> makeWindowSystem(DisplayOpener openDisplay) {
    const char* choice = std::getenv("OV_WINDOW_SYSTEM");
    if (openDisplay != nullptr && (choice == nullptr || std::strcmp(choice, "headless") != 0)) {
        // A display that does not open gives null and leads to the headless backend.
        if (auto display = openDisplay()) {
            return display;
        }
    }
    return std::make_unique<HeadlessWindowSystem>();
}

bool isWholePicture(const WindowPicture& picture) {
    // Signs are tested first, as a negative size would become huge in the cast to size_t.
    return picture.width > 0 && picture.height > 0 &&
           picture.pixels.size() >= size_t(picture.width) * size_t(picture.height);
}

bool WindowSystem::showStraightPicture(NativeWindow window, const PixelView& pixels) {
    if (pixels.pixels == nullptr || pixels.width < 0 || pixels.height < 0 || pixels.stride < pixels.width) {
        return false;
    }
    // Rows are packed here, so the stride passed on is the width. The buffer lives only until
    // showPicture returns.
    std::vector<uint32_t> premultiplied(size_t(pixels.width) * size_t(pixels.height));
    for (int32_t y = 0; y < pixels.height; ++y) {
        premultiplyPixels(pixels.pixels + size_t(y) * size_t(pixels.stride),
                          premultiplied.data() + size_t(y) * size_t(pixels.width), size_t(pixels.width));
    }
    return showPicture(window, {premultiplied.data(), pixels.width, pixels.height, pixels.width});
}

} // namespace OV::Platform
