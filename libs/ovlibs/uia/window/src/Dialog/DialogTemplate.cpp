#include "OV/UIA/DialogTemplate.h"

#include "OV/GP/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::UIA {
namespace {

int16_t toDialogUnits(int64_t pixels, int32_t units, int32_t baseUnit) {
    const int64_t value = pixels * units / baseUnit;
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

uint32_t dialogFrameStyle(uint32_t descriptionStyle) {
    uint32_t style = (descriptionStyle & kDialogStyleNoCaption) != 0 ? kDialogFramePopup | kDialogFrameCentred
                                                                     : kDialogFrameCaption | kDialogFrameCentred;
    if ((descriptionStyle & kDialogStyleFrameless) == 0)
        style |= (descriptionStyle & kDialogStyleResizable) != 0 ? kDialogFrameSizing : kDialogFrameModal;
    if ((descriptionStyle & kDialogStyleCloseBox) != 0)
        style |= kDialogFrameSystemMenu;
    return style;
}

DialogTemplate makeDialogTemplate(const WindowDescription& description, uint32_t dpi,
                                  std::optional<DialogPoint> parentClientOrigin) {
    DialogTemplate result;
    result.style = dialogFrameStyle(description.style);
    if ((description.flags & kDescSizeGiven) != 0) {
        int64_t width = int64_t(description.right) - description.left;
        int64_t height = int64_t(description.bottom) - description.top;
        if ((description.flags & kDescPhysicalSize) == 0 && dpi != 96) {
            width = std::llround(double(width) * dpi / 96.0);
            height = std::llround(double(height) * dpi / 96.0);
        }
        result.cx = toDialogUnits(width, 4, kDialogBaseUnitWidth);
        result.cy = toDialogUnits(height, 8, kDialogBaseUnitHeight);
    }
    if ((description.flags & kDescPositionGiven) != 0) {
        int64_t left = description.left;
        int64_t top = description.top;
        if (description.parent != nullptr && (description.flags & kDescParentGiven) != 0) {
            const DialogPoint origin = parentClientOrigin.value_or(DialogPoint{-1, -1});
            left -= origin.x;
            top -= origin.y;
        }
        result.x = toDialogUnits(left, 4, kDialogBaseUnitWidth);
        result.y = toDialogUnits(top, 8, kDialogBaseUnitHeight);
        result.style &= ~kDialogFrameCentred;
    }
    if ((description.flags & kDescTitleGiven) != 0 && !description.title.empty()) {
        std::u16string title = GP::toWide(
            std::string_view(description.title.data(), ::strnlen(description.title.data(), description.title.size())));
        if (title.size() > 256)
            title.resize(256);
        result.title = GP::wideToUtf8(title);
    }
    return result;
}

} // namespace OV::UIA
