/*
 * Answers a screen-frame message for HID screens: false leaves the message unhandled, true means
 * it is dealt with.
 */
#include "models/ModelScreens.h"

#include "OV/QHL2/MessageCodes.h"
#include "outputs/FX2Screens.h"

namespace OV::QHL2::SERVER {

bool isScreenFrame(const Message& request) {
    return request.code() == makeCode('d', 's', 'D');
}

bool answerScreenFrame(HIDDisplayImplementation& display, bool connected, Message& request) {
    if (!Outputs::carriesScreenFrame(request))
        return false;
    if (!connected)
        return true;
    const bool drawn = display.writeFrameData(Outputs::screenFrameOf(request));
    // A failed draw still gets a reply, with 0 as its word.
    request.setWord(16, drawn ? FourCC::True : 0);
    request.setReply(16, 4);
    return true;
}

} // namespace OV::QHL2::SERVER
