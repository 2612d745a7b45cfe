// The A/M keyboards' SysEx sender: the keyboard's own port found by its name prefix in any letter case, and the
// three errors (no port, a port that does not open, a send that fails), the log line, and the sender of a device
// that is not running.

#include "OV/Dawlink/WinMIDIDevice.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMSysEx.h"

#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/LoopbackPortOwner.h"
#include "platform/midi/MidiAlsa.h"
#include "platform/midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {
namespace {

using QHL2::SERVER::MidiPortCaps;
using QHL2::SERVER::WinMIDIDevice;

// Builds output-only devices: the input list passed to the enumeration is empty, and each output's
// id is its position in the list, so {"A", "B"} gets ids 0 and 1.
std::vector<std::shared_ptr<WinMIDIDevice>> devicesOf(const std::vector<std::string>& outputs) {
    std::vector<MidiPortCaps> caps;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        caps.push_back({uint32_t(i), outputs[i]});
    std::vector<std::shared_ptr<WinMIDIDevice>> devices;
    WinMIDIDevice::enumerate({}, caps, devices);
    return devices;
}

TEST(AMSysExPort, TheKeyboardsOwnPortIsTheFirstWhoseNameBeginsWithNameAndKeysInAnyCase) {
    // The key count is appended with no space. The 49 is thus part of the prefix, which is what
    // tells this keyboard from one with 25 keys.
    EXPECT_EQ(sysExPortPrefix("Plenara Dirix A", 49), "Plenara Dirix A49");
    // The rows cover a match behind two other ports, two matches of which the first wins, and four
    // lists without one: "A" and "A4" end before the prefix does, "A25" differs from "A49" at the
    // first digit, and the last list is empty.
    const struct {
        std::vector<std::string> outputs;
        const char* found; // nullptr: none
    } cases[] = {
        {{"Plenara Dirix A", "Other Synth", "PLENARA DIRIX A49 MIDI 1"}, "PLENARA DIRIX A49 MIDI 1"},
        {{"plenara dirix a49 midi 1", "Plenara Dirix A49 MIDI 2"}, "plenara dirix a49 midi 1"},
        {{"Plenara Dirix A"}, nullptr},
        {{"Plenara Dirix A4"}, nullptr},
        {{"Plenara Dirix A25 MIDI 1"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        const auto port = findMidiOutPortByPrefix("Plenara Dirix A49", devicesOf(c.outputs));
        if (c.found == nullptr) {
            EXPECT_EQ(port, nullptr) << (c.outputs.empty() ? "no ports" : c.outputs.front());
        } else {
            ASSERT_NE(port, nullptr) << c.found;
        }
        // Rows that expect no port come through here with null, so the name is read only behind
        // this check.
        if (port != nullptr) {
            EXPECT_EQ(port->getCapsName(), c.found);
        }
    }
}

TEST(AMSysExPort, NoPortIsErrorZeroAndALoggedErrorSaysItsCode) {
    const QHL2::MIDI::SysEx message{0x004F56, {0x01}};
    EXPECT_EQ(sendSysExOnPort(nullptr, message), CMMSysExErrorCode::NoPort);
    EXPECT_EQ(defaultSysExSender(message), CMMSysExErrorCode::NoPort) << "a device that is not running sends nothing";
    // Making a sender from a null port is allowed; the error comes only when the sender is called.
    const SysExSender sender = portSysExSender(nullptr);
    EXPECT_EQ(sender(message), CMMSysExErrorCode::NoPort);
    // The capture has to exist before the two log calls. The newline in the expected texts pins
    // the code to the end of its line, so "sysex error 01" would not pass for 0.
    QHL2::Testing::TraceCapture trace({});
    logSysExError(CMMSysExErrorCode::NoPort);
    logSysExError(CMMSysExErrorCode::SendFailed);
    EXPECT_NE(trace.text().find("Dlnk: sysex error 0\n"), std::string::npos) << trace.text();
    EXPECT_NE(trace.text().find("Dlnk: sysex error 2\n"), std::string::npos) << trace.text();
}

TEST(AMSysExPort, APortThatIsNotThereAnyMoreDoesNotOpen) {
    QHL2::IPCTesting::PipeFolderScope pipes;
    // Built directly from an id and a name, with no owner behind it: the port object is not null,
    // so the result is OpenFailed and not NoPort.
    auto port = std::make_shared<QHL2::SERVER::WinMIDIOutPort>(7, "Plenara Dirix A49 MIDI 1");
    EXPECT_EQ(sendSysExOnPort(port, {0x004F56, {0x01}}), CMMSysExErrorCode::OpenFailed);
}

TEST(AMSysExPort, OnTheKeyboardsLoopbackPortTheSysExArrivesAndAGonePortFailsTheSend) {
    if (Platform::isAlsaSequencerUsable())
        GTEST_SKIP() << "the ALSA sequencer serves this machine: the loopback bus is not the system's";
    QHL2::IPCTesting::PipeFolderScope pipes;
    TestSupport::LoopbackPortOwner keyboard("Plenara Dirix A49 MIDI 1");
    ASSERT_TRUE(keyboard.ready());
    // Here the prefix is the lower-case side, where the table above varies the ports' names.
    const auto port = findMidiOutPortByPrefix("plenara dirix a49");
    ASSERT_NE(port, nullptr);
    const SysExSender sender = portSysExSender(port);
    // An empty optional is success; an error code is returned only on failure.
    EXPECT_EQ(sender({0x004F56, {0x01, 0x02}}), std::nullopt);
    ASSERT_TRUE(QHL2::IPCTesting::waitUntil([&] { return keyboard.received().size() == 1; }));
    // The id goes out high byte first between the F0 and F7 frame bytes: 0x004F56 becomes 00 4F
    // 56, followed by the data 01 02.
    EXPECT_EQ(keyboard.received()[0], (std::vector<uint8_t>{0xF0, 0x00, 0x4F, 0x56, 0x01, 0x02, 0xF7}));
    keyboard.remove();
    std::optional<CMMSysExErrorCode> failure;
    // A send just after the removal may still succeed, so it is repeated until one reports an
    // error; the error is kept outside the lambda for the check below.
    ASSERT_TRUE(QHL2::IPCTesting::waitUntil([&] {
        failure = sender({0x004F56, {0x03}});
        return failure.has_value();
    }));
    EXPECT_EQ(failure, CMMSysExErrorCode::SendFailed) << "the port was open: the send is what failed";
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
