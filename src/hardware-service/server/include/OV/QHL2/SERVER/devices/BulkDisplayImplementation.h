#pragma once

// The colour screens driven through the class driver's bulk interface: pictures go out as colour frames (bulk
// transfer type 2), settings still as HID feature reports, and the contrast slot carries the colour calibration
// (index (screen + 1) x 64 + component; components red, green, blue). Screens without a bulk device fall back to
// HID output reports.

#include "OV/QHL2/SERVER/devices/HIDDisplayImplementation.h"
#include "OV/QHL2/SERVER/devices/USBDeviceFactory.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace OV::QHL2 {

// Supplies a bulk device when discovery found none.
class BulkDeviceProvider {
public:
    virtual ~BulkDeviceProvider() = default;
    virtual std::unique_ptr<OVUCDevice> provideBulkDevice() = 0;
};

class BulkDisplayImplementation : public HIDDisplayImplementation {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kSecondLookup{500};
    static constexpr uint32_t kBulkTransferType = 2;
    static constexpr uint32_t kCalibrationStride = 64;

    // Raises the owner's largest bulk transfer to 16 x width x height x bytes per pixel + 68.
    BulkDisplayImplementation(DisplayOwner& owner, uint32_t width, uint32_t height, uint32_t pixelFormat,
                              uint32_t screenCount);
    ~BulkDisplayImplementation() override;

    float getContrast(uint32_t index) override;
    bool setContrast(uint32_t index, float value) override;
    bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) override;
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override;

    // The first screen connects its bulk device, later screens share it, then every screen reads its settings.
    void initialize() override;
    // The message's bytes go unchanged to the screen's bulk device.
    bool writeFrameData(const ScreenFrameData& frame) override;

    bool isBulkOpen() const;
    // Lets go of the bulk device before the device closes (later screens first, then the first screen, which closes
    // the device it owns); the next initialize looks it up again. Frames sent meanwhile take HID reports.
    void releaseBulkDevices();
    // A ready-made bulk buffer to the first screen's bulk device.
    bool writeBulkBuffer(const uint8_t* data, std::size_t size);

    // Reads feature report 242; the calibration changes only when the read succeeds.
    bool readCalibration();
    void resetCalibration();
    bool copyCalibration(uint8_t* buffer, std::size_t size) const;

    void setFallbackProvider(BulkDeviceProvider* provider) { m_provider = provider; }
    // How the second lookup waits (tests make it instant).
    void setWait(Wait wait) { m_wait = std::move(wait); }

private:
    std::unique_ptr<OVUCDevice> findBulkDevice();
    bool writeBulkRegion(DisplayUnit& unit, const UIA::Picture& picture, const Rect& region,
                         const UIA::Picture* previous);

    mutable std::mutex m_calibrationMutex;
    std::vector<uint8_t> m_calibration;
    BulkDeviceProvider* m_provider = nullptr;
    Wait m_wait;
};

namespace SERVER {
using BulkDisplayImplementation = QHL2::BulkDisplayImplementation;
}

} // namespace OV::QHL2
