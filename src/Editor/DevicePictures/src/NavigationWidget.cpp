/*
 * Lets the user pick the left, middle or right part of a strip by pressing or dragging. Pointer
 * events lead to selectAt, which turns the x position into a section and passes it to setSection;
 * that stores it, updates the style properties and fires sectionSignal. selectSection is the
 * silent way in: it stores and shows a section without firing the signal.
 */
#include "OV/DevicePictures/NavigationWidget.h"

#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV {

namespace {

constexpr unsigned kFirstPressed = QWL::kWidgetPressCode + 1;
constexpr unsigned kFirstReleased = QWL::kWidgetReleaseCode + 1;
constexpr unsigned kFirstClicked = QWL::kWidgetClickCode + 1;
constexpr unsigned kFirstDoubleClicked = QWL::kWidgetDoubleClickCode + 1;
constexpr unsigned kFirstDragged = QWL::kWidgetDragMoveCode + 1;

} // namespace

INavigationWidget::~INavigationWidget() {
    sectionSignal.disconnectAll();
}

void INavigationWidget::setSection(std::uint32_t section) {
    m_section = section;
    showSection();
    sectionSignal(m_section);
}

void INavigationWidget::selectSection(std::uint32_t section, bool force) {
    if (section == m_section && !force)
        return;
    m_section = section;
    showSection();
}

ThreeEqualSectionsNavigationWidget::ThreeEqualSectionsNavigationWidget() {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setProperty(WidgetPropertyNames::mouseInput, "true");
}

ThreeEqualSectionsNavigationWidget::~ThreeEqualSectionsNavigationWidget() = default;

void ThreeEqualSectionsNavigationWidget::showSection() {
    applySectionProperties(getSection());
}

void ThreeEqualSectionsNavigationWidget::applySectionProperties(std::uint32_t section) {
    // Beyond 2 the properties stay as they were. Section 0 has no property of its own and shows as
    // both being false.
    if (section > 2)
        return;
    setProperty(WidgetPropertyNames::isMiddle, section == 1 ? "true" : "false");
    setProperty(WidgetPropertyNames::isRight, section == 2 ? "true" : "false");
}

void ThreeEqualSectionsNavigationWidget::onPointer(unsigned code, void* data) {
    // The pane hands the position relative to the widget.
    const auto* event = static_cast<const UIA::MouseEventData*>(data);
    const QWL::Point position = event != nullptr ? QWL::Point{event->x, event->y} : QWL::Point{};
    switch (code) {
    case kFirstPressed:
    case kFirstDoubleClicked:
        m_dragging = true;
        selectAt(position);
        break;
    case kFirstReleased:
    case kFirstClicked:
        // A release and a click both end the drag; whichever comes first clears the flag, and the
        // other is then ignored.
        if (m_dragging) {
            m_dragging = false;
            selectAt(position);
        }
        break;
    case kFirstDragged:
        if (m_dragging)
            selectAt(position);
        break;
    default:
        break;
    }
}

void ThreeEqualSectionsNavigationWidget::selectAt(const QWL::Point& position) {
    const std::int32_t width = getSize().width;
    if (width <= 0)
        return;
    // A drag past either edge counts as the outermost section on that side. The width check above
    // is needed here, since clamp requires an upper bound that is not below the lower one.
    const std::int32_t x = std::clamp(position.x, 0, width - 1);
    const std::int32_t third = width / 3;
    // The middle takes the remainder: at width 100 a third is 33, so x from 0 to 32 is section 0,
    // 33 to 66 is 1 and 67 to 99 is 2.
    const std::uint32_t section = x < third ? 0 : (x < width - third ? 1 : 2);
    // Moves within one section end here, so a drag signals only when it enters another section.
    if (section == getSection())
        return;
    applySectionProperties(section);
    setSection(section);
}

} // namespace OV
