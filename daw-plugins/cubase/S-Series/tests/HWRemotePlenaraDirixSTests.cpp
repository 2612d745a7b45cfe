/*
 * Drives an S-series surface through a recording host and checks the exact SysEx messages that
 * come out. The fixture builds the surface, the tests feed it values, texts, layer names and idle
 * calls, and sent() drains and decodes the frames produced since its last call, so the order of
 * calls and checks matters. Order against the host's own calls is read from the transcript, which
 * keeps growing during a test. The last two tests do without the fixture, as they need no host or
 * a failing one.
 */
#include "HWRemotePlenaraDirixS.h"

#include "dawremote/DawSysexMessage.h"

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

// One S-series message as the agent reads it.
struct SMessage {
    // Stays -1 when decode() rejects a frame; real ids are 16-bit and never negative, so a bad
    // frame matches no expected message.
    int id = -1;
    int32_t value = 0;
    std::string text;
    friend bool operator==(const SMessage&, const SMessage&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SMessage& m) {
        return out << "{" << m.id << ", " << m.value << ", \"" << m.text << "\"}";
    }
};

SMessage decode(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> head = {0xF0, 0x00, 0x4F, 0x56, 'c', 'u', 'b', 'a'};
    // Fifteen bytes is the frame with an empty text: 8 of head, 2 of id, 4 of value and the
    // closing F7. A shorter frame, or one with another head or end, gives the default message.
    if (bytes.size() < 15 || !std::equal(head.begin(), head.end(), bytes.begin()) || bytes.back() != 0xF7) {
        return {};
    }
    SMessage message;
    message.id = bytes[8] | (bytes[9] << 8);
    message.value =
        int32_t(uint32_t(bytes[10]) | uint32_t(bytes[11]) << 8 | uint32_t(bytes[12]) << 16 | uint32_t(bytes[13]) << 24);
    message.text.assign(bytes.begin() + 14, bytes.end() - 1);
    return message;
}

class SSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_harness.build()); }
    ~SSurfaceTest() override {
        m_harness.release();
        EXPECT_EQ(m_host.liveGroups(), 0) << "the surface keeps no group";
    }

    int32 handle(const std::string& name) {
        const int32 found = m_harness.handle(name);
        EXPECT_GE(found, 0) << name;
        return found;
    }
    void value(const std::string& name, int32 newValue) { EXPECT_TRUE(m_harness.value(name, newValue)) << name; }
    // The messages sent since the last call.
    std::vector<SMessage> sent() {
        std::vector<SMessage> messages;
        for (const auto& bytes : m_harness.takeMessages()) {
            messages.push_back(decode(bytes));
        }
        return messages;
    }
    // Gives the first transcript line that begins with start, or the number of lines when none
    // does. An index below the transcript's size therefore means found, and one equal to it means
    // absent.
    size_t lineIndex(const std::string& start) const {
        const auto& lines = m_transcript.lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(start, 0) == 0) {
                return i;
            }
        }
        return lines.size();
    }

    // Declared before the harness because the surface keeps a reference to these tables: members
    // are destroyed in reverse order, so the tables outlive it.
    MeterThinningTables m_meters;
    RemoteHost::SurfaceHarness m_harness{KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixS>(m_meters))};
    Transcript& m_transcript = m_harness.transcript();
    RecordingHost& m_host = m_harness.host();
    IHWRemote* m_surface = &m_harness.surface();
};

