/*
 * Implements one row of a list: a disabled label beside a text edit that is enabled only while the
 * row is being renamed. A left press can arrive through askDragDelegate and again through
 * onPointer, and m_pressReported keeps the two from reporting it twice. The mouseInput property
 * doubles as the rename state that isRenaming reads.
 */
#include "OV/Assignery/ListBar.h"

#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <utility>

namespace OV {

namespace {

constexpr std::uint32_t kMarkModifiers = UIA::kModifierShift | UIA::kModifierCtrl;

} // namespace

ListBar::ListBar() : m_leftLabel(std::make_shared<QWL::Button>()), m_rightEdit(std::make_shared<QWL::TextEdit>()) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setFocusable(true);
    m_leftLabel->initTextPanel("", nullptr);
    m_leftLabel->setEnabled(false);
    addChild(m_leftLabel, "LeftLabel");
    m_rightEdit->initTextEdit("testName", nullptr, false);
    m_rightEdit->setEnabled(false);
    addChild(m_rightEdit, "RightEdit");
    setFlexChild(m_rightEdit.get());
    setProperty(WidgetPropertyNames::mouseInput, "true");
    setProperty(WidgetPropertyNames::editingActive, "false");
    m_rightEdit->textCommitted.connect([this](const std::string& text) { forwardRename(text); });
    m_rightEdit->editingEnded.connect([this] { endRename(); });
}

ListBar::~ListBar() = default;

void ListBar::setRowDrag(DragTest test, std::function<void()> start) {
    m_dragTest = std::move(test);
    // The test is read from m_dragTest at each query, while the start callback lives in its own
    // closure. An empty test means the row never drags.
    setDragCallbacks([this](const GP::Point& point) { return m_dragTest && m_dragTest(point); },
                     [start = std::move(start)](UIA::MouseEventData*) {
                         if (start)
                             start();
                     });
}

bool ListBar::askDragDelegate(UIA::MouseEventData* event) {
    // Asked only for a press of the first button; a marking press never drags.
    if (event == nullptr || (event->modifiers & kMarkModifiers) != 0)
        return false;
    // Records that this press has been reported, so the left-press branch of onPointer does not
    // emit clicked a second time. The row is therefore selected before any drag begins.
    m_pressReported = true;
    clicked();
    focusList();
    return DragDropSource::askDragDelegate(event);
}

void ListBar::onPointer(unsigned code, void* data) {
    const auto* event = static_cast<const UIA::MouseEventData*>(data);
    const std::uint32_t modifiers = event != nullptr ? event->modifiers : 0;
    if (code == QWL::kWidgetPressCode + UIA::kMouseButtonLeft) {
        if ((modifiers & kMarkModifiers) != 0) {
            // Shift decides the argument: Shift, alone or with Ctrl, passes true, and Ctrl alone
            // passes false.
            markClicked((modifiers & UIA::kModifierShift) != 0);
        } else if (!std::exchange(m_pressReported, false)) {
            clicked();
        }
        focusList();
    } else if (code == QWL::kWidgetPressCode + UIA::kMouseButtonRight) {
        if ((m_rightEdit->getFlags() & QWL::kWidgetEnabled) == 0)
            contextMenuRequested();
        focusList();
    } else if (code == QWL::kWidgetPressCode + UIA::kMouseButtonMiddle) {
        focusList();
    } else if (code == QWL::kWidgetDoubleClickCode + UIA::kMouseButtonLeft) {
        // A double click comes with its own code, so the press branch does not consume the flag;
        // left set, it would swallow the next plain click.
        m_pressReported = false;
        if ((modifiers & kMarkModifiers) == 0)
            startRename();
    }
}

void ListBar::onWheel(UIA::MouseWheelEventData* data) {
    // With a listener connected, the wheel goes to it alone and the bar's own handling is skipped.
    if (wheelMoved.slotCount() > 0)
        wheelMoved(data);
    else
        Bar::onWheel(data);
}

void ListBar::startRename() {
    setProperty(WidgetPropertyNames::mouseInput, "false");
    m_rightEdit->setEnabled(true);
    if (QWL::Pane* pane = getPane())
        pane->setInputWidget(m_rightEdit.get());
    m_rightEdit->selectAll();
}

bool ListBar::isRenaming() const {
    const std::string* input = findProperty(WidgetPropertyNames::mouseInput);
    return input != nullptr && *input == "false";
}

void ListBar::forwardRename(const std::string& text) {
    nameCommitted(text);
}

void ListBar::endRename() {
    m_rightEdit->setEnabled(false);
    setProperty(WidgetPropertyNames::mouseInput, "true");
}

void ListBar::focusList() {
    Widget* rows = getParent();
    Widget* list = rows != nullptr ? rows->getParent() : nullptr;
    // The list is the row's grandparent. Focus already inside it stays put, so a click does not
    // take it from a child such as an edit in use.
    if (list != nullptr && !list->containsFocus())
        list->setFocus();
}

} // namespace OV
