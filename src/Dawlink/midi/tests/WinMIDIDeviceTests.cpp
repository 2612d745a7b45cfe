// The system's MIDI ports as the agent groups them: units' ports into devices (merging on long common prefixes,
// never on a family prefix alone or across model names), the ports' roles, the SysEx bytes; and an output into a
// loopback port another bus owns, the message arriving byte for byte.

#include "OV/Dawlink/WinMIDIDevice.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/LoopbackPortOwner.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "platform/devices/SimulatedBus.h"
#include "platform/midi/MidiAlsa.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/midi/MidiSystemPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// Numbers the names by position, as enumerate() does with the system's listing.
std::vector<MidiPortCaps> ports(const std::vector<std::string>& names) {
    std::vector<MidiPortCaps> listed;
    for (size_t i = 0; i < names.size(); ++i)
        listed.push_back({uint32_t(i), names[i]});
    return listed;
}

// "name: in role,role / out role,role" for each device.
std::vector<std::string> describe(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    std::vector<std::shared_ptr<WinMIDIDevice>> devices;
    // This overload works on the given lists alone, so the result does not depend on the machine's
    // ports.
    WinMIDIDevice::enumerate(ports(inputs), ports(outputs), devices);
    std::vector<std::string> lines;
    for (const auto& device : devices) {
        // The quotes make a trailing blank visible, which a merged name such as '2- Keys 49 '
        // keeps.
        std::string line = "'" + device->getName() + "': in";
        for (const auto& port : device->getInputs())
            line += " " + std::to_string(port->getDeviceId()) + "=" + port->getRoleName();
        line += " / out";
        for (const auto& port : device->getOutputs())
            line += " " + std::to_string(port->getDeviceId()) + "=" + port->getRoleName();
        lines.push_back(line);
    }
    return lines;
}

