/*
 * Drives the surface against a recording host and checks what it sends, what input it applies and
 * in which order. The fixture builds the surface through a harness, whose transcript logs the host
 * calls as text lines. decode() turns the raw MIDI bytes into short strings, so that the
 * expectations read as "CC ..." or "CMD ...". The last test does without the fixture and uses a
 * host whose queries fail.
 */
#include "HWRemotePlenaraDirixAM.h"

#include "remotehost/SurfaceHarness.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace OV::DawRemote {
namespace {

using namespace Steinberg;
using RemoteHost::RecordingHost;
using RemoteHost::Transcript;

// One message of the A/M surface: a control change on channel 16 ("CC controller value") or a "DC" command
// ("CMD command p1 p2 text").
std::string decode(const std::vector<uint8_t>& bytes) {
    // Status 0xBF is a control change on the sixteenth channel, since the low nibble counts from
    // 0.
    if (bytes.size() == 3 && bytes[0] == 0xBF) {
        return "CC " + std::to_string(bytes[1]) + " " + std::to_string(bytes[2]);
    }
    const std::vector<uint8_t> head = {0xF0, 0x00, 0x4F, 0x56, 0x00, 0x00, 'D', 'C', 0x01, 0x00};
    // The shortest command has 14 bytes: ten of head, the command, two parameters and the closing
    // 0xF7. The size is tested first, so the comparison and the fixed indexes below stay inside
    // the vector.
    if (bytes.size() < 14 || !std::equal(head.begin(), head.end(), bytes.begin()) || bytes.back() != 0xF7) {
        return "?";
    }
    char command[24];
    std::snprintf(command, sizeof(command), "CMD %02X %d %d", bytes[10], bytes[11], bytes[12]);
    // Text fills the bytes from index 13 up to the closing 0xF7. A message of exactly 14 bytes has
    // none and gets no trailing space, which is why "CMD 42 1 3" compares equal.
    return command + (bytes.size() > 14 ? " " + std::string(bytes.begin() + 13, bytes.end() - 1) : std::string());
}

using Messages = std::vector<std::string>;

// Each test gets a freshly built surface, and its destruction is part of what is checked.
class AMSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_harness.build()); }
    ~AMSurfaceTest() override {
        // Released by hand because members are destroyed only after this body has run; otherwise
        // the group count below would be taken while the surface still held its fader group.
        m_harness.release();
        EXPECT_EQ(m_host.liveGroups(), 0) << "the destructor lets go of the fader group";
    }

    int32 handle(const std::string& name) {
        const int32 found = m_harness.handle(name);
        EXPECT_GE(found, 0) << name;
        return found;
    }
    void value(const std::string& name, int32 newValue) { EXPECT_TRUE(m_harness.value(name, newValue)) << name; }
    // The messages sent since the last call.
    Messages sent() {
        Messages messages;
        for (const auto& bytes : m_harness.takeMessages()) {
            messages.push_back(decode(bytes));
        }
        return messages;
    }
    // The input the host applied: "element value".
    std::string applied(const std::string& name, int32 input) {
        // Remembers the transcript's length so that only lines written by this input are searched,
        // not those from building the surface or from earlier cases.
        const size_t before = m_transcript.size();
        m_surface->onElementInput(handle(name), input);
        for (const std::string& line : m_transcript.linesFrom(before)) {
            if (line.rfind("applyElementInput #", 0) == 0) {
                // The prefix "applyElementInput #" is 19 characters long, so the handle's digits
                // start at index 19 and end at the next space. The handle is then turned back into
                // the element's name, which shows whether the input was redirected.
                const size_t space = line.find(' ', 19);
                const int32 target = std::stoi(line.substr(19, space - 19));
                return m_host.element(target)->name + " " + line.substr(space + 1);
            }
        }
        return "nothing";
    }
    size_t countLines(const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : m_transcript.lines()) {
            count += line == text ? 1 : 0;
        }
        return count;
    }

    // Has to stay the first member: the three below are references and a pointer into it, and
    // members are initialised in the order of declaration.
    RemoteHost::SurfaceHarness m_harness{KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixAM>())};
    Transcript& m_transcript = m_harness.transcript();
    RecordingHost& m_host = m_harness.host();
    IHWRemote* m_surface = &m_harness.surface();
};

