#pragma once

// The base library's one message-box call.

#include <cstddef>

namespace OV::GP {

// Button sets; any other value shows OK alone.
inline constexpr int kMessageBoxButtonsOk = 0;
inline constexpr int kMessageBoxButtonsOkCancel = 1;
inline constexpr int kMessageBoxButtonsYesNo = 2;
inline constexpr int kMessageBoxButtonsYesNoCancel = 3;
inline constexpr int kMessageBoxButtonsRetryCancel = 4;
inline constexpr int kMessageBoxButtonsAbortRetryIgnore = 5;

// Icons; any other value shows none.
inline constexpr int kMessageBoxIconError = 1;
inline constexpr int kMessageBoxIconWarning = 2;
inline constexpr int kMessageBoxIconQuestion = 3;
inline constexpr int kMessageBoxIconInformation = 4;

// Result codes, also used to name the default button.
inline constexpr int kMessageBoxResultOk = 0; // also any other outcome, a box that could not be shown included
inline constexpr int kMessageBoxResultCancel = 1;
inline constexpr int kMessageBoxResultYes = 2;
inline constexpr int kMessageBoxResultNo = 3;
inline constexpr int kMessageBoxResultAbort = 4;
inline constexpr int kMessageBoxResultRetry = 5;
inline constexpr int kMessageBoxResultIgnore = 6;
inline constexpr int kMessageBoxNoDefault = 7;

// Shows a task-modal box with the UTF-8 text of the given byte length (invalid sequences dropped) and blocks until
// it is answered. A null title shows the vendor display name. Answers the result code of the button pressed;
// closing the box counts as Cancel where Cancel is offered.
int showMessageBox(const char* text, size_t length, int buttons, int defaultResult, int icon, const char* title);

} // namespace OV::GP