// Each case gives the listings and the expected devices in order, with every port as id=role. The
// ids count per direction, so an input and an output may both be 0.
TEST(WinMIDIDeviceGrouping, PortsOfOneUnitBecomeOneDeviceAndOthersStayApart) {
    // Some lengths behind the cases: "Brakka MK3" and "Brakka Quill MK3" share the 7 bytes "Brakka
    // ", long enough but a family prefix; "Keys 49 MK2 DAW" and "Keys 49 Light" share 8, but only
    // one says MK; "Synth1" and "Synth2" share 5, one too few. In the "Alpha Keys" case Y merges
    // into X, Z moves to index 1 and merges on the same 11 bytes, and "Beta" then stays alone.
    const struct {
        const char* what;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        std::vector<std::string> devices;
    } cases[] = {
        {"the family prefix alone never merges",
         {"Brakka MK3", "Brakka Quill MK3"},
         {"Brakka MK3", "Brakka Quill MK3"},
         {"'Brakka MK3': in 0=In / out 0=Out", "'Brakka Quill MK3': in 1=In / out 1=Out"}},
        {"a long common prefix merges, named by the prefix",
         {},
         {"2- Keys 49 MIDI", "2- Keys 49 DAW"},
         {"'2- Keys 49 ': in / out 0=MIDI 1=DAW"}},
        {"a unit number before a family prefix does not hide it",
         {},
         {"2- Brakka A", "2- Brakka B"},
         {"'2- Brakka A': in / out 0=Out", "'2- Brakka B': in / out 1=Out"}},
        {"names of which only one says MK never merge",
         {},
         {"Keys 49 MK2 DAW", "Keys 49 Light"},
         {"'Keys 49 MK2 DAW': in / out 0=Out", "'Keys 49 Light': in / out 1=Out"}},
        {"an output named like an input joins it", {"Keys 49"}, {"Keys 49"}, {"'Keys 49': in 0=In / out 0=Out"}},
        {"a port whose name holds a device's name joins it, with the rest as its role",
         {"Keys 49", "MIDIIN2 (Keys 49)"},
         {"Keys 49 - DAW"},
         {"'Keys 49': in 0=In 1=MIDIIN2 / out 0=DAW"}},
        {"the group that moves into a merged group's place is looked at next",
         {},
         {"Alpha Keys X", "Alpha Keys Y", "Alpha Keys Z", "Beta"},
         {"'Alpha Keys ': in / out 0=X 1=Y 2=Z", "'Beta': in / out 3=Out"}},
        {"a common prefix of five bytes is too short",
         {},
         {"Synth1", "Synth2"},
         {"'Synth1': in / out 0=Out", "'Synth2': in / out 1=Out"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.inputs, c.outputs), c.devices) << c.what;
}

// The false result depends on the vector being empty beforehand, since enumerate() appends and
// reports whether anything is in it.
TEST(WinMIDIDeviceGrouping, NoPortsGiveNoDeviceAndFalse) {
    std::vector<std::shared_ptr<WinMIDIDevice>> devices;
    EXPECT_FALSE(WinMIDIDevice::enumerate({}, {}, devices));
    EXPECT_TRUE(devices.empty());
}

// Names that are very long, not valid UTF-8 or empty must neither throw nor lose a port.
TEST(WinMIDIDeviceGrouping, HostileNamesAndManyPortsAreGroupedWithoutHarm) {
    // The empty name starts a group that matches any caps name, so the 400 "Port" names listed
    // after it all land there.
    std::vector<std::string> names = {std::string(300, 'x'), "\xff\xfe bad \xc3", ""};
    for (int i = 0; i < 400; ++i)
        names.push_back("Port " + std::to_string(i));
    std::vector<std::shared_ptr<WinMIDIDevice>> devices;
    EXPECT_TRUE(WinMIDIDevice::enumerate(ports(names), ports(names), devices));
    // Outputs are counted over all devices: a lost port would make the sum too small, a port put
    // into two devices too large.
    size_t outputs = 0;
    for (const auto& device : devices)
        outputs += device->getOutputs().size();
    EXPECT_EQ(outputs, names.size()) << "every port is in one device";
}

// Three paths lead to the default role: equal names, a rest of only blanks and hyphens ("Keys 49
// -"), and a device name that does not occur. "(Keys 49)" differs: its brackets are cleaned away
// and the role is empty.
TEST(WinMIDIPortRoles, TheRoleIsWhatTheCapsNameSaysBeyondTheDevicesName) {
    const struct {
        const char* caps;
        const char* device;
        const char* role;
    } cases[] = {
        {"MIDIIN2 (Keys 49)", "Keys 49", "MIDIIN2"},
        {"Keys 49 - DAW", "Keys 49", "DAW"},
        {"Keys 49", "Keys 49", "In"},
        {"Keys 49 -", "Keys 49", "In"},
        {"Other", "Keys 49", "In"},
        {"(Keys 49)", "Keys 49", ""},
        // The clean-up starts two bytes before the name: a character there that is no blank or bracket ends it.
        {"X(Keys 49)", "Keys 49", "X()"},
    };
    // "In" is passed as the default role, so it appears wherever the caps name adds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(midiPortRoleName(c.caps, c.device, "In"), c.role) << c.caps << " in " << c.device;
}

// The ids cover both lengths: 0x7D0000 has its low 16 bits clear and gives one byte, while
// 0x001234 and 0x000021 give three, leading zeros included. The second case brings its own F7,
// which must not appear twice.
TEST(WinMIDIOutPortSysEx, TheMessageIsF0TheIdTheDataAndOneF7) {
    using Bytes = std::vector<uint8_t>;
    const struct {
        uint32_t id;
        Bytes data;
        Bytes sent;
    } cases[] = {
        {0x7D0000, {0x01, 0x02}, {0xF0, 0x7D, 0x01, 0x02, 0xF7}},
        {0x7D0000, {0x01, 0x02, 0xF7}, {0xF0, 0x7D, 0x01, 0x02, 0xF7}},
        {0x001234, {}, {0xF0, 0x00, 0x12, 0x34, 0xF7}},
        {0x000021, {0x7F}, {0xF0, 0x00, 0x00, 0x21, 0x7F, 0xF7}},
    };
    for (const auto& c : cases) {
        const auto bytes = sysExMessageBytes({c.id, c.data});
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.sent) << std::hex << c.id;
    }
    // Id 0 gives no bytes at all, even with data present.
    EXPECT_FALSE(sysExMessageBytes({0, {0x01}}).has_value()) << "id 0";
}

