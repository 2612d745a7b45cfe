#pragma once

// The demo's "text" page: a one-line text edit "field", a selectable text edit "name" (a button that a double click
// turns into an edit) and a multi-line text edit "notes", each printing what its signals tell.

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> textPage();

} // namespace OV::QwlDemo
