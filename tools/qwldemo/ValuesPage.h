#pragma once

// The demo's "values" page: draggers and value edits, a splitter, a rubber band, progress bars, and the two boxes
// that open a widget dialog and a progress dialog owned by the demo's window.

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::UIA {
class WindowBase;
}

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> valuesPage(UIA::WindowBase& owner);

} // namespace OV::QwlDemo
