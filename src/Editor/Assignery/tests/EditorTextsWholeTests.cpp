// What the editor shows whole, headless with its own sheets and pictures: the inspector's captions on the key zone
// page of the keyboard show their texts uncut.

#include "LookTestSupport.h"
#include "MainWidgetTestSupport.h"

#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/UIA/Font.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace OV::AssigneryTesting {
namespace {

using namespace LookTesting;

class EditorTextsWhole : public ::testing::Test {
protected:
    void SetUp() override {
        m_start.emplace();
        ASSERT_TRUE(m_start->started());
        window = m_start->app().mainWindow();
        ASSERT_NE(window, nullptr);
        widget = window->mainWidget();
        manager = AssigneryApp::controllerManager();
        m_start->app().onServiceStatus(true);
        widget->hideErrorOverlay();
    }
    void TearDown() override { m_start.reset(); }

    bool pick(const std::string& family) {
        const int index = manager->indexOfDisplayName(family);
        if (index < 0)
            return false;
        widget->selectControllerByIndex(index);
        settle();
        return true;
    }
    void settle() {
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            window->update(dirty);
        }
    }

    EditorWorld world;
    AssigneryWindow* window = nullptr;
    MainWidget* widget = nullptr;
    ControllerManager* manager = nullptr;

private:
    std::optional<EditorStart> m_start;
};

TEST_F(EditorTextsWhole, TheKeyZonePagesCaptionsShowTheirTextsWhole) {
    ASSERT_TRUE(pick("Plenara Dirix S"));
    auto* keyboard = dynamic_cast<PlenaraDirixModelBase*>(manager->getSelectedModel());
    ASSERT_NE(keyboard, nullptr);
    keyboard->setSelectedKeyZones({0});
    widget->showTab(2);
    settle();
    int captions = 0;
    forEachShownWidget(*widget->midiAssignmentPanel, [&](QWL::Widget& shown) {
        const auto* label = dynamic_cast<const QWL::Label*>(&shown);
        if (label == nullptr || label->getText().empty())
            return;
        const UIA::Font* font = label->getFont();
        ASSERT_NE(font, nullptr);
        const QWL::Margins& margin = label->getMargin();
        EXPECT_LE(font->measureLines(label->getText()), label->getSize().width - margin.left - margin.right)
            << pathOf(shown) << " \"" << label->getText() << "\" is cut";
        captions += label->getText().find(" Key") != std::string::npos ? 1 : 0;
    });
    EXPECT_EQ(captions, 2) << "the \"Low Key\" and \"High Key\" rows are shown";
}

} // namespace
} // namespace OV::AssigneryTesting
