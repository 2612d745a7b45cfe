#include "OV/dawcontrol/hw/UpdateThread.h"

#include "OV/UIA/PictureCombiner.h"

#include <algorithm>

namespace OV::dawcontrol::hw {

GP::Rect displayRectangle(const GP::Rect& pageRectangle, unsigned index, std::int32_t width, std::int32_t height) {
    const std::int64_t shift = std::int64_t(width) * index;
    const std::int64_t left = pageRectangle.left - shift;
    const std::int64_t right = pageRectangle.right - shift;
    const std::int64_t top = pageRectangle.top;
    const std::int64_t bottom = pageRectangle.bottom;
    if (left >= right || top >= bottom || width <= 0 || height <= 0 || left >= width || right <= 0 || top >= height ||
        bottom <= 0)
        return {};
    return {std::int32_t(std::max<std::int64_t>(left, 0)), std::int32_t(std::max<std::int64_t>(top, 0)),
            std::int32_t(std::min<std::int64_t>(right, width)), std::int32_t(std::min<std::int64_t>(bottom, height))};
}

void copyIntoFrame(UIA::Picture& frame, const UIA::Picture& picture, const GP::Rect& rectangle) {
    UIA::copyPicture(frame, rectangle.left, rectangle.top, picture, 0,
                     UIA::PictureRect{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom});
}

} // namespace OV::dawcontrol::hw
