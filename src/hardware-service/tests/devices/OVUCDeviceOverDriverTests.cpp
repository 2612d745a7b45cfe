// The service's device class for the maker's class driver, on a user-space driver through the device layer.

#include "OV/TestSupport/PublishedKeyboard.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include "devices/OVUCDevice.h"

namespace OV::Drivers::Testing {
namespace {

// The driver build writes its settings (the drivers' registry values) into a private folder of the test.
class OVUCDeviceOverDriver : public PublishedKeyboard {
private:
    Platform::Testing::SettingsTestFolder m_settings;
};

TEST_F(OVUCDeviceOverDriver, SetsItsLimitReadsABroadcastEventAndTheFirmwareStatus) {
    Platform::ScopedDeviceBackend installed(m_backend);
    QHL2::OVUCDevice device;
    ASSERT_TRUE(device.open(m_device->path()));
    EXPECT_EQ(device.getDeviceMode(), 0u);
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> events;
    device.setDriverEventCallback([&](const QHL2::WinDriverEvent& event) {
        std::lock_guard lock(mutex);
        events.emplace_back(event.bytes().begin(), event.bytes().end());
    });
    ASSERT_TRUE(device.startEventReading());
    // The limit the device set keeps an event that comes before its first read is pending.
    m_device->broadcastTestEvent(7, std::vector<uint8_t>{1, 2, 0x90, 0x40}, 77);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return !events.empty();
    }));
    device.stopEventReading();
    {
        std::lock_guard lock(mutex);
        const QHL2::WinDriverEvent event(events.front());
        EXPECT_EQ(event.type(), 7);
        EXPECT_EQ(event.timestamp(), 77u);
        EXPECT_EQ(std::vector<uint8_t>(event.payload().begin(), event.payload().end()),
                  (std::vector<uint8_t>{1, 2, 0x90, 0x40}));
    }
    device.close();

    QHL2::DFUDevice dfu;
    ASSERT_TRUE(dfu.open(m_device->path()));
    EXPECT_EQ(dfu.status().valid, 1);
    EXPECT_EQ(dfu.status().second, 0x0B);
    EXPECT_EQ(dfu.status().first16, 1000);
    EXPECT_EQ(dfu.status().second16, 512);
    EXPECT_EQ(dfu.status().state, 1);
}

} // namespace
} // namespace OV::Drivers::Testing