// The whole build, call by call, against the reviewed transcript (OV_UPDATE_GOLDEN=1 rewrites it).
TEST_F(SSurfaceTest, CreateSurfaceDeclaresAndBindsEverythingInOrder) {
    const std::string golden = std::string(OV_TEST_DATA_DIR) + "/SSeriesCreateSurface.txt";
    const std::string built = m_harness.builtText();
    if (const char* update = std::getenv("OV_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        TestSupport::writeTextFile(golden, built);
    }
    EXPECT_EQ(built, TestSupport::readTextFile(golden));
}

TEST_F(SSurfaceTest, ElementNumbersFollowTheDeclarationOrder) {
    // The automatic numbers run on without gaps: eleven LEDs take 512 to 522, three sets of eight
    // take 523 to 546, and the focus texts follow. An element added in between would shift each
    // automatic number after it.
    const std::pair<const char*, int> numbers[] = {
        {"Play LED", 512},
        {"Auto LED", 522},
        {"Select LED 0", 523},
        {"Mute LED 0", 531},
        {"Solo LED 0", 539},
        {"Solo LED 7", 546},
        {"Focus Follow Text 1", 547},
        {"Focus Follow Text 2", 548},
        {"Track Name 0", 263},
        {"Track Navigation", 16},
        {"Shift", 24},
        {"Track Volume 7", 71},
        {"Track Pan 0", 80},
        {"Track Meter Right 7", 119},
        {"Screen Button 0", 39},
        {"Solo Select", 48},
    };
    for (const auto& [name, expected] : numbers) {
        EXPECT_EQ(m_host.element(handle(name))->binding.number, expected) << name;
    }
    EXPECT_EQ(m_host.elements().size(), 27u + 11 + 24 + 2 + 8 + 16 + 16 + 8);
}

TEST_F(SSurfaceTest, TheStartMessageGoesOnceAfterEachActivationAndTheStopBeforeTheHostsDeactivation) {
    ASSERT_TRUE(m_surface->activate());
    // Activation itself sends nothing; the start message waits for the first idle call, and the
    // second idle call adds none.
    EXPECT_TRUE(sent().empty());
    m_surface->onIdle();
    m_surface->onIdle();
    EXPECT_EQ(sent(), (std::vector<SMessage>{{0, 0, ""}}));

    EXPECT_TRUE(m_surface->deactivate());
    EXPECT_EQ(sent(), (std::vector<SMessage>{{1, 0, ""}}));
    EXPECT_LT(lineIndex("sendSysex F0 00 4F 56 63 75 62 61 01"), lineIndex("host deactivate"));
    m_surface->onIdle();
    EXPECT_TRUE(sent().empty());

    ASSERT_TRUE(m_surface->activate());
    m_surface->onIdle();
    EXPECT_EQ(sent(), (std::vector<SMessage>{{0, 0, ""}}));

    // The host now refuses activation. The one message left to find is the stop from the
    // deactivation; the idle call after the refusal must not send a start.
    m_host.setActivationAnswer(false);
    ASSERT_TRUE(m_surface->deactivate());
    EXPECT_FALSE(m_surface->activate());
    m_surface->onIdle();
    EXPECT_EQ(sent(), (std::vector<SMessage>{{1, 0, ""}}));
}

TEST_F(SSurfaceTest, ALayerChangeSendsTheMuteAndSoloLayerFlags) {
    // Both flags go out on every change, so going from the mute to the solo layer also clears the
    // mute flag. Names are compared exactly: "mute layer" counts as neither.
    const std::tuple<const char*, int, int> cases[] = {
        {"Shift Layer", 0, 0},   {"Mute Layer", 1, 0}, {"Solo Layer", 0, 1},
        {"Default Layer", 0, 0}, {"mute layer", 0, 0}, {"", 0, 0},
    };
    for (const auto& [layer, mute, solo] : cases) {
        m_surface->onLayerChange(layer);
        EXPECT_EQ(sent(), (std::vector<SMessage>{{14, mute, ""}, {15, solo, ""}})) << layer;
    }
    m_surface->onLayerChange(nullptr);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{14, 0, ""}, {15, 0, ""}}));
}

TEST_F(SSurfaceTest, LedValuesGoOutUnderTheirIds) {
    const char* leds[] = {"Play LED",      "Record LED",   "Stop LED", "Loop LED", "Rewind LED", "Forward LED",
                          "Metronome LED", "Count In LED", "Mute LED", "Solo LED", "Auto LED"};
    int id = 3;
    for (const char* led : leds) {
        value(led, 127);
        EXPECT_EQ(sent(), (std::vector<SMessage>{{id++, 127, ""}})) << led;
    }
    value("Mute LED 4", 1);
    value("Solo LED 7", 1);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{36, 1, ""}, {47, 1, ""}}));
}

TEST_F(SSurfaceTest, ASelectChangeSendsItsValueThenWhetherTheHostHasADisplayText) {
    // Channel 2 has a display text, so id 24 + 2 = 26 carries the value and 16 + 2 = 18 carries
    // 127. Channel 5 has none, so its id 21 carries 0.
    m_host.setDisplayText(handle("Select LED 2"), "On");
    value("Select LED 2", 1);
    value("Select LED 5", 0);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{26, 1, ""}, {18, 127, ""}, {29, 0, ""}, {21, 0, ""}}));
    const size_t asked = lineIndex("getValueDisplayText");
    ASSERT_LT(asked, m_transcript.size());
    EXPECT_NE(m_transcript.lines()[asked].find("size 8"), std::string::npos);
}

