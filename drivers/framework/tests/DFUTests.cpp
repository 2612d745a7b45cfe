#include "OV/TestSupport/DriverTestSupport.h"

namespace OV::Drivers::Testing {
namespace {

using Platform::UsbSetupPacket;

class FirmwareUpdate : public KeyboardFixture {};

std::vector<uint8_t> downloadBlock(uint16_t block, uint16_t length, size_t inputSize) {
    std::vector<uint8_t> bytes(inputSize, 0xAB);
    Platform::storeLE16(bytes.data(), block);
    Platform::storeLE16(&bytes[2], length);
    return bytes;
}

TEST_F(FirmwareUpdate, InformationOfARunTimeInterfaceBesideOthers) {
    plug(ovpdsm2usbBuild());
    const HostAnswer seven = call(DFUCode::kGetInformation, {}, 7);
    EXPECT_EQ(seven.output, (std::vector<uint8_t>{1, 0x0B, 0xE8, 0x03, 0x00, 0x02, 1}));
    const HostAnswer six = call(DFUCode::kGetInformation, {}, 6);
    EXPECT_EQ(six.information, 6u);
    EXPECT_EQ(call(DFUCode::kGetInformation, {}, 5).status, NtStatus::kBufferTooSmall);
    EXPECT_EQ(call(0x80892884, {}, 4).output, le32(0));
}

TEST_F(FirmwareUpdate, DfuModeDeviceIsInFirmwareUpdateMode) {
    plug(ovpdsm2usbBuild(), KeyboardLayout::DfuMode);
    EXPECT_EQ(call(DFUCode::kGetInformation, {}, 7).output, (std::vector<uint8_t>{2, 0x03, 0xE8, 0x03, 0, 2, 2}));
    EXPECT_EQ(call(0x80892884, {}, 4).output, le32(1));
}

TEST_F(FirmwareUpdate, RunTimeInterfaceAloneIsStateThreeReportedAsOne) {
    m_host = std::make_unique<DriverHost>(ovpdsm2usbBuild());
    Platform::SimulatedUsbDescription description;
    description.deviceDescriptor = Platform::makeUsbDeviceDescriptor(0xF7A1, 0x1112, 0x100, 0, 0, 0);
    description.configurationDescriptor = {9,    2, 27, 0, 1, 1,    0,    0x80, 50, 9, 4, 0,    0, 0,
                                           0xFE, 1, 1,  0, 9, 0x21, 0x0B, 0xE8, 3,  0, 2, 0x10, 1};
    m_usb = std::make_shared<SimulatedUsbDevice>(description);
    m_device = m_host->plug(m_usb);
    ASSERT_TRUE(m_device);
    m_handle = m_device->open();
    const HostAnswer answer = call(DFUCode::kGetInformation, {}, 7);
    EXPECT_EQ(answer.output[0], 1);
    EXPECT_EQ(answer.output[6], 3);
    EXPECT_EQ(call(0x80892884, {}, 4).output, le32(1));
}

TEST_F(FirmwareUpdate, WithoutDfuInterfaceOnlyTheInformationAnswers) {
    plug(ovpdsm2usbBuild(), KeyboardLayout::DisplayOnly);
    EXPECT_EQ(call(DFUCode::kGetInformation, {}, 7).output, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0}));
    for (uint32_t code = DFUCode::kDetachOrF2; code <= DFUCode::kVendorF1; code += 4) {
        EXPECT_EQ(call(code, downloadBlock(0, 0, 516), 64).status, NtStatus::kInvalidDeviceState) << std::hex << code;
    }
}

