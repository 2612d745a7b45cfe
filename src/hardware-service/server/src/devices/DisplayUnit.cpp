/*
 * Keeps the state of one screen: the settings report, which is also the place where width and
 * height are stored, and the buffer its pictures go out in. A bulk device, owned or shared, has to
 * be attached before initialize, because its presence decides which buffer is sized. No method
 * here takes the unit's mutex; that is left to the callers.
 */
#include "devices/DisplayUnit.h"

#include "OV/DeviceIds.h"

#include "platform/devices/LittleEndian.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

// Room of the bulk frame buffer beyond four bytes per pixel: header, closing word and the encoder's spare.
constexpr std::size_t kBulkFrameSlack = 80;

} // namespace

DisplayUnit::DisplayUnit(uint32_t index, uint16_t width, uint16_t height, uint8_t pixelFormat)
    : m_index(index), m_settings(ScreenSettingsReport::kSize - 1, uint8_t(ScreenSettingsReport::kFirstId + index)),
      m_report(0, uint8_t(ScreenOutputReport::kFirstId + index)) {
    uint8_t* bytes = m_settings.buffer();
    bytes[ScreenSettingsReport::kWidthOffset] = uint8_t(width);
    bytes[ScreenSettingsReport::kWidthOffset + 1] = uint8_t(width >> 8);
    bytes[ScreenSettingsReport::kHeightOffset] = uint8_t(height);
    bytes[ScreenSettingsReport::kHeightOffset + 1] = uint8_t(height >> 8);
    bytes[ScreenSettingsReport::kPixelFormatOffset] = pixelFormat;
    bytes[ScreenSettingsReport::kBrightnessOffset] = ScreenSettingsReport::kDefaultBrightness;
    bytes[ScreenSettingsReport::kContrastOffset] = ScreenSettingsReport::kDefaultContrast;
}

DisplayUnit::~DisplayUnit() {
    releaseBulkDevice();
}

uint16_t DisplayUnit::width() const {
    // The words are stored low byte first, and the shift binds tighter than the bitwise or.
    return uint16_t(m_settings.buffer()[ScreenSettingsReport::kWidthOffset] |
                    m_settings.buffer()[ScreenSettingsReport::kWidthOffset + 1] << 8);
}

uint16_t DisplayUnit::height() const {
    return uint16_t(m_settings.buffer()[ScreenSettingsReport::kHeightOffset] |
                    m_settings.buffer()[ScreenSettingsReport::kHeightOffset + 1] << 8);
}

bool DisplayUnit::writeSettings(HIDDevice* device) const {
    return device && device->setFeature(m_settings);
}

void DisplayUnit::initialize(HIDDevice* device, std::span<const uint16_t> firstKeyboardProducts) {
    if (device) {
        // The read goes into a separate report, so a failed read or a wrong id leaves the current
        // settings in place.
        HIDReport read(m_settings.size(), m_settings.reportId());
        if (device->getWholeFeature(read) && read.reportId() == m_settings.reportId())
            m_settings = read;
    }
    if (m_chunkSize == 0) {
        const bool firstKeyboard = device && device->info().vendorId == DeviceIds::kVendorId &&
                                   std::find(firstKeyboardProducts.begin(), firstKeyboardProducts.end(),
                                             device->info().productId) != firstKeyboardProducts.end();
        m_chunkSize = firstKeyboard ? ScreenOutputReport::kFirstKeyboardChunkSize : ScreenOutputReport::kChunkSize;
    }
    // Runs after the settings were read, so the device's own size counts: 480 x 272 needs 522240
    // bytes plus the slack. In the other branch the 1 is taken off because the report's size
    // leaves out the id byte, which the pixel offset includes.
    if (m_bulk)
        m_bulkFrame.assign(std::size_t(width()) * height() * 4 + kBulkFrameSlack, 0);
    else
        m_report.resize(m_chunkSize + ScreenOutputReport::kPixelsOffset - 1);
}

void DisplayUnit::takeBulkDevice(std::unique_ptr<OVUCDevice> device) {
    releaseBulkDevice();
    m_ownedBulk = std::move(device);
    m_bulk = m_ownedBulk.get();
}

// The caller keeps ownership and must keep the device alive until it is released or replaced here.
void DisplayUnit::shareBulkDevice(OVUCDevice* device) {
    releaseBulkDevice();
    m_bulk = device;
}

void DisplayUnit::releaseBulkDevice() {
    if (m_ownedBulk)
        m_ownedBulk->close();
    m_ownedBulk.reset();
    m_bulk = nullptr;
}

} // namespace OV::QHL2
