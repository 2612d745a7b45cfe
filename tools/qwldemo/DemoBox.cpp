/*
 * Builds and paints a coloured box and turns its input into lines of output. make() does the whole
 * set-up, and from then on the handlers for pointer, wheel and keys print what arrives and then
 * act on it. The setters only store a value or a flag that takes effect on later input, and they
 * return the box so that calls can be chained. The cursor and the clipboard are reached through
 * the pane, so a box without one prints its input and does nothing more.
 */
#include "DemoBox.h"

#include "OV/QWL/Canvas.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>

namespace OV::QwlDemo {

namespace {

constexpr std::uint32_t kHoverFrame = 0xFFFFFFFF;
constexpr std::uint32_t kFocusFrame = 0xFFFFD000;
// Splits a key code in two: the low 17 bits are the key, the bits above them the modifiers.
constexpr std::uint32_t kKeyCodeMask = 0x1FFFF;
constexpr std::uint32_t kKeyC = 'C';
constexpr std::uint32_t kKeyV = 'V';

void paintBox(DemoBox& box, QWL::PaintContext& context, std::uint32_t colour) {
    const QWL::Size size = box.getSize();
    context.canvas->fillRect({0, 0, size.width, size.height}, colour);
    // The focus frame is drawn one unit inside the hover frame, so both stay visible on a box that
    // has both: at 100 by 40 the focus frame spans 1,1 to 99,39 and the hover frame 0,0 to 100,40.
    if (box.hasFocus())
        context.canvas->drawRect({1, 1, size.width - 1, size.height - 1}, kFocusFrame);
    if (box.isOver())
        context.canvas->drawRect({0, 0, size.width, size.height}, kHoverFrame);
}

} // namespace

DemoBox::DemoBox(std::string name, std::uint32_t colour) : m_name(std::move(name)), m_colour(colour) {}

std::shared_ptr<DemoBox> DemoBox::make(const std::string& name, std::uint32_t colour, QWL::Size size) {
    auto box = std::make_shared<DemoBox>(name, colour);
    box->init(nullptr);
    box->setMinimumSize({0, 0});
    box->setSize(size);
    box->setHoverSensitive(true);
    // The box comes in as an argument instead of being captured, so its own paint function holds
    // no reference to it.
    box->setPaintFunction([colour](DemoBox& b, QWL::PaintContext& context) { paintBox(b, context, colour); });
    return box;
}

GP::InternedString DemoBox::getTypeName() const {
    // The name is interned once, on the first call, and shared by all boxes.
    static const GP::InternedString type = GP::InternedString::fromString("DemoBox");
    return type;
}

void DemoBox::print(const std::string& line) const {
    std::printf("%s %s\n", m_name.c_str(), line.c_str());
    std::fflush(stdout);
}

void DemoBox::onPointer(unsigned code, void* data) {
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    // Returns before the data is read: for this code only the number is printed, and no position
    // is taken from it.
    if (code == UIA::kRawMouseEventCode) {
        print(std::to_string(code));
        return;
    }
    print(std::to_string(code) + " " + std::to_string(mouse->x) + " " + std::to_string(mouse->y));
    QWL::Pane* pane = getPane();
    // This also skips the click action, although the action itself does not use the pane.
    if (pane == nullptr)
        return;
    // Shape 0 counts as a real shape; only a negative one, such as the initial -1, means none.
    if (code == UIA::kPointerEnterEventCode && m_cursorShape >= 0) {
        pane->setCursorShape(m_cursorShape);
        print("cursor " + std::to_string(m_cursorShape));
    } else if (code == UIA::kPointerLeaveEventCode && m_cursorShape >= 0) {
        // Only a box that sets a shape resets it; the others leave the cursor as it is.
        pane->resetCursor();
    } else if (code == QWL::kWidgetClickCode + UIA::kMouseButtonLeft && m_clickAction) {
        // Reached only with an action set, as calling an empty std::function throws.
        m_clickAction();
    }
}

void DemoBox::onWheel(UIA::MouseWheelEventData* data) {
    print("wheel " + std::to_string(data->delta) + " " + std::to_string(data->vertical) + " " +
          std::to_string(data->x) + " " + std::to_string(data->y));
}

bool DemoBox::onKey(unsigned code, void* data) {
    if (code == UIA::kTextEventCode) {
        print("text " + std::string(static_cast<const char*>(data)));
        return true;
    }
    if (code != UIA::kKeyDownEventCode)
        return false;
    const auto* key = static_cast<const UIA::KeyDownEventData*>(data);
    // Ctrl+C prints "key 67" and then the modifier bits, left in their place and not shifted down.
    print("key " + std::to_string(key->keyCode & kKeyCodeMask) + " " + std::to_string(key->keyCode & ~kKeyCodeMask));
    QWL::Pane* pane = getPane();
    const bool ctrl = (key->keyCode & UIA::kModifierCtrl) != 0;
    if (pane != nullptr && ctrl && (key->keyCode & kKeyCodeMask) == kKeyC) {
        pane->setClipboardText(m_clipboardText);
        print("copied " + m_clipboardText);
    } else if (pane != nullptr && ctrl && (key->keyCode & kKeyCodeMask) == kKeyV) {
        print("pasted " + pane->getClipboardText());
    }
    // Every key press counts as handled, whether or not it was one of the two shortcuts.
    return true;
}

DemoBox& DemoBox::setCursorShapeOnHover(std::int32_t shape) {
    m_cursorShape = shape;
    return *this;
}

DemoBox& DemoBox::setClipboardText(std::string text) {
    m_clipboardText = std::move(text);
    return *this;
}

DemoBox& DemoBox::followHoverWhilePressed() {
    changeFlag(QWL::kWidgetHoverFollowsPress, true);
    return *this;
}

// Replaces an earlier action. The box owns the function, so an action that captured a shared
// pointer to the same box would keep it alive for good.
DemoBox& DemoBox::onClick(std::function<void()> action) {
    m_clickAction = std::move(action);
    return *this;
}

} // namespace OV::QwlDemo
