#include "OV/TestSupport/DriverTestSupport.h"

namespace OV::Drivers::Testing {
namespace {

// Each code of the interface, sent without buffers, reaches the layer that serves it: that layer's own answer
// (a buffer or state check) shows where it went; a code nobody takes is refused with INVALID_DEVICE_REQUEST. The
// latency, MIDI and streaming codes are refused until their layers exist.
struct RouteCase {
    uint32_t code;
    NTSTATUS mk2;      // ovpdsm2usb, keyboard in normal mode
    NTSTATUS firstGen; // ovpdbdusb
};

constexpr NTSTATUS kSuccess = NtStatus::kSuccess;
constexpr NTSTATUS kTooSmall = NtStatus::kBufferTooSmall;
constexpr NTSTATUS kInvalid = NtStatus::kInvalidParameter;
constexpr NTSTATUS kRefused = NtStatus::kInvalidDeviceRequest;
constexpr NTSTATUS kState = NtStatus::kInvalidDeviceState;
constexpr NTSTATUS kParameter = NtStatus::kInvalidParameter;

const RouteCase kRoutes[] = {
    {0x80892004, kTooSmall, kTooSmall}, // USBDevice: descriptor request missing
    {0x80892008, kTooSmall, kTooSmall}, // ICDevice: limit missing
    {0x80892010, kSuccess, kSuccess},   // ICDevice: abort reads
    {0x80892014, kTooSmall, kTooSmall}, // USBDevice: header missing
    {0x80892040, kRefused, kRefused},   // MIDI child: not yet
    {0x80892804, kTooSmall, kTooSmall}, // USBDevice: information needs 12 bytes
    {0x80892848, kSuccess, kSuccess},   // latency check: stop, query without output, reset
    {0x8089284C, kTooSmall, kTooSmall},   {0x80892850, kSuccess, kSuccess},
    {0x80892880, kState, kRefused},       // display data: not in display mode / not in this build
    {0x80892884, kTooSmall, kTooSmall},   // USBDevice: mode needs 4 bytes
    {0x80862400, kTooSmall, kTooSmall},   // USBDFUDevice: information needs 6 bytes
    {0x80862404, kSuccess, kSuccess},     // detach
    {0x80862408, kParameter, kParameter}, // download block missing
    {0x8086240C, kParameter, kParameter}, // upload block number missing
    {0x80862410, kTooSmall, kTooSmall},   {0x80862414, kSuccess, kSuccess},
    {0x80862418, kTooSmall, kTooSmall},   {0x8086241C, kSuccess, kSuccess},
    {0x80862420, kSuccess, kSuccess},     {0x80862424, kSuccess, kSuccess},
    {0x80862428, kSuccess, kSuccess},     {0x80872400, kInvalid, kInvalid}, // streaming: registration input of 16 bytes
    {0x80872454, kTooSmall, kTooSmall},                                     // status needs 28 bytes
    {0x80872484, kSuccess, kSuccess},                                       // unlock without a client
    {0x808724C0, kRefused, kRefused},                                       // reserved
    {0x808724C4, kRefused, kRefused},     {0x808724CC, kRefused, kRefused},
    {0x808724C8, kTooSmall, kTooSmall}, // property byte: no output
    {0x80892050, kRefused, kRefused},   // unknown
    {0x80862430, kRefused, kRefused},     {0x12345678, kRefused, kRefused},
};

TEST_F(KeyboardFixture, EveryCodeReachesItsLayer) {
    for (const DriverBuild* build : {&ovpdsm2usbBuild(), &ovpdbdusbBuild()}) {
        plug(*build);
        for (const RouteCase& route : kRoutes) {
            const NTSTATUS expected = build == &ovpdsm2usbBuild() ? route.mk2 : route.firstGen;
            EXPECT_EQ(call(route.code).status, expected) << build->name << " " << std::hex << route.code;
        }
        TearDown();
    }
}

TEST_F(KeyboardFixture, EachBuildPublishesItsInterface) {
    plug(ovpdsm2usbBuild());
    EXPECT_EQ(m_device->framework()->interfaceGuid(), "{7E3A91C4-2B6F-4D58-9A10-000000000009}");
    EXPECT_EQ(m_device->path(), "{7e3a91c4-2b6f-4d58-9a10-000000000009}#vid_f7a1&pid_1112&rev_0100#sim0001");
    TearDown();
    plug(ovpdbdusbBuild());
    EXPECT_EQ(m_device->framework()->interfaceGuid(), "{7E3A91C4-2B6F-4D58-9A10-000000000008}");
    EXPECT_EQ(m_device->path(), "{7e3a91c4-2b6f-4d58-9a10-000000000008}#vid_f7a1&pid_110e&rev_0100#sim0001");
}

} // namespace
} // namespace OV::Drivers::Testing