TEST_F(AMSurfaceTest, CreateSurfaceDeclaresAndBindsEverythingInOrder) {
    const std::string golden = std::string(OV_TEST_DATA_DIR) + "/AMSeriesCreateSurface.txt";
    const std::string built = m_harness.builtText();
    // With the variable set to a value that starts with 1, the golden file is rewritten before it
    // is read, so the comparison then passes with whatever was built. Check the file's differences
    // after such a run.
    if (const char* update = std::getenv("OV_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        TestSupport::writeTextFile(golden, built);
    }
    EXPECT_EQ(built, TestSupport::readTextFile(golden));
}

TEST_F(AMSurfaceTest, MoveElementsTriggerTheirRightFunctionForOneAndTheLeftForAnythingElse) {
    // The values 0, 65 and 127 show that left is the fallback and not a range of its own.
    const std::tuple<const char*, int32, const char*> cases[] = {
        {"Playhead Move", 1, "Playhead Right 1"},   {"Playhead Move", 127, "Playhead Left 1"},
        {"Playhead Move", 0, "Playhead Left 1"},    {"Loop Move", 1, "Loop Right 1"},
        {"Loop Move", 65, "Loop Left 1"},           {"Navigate Regions", 1, "Region Right 1"},
        {"Navigate Regions", 127, "Region Left 1"},
    };
    for (const auto& [element, input, expected] : cases) {
        EXPECT_EQ(applied(element, input), expected) << element << " " << input;
    }
}

TEST_F(AMSurfaceTest, NavigationAndVolumeAndPanInputsAreConverted) {
    // The pairs 63 and 64 pin the border between a step up and a step down, and 0 shows that no
    // movement stays no movement. Play and Undo stand for controls that pass unconverted.
    const std::tuple<const char*, int32, const char*> cases[] = {
        {"Track Navigation", 127, "Track Navigation 1"},
        {"Track Navigation", 1, "Track Navigation 127"},
        {"Track Navigation", 5, "Track Navigation 127"},
        {"Track Volume 2", 3, "Track Volume 2 1"},
        {"Track Volume 2", 125, "Track Volume 2 -1"},
        {"Track Volume 2", 0, "Track Volume 2 0"},
        {"Track Volume 2", 63, "Track Volume 2 1"},
        {"Track Volume 2", 64, "Track Volume 2 -1"},
        {"Track Pan 7", 1, "Track Pan 7 1"},
        {"Play", 1, "Play 1"},
        {"Undo", 0, "Undo 0"},
    };
    for (const auto& [element, input, expected] : cases) {
        EXPECT_EQ(applied(element, input), expected) << element << " " << input;
    }
}

TEST_F(AMSurfaceTest, VolumeAndPanChangesEchoTheControlChangeThenTheTrimmedDisplayText) {
    m_host.setDisplayText(handle("Track Volume 2"), "  -6.0 dB ");
    value("Track Volume 2", 100);
    EXPECT_EQ(sent(), (Messages{"CC 82 100", "CMD 46 0 2 -6.0 dB"}));
    // 300 is 256 + 44, so 44 is sent. No display text was set for this channel, hence no text
    // command follows.
    value("Track Volume 0", 300); // the low byte of the value
    EXPECT_EQ(sent(), (Messages{"CC 80 44"}));
    m_host.setDisplayText(handle("Track Pan 5"), "L20");
    value("Track Pan 5", 30);
    // Pan starts at controller 88, so channel 5 is 93, while the text command carries the bare
    // channel.
    EXPECT_EQ(sent(), (Messages{"CC 93 30", "CMD 47 0 5 L20"}));
}

TEST_F(AMSurfaceTest, TheStartControlChangesGoOnceAfterActivationAndControllerTwoBeforeDeactivation) {
    ASSERT_TRUE(m_surface->activate());
    m_surface->onIdle();
    // The second idle must add nothing to the start sequence.
    m_surface->onIdle();
    EXPECT_EQ(sent(), (Messages{"CC 1 3", "CC 32 1", "CC 33 1", "CC 34 1", "CC 49 0", "CC 24 0"}));
    const size_t before = m_transcript.size();
    EXPECT_TRUE(m_surface->deactivate());
    EXPECT_EQ(sent(), (Messages{"CC 2 0"}));
    const auto lines = m_transcript.linesFrom(before);
    // Exactly two lines, so that neither an extra message nor a swapped order goes unnoticed: the
    // message has to precede the host's deactivation.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "sendShortMessage BF 02 00");
    EXPECT_EQ(lines[1], "host deactivate -> true");
}

TEST_F(AMSurfaceTest, LedChangesAreControlChangesOnChannelSixteen) {
    const std::pair<const char*, int> leds[] = {
        {"Play LED", 16},  {"Record LED", 18}, {"Stop LED", 20}, {"Loop LED", 22},     {"Metronome LED", 23},
        {"Mute LED", 102}, {"Solo LED", 103},  {"Auto LED", 35}, {"Count In LED", 19},
    };
    for (const auto& [led, controller] : leds) {
        value(led, 1);
        EXPECT_EQ(sent(), (Messages{"CC " + std::to_string(controller) + " 1"})) << led;
    }
}

TEST_F(AMSurfaceTest, ChannelStatesAndNamesGoOutAsCommands) {
    // Only channel 3 gets a display text, so its command 40 carries 1 and that of channel 4
    // carries 0.
    m_host.setDisplayText(handle("Select LED 3"), "x");
    value("Select LED 3", 1);
    value("Select LED 4", 0);
    value("Mute LED 1", 1);
    value("Solo LED 6", 1);
    const int32 mixer = m_host.bankOfKind(2048);
    m_surface->onTextChange("  Lead Vox ", 1024, mixer);
    // This number belongs to no channel of the surface, so the expected list below has no command
    // for it.
    m_surface->onTextChange("x", 1920, mixer);
    EXPECT_EQ(sent(), (Messages{"CMD 42 1 3", "CMD 40 1 3", "CMD 42 0 4", "CMD 40 0 4", "CMD 43 1 1", "CMD 44 1 6",
                                "CMD 48 0 1 Lead Vox"}));
}

TEST_F(AMSurfaceTest, ToSelectedChannelIsTheFaderDefaultOnEveryIdleWhileNoSelectLedIsOn) {
    const std::string toSelected = "group 3 setGroupDefault \"To Selected Channel\"";
    m_surface->onIdle();
    m_surface->onIdle();
    // The counts are totals since the surface was built: two idles give 2, the idle with a lit LED
    // leaves it at 2, and the one after switching it off makes 3.
    EXPECT_EQ(countLines(toSelected), 2u);
    value("Select LED 5", 1);
    m_surface->onIdle();
    EXPECT_EQ(countLines(toSelected), 2u);
    value("Select LED 5", 0);
    m_surface->onIdle();
    EXPECT_EQ(countLines(toSelected), 3u);
}

TEST_F(AMSurfaceTest, TheFocusTextIsCommand41AtTheNextIdle) {
    const int32 focus = m_host.bankOfKind(256);
    m_host.setBankText(focus, 0, " Strings ");
    m_host.setBankText(focus, 1, "Strings - Instr Page:2/4");
    // The "x" only marks the focus text as pending; the text sent is read from the bank, which is
    // why "Strings" appears below.
    m_surface->onTextChange("x", 0, focus);
    EXPECT_TRUE(sent().empty());
    m_surface->onIdle();
    m_surface->onIdle();
    EXPECT_EQ(sent(), (Messages{"CMD 41 0 0 Strings"}));
}

// Covers the failure paths: lookups that find nothing, bindings that cannot be read, and a surface
// that has no host.
TEST(AMSurfaceHostTest, AHostThatFailsEveryQueryGetsNoCrashAndInputReachesItUnchanged) {
    Transcript transcript;
    RecordingHost host(transcript);
    host.setHostile(true);
    KitPtr<IHWRemote> surface = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixAM>());
    EXPECT_TRUE(surface->createSurface(&host, 0, 0));
    ASSERT_TRUE(surface->activate());
    // Runs over negative handles as well, because -1 is also what an element that was not found is
    // stored as. Negative handles report number 600, which takes the path for registered elements,
    // and 80 to 95 take the volume and pan path.
    for (int32 handle = -2; handle < 120; ++handle) {
        surface->onValueChange({0xB0, 15, uint16_t(handle < 0 ? 600 : handle)}, handle, handle);
        // The value 3 is neither 1, -1 nor 127, so any conversion would show in the transcript.
        surface->onElementInput(handle, 3);
    }
    surface->onIdle();
    surface->deactivate();
    EXPECT_EQ(transcript.lines()[transcript.size() - 2], "sendShortMessage BF 02 00");
    // With no element found, -1 is no move element and no navigation element: input passes as it is.
    size_t applied = 0;
    for (const std::string& line : transcript.lines()) {
        applied += line.rfind("applyElementInput", 0) == 0 && line.substr(line.rfind(' ')) == " 3" ? 1 : 0;
    }
    // Handles -2 to 119 make 122 inputs, each of which must arrive with its value intact.
    EXPECT_EQ(applied, 122u);
    KitPtr<IHWRemote> unhosted = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixAM>());
    // Without a host the input has to be ignored, not passed on.
    unhosted->onElementInput(0, 1);
    EXPECT_FALSE(unhosted->createSurface(nullptr, 0, 0));
}

} // namespace
} // namespace OV::DawRemote
