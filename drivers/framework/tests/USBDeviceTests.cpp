/*
 * Sends control codes to the driver on a simulated USB keyboard and compares status, byte count
 * and output with expected values. plug() starts a driver build on the simulated device and call()
 * sends one control code with its input and output capacity. m_usb records what reached the
 * device, which tells a refused request from one passed on. A test that needs a second device
 * calls TearDown() before the next plug(). The descriptor walk runs on plain byte arrays instead.
 */
#include "OV/TestSupport/DriverTestSupport.h"

#include "OV/DeviceIds.h"

namespace OV::Drivers::Testing {
namespace {

using Platform::UsbSetupPacket;
using Platform::UsbStatus;

constexpr uint32_t kGetDescriptor = 0x80892004;
constexpr uint32_t kControl = 0x80892014;
constexpr uint32_t kInformation = 0x80892804;
constexpr uint32_t kDisplayData = 0x80892880;
constexpr uint32_t kMode = 0x80892884;

class UsbDeviceTest : public KeyboardFixture {};

// The answer has a fixed size of 12 bytes: a capacity of 11 is refused, and one of 64 still yields
// 12. The builds differ in the third and fourth bytes.
TEST_F(UsbDeviceTest, DriverInformationOfEachBuild) {
    plug(ovpdsm2usbBuild());
    EXPECT_EQ(call(kInformation, {}, 12).output, (std::vector<uint8_t>{2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(call(kInformation, {}, 11).status, NtStatus::kBufferTooSmall);
    TearDown();
    plug(ovpdbdusbBuild());
    const HostAnswer answer = call(kInformation, {}, 64);
    EXPECT_EQ(answer.information, 12u);
    EXPECT_EQ(answer.output, (std::vector<uint8_t>{2, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UsbDeviceTest, DeviceDescriptorComesFromTheStoredCopyAndOthersFromTheDevice) {
    plug(ovpdsm2usbBuild());
    const size_t before = m_usb->controlRequests().size();
    // A short capacity cuts the answer instead of failing: 4 bytes of a descriptor whose first
    // byte gives its length as 18. A capacity of 0 is refused further down.
    const HostAnswer four = call(kGetDescriptor, descriptorRequest(0, 1, 0, 0), 4);
    EXPECT_EQ(four.output, (std::vector<uint8_t>{18, 1, 0x00, 0x02}));
    EXPECT_EQ(m_usb->controlRequests().size(), before) << "no transfer for the device descriptor";

    const HostAnswer config = call(kGetDescriptor, descriptorRequest(0, 2, 0, 0), 255);
    EXPECT_EQ(config.status, NtStatus::kSuccess);
    EXPECT_EQ(config.output, keyboardConfiguration(KeyboardLayout::Keyboard));
    const HostAnswer serial = call(kGetDescriptor, descriptorRequest(0, 3, 3, 0x409), 255);
    EXPECT_EQ(serial.output.size(), 2u + 7 * 2);
    EXPECT_EQ(call(kGetDescriptor, descriptorRequest(3, 2, 0, 0), 255).status, NtStatus::kInvalidParameter);
    EXPECT_EQ(call(kGetDescriptor, descriptorRequest(0, 1, 0, 0), 0).status, NtStatus::kBufferTooSmall);
    EXPECT_EQ(call(kGetDescriptor, {0, 0, 0}, 18).status, NtStatus::kBufferTooSmall);
    // The three refused calls above follow the serial number request, yet that request is still
    // the last one recorded, so they caused no later transfer. Its value packs type and index: 3
    // << 8 | 3 = 0x0303.
    const auto last = m_usb->controlRequests().back().setup;
    EXPECT_EQ(last.requestType, 0x80);
    EXPECT_EQ(last.value, 0x0303);
    EXPECT_EQ(last.index, 0x409);
}

TEST_F(UsbDeviceTest, ControlTransfersBuildTheRequestFromTheHeader) {
    plug(ovpdsm2usbBuild());
    // The request number picks the outcome, so a case chooses between data, a timeout and an empty
    // success. Installed after plug(), so plugging does not run against it.
    m_usb->setControlHandler(
        [](const UsbSetupPacket& setup, std::span<const uint8_t>) -> std::optional<SimulatedUsbDevice::ControlAnswer> {
            if (setup.request == 0x42) {
                return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {7, 8, 9}};
            }
            if (setup.request == 0x43) {
                return SimulatedUsbDevice::ControlAnswer{UsbStatus::Timeout, {}};
            }
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {}};
        });
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        uint32_t capacity;
        NTSTATUS status;
        size_t information;
        uint8_t requestType; // of the transfer made, 0xFF for none
    };
    // The first three header arguments form the request type as direction << 7 | type << 5 |
    // recipient: 1, 1, 1 gives 0x80 + 0x20 + 1 = 0xA1. The information count is the bytes
    // transferred, not the capacity: 3 of 8 in the second case.
    const Case cases[] = {
        {"vendor in to device", controlHeader(1, 2, 0, 0x42, 1, 2, 3), 3, NtStatus::kSuccess, 3, 0xC0},
        {"class in to interface", controlHeader(1, 1, 1, 0x42, 0, 0, 3), 8, NtStatus::kSuccess, 3, 0xA1},
        {"vendor out to endpoint", controlHeader(0, 2, 2, 0x40, 0, 0, 2, {5, 6}), 0, NtStatus::kSuccess, 2, 0x42},
        {"class out to other", controlHeader(0, 1, 3, 0x40, 0, 0, 0), 0, NtStatus::kSuccess, 0, 0x23},
        {"out data missing", controlHeader(0, 2, 0, 0x40, 0, 0, 8, {1, 2, 3, 4}), 0, NtStatus::kInvalidBufferSize, 0,
         0xFF},
        {"in buffer too small", controlHeader(1, 2, 0, 0x42, 0, 0, 3), 2, NtStatus::kBufferTooSmall, 0, 0xFF},
        {"type 3", controlHeader(1, 3, 0, 0x42, 0, 0, 1), 1, NtStatus::kInvalidParameter, 0, 0xFF},
        {"recipient 4", controlHeader(1, 2, 4, 0x42, 0, 0, 1), 1, NtStatus::kInvalidParameter, 0, 0xFF},
        {"header cut", std::vector<uint8_t>(15, 0), 0, NtStatus::kBufferTooSmall, 0, 0xFF},
        {"device times out", controlHeader(1, 2, 0, 0x43, 0, 0, 1), 1, NtStatus::kIoTimeout, 0, 0xC0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = m_usb->controlRequests().size();
        const HostAnswer answer = call(kControl, c.input, c.capacity);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.information, c.information);
        const auto requests = m_usb->controlRequests();
        if (c.requestType == 0xFF) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().setup.requestType, c.requestType);
        }
    }
    EXPECT_EQ(m_usb->controlRequests().back().setup.request, 0x43);
    const auto out = m_usb->controlRequests()[m_usb->controlRequests().size() - 3];
    EXPECT_EQ(out.setup.request, 0x40);
}

// The mode call answers 3 for the display-only layout and 0 for the full keyboard, where picture
// data is refused. A picture goes out as a single bulk write with its bytes unchanged, and a bulk
// timeout becomes the call's status.
TEST_F(UsbDeviceTest, DisplayModeOnlyForASingleVendorDisplayInterfaceInTheDisplayBuild) {
    plug(ovpdsm2usbBuild(), KeyboardLayout::DisplayOnly);
    EXPECT_EQ(call(kMode, {}, 4).output, le32(3));
    EXPECT_EQ(call(kMode, {}, 3).status, NtStatus::kBufferTooSmall);
    const std::vector<uint8_t> picture(1000, 0x5A);
    EXPECT_EQ(call(kDisplayData, picture).status, NtStatus::kSuccess);
    ASSERT_EQ(m_usb->bulkWrites(0x02).size(), 1u);
    EXPECT_EQ(m_usb->bulkWrites(0x02)[0], picture);
    EXPECT_EQ(call(kDisplayData, {1, 2, 3}).status, NtStatus::kBufferTooSmall);
    m_usb->setBulkWriteStatus(UsbStatus::Timeout);
    EXPECT_EQ(call(kDisplayData, picture).status, NtStatus::kIoTimeout);
    TearDown();

    plug(ovpdsm2usbBuild(), KeyboardLayout::Keyboard);
    EXPECT_EQ(call(kMode, {}, 4).output, le32(0));
    EXPECT_EQ(call(kDisplayData, {1, 2, 3, 4}).status, NtStatus::kInvalidDeviceState);
    // gtest calls TearDown() again after the body, so it has to cope with nothing being plugged.
    TearDown();

    // The first-generation build has no display mode: it looks for its MIDI interface at the second position.
    ScopedDebugCapture capture;
    DriverHost firstGeneration(ovpdbdusbBuild());
    NTSTATUS status = NtStatus::kSuccess;
    EXPECT_FALSE(firstGeneration.plug(makeSimulatedKeyboard(ovpdbdusbBuild(), KeyboardLayout::DisplayOnly), &status));
    EXPECT_EQ(status, NtStatus::kInvalidParameter);
    EXPECT_TRUE(capture.contains("USBAudioClassDevice::prepareHardware: WdfUsbTargetDeviceGetInterface(MIDI) failed!"));
}

// A serial number of 31 characters is kept whole; one of 32 leaves the stored string empty rather
// than cut to 31.
TEST_F(UsbDeviceTest, ASerialNumberOf32CharactersIsNotKept) {
    plug(ovpdsm2usbBuild(), KeyboardLayout::Keyboard, std::string(31, 'A'));
    EXPECT_EQ(m_device->keyboard()->serialNumber(), std::u16string(31, u'A'));
    TearDown();
    plug(ovpdsm2usbBuild(), KeyboardLayout::Keyboard, std::string(32, 'A'));
    EXPECT_TRUE(m_device->keyboard()->serialNumber().empty());
}

// getNextDescriptor() takes the remaining size by reference and lowers it by the length of the
// descriptor it leaves. In the first case 9 bytes become 6, 4 and 0, which ends the walk after two
// steps; in the fourth 7 become 4 and 2, where a length of 1 stops it.
TEST(DescriptorWalk, EndsAtInconsistentLengthsIncludingLengthsBelowTwo) {
    // The capture is shared by the cases, so each expected message has to differ from the others
    // to prove anything.
    ScopedDebugCapture capture;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int descriptors; // reached after the first
        const char* message;
    };
    const Case cases[] = {
        {"consistent", {3, 1, 0, 2, 2, 4, 5, 6, 7}, 2, nullptr},
        {"next too long", {3, 1, 0, 9, 2, 0}, 0, "pNext->bLength = 9, uRemainingSize = 3"},
        {"zero length", {3, 1, 0, 0, 2, 0}, 0, "pNext->bLength = 0, uRemainingSize = 3"},
        {"length one", {3, 1, 0, 2, 2, 1, 0}, 1, "pNext->bLength = 1, uRemainingSize = 2"},
        {"first too long", {10, 1, 0}, 0, "pStart->bLength = 10, uRemainingSize = 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t remaining = c.bytes.size();
        int reached = 0;
        for (const uint8_t* d = USBDevice::getNextDescriptor(c.bytes.data(), remaining); d != nullptr;
             d = USBDevice::getNextDescriptor(d, remaining)) {
            // A length of 0 could leave the walk at the same place for good; the limit turns such
            // an endless loop into a failure.
            ASSERT_LT(++reached, 10) << "the walk does not end";
        }
        EXPECT_EQ(reached, c.descriptors);
        if (c.message != nullptr) {
            EXPECT_TRUE(capture.contains(c.message)) << ::testing::PrintToString(capture.lines());
        }
    }
}

TEST_F(UsbDeviceTest, VendorByteIsReadOnceAndCheckedAgainstTheMaximum) {
    plug(ovpdsm2usbBuild());
    // Differs from the expected 1, so that the write to value shows. The bound is exclusive: 1
    // passes against 4 and is refused against 1.
    uint8_t value = 9;
    EXPECT_EQ(m_device->keyboard()->getVendorByte(value, 4), NtStatus::kSuccess);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(m_device->keyboard()->getVendorByte(value, 1), NtStatus::kInvalidParameter);
    EXPECT_EQ(value, 1);
}

} // namespace
} // namespace OV::Drivers::Testing
