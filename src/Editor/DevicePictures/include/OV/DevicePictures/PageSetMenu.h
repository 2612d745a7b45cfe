#pragma once

// The menu of a page set on a device picture: a button menu whose menu lists the pages of the page set in the
// model's current template and section and selects the one picked. The pictures bind the filling to the button
// menu's aboutToOpen signal, so that the menu shows the current page names each time it opens. UI thread only.

#include <cstdint>
#include <memory>

namespace OV {

class ControllerWidget;

namespace QWL {
class ButtonMenu;
}

// Replaces the button menu's items by one item per page of the page set ("<unnamed>" for a page without a name);
// picking item i selects page i of the page set in the picture's model. Nothing when the button menu is gone.
void fillPageSetMenu(ControllerWidget& picture, std::uint32_t pageSet, const std::weak_ptr<QWL::ButtonMenu>& menu);

} // namespace OV
