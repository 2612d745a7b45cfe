// The keyboard's MIDI: USB-MIDI packing of what the child sends, MIDI IN delivery, injection, the discovery of the
// MIDI interface in each build, and the child's port pair on the loopback MIDI bus end to end.

#include "OV/Drivers/MidiChildFunction.h"
#include "OV/Drivers/USBMidi.h"
#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/pipes/PipeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace OV::Drivers::Testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using USBMidi::MidiOutPacker;
using Stop = MidiOutPacker::Stop;

// One call of the packer: the input, the system-exclusive state before and after it, the packets
// expected, how many input bytes count as consumed and why the packer stopped.
struct PackCase {
    const char* name;
    Bytes input;
    bool sysExBefore;
    Bytes packets;
    // When this is less than the input size, the caller keeps the rest and offers it again with
    // what follows: 0x90, 0x3C alone gives 0, and a whole note with the same two bytes behind it
    // gives 3.
    size_t consumed;
    bool sysExAfter;
    Stop stop;
};

// Each packet is four bytes: cable and code index, then up to three MIDI bytes padded with zeros.
// Six system-exclusive bytes F0 7E 7F 06 01 F7 become a packet with index 4 for the first three
// and one with index 7 for the three that end the message; endings of one or two bytes use 5 and
// 6. Bytes that do not yet fill a packet wait unconsumed, and a real-time byte caught among them
// waits too. Data bytes without a status are consumed, yield no packet and stop the call.
const PackCase kPackCases[] = {
    {"ProgramChangeThenNote",
     {0xC0, 0x05, 0x90, 0x3C, 0x40},
     false,
     {0x0C, 0xC0, 0x05, 0x00, 0x09, 0x90, 0x3C, 0x40},
     5,
     false,
     Stop::EndOfInput},
    {"TrailingNoteWithoutItsVelocityWaits", {0x90, 0x3C}, false, {}, 0, false, Stop::EndOfInput},
    {"SecondNoteWithoutItsVelocityWaits",
     {0x90, 0x3C, 0x40, 0x90, 0x3C},
     false,
     {0x09, 0x90, 0x3C, 0x40},
     3,
     false,
     Stop::EndOfInput},
    {"SysExOfSixBytes",
     {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
     false,
     {0x04, 0xF0, 0x7E, 0x7F, 0x07, 0x06, 0x01, 0xF7},
     6,
     false,
     Stop::EndOfInput},
    {"SysExStartAloneWaits", {0xF0}, false, {}, 0, false, Stop::EndOfInput},
    {"OpenSysExKeepsItsTail", {0xF0, 0x7E, 0x7F, 0x06}, false, {0x04, 0xF0, 0x7E, 0x7F}, 3, true, Stop::EndOfInput},
    {"OpenSysExEndsWithTwoBytes", {0x01, 0xF7}, true, {0x06, 0x01, 0xF7, 0x00}, 2, false, Stop::EndOfInput},
    {"OpenSysExEndsWithOneByte", {0xF7}, true, {0x05, 0xF7, 0x00, 0x00}, 1, false, Stop::EndOfInput},
    {"OpenSysExTwoBytesWait", {0x01, 0x02}, true, {}, 0, true, Stop::EndOfInput},
    {"EmptySysEx", {0xF0, 0xF7}, false, {0x06, 0xF0, 0xF7, 0x00}, 2, false, Stop::EndOfInput},
    {"RealTimeInsideSysExGoesFirst",
     {0xF0, 0x7E, 0xF8, 0x7F, 0x06, 0x01, 0xF7},
     false,
     {0x0F, 0xF8, 0x00, 0x00, 0x04, 0xF0, 0x7E, 0x7F, 0x07, 0x06, 0x01, 0xF7},
     7,
     false,
     Stop::EndOfInput},
    {"RealTimeInsideAnUnfinishedPacketWaitsWithIt", {0xF0, 0x7E, 0xFE}, false, {}, 0, false, Stop::EndOfInput},
    {"RunningStatusIsDropped", {0x3C, 0x40, 0x90, 0x3C, 0x40}, false, {}, 2, false, Stop::RunningStatus},
    {"SystemCommonAndRealTime",
     {0xF1, 0x10, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6, 0xF7, 0xFE},
     false,
     {0x02, 0xF1, 0x10, 0x00, 0x03, 0xF2, 0x01, 0x02, 0x02, 0xF3,
      0x05, 0x00, 0x0F, 0xF6, 0x00, 0x00, 0x0F, 0xFE, 0x00, 0x00},
     10,
     false,
     Stop::EndOfInput},
    {"SongPositionWithoutItsSecondByteWaits", {0xF2, 0x01}, false, {}, 0, false, Stop::EndOfInput},
    {"ChannelPressureAndPitchBend",
     {0xD3, 0x40, 0xE1, 0x00, 0x40},
     false,
     {0x0D, 0xD3, 0x40, 0x00, 0x0E, 0xE1, 0x00, 0x40},
     5,
     false,
     Stop::EndOfInput},
};

class PackTable : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTable, GivesThePacketsAndConsumesWhatTheyCarry) {
    const PackCase& c = GetParam();
    Bytes written;
    size_t writes = 0;
    // A copy, because convert reads the state from this variable and writes the new one back,
    // while the table row is const.
    bool sysEx = c.sysExBefore;
    const auto result = MidiOutPacker::convert(0, c.input, sysEx, 16, [&](std::span<const uint8_t> packets) {
        EXPECT_FALSE(packets.empty()) << "no empty write";
        written.insert(written.end(), packets.begin(), packets.end());
        ++writes;
        return true;
    });
    EXPECT_EQ(written, c.packets);
    // The longest row makes five packets and a write holds 16, so there is one write, or none when
    // nothing is complete.
    EXPECT_LE(writes, 1u);
    EXPECT_EQ(result.consumed, c.consumed);
    EXPECT_EQ(sysEx, c.sysExAfter);
    EXPECT_EQ(result.stop, c.stop);
}

