// The libusb target on a mocked bus: umockdev makes up the sysfs entry and usbfs node of a keyboard and replays a
// recorded control transfer, so the target lists, opens and reads the device as on a machine. Runs only under
// umockdev-run (the ctest test LibusbTarget); skips elsewhere.

#include "OV/DeviceIds.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "platform/usb/LibusbTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifdef OV_HAVE_UMOCKDEV
#include <umockdev.h>
#endif

namespace OV::Drivers::Testing {
namespace {

#ifdef OV_HAVE_UMOCKDEV

// Used twice and must agree: as the device's path in the description and, with /sys in front, as
// the device the recording belongs to.
constexpr const char* kSysfsPath = "/devices/pci0000:00/0000:00:14.0/usb1/1-1";

// Writes two lower-case digits per byte, the form in which the description carries binary
// attributes: {0x09, 0x04} gives 0904. The buffer holds the two digits and the terminating null.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// Appends the value in the byte order of the host. Callers name the type outright, because its
// width sets the layout of the record: a plain 2 would otherwise take the four bytes of an int.
template <typename T> void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One usbmon record (link type 220): the 64-byte header and the data.
void usbmonRecord(std::string& out, uint64_t id, char type, const std::vector<uint8_t>& setup,
                  const std::vector<uint8_t>& data, uint32_t length, int32_t usec) {
    // Built apart from the output, because the packet header written before it has to state its
    // size.
    std::string record;
    put<uint64_t>(record, id);
    put<uint8_t>(record, uint8_t(type));
    put<uint8_t>(record, 2);    // control
    put<uint8_t>(record, 0x80); // endpoint 0, in
    put<uint8_t>(record, 2);    // device 2
    put<uint16_t>(record, 1);   // bus 1
    // Zero in these two flags says that the bytes are present, another character that they are
    // not. The submission carries a setup and no data, the completion data and no setup.
    put<char>(record, setup.empty() ? '-' : 0);
    put<char>(record, data.empty() ? '<' : 0);
    put<int64_t>(record, 1);
    put<int32_t>(record, usec);
    put<int32_t>(record, type == 'S' ? -115 : 0); // -EINPROGRESS while submitted
    put<uint32_t>(record, length);
    put<uint32_t>(record, uint32_t(data.size()));
    std::vector<uint8_t> setupBytes = setup;
    // The field is always eight bytes wide, so a completion, which passes no setup, gets eight
    // zeros.
    setupBytes.resize(8, 0);
    record.append(reinterpret_cast<const char*>(setupBytes.data()), 8);
    // These four fields fill the header up from 48 to 64 bytes; the data must start right behind
    // them.
    put<int32_t>(record, 0);
    put<int32_t>(record, 0);
    put<uint32_t>(record, 0x200);
    put<uint32_t>(record, 0);
    record.append(reinterpret_cast<const char*>(data.data()), data.size());
    // The pcap header of the packet: seconds, microseconds, bytes captured and bytes on the wire.
    // The last two are equal since nothing is cut; the completion below has 64 + 4 = 68.
    put<uint32_t>(out, 1);
    put<uint32_t>(out, uint32_t(usec));
    put<uint32_t>(out, uint32_t(record.size()));
    put<uint32_t>(out, uint32_t(record.size()));
    out += record;
}

class LibusbTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // umockdev-run sets this variable. A skip in SetUp leaves out the test body but TearDown
        // still runs, which is why it checks for a null testbed.
        if (std::getenv("UMOCKDEV_DIR") == nullptr) {
            GTEST_SKIP() << "needs a mocked bus: runs under umockdev-run as the test LibusbTarget";
        }
        m_testbed = umockdev_testbed_new();
    }
    void TearDown() override {
        if (m_testbed != nullptr) {
            g_object_unref(m_testbed);
        }
    }

    UMockdevTestbed* m_testbed = nullptr;
};

