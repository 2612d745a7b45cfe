// The colour groove box's instance page: its LEDs with and without connected instances, the page with and without
// instances, and the buttons that pick an instance.

#include "clients/StudioInstancePage.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::SERVER::BrakkaStudio {
namespace {

class Outputs : public InstancePageOutputs {
public:
    class Leds : public Interfaces::LEDsV1 {
    public:
        Leds() : LEDsV1(213, nullptr, nullptr, 127) {}
        bool flush(bool) override {
            ++flushes;
            return true;
        }
        int flushes = 0;
    };
    class Screens : public Interfaces::LCDDisplay {
    public:
        uint32_t getDisplayCount() const override { return 2; }
        uint32_t getPixelFormat() const override { return 0; }
        float getContrast(uint32_t) override { return 0; }
        bool setContrast(uint32_t, float) override { return true; }
        uint32_t getBrightness(uint32_t) override { return 0; }
        bool setBrightness(uint32_t, uint32_t) override { return true; }
        bool isInverted(uint32_t) override { return false; }
        bool setInverted(uint32_t, bool) override { return true; }
        bool sendPicture(uint32_t screen, const UIA::Picture&, uint32_t, const Rect*) override {
            sent.push_back(screen);
            return true;
        }
        bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override {
            return true;
        }
        bool auxiliaryUpload() override { return false; }
        std::vector<uint32_t> sent;
    };
    Interfaces::LCDDisplay* screens() override { return &lcd; }
    Interfaces::LEDs* leds() override { return &ledStore; }
    Leds ledStore;
    Screens lcd;
};

class TestPage : public InstanceModeHandler {
public:
    using InstanceModeHandler::drawPage;
    using InstanceModeHandler::InstanceModeHandler;
};

// The fonts come from the compiled-in resources, registered before the page's drawer loads them.
struct RegisteredResources {
    RegisteredResources() { GP::registerHardwareLibraryResources(); }
};

struct StudioRig {
    StudioRig()
        : client({}, [this](InstanceModeClient& c) {
              auto made = std::make_unique<TestPage>(c, outputs);
              page = made.get();
              return made;
          }) {
        for (uint32_t led = 0; led < 213; ++led)
            outputs.ledStore.setLED(led, 90);
    }
    void draw() {
        page->withList(
            [&](const DisplayList& list, std::span<const uint32_t> serials) { page->drawPage(list, serials); });
    }
    // Pixels of the left screen's list area that are not the background.
    int inkInListArea() const {
        const UIA::Picture& left = page->drawer().screen(0);
        int ink = 0;
        for (int y = 44; y < 220; ++y)
            for (int x = 10; x < 470; ++x)
                ink += left.pixels()[y * left.width() + x] != 0xff131313u ? 1 : 0;
        return ink;
    }
    RegisteredResources resources;
    Outputs outputs;
    TestPage* page = nullptr;
    InstanceModeClient client;
};

TEST(StudioInstancePage, WithoutInstancesLoadStaysDarkAndTheNoticeShows) {
    StudioRig rig;
    rig.page->resetList({}, 0);
    rig.draw();
    EXPECT_EQ(rig.outputs.lcd.sent, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(rig.outputs.ledStore.ledByte(InstanceModeHandler::kLoadLed), 0);
    EXPECT_NE(rig.outputs.ledStore.ledByte(198), 0);
    EXPECT_NE(rig.outputs.ledStore.ledByte(212), 0);
    EXPECT_EQ(rig.outputs.ledStore.ledByte(0), 0);
    EXPECT_EQ(rig.outputs.ledStore.ledByte(197), 0);
    EXPECT_GT(rig.inkInListArea(), 0) << "the notice";
}

TEST(StudioInstancePage, WithInstancesLoadIsLitAndTheListShows) {
    StudioRig rig;
    rig.page->resetList({{5, "Editor"}, {6, "Live"}}, 5);
    rig.draw();
    EXPECT_NE(rig.outputs.ledStore.ledByte(InstanceModeHandler::kLoadLed), 0);
    EXPECT_EQ(rig.outputs.ledStore.ledByte(34), 0);
    EXPECT_GT(rig.inkInListArea(), 0);
    const int flushes = rig.outputs.ledStore.flushes;
    rig.draw();
    EXPECT_EQ(rig.outputs.ledStore.flushes, flushes) << "unchanged LEDs are not sent again";
}

TEST(StudioInstancePage, OnlyThePickButtonsSelect) {
    StudioRig rig;
    rig.page->resetList({{5, "Editor"}, {6, "Live"}}, 0);
    const auto marked = [&] {
        uint32_t selected = 0;
        rig.page->withList([&](const DisplayList& list, std::span<const uint32_t>) { selected = list.selected; });
        return selected;
    };
    rig.page->selectInstance(0x10000000 | 50, true);
    EXPECT_NE(marked(), 0u);
    for (const uint32_t button : {51u, 52u, 65u}) {
        rig.page->resetList({{5, "Editor"}, {6, "Live"}}, 0);
        rig.page->selectInstance(0x10000000 | button, true);
        EXPECT_EQ(marked(), 0u) << button;
    }
}

// The colour list shows eight rows: the window only moves once the highlight reaches the eighth row, and it still
// does so after the list is rebuilt.
TEST(StudioInstancePage, TheListScrollsByEightRows) {
    StudioRig rig;
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (uint32_t i = 0; i < 12; ++i)
        rows.emplace_back(10 + i, "App " + std::to_string(i));
    const auto cursorAndTop = [&] {
        std::pair<uint32_t, uint32_t> state;
        rig.page->withList([&](const DisplayList& list, std::span<const uint32_t>) {
            state = {list.cursor, list.top};
        });
        return state;
    };
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
        rig.page->resetList(rows, 0);
        rig.page->scrollInstancesBySteps(5);
        EXPECT_EQ(cursorAndTop(), (std::pair<uint32_t, uint32_t>{5, 0})) << "five rows would have moved the window";
        rig.page->scrollInstancesBySteps(2);
        EXPECT_EQ(cursorAndTop(), (std::pair<uint32_t, uint32_t>{7, 1}));
        rig.page->scrollInstancesBySteps(10);
        EXPECT_EQ(cursorAndTop(), (std::pair<uint32_t, uint32_t>{11, 4})) << "the last eight rows";
    }
}

} // namespace
} // namespace OV::QHL2::SERVER::BrakkaStudio