INSTANTIATE_TEST_SUITE_P(MidiOut, PackTable, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidiOutPacking, CableGoesIntoTheHighNibbleAndWritesHoldPacketsPerWrite) {
    // Twenty notes make twenty packets, more than the 16 that fit one write, so the packer has to
    // split them into 16 and 4.
    Bytes notes;
    for (int i = 0; i < 20; ++i) {
        notes.insert(notes.end(), {0x90, uint8_t(i), 0x40});
    }
    std::vector<size_t> sizes;
    Bytes first;
    bool sysEx = false;
    const auto result = MidiOutPacker::convert(2, notes, sysEx, 16, [&](std::span<const uint8_t> packets) {
        if (sizes.empty()) {
            first.assign(packets.begin(), packets.begin() + 4);
        }
        sizes.push_back(packets.size() / 4);
        return true;
    });
    EXPECT_EQ(result.consumed, notes.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{16, 4}));
    // Cable 2 in the high nibble and code index 9 for note on in the low one give 0x29.
    EXPECT_EQ(first, (Bytes{0x29, 0x90, 0x00, 0x40}));
}

TEST(MidiOutPacking, ARefusedWriteStopsBeforeItsFirstPacketAndRestoresTheSysExState) {
    Bytes input;
    for (int i = 0; i < 20; ++i) {
        input.insert(input.end(), {0x90, uint8_t(i), 0x40});
    }
    int calls = 0;
    bool sysEx = false;
    // Accepts the first write and refuses the second, which is the one with notes 17 to 20.
    auto result = MidiOutPacker::convert(0, input, sysEx, 16, [&](std::span<const uint8_t>) { return ++calls == 1; });
    EXPECT_EQ(result.stop, Stop::WriteRefused);
    EXPECT_EQ(result.consumed, 16u * 3) << "the 17th note starts the refused write";

    // A system-exclusive message whose second packet is refused: the state is as before that packet.
    const Bytes sysExInput = {0xF0, 1, 2, 3, 4, 5, 0xF7};
    calls = 0;
    sysEx = false;
    // One packet per write, so the refusal falls inside the message: F0 1 2 goes out, 3 4 5 is
    // refused and only the first three bytes count as consumed.
    result = MidiOutPacker::convert(0, sysExInput, sysEx, 1, [&](std::span<const uint8_t>) { return ++calls == 1; });
    EXPECT_EQ(result.consumed, 3u);
    // The message stays open, because its start was sent and its end was not. A retry from the
    // fourth byte needs this state to treat the data bytes as system-exclusive.
    EXPECT_TRUE(sysEx);
}

