#pragma once

// The demo's design window (--design): the widget library's design tool in a window of its own beside the demo's,
// inspecting the demo's widget tree. It prints "design ready <width>x<height> show <x> <y>" after its first paint
// (the "Show" button's centre in its client area), "design show <0|1>" after each press of "Show" (whether the
// tool now picks), and for every selection "design selected <description>" and "design state <first line of the
// state inspector>".

#include "OV/QWL/Window.h"

#include <cstdint>
#include <memory>

namespace OV::QWL {
class DesignWidget;
class Widget;
} // namespace OV::QWL

namespace OV::QwlDemo {

class DesignWindow : public QWL::Window<UIA::PopupWindow> {
public:
    DesignWindow();
    ~DesignWindow() override;

    // Makes the window at the screen position (logical units) over the inspected root; false when it could not be
    // made.
    bool open(const std::shared_ptr<QWL::Widget>& inspected, std::int32_t left, std::int32_t top);

    bool onEvent(std::uint32_t code, void* data) override;

private:
    std::shared_ptr<QWL::DesignWidget> m_tool;
    bool m_reported = false;
};

} // namespace OV::QwlDemo