// The port is made by hand, without a listing, so its id and name match no port that exists.
TEST(WinMIDIOutPortSysEx, AClosedPortOrAVanishedPortSendsNothing) {
    IPCTesting::PipeFolderScope pipes;
    WinMIDIOutPort port(0, "Nowhere");
    // Without an earlier open() the send ends at the empty m_output, before any bytes are built.
    EXPECT_FALSE(port.sendSysEx({0x7D0000, {0x01}})) << "closed";
    EXPECT_FALSE(port.open()) << "no such port";
    // A failed open() must leave the port closed, so that it can be tried again.
    EXPECT_FALSE(port.isOpen());
}

using OwnedPort = TestSupport::LoopbackPortOwner;

// Looks through a fresh system listing. The name must equal the device's name after merging, so a
// test with several ports needs names without a long common prefix. The returned pointer keeps the
// device and its ports alive after the local list is gone.
std::shared_ptr<WinMIDIDevice> findDevice(const std::string& name) {
    std::vector<std::shared_ptr<WinMIDIDevice>> devices;
    WinMIDIDevice::enumerate(devices);
    for (const auto& device : devices)
        if (device->getName() == name)
            return device;
    return nullptr;
}

// These tests need the system's listing to come from the loopback bus, which is so only where no
// ALSA sequencer is usable.
class LoopbackOutput : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test's body from running.
    void SetUp() override {
        if (Platform::isAlsaSequencerUsable())
            GTEST_SKIP() << "the ALSA sequencer serves this machine: the loopback bus is not the system's";
    }
    // As a member it is made before SetUp() and outlives the objects in a test's body, the port
    // owners among them.
    IPCTesting::PipeFolderScope pipes;
};

// The owner's one port is listed in both directions under the same name, and grouping must make a
// single device of the two entries.
TEST_F(LoopbackOutput, AnotherBussPortIsOneDevicesInputAndOutputAndTakesTheSysExWhole) {
    OwnedPort owner("Keys 49 DAW");
    ASSERT_TRUE(owner.ready());
    const auto device = findDevice("Keys 49 DAW");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->getInputs().size(), 1u);
    ASSERT_EQ(device->getOutputs().size(), 1u);
    // The reference stays valid because device holds the port until the end of the test.
    WinMIDIOutPort& port = *device->getOutputs()[0];
    ASSERT_TRUE(port.open());
    EXPECT_TRUE(port.open()) << "an open port stays open";
    ASSERT_TRUE(port.sendSysEx({0x7D0000, {0x01, 0x02}}));
    // With F0, three id bytes and F7 this makes 61445 bytes, a large message that still has to
    // arrive in one piece.
    std::vector<uint8_t> big(60 * 1024, 0x55);
    ASSERT_TRUE(port.sendSysEx({0x002021, big}));
    // A successful send only means that the bytes were handed over, so the test waits until the
    // owner has both messages.
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return owner.received().size() == 2; }));
    const auto received = owner.received();
    EXPECT_EQ(received[0], (std::vector<uint8_t>{0xF0, 0x7D, 0x01, 0x02, 0xF7}));
    // The 5 bytes beyond the data are F0, the three id bytes 00 20 21 and the final F7.
    ASSERT_EQ(received[1].size(), big.size() + 5);
    EXPECT_EQ(received[1].back(), 0xF7);

    // 65536 data bytes with F0, 7D and F7 make 65539, and the refusal must come back as false.
    EXPECT_FALSE(port.sendSysEx({0x7D0000, std::vector<uint8_t>(64 * 1024, 0x11)})) << "beyond the bus's frame";
    owner.remove();
    // Sends are repeated until one fails, since the removal need not show at the very next send.
    // The port object itself still counts as open.
    EXPECT_TRUE(IPCTesting::waitUntil([&] { return !port.sendSysEx({0x7D0000, {0x03}}); })) << "the port is gone";
}