TEST_F(LibusbTargetTest, ListsOpensAndAnswersDescriptorAndControlRequests) {
    const auto keyboard = makeSimulatedKeyboard(ovpdsm2usbBuild());
    const std::vector<uint8_t> device = keyboard->deviceDescriptor();
    const std::vector<uint8_t> configuration = keyboard->configurationDescriptor().value();
    // The descriptors attribute in sysfs holds the device descriptor directly followed by the
    // configuration, so the two are joined in that order.
    std::vector<uint8_t> descriptors = device;
    descriptors.insert(descriptors.end(), configuration.begin(), configuration.end());
    const std::string description = std::string("P: ") + kSysfsPath +
                                    "\nN: bus/usb/001/002\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
                                    "E: BUSNUM=001\nE: DEVNUM=002\nE: DEVNAME=/dev/bus/usb/001/002\n"
                                    "A: busnum=1\nA: devnum=2\nA: idVendor=f7a1\nA: idProduct=1112\n"
                                    "A: bConfigurationValue=1\nA: bNumConfigurations=1\nA: bNumInterfaces= 3\n"
                                    "A: speed=480\nH: descriptors=" +
                                    hex(descriptors) + "\n";
    // GLib wants the pointer null before each call. One variable serves both calls, because a
    // failed ASSERT_TRUE leaves the test before the second.
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(m_testbed, description.c_str(), &error))
        << (error != nullptr ? error->message : "");

    // The bus record: GET_DESCRIPTOR of string 0 (the languages), answered by the device.
    const std::vector<uint8_t> setup = {0x80, 6, 0x00, 0x03, 0, 0, 255, 0};
    const std::vector<uint8_t> languages = {4, 3, 0x09, 0x04};
    std::string pcap;
    // The pcap file header: magic number, version 2.4, two zero fields, the largest packet size
    // and link type 220. The magic also tells a reader the byte order of all that follows.
    put<uint32_t>(pcap, 0xA1B2C3D4);
    put<uint16_t>(pcap, 2);
    put<uint16_t>(pcap, 4);
    put<int32_t>(pcap, 0);
    put<uint32_t>(pcap, 0);
    put<uint32_t>(pcap, 65535);
    put<uint32_t>(pcap, 220);
    // Submission and completion carry the same id, which pairs them. The first asks for up to 255
    // bytes, the second brings 4 of them 10 microseconds later.
    usbmonRecord(pcap, 1, 'S', setup, {}, 255, 0);
    usbmonRecord(pcap, 1, 'C', {}, languages, 4, 10);
    const std::string pcapFile = std::string(umockdev_testbed_get_root_dir(m_testbed)) + "/control.pcap";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the testbed loads it.
    std::ofstream(pcapFile, std::ios::binary) << pcap;
    ASSERT_TRUE(
        umockdev_testbed_load_pcap(m_testbed, (std::string("/sys") + kSysfsPath).c_str(), pcapFile.c_str(), &error))
        << (error != nullptr ? error->message : "");

    const auto found = Platform::LibusbTarget::list(DeviceIds::kVendorId, {DeviceIds::Product::kPlenaraDirixS49MK2});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].bus, 1);
    EXPECT_EQ(found[0].address, 2);
    std::string why;
    auto target = Platform::LibusbTarget::open(found[0], &why);
    ASSERT_TRUE(target) << why;
    EXPECT_EQ(target->deviceDescriptor(), device);
    EXPECT_EQ(target->interfaceCount(), 3u);

    std::vector<uint8_t> answer(255);
    // Has to match the recorded setup field by field, or the replay has no answer for it: value
    // 0x0300 is the bytes 0x00, 0x03 there, and length 255 is 255, 0.
    Platform::UsbSetupPacket packet;
    packet.requestType = 0x80;
    packet.request = 6;
    packet.value = 0x0300;
    packet.length = 255;
    const Platform::UsbResult<size_t> transferred = target->controlTransfer(packet, answer, 1000);
    ASSERT_EQ(Platform::usbStatusOf(transferred), Platform::UsbStatus::Success);
    // The buffer was offered with 255 bytes and 4 arrived; without the cut the comparison would
    // include the unused zeros.
    answer.resize(*transferred);
    EXPECT_EQ(answer, languages);
}

#endif

} // namespace
} // namespace OV::Drivers::Testing