TEST_F(SSurfaceTest, MixerValuesSendVolumeWithItsDisplayTextAndPan) {
    m_host.setDisplayText(handle("Track Volume 3"), " -6.0 dB");
    value("Track Volume 3", 100);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{59, 100, ""}, {67, 0, " -6.0 dB"}})); // the text as the host wrote it
    value("Track Volume 0", 5);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{56, 5, ""}})); // no display text: no text message
    value("Track Pan 2", 64);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{74, 64, ""}}));
}

TEST_F(SSurfaceTest, MetersAreThinnedPerSideAndChannel) {
    // The 50 is a rise from the initial 0 and passes. The next six values, 40 down to 5, are held,
    // 3 is the seventh and goes, and 0 passes at once.
    for (const int32 level : {50, 40, 40, 30, 20, 10, 5, 3, 0}) {
        value("Track Meter Left 0", level);
    }
    EXPECT_EQ(sent(), (std::vector<SMessage>{{80, 50, ""}, {80, 3, ""}, {80, 0, ""}}));
    value("Track Meter Right 0", 40); // the right table is apart
    value("Track Meter Left 1", 40);  // so is each channel
    value("Track Meter Right 7", 10000);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{88, 40, ""}, {81, 40, ""}, {95, 10000, ""}}));
}

TEST_F(SSurfaceTest, TheModulesMeterTablesAreSharedByItsSurfaces) {
    Transcript otherTranscript;
    RecordingHost otherHost(otherTranscript);
    KitPtr<IHWRemote> other = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixS>(m_meters));
    ASSERT_TRUE(other->createSurface(&otherHost, 0, 0));
    value("Track Meter Left 0", 50);
    const int32 meter = otherHost.elementHandle("Track Meter Left 0");
    other->onValueChange(otherHost.element(meter)->binding, meter, 40); // falls below the first surface's 50
    // A surface with tables of its own would take 40 as a rise from 0 and send it.
    EXPECT_TRUE(otherHost.messages().empty());
}

TEST_F(SSurfaceTest, MixerBankNamesGoOutTrimmedForTextNumbers896To1919) {
    const int32 mixer = m_host.bankOfKind(2048);
    const int32 focus = m_host.bankOfKind(256);
    // 896 is the first number of channel 0 and 1919 the last of channel 7. The results fit 128
    // numbers per channel: (1024 - 896) / 128 = 1, hence id 49 for the null text, which goes out
    // empty.
    m_surface->onTextChange("  Bass  Guitar ", 896, mixer);
    m_surface->onTextChange("Keys", 1919, mixer);
    m_surface->onTextChange("Keys", 1920, mixer);
    m_surface->onTextChange("Keys", 895, mixer);
    m_surface->onTextChange("Keys", 1000, 99);
    m_surface->onTextChange("Keys", 1000, focus);
    m_surface->onTextChange(nullptr, 1024, mixer);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{48, 0, "Bass  Guitar"}, {55, 0, "Keys"}, {49, 0, ""}}));
}

TEST_F(SSurfaceTest, TheFocusTextIsReadAtTheNextIdleCallAndSentOnceWhenAnInstrumentPageShows) {
    const int32 focus = m_host.bankOfKind(256);
    // The second bank text decides whether the first is sent: it must end in the page number, so
    // "more" after it fails. A page that fails still sends an empty text instead of nothing.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"  Grand Piano ", "- Instr   Page:1/3", "Grand Piano"},
        {"Grand Piano", "- Instr Page:12", "Grand Piano"},
        {"Grand Piano", "- Instr Page:1/3 more", ""},
        {"Grand Piano", "Mixer Page:1", ""},
        {"Grand Piano", "", ""},
    };
    for (const auto& [first, second, expected] : cases) {
        m_host.setBankText(focus, 0, first);
        m_host.setBankText(focus, 1, second);
        m_surface->onTextChange("anything", 0, focus);
        // Two changes before an idle call lead to one message, and the text passed in is ignored:
        // the texts come from the bank.
        m_surface->onTextChange("again", 1, focus);
        EXPECT_TRUE(sent().empty());
        m_surface->onIdle();
        m_surface->onIdle();
        EXPECT_EQ(sent(), (std::vector<SMessage>{{2, 0, expected}})) << second;
    }
    EXPECT_NE(m_transcript.lines()[lineIndex("getBankText")].find("size 127"), std::string::npos);
}