TEST(MidiInPackets, CodeIndexNumbersGiveTheByteCount) {
    const std::pair<uint8_t, uint8_t> table[] = {{0, 0}, {1, 0}, {2, 2},  {3, 3},  {4, 3},  {5, 1},  {6, 2},  {7, 3},
                                                 {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 2}, {13, 2}, {14, 3}, {15, 1}};
    for (const auto& [cin, count] : table) {
        // The high nibble holds cable 3 here and must not change the count.
        EXPECT_EQ(USBMidi::midiInByteCount(uint8_t(0x30 | cin)), count) << int(cin);
    }
}

// A MIDI client that records what the device delivers.
class RecordingClient : public MidiClient {
public:
    void receiveMidi(uint8_t port, const uint8_t* bytes, size_t count) override {
        std::lock_guard lock(m_mutex);
        // The port goes in front of the bytes, so one comparison covers both: {1, 0xC1, 0x05} is a
        // program change on port 1.
        Bytes message{port};
        message.insert(message.end(), bytes, bytes + count);
        m_received.push_back(std::move(message));
    }
    bool processAudio(const int32_t*, int32_t*, uint32_t, uint32_t) override { return true; }
    // Returns a copy made under the lock, so a test can look at the messages while the device may
    // still deliver.
    std::vector<Bytes> received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    std::mutex m_mutex;
    std::vector<Bytes> m_received;
};

class MidiFixture : public KeyboardFixture {
protected:
    USBAudioClassDevice& device() { return *m_device->keyboard(); }
    void registerClient() { device().setClient(&m_client); }
    void TearDown() override {
        // A test may have torn down by hand already, unplugged the keyboard or failed to plug it,
        // so both pointers are checked. The client is cleared before the base class takes the
        // device away.
        if (m_device && m_device->keyboard()) {
            device().clearClient();
        }
        KeyboardFixture::TearDown();
    }
    // A member of the derived class is destroyed before those of the base, so the device must have
    // let go of the client in TearDown.
    RecordingClient m_client;
};

TEST_F(MidiFixture, MidiInDeliversEachPacketUntilCodeIndexZero) {
    plug(ovpdsm2usbBuild());
    registerClient();
    // Two packets for two cables: 0x09 is a three-byte message on port 0, 0x1C a two-byte one on
    // port 1, whose padding byte is not delivered.
    EXPECT_TRUE(m_usb->pushInput(0x81, Bytes{0x09, 0x90, 0x3C, 0x40, 0x1C, 0xC1, 0x05, 0x00}));
    // A buffer whose length is not a multiple of four is dropped whole, though the push itself
    // succeeds. Neither this note nor the 0xF8 in the six bytes below appears in the list.
    EXPECT_TRUE(m_usb->pushInput(0x81, Bytes{0x09, 0x90, 0x3C, 0x40, 0x00})) << "5 bytes";
    EXPECT_TRUE(m_usb->pushInput(0x81, Bytes{0x0F, 0xF8, 0x00, 0x00, 0x00, 0x00}));
    // The first packet is delivered. The second has code index zero and ends the buffer, so the
    // note off behind it is never seen.
    EXPECT_TRUE(m_usb->pushInput(0x81, Bytes{0x05, 0xF7, 0, 0, 0x00, 1, 2, 3, 0x09, 0x80, 0x3C, 0x00}));
    EXPECT_EQ(m_client.received(), (std::vector<Bytes>{{0, 0x90, 0x3C, 0x40}, {1, 0xC1, 0x05}, {0, 0xF7}}));

    device().clearClient();
    EXPECT_TRUE(m_usb->pushInput(0x81, Bytes{0x09, 0x90, 0x3C, 0x40}));
    EXPECT_EQ(m_client.received().size(), 3u) << "nothing without a client";
}

