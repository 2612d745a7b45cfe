#pragma once

#include "platform/messagebox/MessageBoxProvider.h"

namespace OV::Platform {

// Prints the box (title, text, buttons with the default marked "*", icon, answer) to standard error in one write
// and answers at once: the button named by OV_MESSAGEBOX_ANSWER (a result code, 0 OK ... 6 Ignore) when the box
// offers it, else the default button.
class StderrMessageBox final : public MessageBoxProvider {
public:
    MessageBoxAnswer show(const MessageBoxRequest& request) override;
};

} // namespace OV::Platform
