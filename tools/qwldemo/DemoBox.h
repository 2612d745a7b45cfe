#pragma once

// The demo's one widget: a coloured box that prints every code it receives on standard output, one line each, and
// shows hover and focus with a frame. Boxes may set a cursor shape while the pointer is over them, and a box that
// takes text input copies its text to the clipboard on Ctrl+C and reads the clipboard on Ctrl+V.

#include "OV/QWL/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::QwlDemo {

class DemoBox : public QWL::WidgetTemplate<DemoBox> {
public:
    DemoBox(std::string name, std::uint32_t colour);

    static std::shared_ptr<DemoBox> make(const std::string& name, std::uint32_t colour, QWL::Size size);

    GP::InternedString getTypeName() const override;
    void onPointer(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    bool onKey(unsigned code, void* data) override;

    // The cursor shown while the pointer is over the box (an index of the platform's table); -1 for none.
    DemoBox& setCursorShapeOnHover(std::int32_t shape);
    DemoBox& setClipboardText(std::string text);
    // The hover follows the pointer while a button is held on the box.
    DemoBox& followHoverWhilePressed();
    // Runs on a click of the first button.
    DemoBox& onClick(std::function<void()> action);

    const std::string& name() const { return m_name; }

private:
    void print(const std::string& line) const;

    std::string m_name;
    std::uint32_t m_colour;
    std::int32_t m_cursorShape = -1;
    std::string m_clipboardText;
    std::function<void()> m_clickAction;
};

} // namespace OV::QwlDemo
