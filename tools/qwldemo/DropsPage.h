#pragma once

// The "drops" page of the demo: a box that opens a popup below itself (a press anywhere outside closes it), a box
// to drag a row from, a panel that takes the row, and a panel that lists the files dropped on it from other
// programs. What happens is printed: "popup open", "popup closed", "row drag", "row drag over" (once the row comes
// over its panel), "row received 7", "row drag ended", "files drag over", "files 2", "file /tmp/a b".

#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QwlDemo {

std::shared_ptr<QWL::Bar> dropsPage();

} // namespace OV::QwlDemo