TEST_F(MidiFixture, InjectionUsesTheBuildsCable) {
    for (const DriverBuild* build : {&ovpdsm2usbBuild(), &ovpdbdusbBuild()}) {
        SCOPED_TRACE(build->name);
        plug(*build);
        const uint8_t cable = build->injectCable;
        // Any cable that is not the build's own will do: 2 if the build uses 1, otherwise 1.
        const uint8_t other = cable == 1 ? 2 : 1;
        EXPECT_EQ(call(0x80892040, {cable, 1, 0xF8}).status, NtStatus::kInvalidDeviceRequest) << "no client";
        registerClient();
        EXPECT_EQ(call(0x80892040, {other, 1, 0xF8}).status, NtStatus::kInvalidParameter);
        // The second byte announces three MIDI bytes and only two follow, so the request is
        // refused before anything reaches the client.
        EXPECT_EQ(call(0x80892040, {cable, 3, 0x90, 0x3C}).status, NtStatus::kInvalidParameter) << "short";
        EXPECT_EQ(call(0x80892040, {cable}).status, NtStatus::kInvalidParameter);
        EXPECT_EQ(call(0x80892040, {cable, 3, 0x90, 0x3C, 0x40}).status, NtStatus::kSuccess);
        EXPECT_EQ(m_client.received().back(), (Bytes{cable, 0x90, 0x3C, 0x40}));
        // Ends this build's driver before the loop plugs the next one, since a process holds one
        // driver at a time.
        TearDown();
    }
}

TEST_F(MidiFixture, OutputBecomesPacketsOnThePipeAndAnEventOnEveryHandle) {
    plug(ovpdsm2usbBuild());
    EXPECT_EQ(device().packetsPerWrite(), 16u) << "64-byte endpoint";
    call(0x80892008, le32(10));
    // A whole note followed by a lone status byte. The last byte waits for its data, so 3 of the 4
    // bytes are consumed.
    const Bytes note = {0x90, 0x3C, 0x40, 0x80};
    uint8_t sysEx = 0;
    // Starts at a value no correct call gives here, so the check shows that the call wrote it.
    size_t consumed = 99;
    EXPECT_EQ(device().sendMidiDataToDevice(0, note.data(), note.size(), &sysEx, &consumed), NtStatus::kSuccess);
    EXPECT_EQ(consumed, 3u);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_usb->bulkWrites(0x01).size() == 1; }, 10s));
    EXPECT_EQ(m_usb->bulkWrites(0x01)[0], (Bytes{0x09, 0x90, 0x3C, 0x40}));
    const HostAnswer event = call(0x80892048, {}, 64);
    ASSERT_EQ(event.status, NtStatus::kSuccess);
    // Twelve bytes come before the payload, which is port, count and the three MIDI bytes. The
    // waiting fourth input byte is not part of the event.
    ASSERT_EQ(event.information, 12u + 5);
    EXPECT_EQ(event.output[8], 7);
    EXPECT_EQ(Bytes(event.output.begin() + 12, event.output.end()), (Bytes{0, 3, 0x90, 0x3C, 0x40}));

    // A null pointer with a count above zero is refused with a status and not read.
    EXPECT_EQ(device().sendMidiDataToDevice(0, nullptr, 3, &sysEx, &consumed), NtStatus::kInvalidParameter);
}