TEST_F(SSurfaceTest, ValueChangesOutsideTheTablesAreDroppedOrLeftToTheHost) {
    // Controller numbers 72-79, 88-95, 104-111 and 120-255: dropped, not handed to the host.
    for (const uint16_t n : {72, 79, 88, 95, 104, 111, 120, 255}) {
        // A valid handle, so the number alone is the reason for the drop.
        const int32 any = handle("Play");
        m_surface->onValueChange({0xB0, 15, n}, any, 1);
    }
    EXPECT_EQ(lineIndex("host handleValueChange"), m_transcript.size());
    // Below 64, and any other status, go to the host's own handling.
    value("Play", 1);
    m_surface->onValueChange({0x90, 15, 600}, handle("Play LED"), 1);
    EXPECT_LT(lineIndex("host handleValueChange B0 15 17"), m_transcript.size());
    EXPECT_LT(lineIndex("host handleValueChange 90 15 600"), m_transcript.size());
    // An element the host does not know, or a registered number without a callback: nothing.
    m_surface->onValueChange({0xB0, 15, 512}, 9999, 1);
    value("Focus Follow Text 1", 1);
    // Number 70 is a track volume, within the mixer range, so it is the negative handle that gets
    // this call dropped.
    m_surface->onValueChange({0xB0, 15, 70}, -5, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SSurfaceTest, HostTextsAreReadWithinTheBufferSizeEvenWithoutAZeroByte) {
    // Twenty characters are offered without an ending zero and sixteen arrive: reading must stop
    // at the buffer's size and not search for a terminator.
    m_host.setUnterminatedTexts(true);
    m_host.setDisplayText(handle("Track Volume 1"), "0123456789ABCDEFGHIJ");
    value("Track Volume 1", 1);
    EXPECT_EQ(sent(), (std::vector<SMessage>{{57, 1, ""}, {65, 0, "0123456789ABCDEF"}}));
}

TEST(SSurfaceHostTest, WithoutAHostNothingIsBuiltAndNothingIsSent) {
    MeterThinningTables meters;
    KitPtr<IHWRemote> surface = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixS>(meters));
    EXPECT_FALSE(surface->createSurface(nullptr, 0, 0));
    EXPECT_FALSE(surface->activate());
    surface->onIdle();
    surface->onValueChange({0xB0, 15, 512}, 0, 1);
    surface->onTextChange("x", 896, 1);
    surface->onLayerChange("Mute Layer");
    EXPECT_FALSE(surface->deactivate());
}

TEST(SSurfaceHostTest, AHostThatFailsEveryQueryGetsASurfaceThatSendsOnlyWhatNeedsNoAnswer) {
    Transcript transcript;
    RecordingHost host(transcript);
    host.setHostile(true);
    MeterThinningTables meters;
    KitPtr<IHWRemote> surface = KitPtr<IHWRemote>::adopt(newKitObject<HWRemotePlenaraDirixS>(meters));
    EXPECT_TRUE(surface->createSurface(&host, 0, 0));
    ASSERT_TRUE(surface->activate());
    // Handles 0 to 119 give the numbers 0 to 595 in steps of five, which touches the controller
    // range, its gaps and numbers past the last element, 548; negative handles use 600.
    for (int32 handle = -2; handle < 120; ++handle) {
        surface->onValueChange({0xB0, 15, uint16_t(handle < 0 ? 600 : handle * 5)}, handle, handle);
    }
    surface->onTextChange("x", 896, -1); // no bank was made: -1 is no bank
    surface->onTextChange("x", 0, -1);
    surface->onIdle();
    surface->onLayerChange("Solo Layer");
    surface->deactivate();
    std::vector<int> ids;
    for (const auto& bytes : host.messages()) {
        ids.push_back(decode(bytes).id);
    }
    // The start from the idle call, the two layer flags and the stop. No id of a value or text
    // appears, as those depend on an answer from the host.
    EXPECT_EQ(ids, (std::vector<int>{0, 14, 15, 1}));
}

} // namespace
} // namespace OV::DawRemote
