/*
 * Turns the input that reaches a widget into lines of text in a log the test owns, so that a test
 * can compare the order, codes and positions of what arrived with one expected list. Recorders can
 * share a log, and each line starts with the recorder's name to tell them apart. The public
 * switches decide what a recorder answers, and may be changed between two events. The log is held
 * by reference, so it must outlive the recorders that write to it.
 */
#pragma once

// Widgets that write every code they receive into a shared log ("A 100002 10,10"), and the platform records the
// pane reads, for the input and window-host tests.

#include "OV/QWL/Pane.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/WindowEvents.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::QWL::Testing {

using Log = std::vector<std::string>;

class Recorder : public WidgetTemplate<Recorder> {
public:
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    GP::InternedString getTypeName() const override {
        static const GP::InternedString type = GP::InternedString::fromString("Recorder");
        return type;
    }
    void onPointer(unsigned code, void* data) override {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        m_log.push_back(m_name + " " + std::to_string(code) + " " + std::to_string(mouse->x) + "," +
                        std::to_string(mouse->y));
    }
    // With takesWheel off nothing is logged and the base class gets the event, so a test can watch
    // where it goes from here.
    void onWheel(UIA::MouseWheelEventData* data) override {
        if (!takesWheel) {
            Widget::onWheel(data);
            return;
        }
        m_log.push_back(m_name + " wheel " + std::to_string(data->delta) + " axis " + std::to_string(data->vertical) +
                        " at " + std::to_string(data->x) + "," + std::to_string(data->y));
    }
    bool onKey(unsigned code, void* data) override {
        const auto* key = static_cast<const UIA::KeyDownEventData*>(data);
        m_log.push_back(m_name + " key " + std::to_string(code) + " " + std::to_string(key->keyCode));
        return takesKeys;
    }
    bool interceptsPointer(bool inside, unsigned, void*) override { return intercepts && inside; }
    // The line is logged before the throw, and a throwing timer does not start the next one even
    // when rearm is set.
    void onTimer() override {
        m_log.push_back(m_name + " timer");
        if (throwOnTimer)
            throw std::runtime_error("timer");
        if (rearm > 0)
            startTimer(rearm);
    }
    bool onEvent(std::uint32_t code, void* data) override {
        if (code != UIA::kDragRequestEventCode)
            return false;
        const auto* request = static_cast<const UIA::DragDropRequestEventData*>(data);
        m_log.push_back(m_name + " drag " + std::to_string(request->x) + "," + std::to_string(request->y));
        return acceptsDrags;
    }

    // Builder-style: a shared recorder of the size at the position, without a minimum size.
    static std::shared_ptr<Recorder> make(const std::string& name, Log& log, Size size = {18, 18}) {
        auto widget = std::make_shared<Recorder>(name, log);
        widget->init(nullptr);
        widget->setMinimumSize({0, 0});
        widget->setSize(size);
        return widget;
    }
    void setFlag(std::uint32_t bit, bool on) { changeFlag(bit, on); }

    bool takesWheel = true;
    bool takesKeys = false;
    bool intercepts = false;
    bool throwOnTimer = false;
    bool acceptsDrags = false;
    std::int32_t rearm = 0;

private:
    std::string m_name;
    Log& m_log;
};

// The record's order differs from the parameters': modifiers stand third in it but last here, so
// that most calls can leave them out.
inline UIA::MouseEventData mouse(std::int32_t x, std::int32_t y, std::int32_t button = 0, std::int32_t kind = 0,
                                 std::uint32_t modifiers = 0) {
    return {x, y, modifiers, button, kind};
}

} // namespace OV::QWL::Testing
