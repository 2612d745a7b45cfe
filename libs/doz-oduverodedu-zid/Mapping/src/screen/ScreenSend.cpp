#include "screen/ScreenSend.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/UIA/PictureCombiner.h"

namespace OV::QHL2 {

void sendScreenChanges(Interfaces::LCDDisplay* display, UIA::Picture* const* screens, UIA::Picture* const* lastSent,
                       size_t count, bool fullRefresh) {
    for (size_t i = 0; i < count; ++i) {
        UIA::Picture& screen = *screens[i];
        UIA::Picture& sent = *lastSent[i];
        if (fullRefresh) {
            UIA::copyPicture(sent, 0, 0, screen, 0);
            if (display != nullptr)
                display->sendPictureChanges(static_cast<uint32_t>(i), screen, nullptr, nullptr);
            continue;
        }
        Rect changed;
        if (!differenceBounds(sent, screen, changed))
            continue;
        if (display != nullptr)
            display->sendPictureChanges(static_cast<uint32_t>(i), screen, &changed, &sent);
        UIA::copyPictureRect(sent, changed.x0, changed.y0, changed.width(), changed.height(), screen, changed.x0,
                             changed.y0);
    }
}

} // namespace OV::QHL2
