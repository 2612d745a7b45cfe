#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <atomic>
#include <thread>

namespace OV::Drivers::Testing {
namespace {

constexpr uint32_t kSetLimit = 0x80892008;
constexpr uint32_t kReadEvent = 0x80892048;

// Four handles read while events are broadcast; one handle closes and the device suspends and restarts meanwhile.
// Every read ends (with an event, or refused while suspended, or cancelled at the close) and nothing is left
// waiting. Also built under ThreadSanitizer.
TEST_F(KeyboardFixture, HandlesReadDuringBroadcastsWhileOneClosesAndTheDeviceSuspends) {
    plug(ovpdsm2usbBuild());
    std::vector<std::unique_ptr<HostHandle>> handles;
    for (int i = 0; i < 4; ++i) {
        handles.push_back(m_device->open());
        ASSERT_TRUE(handles.back());
        ASSERT_EQ(handles.back()->ioControl(kSetLimit, le32(20)).status, NtStatus::kSuccess);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&, i] {
            HostHandle& handle = *handles[size_t(i)];
            while (!stop.load()) {
                auto read = handle.send(kReadEvent, {}, 64);
                while (!read->wait(20)) {
                    if (stop.load()) {
                        read->cancel();
                    }
                }
                const NTSTATUS status = read->answer().status;
                if (status == NtStatus::kSuccess) {
                    ++delivered;
                } else if (status == NtStatus::kInvalidHandle) {
                    return; // this handle was closed
                } else {
                    EXPECT_TRUE(status == NtStatus::kInvalidDeviceState || status == NtStatus::kCancelled)
                        << std::hex << status;
                }
            }
        });
    }
    std::thread broadcaster([&] {
        for (uint8_t n = 0; !stop.load(); ++n) {
            const uint8_t payload[3] = {n, 1, 2};
            m_device->broadcastTestEvent(7, payload, n);
            std::this_thread::yield();
        }
    });
    const auto waitForDeliveries = [&](int count) {
        return OV::TestSupport::waitUntil([&] { return delivered.load() >= count; }, std::chrono::seconds(20));
    };
    EXPECT_TRUE(waitForDeliveries(200));
    handles[3]->close();
    EXPECT_EQ(m_device->suspend(), NtStatus::kSuccess);
    EXPECT_EQ(m_device->restart(), NtStatus::kSuccess);
    const int before = delivered.load();
    EXPECT_TRUE(waitForDeliveries(before + 200)) << "reads go on after the restart";
    stop = true;
    broadcaster.join();
    for (auto& reader : readers) {
        reader.join();
    }
    for (auto& handle : handles) {
        EXPECT_EQ(handle->fileHandle().outstandingCount(), 0u);
    }
    EXPECT_EQ(m_device->keyboard()->openHandleCount(), 4u); // the fixture's handle and three of the four
}

} // namespace
} // namespace OV::Drivers::Testing