// Two rules in one test: the port's mutex keeps messages from mixing, and open() compares names as
// well as ids.
TEST_F(LoopbackOutput, SendsFromSeveralThreadsArriveWholeAndAChangedListNeverOpensAnotherPort) {
    OwnedPort first("Alpha");
    OwnedPort second("Beta");
    ASSERT_TRUE(first.ready() && second.ready());
    const auto device = findDevice("Alpha");
    ASSERT_NE(device, nullptr);
    WinMIDIOutPort& port = *device->getOutputs()[0];
    ASSERT_TRUE(port.open());
    // Atomic because all four sender threads add to it.
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    // Each thread fills its messages with its own number, 0 to 3, so mixed bytes can be told
    // apart.
    for (uint8_t t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                sent += port.sendSysEx({0x7D0000, std::vector<uint8_t>(100, t)}) ? 1 : 0;
        });
    // All senders must have finished before sent is compared and before the test goes on to remove
    // the port.
    for (auto& sender : senders)
        sender.join();
    // 4 threads with 25 sends each.
    EXPECT_EQ(sent.load(), 100);
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return first.received().size() == 100; }));
    for (const auto& message : first.received()) {
        // F0, the id byte 7D, 100 data bytes and F7 make 103.
        ASSERT_EQ(message.size(), 103u);
        // message[2] is the first data byte; all 100 between the id and F7 must equal it.
        EXPECT_EQ(std::count(message.begin() + 2, message.end() - 1, message[2]), 100) << "one sender's bytes";
    }

    // The port listed first goes: the same id now names "Beta", which the port must not open.
    WinMIDIOutPort stale(port.getDeviceId(), "Alpha");
    // Removed before stale is opened, so that the fresh listing in open() no longer has "Alpha" at
    // this id.
    first.remove();
    EXPECT_FALSE(stale.open());
    // Nothing was ever sent to "Beta", so a message there would mean that a send went to the wrong
    // port.
    EXPECT_TRUE(second.received().empty());
}

// sendSysEx() holds the port's mutex while it sends, so a send that never returned would block
// every other user of the port too.
TEST_F(LoopbackOutput, AnOwnerThatStopsReadingMakesSendsFailInTimeInsteadOfHanging) {
    OwnedPort owner("Stuck", true);
    ASSERT_TRUE(owner.ready());
    const auto device = findDevice("Stuck");
    ASSERT_NE(device, nullptr);
    WinMIDIOutPort& port = *device->getOutputs()[0];
    ASSERT_TRUE(port.open());
    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    // At most 200 messages of about 60 KiB, some 12 MB in all, are offered; the loop ends at the
    // first send that fails.
    for (int i = 0; i < 200 && !failed; ++i)
        failed = !port.sendSysEx({0x7D0000, std::vector<uint8_t>(60 * 1024, 0x22)});
    EXPECT_TRUE(failed) << "the sends filled the connection and one gave up";
    // Bounds the whole run of sends, the successful ones included.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    owner.release();
}