TEST_F(MidiFixture, FiftyWritesInFlightRefuseTheNextWithTimeout) {
    plug(ovpdbdusbBuild());
    // Held writes do not complete, so each send below stays in flight and the count climbs to its
    // limit.
    m_usb->holdBulkWrites(true);
    const Bytes note = {0x90, 0x3C, 0x40};
    uint8_t sysEx = 0;
    size_t consumed = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(device().sendMidiDataToDevice(0, note.data(), note.size(), &sysEx, &consumed), NtStatus::kSuccess);
    }
    EXPECT_EQ(device().writesInFlight(), 50u);
    EXPECT_EQ(device().sendMidiDataToDevice(0, note.data(), note.size(), &sysEx, &consumed), NtStatus::kTimeout);
    // Nothing consumed means that the caller still owns the whole message and can send it again.
    EXPECT_EQ(consumed, 0u);
    m_usb->holdBulkWrites(false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return device().writesInFlight() == 0; }, 10s));
    // The refused message did not reach the pipe, not even after the others were let go.
    EXPECT_EQ(m_usb->bulkWrites(0x01).size(), 50u);
    EXPECT_EQ(device().sendMidiDataToDevice(0, note.data(), note.size(), &sysEx, &consumed), NtStatus::kSuccess);
}

TEST_F(MidiFixture, PacketsPerWriteFollowTheEndpointsPacketSize) {
    // Packet size divided by four, at most 128: 64 gives 16, 4 gives 1, and 516 would give 129 but
    // is capped. A size of 3 holds no packet at all, and the result is then 16 instead of zero.
    const std::pair<uint16_t, uint32_t> table[] = {{3, 16}, {4, 1}, {64, 16}, {512, 128}, {516, 128}, {1023, 128}};
    for (const auto& [packetSize, perWrite] : table) {
        Bytes configuration = keyboardConfiguration(KeyboardLayout::Keyboard);
        for (size_t at = 0; at + 6 < configuration.size(); ++at) {
            // Looks for the endpoint descriptor by its first three bytes: length 7, type 5,
            // address 0x01. Its packet size sits at offsets 4 and 5, low byte first, so 516 is
            // written as 0x04, 0x02. The loop bound keeps all seven bytes inside the
            // configuration.
            if (configuration[at] == 7 && configuration[at + 1] == 5 && configuration[at + 2] == 0x01) {
                configuration[at + 4] = uint8_t(packetSize);
                configuration[at + 5] = uint8_t(packetSize >> 8);
            }
        }
        DriverHost host(ovpdsm2usbBuild());
        auto device = host.plug(makeSimulatedKeyboard(ovpdsm2usbBuild(), configuration));
        ASSERT_TRUE(device);
        EXPECT_EQ(device->keyboard()->packetsPerWrite(), perWrite) << packetSize;
    }
}

TEST_F(MidiFixture, EachBuildFindsItsMidiInterface) {
    plug(ovpdbdusbBuild(), KeyboardLayout::MidiSecond);
    ASSERT_TRUE(device().midiInPipe());
    // In this layout the MIDI interface is number 2, so a driver that took a fixed number would
    // pick the wrong one.
    EXPECT_EQ(device().midiInPipe()->interfaceNumber, 2);
    EXPECT_EQ(device().midiOutPipe()->endpointAddress, 0x01);
    ASSERT_TRUE(device().childDevice());
    EXPECT_EQ(device().childDevice()->deviceId, "OVUSB_ENUM\\OVPDBD_MIDI");
    EXPECT_EQ(device().childDevice()->description, "Plenara Dirix MIDI");
    EXPECT_EQ(device().childDevice()->location, "Plenara Dirix");
    EXPECT_EQ(device().childDevice()->instanceId, "SIM0001");
    EXPECT_EQ(device().getVendorInfoByte(), 1u);
    TearDown();

    plug(ovpdsm2usbBuild(), KeyboardLayout::MidiSecond);
    EXPECT_EQ(device().midiInPipe()->interfaceNumber, 2) << "by class and subclass";
    EXPECT_EQ(device().childDevice()->description, "Plenara Dirix MK2 MIDI");
    TearDown();

    // A display device gets no MIDI child.
    plug(ovpdsm2usbBuild(), KeyboardLayout::DisplayOnly);
    EXPECT_FALSE(device().childDevice());
    EXPECT_TRUE(m_device->framework()->staticChildren().empty());
}