TEST_F(FirmwareUpdate, EachCodeSendsItsRequestToTheDfuInterface) {
    plug(ovpdsm2usbBuild());
    struct Case {
        uint32_t code;
        std::vector<uint8_t> input;
        uint32_t capacity;
        NTSTATUS status;
        uint8_t requestType; // 0xFF: nothing sent
        uint8_t request;
        uint16_t length;
    };
    const Case cases[] = {
        {DFUCode::kDetachOrF2, {}, 0, NtStatus::kSuccess, 0x21, 0, 0}, // bit 3 set: DFU_DETACH
        {DFUCode::kDownload, downloadBlock(3, 16, 516), 0, NtStatus::kSuccess, 0x21, 1, 16},
        {DFUCode::kDownload, downloadBlock(0, 0, 515), 0, NtStatus::kInvalidParameter, 0xFF, 0, 0},
        {DFUCode::kDownload, downloadBlock(0, 600, 516), 0, NtStatus::kInvalidParameter, 0xFF, 0, 0},
        {DFUCode::kUpload, {3, 0}, 64, NtStatus::kSuccess, 0xA1, 2, 64},
        {DFUCode::kUpload, {3}, 64, NtStatus::kInvalidParameter, 0xFF, 0, 0},
        {DFUCode::kUpload, {3, 0}, 63, NtStatus::kBufferTooSmall, 0xFF, 0, 0},
        {DFUCode::kGetStatus, {}, 6, NtStatus::kSuccess, 0xA1, 3, 6},
        {DFUCode::kGetStatus, {}, 5, NtStatus::kBufferTooSmall, 0xFF, 0, 0},
        {DFUCode::kClearStatus, {}, 0, NtStatus::kSuccess, 0x21, 4, 0},
        {DFUCode::kGetState, {}, 1, NtStatus::kSuccess, 0xA1, 5, 1},
        {DFUCode::kGetState, {}, 0, NtStatus::kBufferTooSmall, 0xFF, 0, 0},
        {DFUCode::kAbort, {}, 0, NtStatus::kSuccess, 0x21, 6, 0},
        {DFUCode::kDetachOrF3, {}, 0, NtStatus::kSuccess, 0x21, 0, 0},
        {DFUCode::kVendorF0, {}, 0, NtStatus::kSuccess, 0x21, 0xF0, 0},
        {DFUCode::kVendorF1, {}, 0, NtStatus::kSuccess, 0x21, 0xF1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code << " input " << c.input.size());
        const size_t before = m_usb->controlRequests().size();
        EXPECT_EQ(call(c.code, c.input, c.capacity).status, c.status);
        const auto requests = m_usb->controlRequests();
        if (c.requestType == 0xFF) {
            EXPECT_EQ(requests.size(), before);
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().setup.requestType, c.requestType);
        EXPECT_EQ(requests.back().setup.request, c.request);
        EXPECT_EQ(requests.back().setup.index, 2) << "the DFU interface";
        EXPECT_EQ(requests.back().setup.length, c.length);
    }
    // The download sent its block number and data; the upload brings it back.
    const HostAnswer upload = call(DFUCode::kUpload, {3, 0}, 64);
    EXPECT_EQ(upload.output, std::vector<uint8_t>(16, 0xAB));
}

TEST_F(FirmwareUpdate, DetachOnALeavingDeviceSucceedsAndClearStatusDoesNot) {
    plug(ovpdsm2usbBuild());
    m_usb->disconnectOn([](const UsbSetupPacket& setup) { return setup.request == 0; });
    EXPECT_EQ(call(DFUCode::kDetachOrF2).status, NtStatus::kSuccess);
    m_host->settle();
    EXPECT_FALSE(m_device->isPresent()) << "the host removed the device that left";

    TearDown();
    plug(ovpdsm2usbBuild());
    m_usb->disconnectOn([](const UsbSetupPacket& setup) { return setup.request == 4; });
    EXPECT_EQ(call(DFUCode::kClearStatus).status, NtStatus::kDeviceNotConnected);
}

TEST_F(FirmwareUpdate, WithoutWillDetachTheVendorRequestsStandIn) {
    plug(ovpdsm2usbBuild(), KeyboardLayout::DfuMode); // bmAttributes 0x03: no will-detach bit
    EXPECT_EQ(call(DFUCode::kDetachOrF2).status, NtStatus::kSuccess);
    EXPECT_EQ(m_usb->controlRequests().back().setup.request, 0xF2);
    EXPECT_EQ(call(DFUCode::kDetachOrF3).status, NtStatus::kSuccess);
    EXPECT_EQ(m_usb->controlRequests().back().setup.request, 0xF3);
}

} // namespace
} // namespace OV::Drivers::Testing
