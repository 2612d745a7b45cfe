// The menu model and the popup menu: rows bound from the model, sub-menus beside their rows, the chain closed
// before a chosen action runs.

#include "OV/QWL/Menu.h"

#include "OV/QWL/Pane.h"
#include "OV/QWL/Vector.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"
#include "ReturnKey.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// Shows a menu model as a list of rows and opens nested models as child menus beside their rows.
// The item list asks for the row count, creates rows and has bindMenuRow fill them from the model;
// the slots connected there lead to chooseItem, openSubMenu or closeSubMenu. A menu holds its open
// sub-menu by shared pointer and the sub-menu points back with a plain one, so the chain can be
// walked up to its top and closed from there. Rows are reused for other items, so whatever depends
// on an item must be set again on each bind.
GP::InternedString isSubMenuProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("isSubMenu");
    return name;
}

GP::InternedString isSeparatorProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("isSeparator");
    return name;
}

const char* kTrue = "true";
const char* kFalse = "false";

// At least 1; the sheets' minimum sizes below 2 mean "none".
std::int32_t atLeastOne(std::int64_t value) {
    return value < 2 ? 1 : std::int32_t(std::min<std::int64_t>(value, INT32_MAX));
}

std::int32_t narrowed(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

Size shrunk(const Size& size, std::int64_t width, std::int64_t height) {
    // Subtracts in 64 bits and clamps, so margins larger than the size give a negative length (100
    // less 120 is -20) instead of wrapping.
    return {narrowed(size.width - width), narrowed(size.height - height)};
}

std::int64_t horizontalOf(const Margins& m) {
    return std::int64_t(m.left) + m.right;
}

std::int64_t verticalOf(const Margins& m) {
    return std::int64_t(m.top) + m.bottom;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// MenuBar

MenuItem* MenuBar::addItem(const std::string& label, std::function<void()> action) {
    items.push_back({kMenuItemAction, label, std::move(action), nullptr, true});
    // The item stays owned by items; the pointer serves to adjust it after adding and must not
    // outlive the element.
    return &items.back();
}

void MenuBar::addSeparator() {
    items.push_back({kMenuItemSeparator, "--------", nullptr, nullptr, true});
}

std::shared_ptr<MenuBar> MenuBar::addSubMenu(const std::string& label) {
    auto subMenu = std::make_shared<MenuBar>();
    items.push_back({kMenuItemSubMenu, label, nullptr, subMenu, true});
    // The caller and the new item share this model, so entries added to it later belong to the
    // same sub-menu.
    return subMenu;
}

// ---------------------------------------------------------------------------------------------------------------
// PopupMenu

PopupMenu::PopupMenu(bool closeOnOutsidePress)
    : Popup(closeOnOutsidePress), m_model(std::make_shared<MenuBar>()), m_itemList(std::make_shared<Vector<Button>>()) {
    setUp();
}

PopupMenu::~PopupMenu() = default;

GP::InternedString PopupMenu::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("PopupMenu");
    return symbol;
}

void PopupMenu::setUp() {
    addChild(m_itemList, "menuitemlist");
    m_itemList->initVector(false, nullptr);
    // The callbacks read m_model when they run, not when they are set, so the model that
    // openSubMenu puts in after construction is the one shown.
    m_itemList->rowCount = [this] { return std::uint64_t(m_model->items.size()); };
    // Only what holds for every item is set at creation; everything taken from an item belongs in
    // bindMenuRow.
    m_itemList->rowCreated = [this](Button& row) {
        row.autoSize = true;
        row.initTextPanel("", std::string(getStyleName().view()).c_str());
        row.mode = kButtonReturnClicks;
    };
    m_itemList->bindRow = [this](Button& row, std::uint64_t index) { bindMenuRow(row, index); };
    Bar& rows = m_itemList->getRows();
    rows.setBreadthHook([](Bar& bar) { bar.computeBreadthFromChildren(); });
    rows.setLengthFromChildren();
    // After its layout the list takes its size from its rows, and Popup::fittedSize then takes the
    // menu's size from the list.
    m_itemList->setAfterLayoutFunction([](Bar& list) {
        list.computeBreadthFromChildren();
        list.computeLengthFromChildren();
    });
    m_itemList->setFlexIndex(-1);
    m_itemList->setPixelScrollMode(true);
    initStyleName(nullptr);
    setFocusable(true);
    if (m_parentMenu != nullptr)
        setProperty(isSubMenuProperty(), kTrue);
}

PopupMenu& PopupMenu::initPopupMenu(const char* styleName) {
    initPopup(styleName);
    m_itemList->initVector(false, styleName);
    m_itemList->setMinimumSize({1, 1});
    return *this;
}

void PopupMenu::bindMenuRow(Button& row, std::uint64_t index) {
    // The model can have shrunk since the row count was read.
    if (index >= m_model->items.size())
        return;
    const MenuItem& item = m_model->items[std::size_t(index)];
    Button* opener = &row;
    // Slots of the item this row showed before must go first, or one hover would act for both
    // items. The clicked slots are dropped in each case below for the same reason.
    row.hoverElapsed.disconnectAll();
    row.entered.disconnectAll();
    row.entered.connect([this, opener] { trackOpener(*opener); });
    switch (item.kind) {
    case kMenuItemSubMenu: {
        // The slots hold the nested model by shared pointer, so it lives as long as they are
        // connected.
        const std::shared_ptr<MenuBar> subMenu = item.subMenu;
        row.clicked.disconnectAll();
        row.clicked.connect([this, subMenu, opener](Button::tSignalData*) { openSubMenu(subMenu, *opener); });
        // Click and elapsed hover both open the sub-menu; the second one to arrive finds it open
        // for this row and does nothing.
        row.hoverElapsed.connect([this, subMenu, opener] { openSubMenu(subMenu, *opener); });
        row.setFocusable(item.enabled);
        row.setEnabled(item.enabled);
        row.setProperty(isSubMenuProperty(), kTrue);
        row.setProperty(isSeparatorProperty(), kFalse);
        break;
    }
    case kMenuItemSeparator:
        // A separator row drops the clicked slot of the item it showed before: a click on it chooses nothing.
        row.clicked.disconnectAll();
        row.hoverElapsed.connect([this] { closeSubMenu(); });
        row.setFocusable(false);
        row.setProperty(isSeparatorProperty(), kTrue);
        row.setProperty(isSubMenuProperty(), kFalse);
        break;
    default:
        row.clicked.disconnectAll();
        // Captures the index and not the item, so chooseItem looks the item up, and checks the
        // range, at the time of the click.
        row.clicked.connect([this, index](Button::tSignalData*) { chooseItem(index); });
        // Resting on a plain item closes the sub-menu of another row. Merely entering the row only
        // changes that opener's selection, through trackOpener.
        row.hoverElapsed.connect([this] { closeSubMenu(); });
        row.setFocusable(item.enabled);
        row.setEnabled(item.enabled);
        row.setProperty(isSeparatorProperty(), kFalse);
        row.setProperty(isSubMenuProperty(), kFalse);
        break;
    }
    row.hoverDelay = m_subMenuDelay;
    row.setText(item.label);
    // Runs last so that the model's own decoration can override the text and properties set above.
    if (m_model->decorateRow)
        m_model->decorateRow(row, index);
}

// The opener row is shown selected while the pointer is on it and loses that on entering another
// row, although its sub-menu stays open until the hover delay has passed. Coming back in time
// selects it again.
void PopupMenu::trackOpener(const Button& entered) {
    if (m_subMenu != nullptr && m_subMenu->m_openerRow != nullptr)
        m_subMenu->m_openerRow->setSelected(m_subMenu->m_openerRow == &entered);
}

void PopupMenu::chooseItem(std::uint64_t index) {
    if (index >= m_model->items.size())
        return;
    // Everything the choice needs is copied first: closing the chain may destroy this menu and its model.
    const std::function<void()> action = m_model->items[std::size_t(index)].action;
    if (m_ownerButton != nullptr && m_ownerButton->isLabelFollowingChoice())
        m_ownerButton->setText(m_model->items[std::size_t(index)].label);
    closeMenuChain();
    if (action)
        action();
}

// Climbs to the menu without a parent and removes that one; the open sub-menus below are its
// descendants and leave with it. This menu may be gone afterwards.
void PopupMenu::closeMenuChain() {
    PopupMenu* top = this;
    while (top->m_parentMenu != nullptr)
        top = top->m_parentMenu;
    top->removeFromParent();
}

// The row's rectangle in this menu's coordinates, drawn in by the menu offsets on both sides. A
// row at 0, 0 of 120 x 20 with offsets 4 and 2 gives 4, 2, 116, 18, so a sub-menu on the right
// overlaps the row by 4 if it has no outer margin.
Rect PopupMenu::subMenuAnchor(const Button& row, const Point& contentOffset) const {
    const std::int64_t x = std::int64_t(row.getPosition().x) + contentOffset.x;
    const std::int64_t y = std::int64_t(row.getPosition().y) + contentOffset.y;
    const Size& size = row.getSize();
    return {narrowed(x + m_menuOffsetX), narrowed(y + m_menuOffsetY), narrowed(x + size.width - m_menuOffsetX),
            narrowed(y + size.height - m_menuOffsetY)};
}

void PopupMenu::openSubMenu(const std::shared_ptr<MenuBar>& subMenu, Button& row) {
    // A repeated request from the same row keeps the open sub-menu, with whatever is open inside
    // it.
    if (m_subMenu != nullptr && m_subMenu->m_openerRow == &row)
        return;
    closeSubMenu();
    // The sub-menu does not close itself on outside presses. A press inside it counts as inside
    // the menus above, since it is their descendant.
    auto menu = std::make_shared<PopupMenu>(false);
    menu->m_model = subMenu != nullptr ? subMenu : std::make_shared<MenuBar>();
    menu->m_parentMenu = this;
    menu->m_subMenuDelay = m_subMenuDelay;
    // The constructor ran setUp before m_parentMenu was assigned, so the property has to be set
    // here.
    menu->setProperty(isSubMenuProperty(), kTrue);
    m_subMenu = menu;
    const std::string styleName(getStyleName().view());
    menu->initPopup(styleName.c_str());
    menu->m_itemList->initVector(false, styleName.c_str());
    menu->m_itemList->setMinimumSize({1, 1});
    menu->m_openerRow = &row;
    addChild(menu, "popup");
    // The first anchor leaves out the rows' reserved space; reanchorSubMenu adds it during this
    // menu's layout.
    menu->setAnchorRect(subMenuAnchor(row, Point{}), kPopupRight);
    row.setSelected(true);
}

// m_subMenu is cleared before anything else, so a nested call made during the removal returns at
// once, while the local pointer keeps the menu alive until the end. Focus moves to this menu's
// list before the child goes.
void PopupMenu::closeSubMenu() {
    if (m_subMenu == nullptr)
        return;
    const std::shared_ptr<PopupMenu> menu = std::exchange(m_subMenu, nullptr);
    if (menu->m_openerRow != nullptr)
        menu->m_openerRow->setSelected(false);
    m_itemList->setFocus();
    removeChild(menu);
}

void PopupMenu::reanchorSubMenu() {
    if (m_subMenu == nullptr || m_subMenu->m_openerRow == nullptr)
        return;
    const Rect anchor = subMenuAnchor(*m_subMenu->m_openerRow, m_itemList->getRows().getReservedSpace());
    // Only a moved row re-anchors: asking again for an unchanged anchor would lay the menu out on every tick.
    if (anchor != m_subMenu->getAnchor())
        m_subMenu->setAnchorRect(anchor, kPopupRight);
}

void PopupMenu::layoutChildren() {
    // The base layout must come first: it sets the menu's own size and maximum, from which the
    // list and row limits below are derived.
    Popup::layoutChildren();
    Vector<Button>& list = *m_itemList;
    Bar& rows = list.getRows();
    const Margins& listOuter = list.getOuterMargin();
    const Margins& rowsOuter = rows.getOuterMargin();
    const Margins& margin = getMargin();
    // A menu minimum of 150 with outer list margins of 5 and 5 gives the list 140, and never less
    // than 1.
    const std::int32_t listMinimumWidth = atLeastOne(std::int64_t(getMinimumSize().width) - horizontalOf(listOuter));
    list.setMinimumSize({listMinimumWidth, list.getMinimumSize().height});
    rows.setMinimumSize(
        {atLeastOne(std::int64_t(listMinimumWidth) - horizontalOf(rowsOuter)), rows.getMinimumSize().height});
    const std::int64_t aroundWidth = horizontalOf(listOuter) + horizontalOf(margin);
    const std::int64_t aroundHeight = verticalOf(listOuter) + verticalOf(margin);
    list.setMaximumSize(shrunk(getMaximumSize(), aroundWidth, aroundHeight));
    // With outer list margins of 2 and menu margins of 3 on every side, a menu of 200 x 300 leaves
    // the list 190 x 290.
    list.setSize(shrunk(getSize(), aroundWidth, aroundHeight));
    rows.setMaximumSize(shrunk(list.getMaximumSize(), horizontalOf(rowsOuter), verticalOf(rowsOuter)));
    reanchorSubMenu();
}

void PopupMenu::onLiveChanged(bool live) {
    Popup::onLiveChanged(live);
    if (!live)
        return;
    // A sub-menu left from an earlier showing is closed before the list takes the focus.
    closeSubMenu();
    m_itemList->setFocus();
}

bool PopupMenu::onKey(unsigned code, void* data) {
    if (code != UIA::kKeyDownEventCode || data == nullptr)
        return false;
    const auto* key = static_cast<const UIA::KeyDownEventData*>(data);
    // The mask drops the modifier bits, so Escape counts with modifiers held too. In a sub-menu it
    // closes that level only, in the top menu the whole chain.
    if ((key->keyCode & DETAIL::kKeyCodeBits) != UIA::kKeyEscape)
        return false;
    if (m_parentMenu != nullptr) {
        // The parent forgets this menu as it closes it, so that its row opens a sub-menu again.
        m_parentMenu->closeSubMenu();
        return true;
    }
    removeFromParent();
    return true;
}

void PopupMenu::applyStyle() {
    m_menuOffsetX = getStyleInt("menu-offset-x", 0);
    m_menuOffsetY = getStyleInt("menu-offset-y", 0);
    // Rows receive the delay in bindMenuRow, so one already bound keeps the old value until its
    // next bind.
    m_subMenuDelay = getStyleInt("submenu-delay", 7);
    Popup::applyStyle();
}

} // namespace OV::QWL
