#pragma once

// The menu of a page set on a device picture: it lists the pages of the page set in the model's current template
// and section and selects the one picked. The pictures rebuild it each time the menu opens, so that it shows the
// current page names.
//
// The menu is reached through PageSetMenuItems, the two operations of a menu model that the filling needs; the
// widget library's button menu hands its menu model over through it. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV {

class ControllerWidget;

class PageSetMenuItems {
public:
    virtual ~PageSetMenuItems() = default;
    virtual void removeAllItems() = 0;
    // Appends one item whose pick runs the action.
    virtual void addItem(const std::string& label, std::function<void()> action) = 0;
};

// Replaces the menu's items by one item per page of the page set ("<unnamed>" for a page without a name); picking
// item i selects page i of the page set in the picture's model. Nothing when the menu is gone.
void fillPageSetMenu(ControllerWidget& picture, std::uint32_t pageSet, const std::weak_ptr<PageSetMenuItems>& menu);

} // namespace OV
