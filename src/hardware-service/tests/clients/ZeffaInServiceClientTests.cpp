// The older controller line's instance page: its buttons and its picture.

#include "ServerTestSupport.h"

#include "clients/ZeffaInServiceClients.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::SERVER::ZEFFA {
namespace {

class RecordingScreen : public Interfaces::LCDDisplay {
public:
    uint32_t getDisplayCount() const override { return 1; }
    uint32_t getPixelFormat() const override { return 0; }
    float getContrast(uint32_t) override { return 0.5f; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return 0; }
    bool setBrightness(uint32_t, uint32_t) override { return true; }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture& picture, uint32_t, const Rect* rect) override {
        ++pictures;
        whole = rect == nullptr || (rect->width() == picture.width() && rect->height() == picture.height());
        return true;
    }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return true; }
    bool auxiliaryUpload() override { return false; }
    int pictures = 0;
    bool whole = false;
};

class PageController : public InstancePageController {
public:
    Interfaces::LCDDisplay* screen() override { return &lcd; }
    uint32_t deviceMode() const override { return makeFourCC('I', 'n', 's', 't'); }
    void applyMode(uint32_t mode, bool locked) override { modes.push_back({mode, locked}); }
    RecordingScreen lcd;
    std::vector<std::pair<uint32_t, bool>> modes;
};

// The instance page with its drawing reachable.
class TestInstancePage : public InstanceModeHandler {
public:
    using InstanceModeHandler::drawPage;
    using InstanceModeHandler::InstanceModeHandler;
};

// The fonts come from the compiled-in resources, registered before the page's drawer loads them.
struct RegisteredResources {
    RegisteredResources() { GP::registerHardwareLibraryResources(); }
};

struct InstanceRig {
    InstanceRig()
        : client({}, [this](InstanceModeClient& c) {
              auto made = std::make_unique<TestInstancePage>(c, controller);
              page = made.get();
              return made;
          }) {
        page->resetList({{11, "Editor"}, {12, "Live"}, {13, "Host"}}, 12);
    }
    uint32_t cursor() const {
        uint32_t at = 0;
        page->withList([&](const DisplayList& list, std::span<const uint32_t>) { at = list.cursor; });
        return at;
    }
    RegisteredResources resources;
    PageController controller;
    TestInstancePage* page = nullptr;
    InstanceModeClient client;
};

TEST(ZeffaInstancePage, ButtonsMoveTheHighlightAndSwitchModes) {
    InstanceRig rig;
    ASSERT_EQ(rig.cursor(), 0u);
    rig.page->selectInstance(0x10000009, true);
    rig.page->selectInstance(0x10000009, true);
    EXPECT_EQ(rig.cursor(), 2u);
    rig.page->selectInstance(0x10000009, true); // the last entry stays
    EXPECT_EQ(rig.cursor(), 2u);
    rig.page->selectInstance(0x1000000A, true);
    EXPECT_EQ(rig.cursor(), 1u);
    rig.page->selectInstance(0x1000000A, false); // releases do nothing
    EXPECT_EQ(rig.cursor(), 1u);

    for (const uint32_t button : {0u, 5u, 6u})
        rig.page->selectInstance(0x10000000 | button, true);
    rig.page->selectInstance(0x10000002, true);
    rig.page->selectInstance(0x10000004, true); // not a page button
    const uint32_t inst = makeFourCC('I', 'n', 's', 't');
    EXPECT_EQ(rig.controller.modes,
              (std::vector<std::pair<uint32_t, bool>>{
                  {inst, true}, {inst, true}, {inst, true}, {InstanceModeHandler::kModeMidi, true}}));
}

TEST(ZeffaInstancePage, PageShowsTitleAndListAndIsSentWhole) {
    InstanceRig rig;
    rig.page->withList(
        [&](const DisplayList& list, std::span<const uint32_t> serials) { rig.page->drawPage(list, serials); });
    EXPECT_EQ(rig.controller.lcd.pictures, 1);
    EXPECT_TRUE(rig.controller.lcd.whole);
    const UIA::Picture& shown = rig.page->drawer().screen();
    const auto at = [&](int x, int y) { return shown.pixels()[y * shown.width() + x]; };
    EXPECT_EQ(at(0, 0), 0xffffffffu) << "the title bar is inverted";
    EXPECT_EQ(at(96, 5), 0xff000000u) << "the title's divider, inverted";
    // Row 2 ("Live", the focus client's row) is inverted as the current entry.
    EXPECT_EQ(at(1, 26), 0xffffffffu);
    EXPECT_EQ(at(1, 38), 0xff000000u);
}

} // namespace
} // namespace OV::QHL2::SERVER::ZEFFA
