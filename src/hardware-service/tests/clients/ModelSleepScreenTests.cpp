// The models' sleep screens over a recording controller: the table of LEDs, backlight and pictures per model, the
// waking actions, nothing while the device is away, and a sleep picture written out and read back by Python's
// imaging library.

#include "ServerTestSupport.h"

#include "clients/ModelSleepScreens.h"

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

namespace OV::QHL2::SERVER {
namespace {

using SERVER::Testing::request;

// Drives the models' sleep clients against recording outputs and compares what they sent, in
// order, with a table row per model. A client gets its two conditions, focus and device state, as
// messages, and its LEDs, backlight and pictures all go through one recorder that appends a text
// line per action to a shared log. The LED bytes and the stored backlight level are kept as state
// beside the log, so a test can check both the calls and what they left behind. The remaining
// tests cover the layout lookup, the row picture decoder and the image file.
class SleepRecorder : public SleepScreenOutputs {
public:
    // A real LED store of 320 entries, enough for the highest expected index in the table, 309.
    // Just the sending is replaced, so the bytes a client writes can be read back through ledByte.
    class Leds : public Interfaces::LEDsV1 {
    public:
        explicit Leds(SleepRecorder& owner) : LEDsV1(320, nullptr, nullptr, 127), m_owner(owner) {}
        bool flush(bool force) override {
            // The stored level is read at the moment of the send. That is how a level changed for
            // one send only becomes visible: the Zeffa1Dirix row expects 2 here, although the
            // level is 40 again when the test checks it.
            m_owner.log.push_back(std::string(force ? "send forced" : "send") + " backlight " +
                                  std::to_string(m_owner.stored));
            return true;
        }

    private:
        SleepRecorder& m_owner;
    };
    // Reports two displays whatever the model, so the number of pictures sent has to come from the
    // layout: the SpindraDirixD2 row expects picture 0 alone. Pictures are logged by screen and
    // size, not by content.
    class Screens : public Interfaces::LCDDisplay {
    public:
        explicit Screens(SleepRecorder& owner) : m_owner(owner) {}
        uint32_t getDisplayCount() const override { return 2; }
        uint32_t getPixelFormat() const override { return 0; }
        float getContrast(uint32_t) override { return 0; }
        bool setContrast(uint32_t, float) override { return true; }
        uint32_t getBrightness(uint32_t) override { return 0; }
        bool setBrightness(uint32_t, uint32_t) override { return true; }
        bool isInverted(uint32_t) override { return false; }
        bool setInverted(uint32_t, bool) override { return true; }
        bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t, const Rect*) override {
            m_owner.log.push_back("picture " + std::to_string(screen) + " " + std::to_string(picture.width()) + "x" +
                                  std::to_string(picture.height()));
            return true;
        }
        bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override {
            return true;
        }
        bool auxiliaryUpload() override { return false; }

    private:
        SleepRecorder& m_owner;
    };

    // Every LED starts at 100, so a zero byte later can only come from the client clearing it.
    SleepRecorder() {
        for (uint32_t led = 0; led < leds.ledCount(); ++led)
            leds.setLED(led, 100);
    }
    Interfaces::LEDs* sleepLeds() override { return &leds; }
    Interfaces::LCDDisplay* sleepDisplays() override { return &screens; }
    uint32_t storedBacklight() const override { return stored; }
    // Not logged, unlike the display backlight calls below; a change shows up in the next LED send
    // or in the final value.
    void setStoredBacklight(uint32_t level) override { stored = level; }
    void setDisplayBacklight(uint32_t level) override { log.push_back("backlight " + std::to_string(level)); }
    void restoreDisplayBacklight() override { log.push_back("backlight restored"); }
    void resetPadDetector() override { log.push_back("pads reset"); }

    // The first LED left lit, or -1.
    int firstLit() const {
        // Stops at the lowest index that is not zero, so a result of 57 proves that LEDs 0 to 56
        // are dark and says nothing about those above 57.
        for (uint32_t led = 0; led < leds.ledCount(); ++led)
            if (leds.ledByte(led) != 0)
                return static_cast<int>(led);
        return -1;
    }

