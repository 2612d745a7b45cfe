// The older controller line's instance page and sleep screen: the page's buttons as a table, its picture, and the
// sleep screen's LEDs, backlight and picture (written out and read back by Python's imaging library).

#include "ServerTestSupport.h"

#include "clients/ZeffaInServiceClients.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER::ZEFFA {
namespace {

using SERVER::Testing::request;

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

struct InstanceRig {
    InstanceRig()
        : client(nullptr, [this](InstanceModeClient& c) {
              auto made = std::make_unique<TestInstancePage>(c, controller);
              page = made.get();
              return made;
          }) {
        GP::registerHardwareLibraryResources();
        page->resetList({{11, "Editor"}, {12, "Live"}, {13, "Host"}}, 12);
    }
    uint32_t cursor() const {
        uint32_t at = 0;
        page->withList([&](const DisplayList& list, std::span<const uint32_t>) { at = list.cursor; });
        return at;
    }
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
    EXPECT_EQ(rig.controller.modes, (std::vector<std::pair<uint32_t, bool>>{
                                        {inst, true}, {inst, true}, {inst, true}, {InstanceModeHandler::kModeMidi, true}}));
}

TEST(ZeffaInstancePage, PageShowsTitleAndListAndIsSentWhole) {
    InstanceRig rig;
    rig.page->withList([&](const DisplayList& list, std::span<const uint32_t> serials) {
        rig.page->drawPage(list, serials);
    });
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

// --- sleep screen ---

class SleepLeds : public Interfaces::LEDsV1 {
public:
    explicit SleepLeds(SleepController*& owner) : LEDsV1(32, nullptr, nullptr, 127), m_owner(owner) {}
    bool flush(bool force) override {
        flushes.push_back({force, m_owner->storedBacklight()});
        return true;
    }
    std::vector<std::pair<bool, uint32_t>> flushes;

private:
    SleepController*& m_owner;
};

class SleepOutputs : public SleepController {
public:
    SleepOutputs() : leds_(self) { self = this; }
    Interfaces::LEDs* leds() override { return &leds_; }
    uint32_t storedBacklight() const override { return backlight; }
    void setStoredBacklight(uint32_t level) override { backlight = level; }
    Interfaces::LCDDisplay* screen() override { return &lcd; }
    SleepController* self = nullptr;
    SleepLeds leds_;
    RecordingScreen lcd;
    uint32_t backlight = 40;
};

TEST(ZeffaSleepScreen, LedsOffBacklightDimmedForTheSendAndPictureShown) {
    SleepOutputs outputs;
    for (uint32_t led = 0; led < 32; ++led)
        outputs.leds_.setLED(led, 100);
    SleepClient client(nullptr, outputs);
    Message focus = request(Codes::FocusState, {FourCC::True});
    client.handleMessage(focus);
    EXPECT_TRUE(outputs.leds_.flushes.empty()) << "nothing while the device is away";
    Message device = request(Codes::DeviceState, {FourCC::True});
    client.handleMessage(device);

    ASSERT_EQ(outputs.leds_.flushes.size(), 1u);
    EXPECT_EQ(outputs.leds_.flushes[0], (std::pair<bool, uint32_t>{true, 2}));
    EXPECT_EQ(outputs.backlight, 40u) << "put back without a send";
    for (uint32_t led = 0; led < 32; ++led)
        EXPECT_EQ(outputs.leds_.ledByte(led), 0) << led;
    EXPECT_EQ(outputs.lcd.pictures, 1);

    const UIA::Picture& picture = client.picture();
    ASSERT_EQ(picture.width(), 128);
    ASSERT_EQ(picture.height(), 64);
    const std::string_view row = zeffaSleepPicture()[10];
    EXPECT_EQ(picture.pixels()[10 * 128 + 2], row[2] == 'B' ? 0xff000000u : 0xffffffffu);
}

TEST(ZeffaSleepScreen, RowPictureDecodesBlackAndWhite) {
    UIA::Picture picture;
    picture.setSize(4, 2, true);
    picture.fill(0x12345678);
    const std::string_view rows[] = {"BABx", "A"};
    drawRowPicture(picture, rows);
    const uint32_t* p = picture.pixels();
    EXPECT_EQ(p[0], 0xff000000u);
    EXPECT_EQ(p[1], 0xffffffffu);
    EXPECT_EQ(p[3], 0xffffffffu) << "any other character is white";
    EXPECT_EQ(p[4], 0xffffffffu);
    EXPECT_EQ(p[5], 0x12345678u) << "a short row leaves the rest";
}

TEST(ZeffaSleepScreen, PictureOpensInPythonImaging) {
    const char* python = "/usr/bin/python3";
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "python3 is not installed";
    SleepOutputs outputs;
    SleepClient client(nullptr, outputs);
    Message device = request(Codes::DeviceState, {FourCC::True});
    client.handleMessage(device);
    Message focus = request(Codes::FocusState, {FourCC::True});
    client.handleMessage(focus);
    TestSupport::ScratchFolder folder;
    ASSERT_TRUE(Display::DataDefs::writeImageFile(folder.path(), client.picture(), false));
    const std::filesystem::path tga = folder.path() / "screenshot.tga";
    const std::filesystem::path png = folder.path() / "sleep.png";
    const std::string command = std::string(python) +
                                " -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                "i.save(sys.argv[2]); j = Image.open(sys.argv[2]).convert('L'); "
                                "print(j.size[0], j.size[1], len(set(j.getdata())))\" '" +
                                tga.string() + "' '" + png.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    if (output.find("No module named") != std::string::npos)
        GTEST_SKIP() << "Python's imaging library is not installed";
    EXPECT_EQ(output, "128 64 2\n");
    EXPECT_TRUE(std::filesystem::exists(png));
}

} // namespace
} // namespace OV::QHL2::SERVER::ZEFFA
