#pragma once

// What the DJ families' preference-panel tests share: a family's panel over a unit attached to the recording server,
// the panel's requests as text lines, its top-level rows as text, and the position of a row's slider.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Slider.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::PanelTesting {

// The letters of a code of that many bytes, the zero bytes left out.
inline std::string codeText(std::uint32_t code, int bytes) {
    std::string text;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        if (const char letter = char(code >> shift); letter != '\0')
            text += letter;
    }
    return text;
}

// "Vgu LED1", "Vsu LED0 40", "Dgs", "Dss MIDI", "dgB 0", "dsB 0 50", "Ds@", "Cs# 1": the panel's requests, in order.
inline std::vector<std::string> panelRequests(const std::vector<QHL2::IPCTesting::ReceivedMessage>& messages) {
    namespace Codes = QHL2::Codes;
    std::vector<std::string> lines;
    for (const QHL2::IPCTesting::ReceivedMessage& message : messages) {
        const QHL2::Message record = message.record();
        const std::uint32_t code = message.code();
        if (code == Codes::GetValueU)
            lines.push_back("Vgu " + codeText(record.word(16), 4));
        else if (code == Codes::SetValueU)
            lines.push_back("Vsu " + codeText(record.word(16), 4) + " " + std::to_string(record.word(20)));
        else if (code == Codes::GetStartMode)
            lines.push_back("Dgs");
        else if (code == Codes::SetStartMode)
            lines.push_back("Dss " + codeText(record.word(20), 4));
        else if (code == Codes::GetDisplayBrightness)
            lines.push_back("dgB " + std::to_string(record.word(16)));
        else if (code == Codes::SetDisplayBrightness)
            lines.push_back("dsB " + std::to_string(record.word(16)) + " " + std::to_string(record.word(20)));
        else if (code == Codes::StoreDeviceSettings)
            lines.push_back("Ds@");
        else if (code == Codes::SetUnitNumber)
            lines.push_back("Cs# " + std::to_string(record.word(16)));
    }
    return lines;
}

// Each top-level row: its id and the texts of it and its children.
inline std::vector<std::string> rowsOf(const PreferencePanel& panel) {
    std::vector<std::string> rows;
    for (const auto& child : panel.getChildren()) {
        std::string line(child->getId().view());
        const auto text = [](const QWL::Widget& widget) -> std::string {
            if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
                return " '" + label->getText() + "'";
            if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
                return " '" + button->getText() + "'";
            if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
                return " '" + switcher->getText() + "'";
            return {};
        };
        line += text(*child);
        for (const auto& part : child->getChildren())
            line += text(*part);
        rows.push_back(line);
    }
    return rows;
}

// The widget of that id among the row's children, or null.
inline QWL::Widget* childOf(const QWL::Widget& row, const char* id) {
    for (const auto& child : row.getChildren())
        if (child->getId().view() == id)
            return child.get();
    return nullptr;
}

inline QWL::Slider& sliderOf(const PreferencePanel& panel, std::uint32_t code) {
    return dynamic_cast<QWL::Slider&>(*panel.rowWidget(code));
}

inline int sliderAt(const PreferencePanel& panel, std::uint32_t code) {
    return sliderOf(panel, code).getPosition();
}

inline int switchAt(const PreferencePanel& panel) {
    return dynamic_cast<QWL::Switcher&>(*panel.rowWidget(PreferencePanel::kStartInMidiModeCode)).getIndex();
}

// A family's panel over a unit attached to the recording server, with or without the service's focus; the values
// the server answers are the test's to set before attach (or before a refresh). takeRequests gives what was sent
// from the panel's construction on.
template <class Family, class Panel> struct PanelUnit {
    PanelUnit() = default;
    explicit PanelUnit(bool withFocus) { attach(withFocus); }

    // What the map handler read as the proxy arrived is not the panel's.
    void attach(bool withFocus) {
        OV_ASSERT_SET_UP(unit.attach(withFocus));
        flush();
        m_seen = unit.requests().size();
        panel = std::make_shared<Panel>(&unit.controller, &unit.model());
        flush();
    }
    // Waits until the server recorded what the proxy sent before.
    void flush() {
        std::uint32_t version = 0;
        ASSERT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    }
    // The panel's requests since the last call.
    std::vector<std::string> takeRequests() {
        flush();
        const std::vector<QHL2::IPCTesting::ReceivedMessage> all = unit.requests();
        std::vector<std::string> lines = panelRequests(
            std::vector<QHL2::IPCTesting::ReceivedMessage>(all.begin() + std::ptrdiff_t(m_seen), all.end()));
        m_seen = all.size();
        return lines;
    }
    bool allEnabled(bool enabled) const {
        for (const auto& widget : panel->rowWidgets())
            if (widget->isEffectivelyEnabled() != enabled)
                return false;
        return !panel->rowWidgets().empty();
    }

    QHL2::Testing::AttachedFamilyUnit<Family> unit;
    std::shared_ptr<Panel> panel;

private:
    std::size_t m_seen = 0;
};

} // namespace OV::PanelTesting
