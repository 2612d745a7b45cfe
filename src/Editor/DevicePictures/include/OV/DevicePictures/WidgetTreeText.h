#pragma once

// The widget tree as text lives with the widget library (OV/QWL/WidgetTreeText.h); the pictures' code and tests
// keep calling it by its short name.

#include "OV/QWL/WidgetTreeText.h"

namespace OV {

using QWL::describeWidgetTree;

} // namespace OV
