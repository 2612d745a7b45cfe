/*
 * Builds a picture of three decks in a stack with a navigation widget beside it, and keeps stack,
 * navigation and model on the same section. buildFrame has to run before addDecks, which fills the
 * stack, and selectSection then picks decks by their position in it. Controls made by
 * addDeckControl are filed both in the shared widget groups, used for lookups, and in a map per
 * section, used for box selection. Controls in the selectable list show selection through their
 * own state.
 */
#include "OV/DevicePictures/DeckPicture.h"

#include "OV/Editor/Model.h"
#include "OV/GP/Check.h"
#include "OV/QWL/BoxDragger.h"
#include "OV/QWL/TextEdit.h"

#include <cstring>

namespace OV {

namespace {

// The position in this table is the section number; addDecks adds the decks in the same order.
const char* const kDeckIds[DeckPicture::kSectionCount] = {"LeftDeck", "MasterDeck", "RightDeck"};

bool isEmpty(const QWL::Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool overlaps(const QWL::Rect& a, const QWL::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool isBoundTo(const QWL::Widget& widget, const std::string& controlName) {
    const auto* control = dynamic_cast<const AssignableWidgetBase*>(&widget);
    return control != nullptr && control->controlName == controlName;
}

// A style name as a C string holds it: up to its first NUL character.
std::string upToNul(const std::string& name) {
    return std::string(name.c_str(), std::strlen(name.c_str()));
}

} // namespace

DeckPicture::~DeckPicture() {
    releaseFrame();
}

void DeckPicture::buildFrame() {
    initBar(QWL::kDirectionLeftToRight, "Group");
    m_navigation = std::make_shared<ThreeEqualSectionsNavigationWidget>();
    addChild(m_navigation, "WidgetNavi");
    m_navigation->initBar(QWL::kDirectionTopToBottom, nullptr);
    m_sectionChosen =
        m_navigation->sectionSignal.connect([this](std::uint32_t section) { selectSection(section, true, false); });
    auto controller = std::make_shared<QWL::Bar>();
    addChild(controller, "BarController");
    controller->initBar(QWL::kDirectionLeftToRight, nullptr);
    m_stack = std::make_shared<QWL::Stack>();
    controller->addChild(m_stack, "WidgetStack");
}

void DeckPicture::addDecks(const std::array<std::shared_ptr<QWL::Widget>, kSectionCount>& decks,
                           const std::array<std::shared_ptr<QWL::Widget>, kSectionCount>& pageBars) {
    // selectSection finds a deck by child index, so the decks must be the stack's first children
    // and in section order.
    for (std::uint32_t section = 0; section < kSectionCount; ++section)
        m_stack->addChild(decks[section], kDeckIds[section]);
    m_stack->setCurrentWidget(decks[0].get());
    for (const auto& pageBar : pageBars)
        createBoxDraggersFor(pageBar);
}

void DeckPicture::releaseFrame() {
    // The slot captures this picture and uses the stack, so it is cut before the stack is
    // released. Calling this twice is harmless, as the second run finds everything empty.
    m_sectionChosen.disconnect();
    m_stack.reset();
    m_lastBoxOrigin.reset();
    m_navigation.reset();
    m_selectableList.clear();
    for (ControlMap& map : m_controlMaps)
        map.clear();
}

std::shared_ptr<IAssignable> DeckPicture::addDeckControl(std::uint32_t section, QWL::Bar& parent,
                                                         const std::string& controlName, const std::string& faceText,
                                                         const std::string& childId, const std::string& barStyle,
                                                         std::int32_t direction) {
    OV_CHECK(section < kSectionCount);
    AssignableOptions options;
    options.direction = direction;
    // Filed below under the control's own section, not under the section shown while the picture is built.
    options.registerWidget = false;
    auto control = AssignableLabel::create(*this, parent, controlName, faceText, childId, options);
    auto widget = std::static_pointer_cast<AssignableWidgetBase>(control->getWidget());
    // If a name is added twice in one section, the widget group keeps the first widget, while the
    // control map below takes the latest control.
    getWidgetGroup(section, kCreatedGroup).try_emplace(controlName, widget);
    m_controlMaps[section][controlName] = control;
    if (!barStyle.empty())
        widget->setStyleName(barStyle);
    return control;
}

void DeckPicture::addSelectableWidget(std::shared_ptr<QWL::Widget> widget) {
    // Entries must not be null: the marking and framing methods dereference them unchecked.
    m_selectableList.push_back(std::move(widget));
}

// Moves the picture to a section; numbers outside the three decks are ignored. Asking for the
// current section skips the switch but can still bring navigation and model into line and refresh
// the labels.
void DeckPicture::selectSection(std::uint32_t section, bool updateModel, bool updateNavigation) {
    if (section >= kSectionCount)
        return;
    if (section != currentSection) {
        // Set before the stack and the model are told, so a nested call for the same section finds
        // nothing left to switch.
        currentSection = section;
        m_stack->setCurrentWidget(m_stack->getChildren().at(section).get());
        if (updateModel)
            m_model.setCurrentSection(section);
    }
    if (updateNavigation) {
        m_navigation->selectSection(currentSection, true);
        // Covers a switch made without updateModel. Going from 0 to 2 with updateModel off and
        // updateNavigation on leaves the model at 0 until this line moves it to 2.
        if (m_model.getCurrentSection() != currentSection)
            m_model.setCurrentSection(currentSection);
    }
    // Label texts come from the model, so they are refreshed only when it stands on the section
    // being shown.
    if (m_model.getCurrentSection() == currentSection)
        updateAllLabels();
}

std::shared_ptr<QWL::Widget> DeckPicture::getContainerFor(const std::string& /*controlName*/) {
    return getCurrentDeckPage();
}

// False exactly for the controls markSelected can mark, since those show the selection themselves.
bool DeckPicture::framesSelection(const std::string& controlName) const {
    for (const auto& widget : m_selectableList)
        if (isBoundTo(*widget, controlName))
            return false;
    return true;
}

void DeckPicture::markSelected(const std::string& controlName) {
    for (const auto& widget : m_selectableList)
        if (isBoundTo(*widget, controlName))
            widget->setSelected(true);
}

void DeckPicture::clearSelectedMarks() {
    for (const auto& widget : m_selectableList)
        widget->setSelected(false);
}

// Replaces the base selection with one over the current section's control map, whose keys cannot
// repeat, so no search for duplicates is needed. Unlike the base, it selects in the model while
// the drag is still running and gives a lone control no special mode.
void DeckPicture::selectControlsInRect(const QWL::Rect& rect, bool dragging) {
    std::vector<std::string> names;
    if (!isEmpty(rect))
        for (const auto& [name, control] : m_controlMaps[currentSection]) {
            const auto* widget = dynamic_cast<const AssignableWidgetBase*>(control.get());
            if (widget == nullptr || !widget->isEffectivelyEnabled())
                continue;
            const QWL::Rect label = widget->getLabelRect();
            if (!isEmpty(label) && overlaps(label, rect))
                names.push_back(name);
        }
    if (dragging) {
        m_model.selectControlList(names);
        boxSelectionChanged(names);
        return;
    }
    if (!m_model.selectControls(names))
        boxSelectionEmpty();
}

void DeckPicture::onBoxDragged(const std::weak_ptr<QWL::BoxDragger>& box, const QWL::Rect& rect, bool dragging) {
    if (!dragging) {
        const std::shared_ptr<QWL::BoxDragger> origin = box.lock();
        // When a drag ends in another page bar's box than the last one, the previous box is sent
        // an empty release first. The base class widens that to one pixel at the old box's corner.
        // The first drag has no previous box and skips this.
        if (origin != m_lastBoxOrigin.lock()) {
            if (!m_lastBoxOrigin.expired())
                ControllerWidget::onBoxDragged(m_lastBoxOrigin, {0, 0, 0, 0}, false);
            m_lastBoxOrigin = origin;
        }
    }
    ControllerWidget::onBoxDragged(box, rect, dragging);
}

// Relabels every control in the given map, whichever section is shown, whereas updateAllLabels
// covers shown widgets only.
void relabelControls(ControllerWidget& picture, const DeckPicture::ControlMap& map) {
    for (const auto& [name, control] : map)
        control->setLabelText(picture.getAssignmentLabel(name));
}

// This and the two setters below style the label editor, its button and its text field in turn.
// The control must have a label editor, as the pointer is used unchecked.
void setAssignableLabelStyle(AssignableWidgetBase& control, const std::string& styleName) {
    control.getLabelEditor()->setStyleName(upToNul(styleName));
}

void setAssignableLabelButtonStyle(AssignableWidgetBase& control, const std::string& styleName) {
    control.getLabelEditor()->getButton().setStyleName(upToNul(styleName));
}

void setAssignableLabelEditStyle(AssignableWidgetBase& control, const std::string& styleName) {
    control.getLabelEditor()->getTextEdit().setStyleName(upToNul(styleName));
}

} // namespace OV
