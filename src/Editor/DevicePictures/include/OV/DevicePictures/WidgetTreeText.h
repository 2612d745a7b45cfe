#pragma once

// A laid-out widget tree as text, for ovpicture --tree and the pictures' tests: one line per widget, two spaces of
// indent per depth,
//   <id or -> <TypeName> style="<style>" [<property>="<value>" ...] [text="<caption>"] (x, y, w x h)[ hidden][ disabled][ selected]
// with the properties sorted by name, the caption of a label, button or switcher, (x, y) the position in the
// parent and w x h the size. A scroll bar's own parts are left out.

#include "OV/QWL/Widget.h"

#include <string>

namespace OV {

std::string describeWidgetTree(const QWL::Widget& root);

} // namespace OV
