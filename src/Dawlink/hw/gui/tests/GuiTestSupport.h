#pragma once

// The display widgets' tests: the widget library started once with the agent's display resources registered, a
// fixture that fails a test on any message the library reports, and helpers that lay a page out and find widgets.

#include "OV/dawcontrol/hw/gui/DisplayResources.h"

#include "ov/pic/QWLPage.h"

#include "OV/QWL/Widget.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/StyleSheetTestSupport.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::hw::gui::testing {

class DisplayLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
        registerDisplayResources();
    }
};

inline const ::testing::Environment* const kDisplayLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new DisplayLibraryEnvironment);

// Every test of the fixture ends with no message in the library's error sinks.
class QuietLibraryTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& message : m_messages.messages())
            ADD_FAILURE() << "widget library reported: " << message;
    }

private:
    QWL::Testing::CollectedMessages m_messages;
};

// One full render of both halves, which lays the page out.
inline void renderPage(ov::pic::QWLPage& page) {
    for (const std::int32_t left : {0, 480}) {
        UIA::Picture picture;
        picture.setSize(480, 272, true);
        GP::Rect rectangle{left, 0, left + 480, 272};
        page.render(picture, rectangle, true);
    }
}

// The widgets of the subtree, the root first, whose id or style name is the text.
inline std::vector<const QWL::Widget*> findAll(const QWL::Widget& root, const std::string& text, bool byStyle) {
    std::vector<const QWL::Widget*> found;
    if ((byStyle ? root.getStyleName().view() : root.getId().view()) == text)
        found.push_back(&root);
    for (const auto& child : root.getChildren()) {
        const auto below = findAll(*child, text, byStyle);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

inline std::string property(const QWL::Widget& widget, const char* name) {
    const std::string* value = widget.findProperty(GP::InternedString::fromString(name));
    return value != nullptr ? *value : std::string("(none)");
}

} // namespace OV::dawcontrol::hw::gui::testing
