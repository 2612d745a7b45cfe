#pragma once

// The keyboard layout over a keymap that a backend compiled itself (the X11 backend reads the server's). Private to
// the window backends.

#include "platform/window/KeyboardLayout.h"

struct xkb_context;
struct xkb_keymap;

namespace OV::Platform {

// Takes over one reference of each; null when either is null.
std::unique_ptr<KeyboardLayout> keyboardLayoutFromKeymap(xkb_context* context, xkb_keymap* keymap);

} // namespace OV::Platform
