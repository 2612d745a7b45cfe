/*
 * Turns a message box call made with integer codes into a Platform request, has it presented and
 * returns the answer as an integer. The button set decides which buttons appear and in which
 * order, and the default result becomes an index into that list. Title and text are cleaned before
 * they are passed on.
 */
#include "OV/GP/MessageBox.h"

#include "OV/GP/Init.h"
#include "OV/GP/StringUtils.h"

#include "platform/messagebox/MessageBoxProvider.h"

#include <string_view>

namespace OV::GP {

namespace {

using Platform::MessageBoxButton;

// Fills in the buttons and the default one from the button set and the default result.
void chooseButtons(Platform::MessageBoxRequest& request, int buttons, int defaultResult) {
    // defaultButton is an index, so it depends on the order in which each case lists its buttons.
    // A default result that is not in the set selects the first button: No in an ok/cancel box
    // gives 0, which is Ok.
    switch (buttons) {
    case kMessageBoxButtonsOkCancel:
        request.buttons = {MessageBoxButton::Ok, MessageBoxButton::Cancel};
        request.defaultButton = defaultResult == kMessageBoxResultCancel ? 1 : 0;
        break;
    case kMessageBoxButtonsYesNo:
        request.buttons = {MessageBoxButton::Yes, MessageBoxButton::No};
        request.defaultButton = defaultResult == kMessageBoxResultNo ? 1 : 0;
        break;
    case kMessageBoxButtonsYesNoCancel:
        request.buttons = {MessageBoxButton::Yes, MessageBoxButton::No, MessageBoxButton::Cancel};
        request.defaultButton = defaultResult == kMessageBoxResultCancel ? 2
                                : defaultResult == kMessageBoxResultNo   ? 1
                                                                         : 0;
        break;
    case kMessageBoxButtonsRetryCancel:
        request.buttons = {MessageBoxButton::Retry, MessageBoxButton::Cancel};
        request.defaultButton = defaultResult == kMessageBoxResultCancel ? 1 : 0;
        break;
    case kMessageBoxButtonsAbortRetryIgnore:
        request.buttons = {MessageBoxButton::Abort, MessageBoxButton::Retry, MessageBoxButton::Ignore};
        request.defaultButton = defaultResult == kMessageBoxResultRetry    ? 1
                                : defaultResult == kMessageBoxResultIgnore ? 2
                                                                           : 0;
        break;
    default:
        // A code without a case of its own still gets one button, so the list is not empty.
        request.buttons = {MessageBoxButton::Ok};
        request.defaultButton = 0;
        break;
    }
}

Platform::MessageBoxIcon chooseIcon(int icon) {
    switch (icon) {
    case kMessageBoxIconError:
        return Platform::MessageBoxIcon::Error;
    case kMessageBoxIconWarning:
        return Platform::MessageBoxIcon::Warning;
    case kMessageBoxIconQuestion:
        return Platform::MessageBoxIcon::Question;
    case kMessageBoxIconInformation:
        return Platform::MessageBoxIcon::Information;
    default:
        return Platform::MessageBoxIcon::None;
    }
}

// Drops invalid UTF-8 sequences.
std::string cleanUtf8(std::string_view text) {
    return wideToUtf8(toWide(text));
}

} // namespace

int showMessageBox(const char* text, size_t length, int buttons, int defaultResult, int icon, const char* title) {
    Platform::MessageBoxRequest request;
    chooseButtons(request, buttons, defaultResult);
    request.icon = chooseIcon(icon);
    // Only a null title is replaced by the vendor name; an empty one is kept.
    request.title = cleanUtf8(title != nullptr ? title : vendorName());
    // The view is bounded by length, so the text needs no terminating zero.
    if (text != nullptr)
        request.text = cleanUtf8(std::string_view(text, length));
    const Platform::MessageBoxAnswer answer = Platform::presentMessageBox(request);
    // The answer's numeric value is passed on unchanged, so the Platform enum has to agree with
    // the kMessageBoxResult codes. Without an answer the result is ok.
    return answer ? int(*answer) : kMessageBoxResultOk;
}

} // namespace OV::GP
