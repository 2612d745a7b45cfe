/*
 * Runs makeWindowSystem() over a table of OV_WINDOW_SYSTEM values and display openers, and checks
 * which window system comes back. The openers are plain functions without captured state, so they
 * report through the two globals, which the loop resets before each call. Both kinds of result are
 * headless objects here: identity with openedDisplay, not the type, tells them apart.
 */
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/WindowSystemChoice.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace OV::Platform {
namespace {

// Stand in for a display's window system: how often a display was opened, and the system the last one gave.
int displayOpens = 0;
const WindowSystem* openedDisplay = nullptr;

std::unique_ptr<WindowSystem> openStandIn() {
    ++displayOpens;
    auto display = std::make_unique<HeadlessWindowSystem>();
    openedDisplay = display.get();
    return display;
}

std::unique_ptr<WindowSystem> openNothing() {
    ++displayOpens;
    return nullptr;
}

struct ChoiceCase {
    const char* name;
    DisplayOpener opener;
    // Compared as text by the cases: "headless" keeps the opener from being called, "x11" behaves
    // as if nothing was set.
    std::optional<std::string> choice; // OV_WINDOW_SYSTEM; nullopt: unset
    bool displayExpected;
    int opensExpected;
};

TEST(WindowSystemChoiceTests, TheDisplayUnlessHeadlessIsAskedForOrNoneOpens) {
    const ChoiceCase cases[] = {
        {"a display that opens", &openStandIn, std::nullopt, true, 1},
        {"another choice than headless", &openStandIn, "x11", true, 1},
        {"headless asked for: the display is not even opened", &openStandIn, "headless", false, 0},
        {"a display that does not open", &openNothing, std::nullopt, false, 1},
        {"a program without a display backend", nullptr, std::nullopt, false, 0},
    };
    for (const ChoiceCase& choiceCase : cases) {
        SCOPED_TRACE(choiceCase.name);
        TestSupport::ScopedEnvironment environment;
        if (choiceCase.choice) {
            environment.set("OV_WINDOW_SYSTEM", *choiceCase.choice);
        } else {
            environment.unset("OV_WINDOW_SYSTEM");
        }
        displayOpens = 0;
        openedDisplay = nullptr;
        const std::unique_ptr<WindowSystem> system = makeWindowSystem(choiceCase.opener);
        ASSERT_NE(system, nullptr);
        // With openedDisplay reset to null and system known to be non-null, a case whose opener
        // made nothing compares unequal instead of matching null with null.
        EXPECT_EQ(system.get() == openedDisplay, choiceCase.displayExpected);
        EXPECT_NE(dynamic_cast<HeadlessWindowSystem*>(system.get()), nullptr);
        EXPECT_EQ(displayOpens, choiceCase.opensExpected);
    }
}

} // namespace
} // namespace OV::Platform