    uint32_t stored = 40;
    std::vector<std::string> log;
    Leds leds{*this};
    Screens screens{*this};
};

// One model's expected outcome. For BrakkaMK2, going to sleep leaves LED 135 as the first lit one,
// sends the LEDs, sets the display backlight to 5 and sends two 256x64 pictures; waking resets the
// pads and restores the backlight. An empty awake list means that waking must do nothing that is
// logged.
struct SleepCase {
    const char* model;
    int firstLitAfter; // the first LED not cleared (-1: all cleared)
    std::vector<std::string> asleep;
    std::vector<std::string> awake;
};

// GoogleTest finds this overload by argument lookup and prints the model's name for a failing
// parameter instead of its raw bytes.
void PrintTo(const SleepCase& c, std::ostream* os) {
    *os << c.model;
}

class ModelSleepScreens : public testing::TestWithParam<SleepCase> {
protected:
    void SetUp() override { GP::registerHardwareLibraryResources(); }
};

void send(SleepModeClient& client, uint32_t code, bool on) {
    // The state travels as one word, FourCC::True for on and zero for off.
    Message message = request(code, {on ? FourCC::True : 0u});
    client.handleMessage(message);
}

// Focus is given before the device state, so the first check proves that focus alone does not
// start the sleep screen. The logs are compared as whole vectors: an extra, missing or reordered
// action fails the test.
TEST_P(ModelSleepScreens, SleepAndWake) {
    const SleepCase& c = GetParam();
    const SleepScreenLayout* layout = findSleepScreen(c.model);
    ASSERT_NE(layout, nullptr);
    SleepRecorder outputs;
    ModelSleepClient client(nullptr, outputs, *layout);
    send(client, Codes::FocusState, true);
    EXPECT_TRUE(outputs.log.empty()) << "nothing while the device is away";
    send(client, Codes::DeviceState, true);
    EXPECT_EQ(outputs.log, c.asleep);
    EXPECT_EQ(outputs.firstLit(), c.firstLitAfter);
    // The level must be back at its starting 40 even for a model that changes it for the sleep
    // send.
    EXPECT_EQ(outputs.stored, 40u);
    // Drops the sleep actions so that the next comparison sees the waking ones alone.
    outputs.log.clear();
    send(client, Codes::FocusState, false);
    EXPECT_EQ(outputs.log, c.awake);
}

// clang-format off
const SleepCase kSleepCases[] = {
    {"Zeffa1Dirix", -1, {"send forced backlight 2", "picture 0 128x64"}, {}},
    {"BrakkaMK1", 57, {"send backlight 40", "picture 0 255x64", "picture 1 255x64"},
     {"pads reset", "send backlight 40"}},
    {"BrakkaMK2", 135, {"send backlight 40", "backlight 5", "picture 0 256x64", "picture 1 256x64"},
     {"pads reset", "backlight restored"}},
    {"BrakkaQuillMK1", 60, {"send backlight 40", "backlight 5", "picture 0 128x64"}, {"pads reset", "backlight restored"}},
    {"BrakkaQuillMK2", 78, {"send backlight 40", "backlight 5", "picture 0 128x64"}, {"pads reset", "backlight restored"}},
    {"BrakkaStudio", 213, {"send backlight 40", "backlight 20", "picture 0 480x272", "picture 1 480x272"},
     {"pads reset", "backlight restored"}},
    {"SpindraDirixD2", 122, {"send backlight 40", "backlight 20", "picture 0 320x240"}, {"backlight restored"}},
    {"SpindraDirixS4MK3", 180, {"send backlight 40", "picture 0 320x240", "picture 1 320x240"}, {}},
    {"SpindraDirixS5", 281, {"send backlight 40", "backlight 20", "picture 0 480x272", "picture 1 480x272"},
     {"backlight restored"}},
    {"SpindraDirixS8", 309, {"send backlight 40", "backlight 20", "picture 0 480x272", "picture 1 480x272"},
     {"backlight restored"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Models, ModelSleepScreens, testing::ValuesIn(kSleepCases),
                         [](const testing::TestParamInfo<SleepCase>& info) { return std::string(info.param.model); });

// Here the device state comes first and the focus second, the reverse of the table test, so the
// sleep screen has to start on whichever condition arrives last. LED 57 began at 100: 6 shows that
// sleep wrote it, and 40 that waking copied the stored level into it.
TEST(ModelSleepScreen, BrakkaMK1CarriesItsBacklightInLed57) {
    SleepRecorder outputs;
    ModelSleepClient client(nullptr, outputs, *findSleepScreen("BrakkaMK1"));
    send(client, Codes::DeviceState, true);
    send(client, Codes::FocusState, true);
    EXPECT_EQ(outputs.leds.ledByte(57), 6);
    send(client, Codes::FocusState, false);
    EXPECT_EQ(outputs.leds.ledByte(57), 40);
}

TEST(ModelSleepScreen, ModelsWithoutARowUseTheBase) {
    EXPECT_EQ(findSleepScreen("SpindraDirixZ2"), nullptr);
    EXPECT_EQ(findSleepScreen("BrakkaRove"), nullptr);
    // Pins the size of the layout table; adding or removing a row means changing this number.
    EXPECT_EQ(sleepScreens().size(), 11u);
}

TEST(ModelSleepScreen, RowPictureDecodesBlackAndWhite) {
    UIA::Picture picture;
    picture.setSize(4, 2, true);
    // A marker value that is neither black nor white, so a pixel the decoder never touched can be
    // recognised.
    picture.fill(0x12345678);
    const std::string_view lines[] = {"BABx", "A"};
    drawSleepRows(picture, lines);
    // Pixels run row by row with four to a row, so p[4] is the first pixel of the second row, the
    // single "A", and p[5] is the first one that row does not cover.
    const uint32_t* p = picture.pixels();
    EXPECT_EQ(p[0], 0xff000000u);
    EXPECT_EQ(p[1], 0xffffffffu);
    EXPECT_EQ(p[3], 0xffffffffu) << "any other character is white";
    EXPECT_EQ(p[4], 0xffffffffu);
    EXPECT_EQ(p[5], 0x12345678u) << "a short row leaves the rest";
}

TEST(ModelSleepScreen, PictureOpensInPythonImaging) {
    const char* python = "/usr/bin/python3";
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "python3 is not installed";
    SleepRecorder outputs;
    ModelSleepClient client(nullptr, outputs, *findSleepScreen("BrakkaMK2"));
    TestSupport::ScratchFolder folder;
    // The picture is taken straight from the new client, without any state message; index 1 is the
    // second screen's.
    ASSERT_TRUE(Display::DataDefs::writeImageFile(folder.path(), client.picture(1), false));
    const std::filesystem::path tga = folder.path() / "screenshot.tga";
    const std::filesystem::path png = folder.path() / "sleep.png";
    // Python opens the TGA, saves it as PNG, reopens that and prints its size and the distinct
    // grey levels. Standard error is merged into the output so that an import failure can be
    // recognised below.
    const std::string command = std::string(python) +
                                " -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                "i.save(sys.argv[2]); j = Image.open(sys.argv[2]).convert('L'); "
                                "print(j.size[0], j.size[1], sorted(set(j.getdata())))\" '" +
                                tga.string() + "' '" + png.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        // Reads until end of file, joining pieces of up to 255 characters, before the pipe is
        // closed.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    if (output.find("No module named") != std::string::npos)
        GTEST_SKIP() << "Python's imaging library is not installed";
    // Exactly two grey levels means pure black and white. A Python traceback, or a pipe that did
    // not open and left the output empty, fails here too.
    EXPECT_EQ(output, "256 64 [0, 255]\n");
    EXPECT_TRUE(std::filesystem::exists(png));
}

} // namespace
} // namespace OV::QHL2::SERVER
