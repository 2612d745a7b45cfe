#pragma once

// A laid-out widget tree as text, for the tools' --tree dumps and the tests of pictures and pages: one line per
// widget, two spaces of indent per depth,
//   <id or -> <TypeName> style="<style>" [<property>="<value>" ...] [text="<caption>"] (x, y, w x h)[ hidden][
//   disabled][ selected][ inactive]
// with the properties sorted by name, the caption of a label, button or switcher, (x, y) the position in the
// parent and w x h the size; with markInactive, "inactive" marks a widget left out of layout and painting. A scroll
// bar's own parts are left out.

#include "OV/QWL/Widget.h"

#include <string>

namespace OV::QWL {

std::string describeWidgetTree(const Widget& root, bool markInactive = false);

} // namespace OV::QWL