TEST_F(MidiFixture, MissingPiecesAreNamedInOrder) {
    struct Case {
        const DriverBuild* build;
        Bytes configuration;
        const char* message;
    };
    // Total length and interface count are left at zero here, because join fills them in for each
    // combination.
    const Bytes head = {9, 2, 0, 0, 0, 1, 0, 0x80, 50};
    const Bytes audioControl = {9, 4, 0, 0, 0, 1, 1, 0, 0};
    // Declares two endpoints in every case, also where a row below supplies only one; the missing
    // descriptor is what the driver has to notice.
    const Bytes midiStreaming = {9, 4, 1, 0, 2, 1, 3, 0, 0};
    const Bytes in = {7, 5, 0x81, 2, 64, 0, 0};
    const Bytes out = {7, 5, 0x01, 2, 64, 0, 0};
    const auto join = [&](std::initializer_list<Bytes> parts, uint8_t interfaces) {
        Bytes all;
        for (const Bytes& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        // One byte is enough for the total: the longest combination is 9 + 9 + 9 + 7 = 34 bytes.
        // The high byte at offset 3 stays zero.
        all[2] = uint8_t(all.size());
        all[4] = interfaces;
        return all;
    };
    // Each row leaves out one piece. The builds report the same gap in different words: without
    // the IN endpoint one names the endpoint, while the other fails at getting the MIDI interface.
    const Case cases[] = {
        {&ovpdsm2usbBuild(), join({head, midiStreaming, in, out}, 2), "No Audio Control interface found!"},
        {&ovpdsm2usbBuild(), join({head, audioControl}, 1), "No MIDI Streaming interface found!"},
        {&ovpdsm2usbBuild(), join({head, audioControl, midiStreaming, out}, 2), "unable to find MIDIIn endpoint!"},
        {&ovpdsm2usbBuild(), join({head, audioControl, midiStreaming, in}, 2), "unable to find MIDIOut endpoint!"},
        {&ovpdbdusbBuild(), join({head, audioControl, midiStreaming, in}, 2), "findPipe(MIDIOUT) failed!"},
        {&ovpdbdusbBuild(), join({head, audioControl, midiStreaming, out}, 2),
         "WdfUsbTargetDeviceGetInterface(MIDI) failed!"},
    };
    for (const Case& c : cases) {
        ScopedDebugCapture capture;
        DriverHost host(*c.build);
        NTSTATUS status = NtStatus::kSuccess;
        EXPECT_FALSE(host.plug(makeSimulatedKeyboard(*c.build, c.configuration), &status)) << c.message;
        EXPECT_EQ(status, NtStatus::kInvalidParameter) << c.message;
        EXPECT_TRUE(capture.contains(std::string("USBAudioClassDevice::prepareHardware: ") + c.message)) << c.message;
    }
}

// The child's port pair on a loopback bus in a private pipe folder.
class MidiPortFixture : public KeyboardFixture {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test processes that run at the same time out of each other's
        // folders. An unset or empty TMPDIR falls back to /tmp.
        m_folder = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                   ("ovmidichild-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("OV_PIPE_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        // The base goes first, because its host uses the bus through a plain pointer. The bus
        // follows while its folder still exists, and the folder comes last.
        KeyboardFixture::TearDown();
        m_bus.reset();
        ::unsetenv("OV_PIPE_DIR");
        std::error_code ignored;
        // With an error code argument a failed removal does not throw out of TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }
    void plugWithPort(const DriverBuild& build) {
        // Made after SetUp has set the pipe folder, and before the host that is given a pointer to
        // it.
        m_bus = std::make_unique<Platform::LoopbackMidiBus>();
        m_host = std::make_unique<DriverHost>(build);
        m_host->bindMidiChildren(m_bus.get());
        m_usb = makeSimulatedKeyboard(build);
        m_device = m_host->plug(m_usb);
        ASSERT_TRUE(m_device);
        ASSERT_EQ(m_device->midiFunctions().size(), 1u);
        m_handle = m_device->open();
    }
    // An empty result means that no port of that name is listed, which the test uses to show that
    // a port is gone.
    std::string portPath(const std::string& port) {
        for (const auto& found : Platform::listLoopbackPorts()) {
            if (found.port == port) {
                return found.path;
            }
        }
        return {};
    }

    std::filesystem::path m_folder;
    std::unique_ptr<Platform::LoopbackMidiBus> m_bus;
};

TEST_F(MidiPortFixture, ANoteIntoThePortReachesTheKeyboardAndItsMidiReachesThePort) {
    plugWithPort(ovpdbdusbBuild());
    const std::string path = portPath("Plenara Dirix MIDI");
    ASSERT_FALSE(path.empty());
    Platform::LoopbackMidiReader reader;
    ASSERT_TRUE(reader.open(path));
    // The bus may notice the reader later than open returns, so the test waits for the count
    // before it relies on the connection.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_bus->readerCount(0) == 1; }, 10s));
    call(0x80892008, le32(10));
    // Sent before there is any event, so it stays pending until the note below completes it.
    auto pendingEvent = m_handle->send(0x80892048, {}, 64);

    const Bytes note = {0x90, 0x3C, 0x40};
    ASSERT_TRUE(reader.write(note.data(), note.size()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_usb->bulkWrites(0x01).size() == 1; }, 10s));
    EXPECT_EQ(m_usb->bulkWrites(0x01)[0], (Bytes{0x09, 0x90, 0x3C, 0x40}));
    ASSERT_TRUE(pendingEvent->wait(10000));
    const HostAnswer event = pendingEvent->answer();
    EXPECT_EQ(event.output[8], 7);
    EXPECT_EQ(Bytes(event.output.begin() + 12, event.output.end()), (Bytes{0, 3, 0x90, 0x3C, 0x40}));

    // A note split over two frames goes out once whole.
    ASSERT_TRUE(reader.write(note.data(), 2));
    // The first two bytes make no packet and are kept; this one completes the note, so the pipe
    // gets one more write and not two.
    ASSERT_TRUE(reader.write(note.data() + 2, 1));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_usb->bulkWrites(0x01).size() == 2; }, 10s));
    EXPECT_EQ(m_usb->bulkWrites(0x01)[1], (Bytes{0x09, 0x90, 0x3C, 0x40}));

    // Three packets but two messages: the note off, then the system-exclusive message that the
    // last two packets share, three bytes each.
    ASSERT_TRUE(m_usb->pushInput(0x81, Bytes{0x08, 0x80, 0x3C, 0x00, 0x04, 0xF0, 0x7E, 0x7F, 0x07, 0x06, 0x01, 0xF7}));
    const auto noteOff = reader.read(10000);
    ASSERT_TRUE(noteOff) << noteOff.error().message();
    EXPECT_EQ(*noteOff, (Bytes{0x80, 0x3C, 0x00}));
    const auto systemExclusive = reader.read(10000);
    ASSERT_TRUE(systemExclusive) << systemExclusive.error().message();
    EXPECT_EQ(*systemExclusive, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}))
        << "a system-exclusive message arrives whole";

    // A second keyboard of the build gets a port of its own.
    auto second = m_host->plug(makeSimulatedKeyboard(ovpdbdusbBuild(), KeyboardLayout::Keyboard, "SIM0002"));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->midiFunctions().size(), 1u);
    // The first keyboard still holds the plain name, so the second gets a number behind it.
    EXPECT_EQ(second->midiFunctions()[0]->portName(), "Plenara Dirix MIDI 2");
    EXPECT_FALSE(portPath("Plenara Dirix MIDI 2").empty());

    // The keyboard leaves: its port goes with it.
    m_host->unplug(m_device);
    EXPECT_TRUE(portPath("Plenara Dirix MIDI").empty());
    // Removing the first port leaves the second one in place, and it keeps its number.
    EXPECT_FALSE(portPath("Plenara Dirix MIDI 2").empty());
    m_host->unplug(second);
}

} // namespace
} // namespace OV::Drivers::Testing
