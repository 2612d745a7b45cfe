/*
 * Lists the client instances on the right screen and names the selected one on the left. Both
 * value callbacks lead to setInstances(), which stores the received list and requests a layout;
 * the row vector then pulls its contents through the three callbacks set in the constructor.
 * focusedId marks the highlighted row and selectedId picks the name on the left, so they may point
 * to different instances. reset() takes the widget library lock while its callers already hold it,
 * so the lock has to allow nesting on one thread.
 */
#include "OV/dawcontrol/hw/gui/PageInstanceSelection.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/Screen.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/VectorExt.h"

#include <algorithm>

namespace OV::dawcontrol::hw::gui {

namespace {

// Positions among the page's screen buttons. The constructor hides the buttons at other positions.
constexpr std::size_t kInstanceButton = 0;
constexpr std::size_t kSelectButton = 7;

} // namespace

// Kind 1 gets a file ending, so "Song" becomes "Song.bkprj", while the name "New Project" is
// replaced by a fixed text. Kind 2 shows its name, or a placeholder if that is empty. Other kinds
// give an empty string.
std::string formatInstanceName(const ClientInstance& instance) {
    switch (instance.kind) {
    case 1:
        return instance.name == "New Project" ? "Untitled Brakka Project" : instance.name + ".bkprj";
    case 2:
        return instance.name.empty() ? "No Instrument Loaded" : instance.name;
    default:
        return {};
    }
}

PageInstanceSelection::PageInstanceSelection(GP::InternedString id)
    : ColourPage(id, "HW/PageInstanceSelection.txt"), page(std::make_shared<gui::Page>()),
      instanceVector(std::make_shared<QWL::VectorExt<QWL::Label>>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    addContent(page);
    for (std::size_t n = 0; n <= kLastScreenIndex; ++n)
        page->screenButton(n).setVisible(n == kInstanceButton || n == kSelectButton);
    QWL::Button& instance = page->screenButton(kInstanceButton);
    instance.setText("INSTANCE");
    instance.sizeToText();
    instance.setSelected(true);
    QWL::Button& select = page->screenButton(kSelectButton);
    select.setText("SELECT");
    select.sizeToText();
    // Stays disabled until setInstances() receives a list with at least one entry.
    select.setEnabled(false);

    QWL::Bar& display = *page->rightScreen->displayBar;
    display.addChild(instanceVector, "InstanceVector");
    instanceVector->init(false, nullptr);
    display.setFlexChild(instanceVector.get());
    // The callbacks capture this, so the vector must not call them once the page is gone; the
    // destructor takes it out of the tree.
    instanceVector->setCallbacks([this] { return instanceRowCount(); }, [this] { return createInstanceRow(); },
                                 [this](QWL::Label& row, std::uint64_t index) { updateInstanceRow(row, index); });
    instanceVector->setFocusable(true);
    instanceVector->scrollbar->setHideWhenFull(true);
    instanceVector->scrollbar->setShowButtons(false);
    instanceVector->requestLayout();
    page->rightScreen->infoBar->setActive(false);
    // Comes last because it writes to the page's screens, and gives the page its empty look until
    // the first list arrives.
    reset();
}

// The widgets are detached and released inside the body, while the lock is held. Left to the
// automatic member destruction, they would go after the lock had been released.
PageInstanceSelection::~PageInstanceSelection() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    rootBar().removeAllChildren();
    instanceVector.reset();
    page.reset();
}

bool PageInstanceSelection::valueAdded(GP::InternedString key, const boost::any& value) {
    return valueChanged(key, value);
}

bool PageInstanceSelection::valueChanged(GP::InternedString key, const boost::any& value) {
    if (key != kClientInstances)
        return false;
    // boost::any_cast throws if the key arrives with a value of another type.
    return setInstances(boost::any_cast<ClientInstances>(value));
}

bool PageInstanceSelection::setInstances(const ClientInstances& received) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    // An identical list with the same ids changes nothing, so no layout is requested and the
    // caller gets false.
    if (received.entries == instances && received.focusedId == focusedId && received.selectedId == selectedId)
        return false;
    // Stored before the vector is touched, because the row callbacks read these members.
    instances = received.entries;
    focusedId = received.focusedId;
    selectedId = received.selectedId;
    // If no entry has the focused id, the vector's current index stays where it was.
    for (std::size_t i = 0; i < instances.size(); ++i)
        if (instances[i].clientId == focusedId)
            instanceVector->setCurrentIndex(i, 0, 0, true);
    for (const ClientInstance& instance : instances) {
        if (instance.clientId == selectedId) {
            QWL::Label& field = *page->leftScreen->infoFields[0];
            field.setText(formatInstanceName(instance));
            field.sizeToText();
        }
    }
    page->screenButton(kSelectButton).setEnabled(!instances.empty());
    // An empty list brings back the placeholder text and the "Empty" status; the loops above had
    // nothing to set.
    if (instances.empty())
        reset();
    instanceVector->requestLayout();
    return true;
}

// Changes widgets alone; the stored instances and ids stay as they are.
void PageInstanceSelection::reset() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    page->rightScreen->displayBar->setProperty(kAttributeStatus, "Empty");
    QWL::Label& field = *page->leftScreen->infoFields[0];
    field.setText("No Instance Selected");
    field.sizeToText();
}

std::uint64_t PageInstanceSelection::instanceRowCount() const {
    return instances.size();
}

std::shared_ptr<QWL::Label> PageInstanceSelection::createInstanceRow() const {
    auto row = std::make_shared<QWL::Label>();
    row->initLabel("", "List");
    return row;
}

void PageInstanceSelection::updateInstanceRow(QWL::Label& row, std::uint64_t index) {
    // A row index beyond the current list leaves the row untouched.
    if (index >= instances.size())
        return;
    const ClientInstance& instance = instances[index];
    row.setText(formatInstanceName(instance));
    row.sizeToText();
    const bool focused = instance.clientId == focusedId;
    row.setSelected(focused);
    // The focused row also sets the status of the whole display, chosen by the kind of its
    // instance.
    if (focused && page->rightScreen->displayBar)
        page->rightScreen->displayBar->setProperty(kAttributeStatus, instance.kind == 1 ? "Brakka" : "PlenarDirix");
}

} // namespace OV::dawcontrol::hw::gui
