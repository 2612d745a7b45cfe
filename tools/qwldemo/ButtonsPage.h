#pragma once

// The "buttons" page: push buttons that print their signals, a switcher, and a multi-line label that wraps anew
// as the window's width changes.

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> buttonsPage();

} // namespace OV::QwlDemo
