/*
 * Turns the stored LED values and unit number of the device into the reports and user data it
 * exchanges. flush builds all LED bytes, scales the first 53 by the brightness and hands them to
 * the report sender; the unit number is guarded by the device mutex, while the brightness is
 * atomic.
 */
#include "devices/BrakkaRoveDevice.h"

#include "OV/DeviceIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2::BrakkaRove {

namespace {

constexpr uint32_t kLEDCount = 221;
constexpr uint32_t kScaledLEDs = 53; // report 0x80
// Each entry is report id, first LED and LED count. The segments must join without gaps and add up
// to kLEDCount: 53 + 80 + 88 = 221.
constexpr LEDReportSegment kLEDReports[] = {{0x80, 0, 53}, {0x81, 53, 80}, {0x82, 133, 88}};
constexpr const char* kCategory = "BrakkaRove";

} // namespace

Device::Device(DeviceEventCallback callback)
    : InterfaceImpl(
          ControllerDimensions{221, 119, 0, 0, 0, 1, 0, 8},
          HandlerMap{{1, {{0, std::make_shared<EncoderHandler>(1)}, {1, std::make_shared<ButtonHandler>(119)}}},
                     {2, {{0, std::make_shared<TouchstripHandler>(8)}}}},
          std::move(callback)),
      m_userData(DeviceIds::Product::kBrakkaRove, kCategory, false),
      m_ledReports(kLEDReports, LEDReportSender::Copy::Kept, kLEDCount) {}

Device::~Device() {
    // Closed here, while the members of this class still exist.
    close();
}

uint8_t Device::scaledLED(uint8_t value, uint8_t brightness) {
    if (value < 128) {
        return std::min<uint8_t>(value, 127);
    }
    // Values from 128 stand for levels 0 to 100, and higher ones are held at 100. At brightness
    // 100, value 228 gives 116.84 + 10.16 = 127 and value 128 gives 10; at brightness 0, value 228
    // gives 13.
    const double level = std::min<int>(value, 228) - 128;
    const double b = brightness;
    const double scaled = level * (0.11684 + 0.0105156 * b) + 1.016 + 0.09144 * b;
    return static_cast<uint8_t>(std::min(std::round(scaled), 255.0));
}

bool Device::getUnitNumber(uint8_t& unit) {
    std::lock_guard lock(deviceMutex());
    unit = m_unitNumber;
    return true;
}

bool Device::setUnitNumber(uint8_t unit) {
    std::lock_guard lock(deviceMutex());
    if (!changeUnitNumber(m_unitNumber, unit, "%s: Changing DeviceID of Brakka Rove (%s) from %d to %d\n",
                          info().serialNumber)) {
        return false;
    }
    m_userData.write(*this, m_unitNumber);
    return true;
}

bool Device::readUserData() {
    std::lock_guard lock(deviceMutex());
    m_userData.read(*this, m_unitNumber);
    return true;
}

bool Device::writeUserData() {
    std::lock_guard lock(deviceMutex());
    return m_userData.write(*this, m_unitNumber);
}

void Device::resetState() {
    ControllerDevice::resetState();
    {
        std::lock_guard lock(deviceMutex());
        m_unitNumber = 0;
        m_userData.clear();
    }
    m_brightness.store(kDefaultBrightness);
    m_ledReports.invalidate();
}

void Device::requestState() {
    requestReport(1, 17);
}

bool Device::flush(bool force) {
    if (!isOpen() || !beginFlush(force)) {
        return false;
    }
    const uint8_t brightness = m_brightness.load();
    std::array<uint8_t, kLEDCount> bytes{};
    for (uint32_t i = 0; i < kLEDCount; ++i) {
        const uint8_t value = ledByte(i);
        bytes[i] = i < kScaledLEDs ? scaledLED(value, brightness) : value;
    }
    if (m_ledReports.send(*this, bytes)) {
        return true;
    }
    // A failed send leaves the LEDs marked as changed, so that a later flush tries again.
    markDirty();
    return false;
}

} // namespace OV::QHL2::BrakkaRove