// A simulated unit's MIDI port in another process: ovsim offers it on the bus and prints what arrives in it.
TEST_F(LoopbackOutput, AUnitsPortInAnotherProcessTakesTheSysExAndMidoReadsItAsOneMessage) {
    const std::string ovsim = std::string(OV_TEST_BIN_DIR) + "/ovsim";
    // The program is built apart from this test, so its absence skips the test instead of failing
    // it.
    if (!std::filesystem::exists(ovsim))
        GTEST_SKIP() << ovsim << " was not built";
    const std::string socket = pipes.socket("OVDeviceBus");
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    Platform::SimulatedBus host;
    // The host listens before the program starts, because the program is given this socket to
    // connect to.
    ASSERT_TRUE(host.listen(socket).ok());
    TestSupport::ProgramPeer unit("", ovsim, {"--socket", socket, "--midi-port", "Keys 49 DAW"});
    // rfind with position 0 matches only at the start of the line. The wait for this line also
    // makes sure that the unit is there before the ports are listed.
    ASSERT_EQ(unit.line(20'000).rfind("plugged ", 0), 0u) << "the unit came";

    const auto device = findDevice("Keys 49 DAW");
    ASSERT_NE(device, nullptr) << "ovsim's port is listed";
    ASSERT_EQ(device->getInputs().size(), 1u);
    ASSERT_EQ(device->getOutputs().size(), 1u);
    WinMIDIOutPort& port = *device->getOutputs()[0];
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(port.sendSysEx({0x7D0000, {0x01, 0x02, 0x7F}}));
    // The program prints what it received, so this line shows the bytes as they arrived in the
    // other process.
    const std::string arrived = unit.line(20'000);
    EXPECT_EQ(arrived, "midi in f0 7d 01 02 7f f7");

    // The bytes were already compared above; only the second opinion from mido is skipped without
    // it.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with mido is not installed (Debian package python3-mido)";
    // What stays is hex pairs with blanks between them, a form that bytes.fromhex accepts.
    const std::string hex = arrived.substr(std::string("midi in ").size());
    // mido leaves F0 and F7 out of a sysex message's data, so the expected list starts with the id
    // byte 0x7d.
    const std::string check = "/usr/bin/python3 -c \"import mido; p = mido.Parser(); p.feed(bytes.fromhex('" + hex +
                              "')); m = [x for x in p]; assert len(m) == 1 and m[0].type == 'sysex' and "
                              "list(m[0].data) == [0x7d, 1, 2, 0x7f], m\"";
    // A failed assert ends Python with a non-zero status, which shows here as a result other than
    // 0.
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
    host.stopListening();
}

// Where the ALSA sequencer serves, the system's ports are its other clients' ports: aseqdump's port takes the SysEx
// as one system-exclusive event.
TEST(SequencerOutput, AseqdumpsPortIsListedAndPrintsTheSysEx) {
    // The condition is the reverse of the one in LoopbackOutput, so on a given machine either this
    // test or those are skipped.
    if (!Platform::isAlsaSequencerUsable())
        GTEST_SKIP() << "no usable ALSA sequencer here (/dev/snd/seq)";
    if (!std::filesystem::exists("/usr/bin/aseqdump"))
        GTEST_SKIP() << "aseqdump is not installed (Debian package alsa-utils)";
    TestSupport::ProgramPeer dump("", "/usr/bin/aseqdump", {});
    std::shared_ptr<WinMIDIOutPort> port;
    // The program's port appears only some time after its start, so every pass takes a fresh
    // listing.
    ASSERT_TRUE(IPCTesting::waitUntil([&] {
        std::vector<std::shared_ptr<WinMIDIDevice>> devices;
        WinMIDIDevice::enumerate(devices);
        // The caps name is compared, not the device's name, because merging can shorten the
        // latter. The shared pointer keeps the port alive when its device goes with the list.
        for (const auto& device : devices)
            for (const auto& output : device->getOutputs())
                if (output->getCapsName() == "aseqdump")
                    port = output;
        return port != nullptr;
    })) << "aseqdump's port is listed";
    // open() lists the ports once more, so it succeeds only while the port is still at the id
    // found above.
    ASSERT_TRUE(port->open());
    ASSERT_TRUE(port->sendSysEx({0x7D0000, {0x01, 0x02}}));
    bool seen = false;
    // Lines that do not show the event are passed over; an empty line ends the search and leaves
    // seen false. Event name and bytes must be on the same line, which shows that the message came
    // as one event.
    for (std::string line = dump.line(); !line.empty() && !seen; line = dump.line())
        seen = line.find("System exclusive") != std::string::npos && line.find("F0 7D 01 02 F7") != std::string::npos;
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace OV::QHL2::SERVER
