/*
 * Shows one page set as a header with a switch, a list of its pages and a row with the edit and
 * option menus. The panel lays these parts out and sets its own height, but leaves the content to
 * its owner: the owner fills rows and menus, handles dropped rows and refreshes the set, told
 * apart by the page set number or the list. The owner is used without a null check, so it must
 * exist for as long as the panel can call it.
 */
#include "OV/Assignery/SimplePagePanel.h"

#include "OV/Assignery/EditingLists.h"
#include "OV/Assignery/ListSupport.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <algorithm>

namespace OV {

namespace {

// The option name as style names may carry it: empty when it holds a byte outside plain ASCII.
std::string asciiOnly(const std::string& name) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the comparison without
    // the cast.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; });
    return plain ? name : std::string();
}

// The extent of a child along the panel's vertical axis with its outer margins.
std::int32_t outerHeight(const QWL::Widget& widget) {
    return widget.getOuterMargin().top + widget.getOuterMargin().bottom + widget.getSize().height;
}

} // namespace

SimplePagePanel::SimplePagePanel(IListSupport* owner, const std::string& optionName, const std::string& optionText,
                                 std::uint32_t pageSet)
    : m_owner(owner), m_pageSet(pageSet) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    setProperty(WidgetPropertyNames::pageSet, "PS" + std::to_string(pageSet));

    m_header = std::make_shared<QWL::Bar>();
    m_header->initBar(QWL::kDirectionLeftToRight, nullptr);
    addChild(m_header, "PagesHeader");
    m_heading = std::make_shared<QWL::Label>();
    m_heading->initLabel("", nullptr);
    m_header->addChild(m_heading, "PagesHeading");
    m_enableSwitch = std::make_shared<QWL::Switcher>();
    m_enableSwitch->initSwitcher("", 0, 2, nullptr);
    m_header->addChild(m_enableSwitch, "EnablePagesButton");
    m_header->setFlexIndex(0);

    m_pageList = std::make_shared<PageList>(pageSet);
    addChild(m_pageList, "PageList");
    m_pageList->initVector(false, nullptr);
    // It never scrolls, so the scroll bar's minimum does not hold it: it is exactly as high as its pages.
    m_pageList->setMinimumSize({0, 0});
    // The callbacks are stored in the list itself, so they hold a plain pointer; a shared one
    // would keep the list alive through its own members.
    PageList* list = m_pageList.get();
    m_pageList->rowCount = [list] { return std::uint64_t(list->getPageNames().size()); };
    // Nothing is done when a row is created, since bindRow has the owner set it up for its index.
    m_pageList->rowCreated = [](ListBar&) {};
    m_pageList->bindRow = [this, list](ListBar& row, std::uint64_t index) { m_owner->setupPageRow(*list, row, index); };
    m_pageList->enableRowDragging([this, list](UIA::DragDropReceiveEventData* drop, std::int32_t row) {
        m_owner->dropPageRow(drop, row, *list);
    });
    m_pageList->sizeChanged.connect([this] { requestLayout(); });

    m_pageButtons = std::make_shared<QWL::Bar>();
    m_pageButtons->initBar(QWL::kDirectionLeftToRight, nullptr);
    m_pageButtons->setSizeFromChildren();
    addChild(m_pageButtons, "PageButtons");
    m_pageEditMenu = std::make_shared<QWL::ButtonMenu>();
    m_pageEditMenu->initTextPanel("Edit", "PageEditStyle");
    m_pageButtons->addChild(m_pageEditMenu, "PageEditMenu");
    QWL::ButtonMenu* editMenu = m_pageEditMenu.get();
    // Filled each time the menu is about to open, so its entries match the pages at that moment.
    m_pageEditMenu->aboutToOpen.connect([this, editMenu] { m_owner->fillPageEditMenu(*editMenu, m_pageSet); });

    const std::string styleWord = asciiOnly(optionName);
    m_optionLabel = std::make_shared<QWL::Label>();
    // The joined string is a temporary that lives until initLabel() returns, so its c_str() is
    // valid during the call. A name that is not plain ASCII gets no style but still forms the
    // child's id below.
    m_optionLabel->initLabel("Shift Mode", styleWord.empty() ? nullptr : (styleWord + "Label").c_str());
    m_pageButtons->addChild(m_optionLabel, optionName + "Label");
    m_optionMenu = std::make_shared<QWL::ButtonMenu>();
    m_optionMenu->initTextPanel(optionText, styleWord.empty() ? nullptr : (styleWord + "Style").c_str());
    m_optionMenu->setLabelFollowsChoice(true);
    m_pageButtons->addChild(m_optionMenu, optionName + "Menu");
    QWL::ButtonMenu* optionMenu = m_optionMenu.get();
    m_optionMenu->aboutToOpen.connect([this, optionMenu] { m_owner->fillShiftModeMenu(*optionMenu, m_pageSet); });
}

SimplePagePanel::~SimplePagePanel() = default;

// Sets the height to the sum of the parts. Margins of 4 and 4, a header of 30, a list of 100 and
// buttons of 24 with spacing 2 give 8 + 30 + 102 + 26 = 166; an inactive list or button row adds
// neither its height nor its spacing.
void SimplePagePanel::afterLayout() {
    const QWL::Margins& inner = getMargin();
    std::int32_t wanted = inner.top + inner.bottom + outerHeight(*m_header);
    for (const QWL::Widget* part :
         {static_cast<const QWL::Widget*>(m_pageList.get()), static_cast<const QWL::Widget*>(m_pageButtons.get())})
        if (part->isActive())
            wanted += outerHeight(*part) + getSpacing();
    // Listeners are told only about a real change, so a layout that they start in response comes
    // to rest once the height fits.
    if (wanted != getSize().height) {
        setSize({getSize().width, wanted});
        sizeChanged();
    }
    Bar::afterLayout();
}

void SimplePagePanel::refresh() {
    m_owner->refreshPageSet(m_pageSet, false, false);
    requestLayout();
}

} // namespace OV
