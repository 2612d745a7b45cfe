#pragma once

// The calibration wizards as the families' calibration tests run them: the main window's wizards run by scripted
// clicks on the headless window system, the pages' messages as they showed, and the calibration frames a unit
// attached to the recording server received.

#include "DialogTestSupport.h"

#include "OV/Assignery/JogwheelCalibrationDialog.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/Editor/EditorController.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/MultilineText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace OV::AssigneryTesting {

// The visible footer button of that text, or null.
inline QWL::Button* shownButton(const QWL::Dialog& dialog, const std::string& text) {
    for (const auto& child : dialog.getContent()->getChildren()) {
        if (child->getId() != GP::InternedString::fromString("Footer"))
            continue;
        for (const auto& widget : child->getChildren()) {
            auto* button = dynamic_cast<QWL::Button*>(widget.get());
            if (button != nullptr && button->isActive() && button->getText() == text)
                return button;
        }
    }
    return nullptr;
}

inline std::string messageOf(const QWL::Dialog& dialog) {
    const auto& body = *dialog.getContent()->getChildren()[1];
    return dynamic_cast<const QWL::MultilineLabel&>(*body.getChildren()[0]).getText();
}

// The main window's wizards, run by the test's clicks: a button text clicks it, "close box" closes the window;
// before each step, and once after the last, the page's message is kept; hook runs once, before the first click.
class ScriptedWizards : public IMainWindowServices {
public:
    explicit ScriptedWizards(DialogTestHost& host) : m_host(host) {}

    void showModelName(Model&) override {}
    void refreshListSelection() override {}
    void runMultiInstanceDialog(uint32_t, Model&, uint32_t) override {}
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override {
        PotiCalibrationDialog dialog(steps.actions(), steps.conditions(), steps.texts());
        run(dialog);
    }
    void runJogwheelCalibrationDialog(const CalibrationSteps& steps) override {
        JogwheelCalibrationDialog dialog(steps.actions(), steps.conditions(), steps.texts());
        run(dialog);
    }

    std::vector<std::string> clicks;
    std::function<void()> beforeFirstClick;
    std::vector<std::string> messages;
    int runs = 0;

private:
    void run(ICalibrationDialog& dialog) {
        ++runs;
        std::vector<DialogTestHost::Step> script;
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            script.push_back([this, &dialog, i] {
                // Laid out, so that a button shown by the last step is where the click goes.
                dialog.getContentHost().updateAndRepaint();
                messages.push_back(messageOf(dialog));
                if (i == 0 && beforeFirstClick)
                    beforeFirstClick();
                if (clicks[i] == "close box") {
                    DialogTestHost::closeBox(dialog);
                } else if (QWL::Button* button = shownButton(dialog, clicks[i])) {
                    DialogTestHost::click(dialog.getContentHost(), *button);
                } else {
                    ADD_FAILURE() << "no " << clicks[i] << " shows";
                    dialog.close();
                }
                if (i + 1 == clicks.size() && dialog.nativeHandle() != 0 && !dialog.isClosing())
                    messages.push_back(messageOf(dialog));
            });
        }
        m_host.script(dialog, std::move(script), [&dialog] { dialog.start(); });
    }

    DialogTestHost& m_host;
};

// "pot:mode" for each 'osO', "j:mode" for each 'jsO' and "jgO" for each query, in order.
template <class Unit> std::vector<std::string> calibrationFrames(const Unit& unit) {
    std::vector<std::string> frames;
    for (const auto& message : unit.requests()) {
        const QHL2::Message record = message.record();
        if (message.code() == QHL2::Codes::PotCalibration || message.code() == QHL2::Codes::SetJogwheelCalibration)
            frames.push_back(std::to_string(record.word(16)) + ":" + std::to_string(record.word(20)));
        else if (message.code() == QHL2::Codes::GetJogwheelCalibration)
            frames.push_back("jgO");
    }
    return frames;
}

// Each mode over every pot, in that order.
inline std::vector<std::string> overPots(const std::vector<unsigned>& modes, const std::vector<unsigned>& pots) {
    std::vector<std::string> frames;
    for (const unsigned mode : modes)
        for (const unsigned pot : pots)
            frames.push_back(std::to_string(pot) + ":" + std::to_string(mode));
    return frames;
}

// One pot wizard text a controller gives for a key and a group: "kept" for a text it leaves as it was.
struct CalibrationTextRow {
    IController* controller;
    std::uint8_t key;
    std::int32_t group;
    const char* expected;
};

inline void expectCalibrationTexts(std::initializer_list<CalibrationTextRow> rows) {
    for (const CalibrationTextRow& row : rows) {
        std::string text = "kept";
        row.controller->getCalibrationText(row.key, row.group, text);
        EXPECT_EQ(text, row.expected) << int(row.key) << " " << row.group;
    }
}

} // namespace OV::AssigneryTesting
