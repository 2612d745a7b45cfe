// The button that opens a popup menu below itself: open and close on presses, press-drag-release choice.

#include "ControlCodes.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Vector.h"
#include "OV/UIA/WindowEvents.h"

#include <vector>

namespace OV::QWL {

ButtonMenu::ButtonMenu() : m_model(std::make_shared<MenuBar>()) {
    // The menu hangs on the button's own pressed signal, so each way of pressing that Button
    // reports also opens or closes it.
    m_pressConnection = pressed.connect([this](tSignalData* data, GP::Point&) { openOrCloseMenu(data); });
}

ButtonMenu::~ButtonMenu() = default;

GP::InternedString ButtonMenu::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("ButtonMenu");
    return symbol;
}

ButtonMenu& ButtonMenu::setLabelFollowsChoice(bool follows) {
    m_labelFollowsChoice = follows;
    return *this;
}

// The button's own rectangle shrunk by the offsets on both sides: a 100 by 20 button with offsets
// 4 and 2 gives {4, 2, 96, 18}.
Rect ButtonMenu::menuAnchor() const {
    const Size& size = getSize();
    return {m_menuOffsetX, m_menuOffsetY, size.width - m_menuOffsetX, size.height - m_menuOffsetY};
}

void ButtonMenu::openOrCloseMenu(tSignalData* data) {
    // Only a first press toggles the menu; without this test a repeated press would close what the
    // first one opened.
    if (data != nullptr && !data->firstPress)
        return;
    if (m_openMenu != nullptr) {
        // The menu's closed signal unselects the button and forgets the menu.
        const std::shared_ptr<PopupMenu> menu = m_openMenu;
        // The local pointer keeps the popup alive through its removal, because the closed handler
        // resets m_openMenu on the way.
        removeChild(menu);
        return;
    }
    // Sent before the popup takes m_model, so a handler can still fill or replace the model.
    aboutToOpen();
    auto menu = std::make_shared<PopupMenu>(true);
    menu->m_model = m_model;
    menu->m_ownerButton = this;
    const std::string styleName(getStyleName().view());
    menu->initPopup(styleName.c_str());
    menu->m_itemList->initVector(false, styleName.c_str());
    menu->m_itemList->setMinimumSize({1, 1});
    // The popup is at least as wide as the button, while its minimum height stays as it was.
    menu->setMinimumSize({getSize().width, menu->getMinimumSize().height});
    m_closedConnection = menu->closed.connect([this] {
        setSelected(false);
        m_openMenu.reset();
        invalidate();
    });
    // The closed handler is connected and m_openMenu set before the popup becomes a child, so
    // layoutChildren and the handler find consistent state from then on.
    m_openMenu = menu;
    addChild(menu, "popup");
    menu->setAnchorRect(menuAnchor(), kPopupBelow);
    setSelected(true);
}

std::shared_ptr<Widget> ButtonMenu::menuWidgetAt(const Point& panePoint) const {
    Pane* pane = getPane();
    if (pane == nullptr)
        return nullptr;
    std::shared_ptr<Widget> hit = pane->widgetAt(panePoint);
    // Only widgets below this button count, which takes in the popup's rows since the popup is its
    // child. The button itself and foreign widgets give null.
    return hit != nullptr && hit.get() != this && hit->hasAncestor(this) ? hit : nullptr;
}

// While the button holds the press, drags and releases over the open menu are passed to the row
// under the pointer, which makes press, drag and release one choice. Elsewhere the event takes
// Button's normal path.
void ButtonMenu::onPointer(unsigned code, void* data) {
    if ((code == PointerCodes::kFirstReleased || code == PointerCodes::kFirstDragged) && data != nullptr) {
        auto* event = static_cast<UIA::MouseEventData*>(data);
        const Point& origin = getAbsolutePosition();
        const Point panePoint{origin.x + event->x, origin.y + event->y};
        if (const std::shared_ptr<Widget> target = menuWidgetAt(panePoint)) {
            if (code == PointerCodes::kFirstReleased) {
                // The row takes the click in place of the button's release; the repeat the press armed stops.
                startTimer(0);
                getPane()->sendPointerEventTo(target.get(), PointerCodes::kFirstClicked, event);
                return;
            }
            // A drag lights up the row beneath and then still reaches Button.
            getPane()->updateHover(target.get(), panePoint, event->modifiers);
        }
    }
    Button::onPointer(code, data);
}

void ButtonMenu::layoutChildren() {
    Button::layoutChildren();
    // The anchor is set again only when the button's size or offsets changed it.
    if (m_openMenu != nullptr && m_openMenu->getAnchor() != menuAnchor())
        m_openMenu->setAnchorRect(menuAnchor(), kPopupBelow);
}

void ButtonMenu::onLiveChanged(bool live) {
    Button::onLiveChanged(live);
    if (live)
        return;
    // The children have already left the pane (their closed signals ran): removing them now disturbs no walk.
    std::vector<std::shared_ptr<Widget>> closedMenus;
    // Gathered first and removed afterwards, because removeChild changes the list this loop walks.
    // The owner test spares popups that belong to another button.
    for (const auto& child : getChildren()) {
        const auto* menu = dynamic_cast<const PopupMenu*>(child.get());
        if (menu != nullptr && menu->m_ownerButton == this)
            closedMenus.push_back(child);
    }
    for (const auto& menu : closedMenus)
        removeChild(menu);
}

void ButtonMenu::applyStyle() {
    m_menuOffsetX = getStyleInt("menu-offset-x", 0);
    m_menuOffsetY = getStyleInt("menu-offset-y", 0);
    Button::applyStyle();
}

} // namespace OV::QWL
