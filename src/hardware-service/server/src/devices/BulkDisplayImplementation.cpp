/*
 * Sends pictures and raw frames to screens over a bulk USB device and falls back to HID reports
 * for pictures when there is none. initialize finds the bulk device with the serial number of the
 * HID device, gives it to the first screen and lends it to the later ones, so those must let go
 * before it is replaced or closed. Each screen's mutex guards its device pointer and frame buffer.
 * The contrast values are kept apart under their own mutex and travel as a HID feature report.
 */
#include "devices/BulkDisplayImplementation.h"

#include "core/ServerTrace.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceCategory = "BulkDisplayImplementation";
constexpr uint64_t kBulkTransferFrames = 16;
constexpr uint64_t kBulkTransferSlack = 68;

// Gives 0 for a format that is not known, which writeBulkRegion takes as a refusal.
uint32_t bytesPerPixelOf(uint32_t format) {
    uint32_t bytes = 0, perByte = 1;
    uint8_t alpha = 0;
    return pixelFormatInfo(format, bytes, perByte, alpha) ? bytes : 0;
}

} // namespace

BulkDisplayImplementation::BulkDisplayImplementation(DisplayOwner& owner, uint32_t width, uint32_t height,
                                                     uint32_t pixelFormat, uint32_t screenCount)
    : HIDDisplayImplementation(owner, width, height, pixelFormat, screenCount),
      m_calibration(std::size_t(screenCount) * CalibrationReport::kComponents, CalibrationReport::kFull),
      m_wait([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }) {
    // Room for 16 full frames plus 68 bytes. A 480 by 272 screen with 2 bytes per pixel asks for
    // 16 * 261120 + 68 = 4177988 bytes. The constant is 64 bits wide and stands first, so the
    // whole product is computed in 64 bits.
    owner.raiseMaxBulkTransferSize(kBulkTransferFrames * width * height * bytesPerPixelOf(pixelFormat & 0xFF) +
                                   kBulkTransferSlack);
}

BulkDisplayImplementation::~BulkDisplayImplementation() {
    // Later screens borrow the first screen's device: they let go before it is closed.
    for (std::size_t i = unitCount(); i-- > 0;) {
        std::lock_guard lock(unit(uint32_t(i))->mutex());
        unit(uint32_t(i))->releaseBulkDevice();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Calibration

float BulkDisplayImplementation::getContrast(uint32_t index) {
    // The index packs a screen number that starts at 1 with a component. Screen 0, a screen past
    // the last and an unknown component read as full contrast.
    const uint32_t screen = index / kCalibrationStride;
    const uint32_t component = index % kCalibrationStride;
    if (screen == 0 || screen > unitCount() || component >= CalibrationReport::kComponents)
        return 1.0f;
    std::lock_guard lock(m_calibrationMutex);
    const uint8_t value = m_calibration[(screen - 1) * CalibrationReport::kComponents + component];
    return std::clamp(float(value) / 100.0f, 0.0f, 1.0f);
}

bool BulkDisplayImplementation::setContrast(uint32_t index, float value) {
    const uint32_t screen = index / kCalibrationStride;
    const uint32_t component = index % kCalibrationStride;
    if (screen == 0 || screen > unitCount() || component >= CalibrationReport::kComponents)
        return false;
    const float scaled = std::round(value * 100.0f);
    // Stored as a percentage from 0 to 100: 0.256 becomes 26, 1.7 becomes 100, and negative values
    // or NaN become 0, because the comparison fails for them.
    const uint8_t stored = scaled > 0.0f ? uint8_t(std::min(scaled, 100.0f)) : 0;
    std::lock_guard lock(m_calibrationMutex);
    uint8_t& slot = m_calibration[(screen - 1) * CalibrationReport::kComponents + component];
    if (slot == stored)
        return true;
    slot = stored;
    // The report carries the values of all screens, not just the changed one. The length given
    // here leaves out the report id byte, while the offset into the buffer counts it.
    HIDReport report(CalibrationReport::kValuesOffset - 1 + m_calibration.size(), CalibrationReport::kId);
    std::copy(m_calibration.begin(), m_calibration.end(), report.buffer() + CalibrationReport::kValuesOffset);
    return owner().writeDeviceFeature(report);
}

bool BulkDisplayImplementation::readCalibration() {
    HIDDevice* device = owner().displayDevice();
    if (!owner().isConnected() || !device)
        return false;
    HIDReport report(CalibrationReport::size(unitCount()) - 1, CalibrationReport::kId);
    // The kept values are replaced only after a complete read with the expected report id, so a
    // failed read leaves them as they were.
    if (!device->getWholeFeature(report) || report.reportId() != CalibrationReport::kId)
        return false;
    std::lock_guard lock(m_calibrationMutex);
    std::copy(report.data(), report.data() + m_calibration.size(), m_calibration.begin());
    return true;
}

// Changes the kept values only; nothing is written to the device.
void BulkDisplayImplementation::resetCalibration() {
    std::lock_guard lock(m_calibrationMutex);
    std::fill(m_calibration.begin(), m_calibration.end(), CalibrationReport::kReset);
}

bool BulkDisplayImplementation::copyCalibration(uint8_t* buffer, std::size_t size) const {
    std::lock_guard lock(m_calibrationMutex);
    // A larger buffer is accepted, and a smaller one gets nothing at all rather than a part.
    if (!buffer || size < m_calibration.size())
        return false;
    std::copy(m_calibration.begin(), m_calibration.end(), buffer);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The bulk device

std::unique_ptr<OVUCDevice> BulkDisplayImplementation::findBulkDevice() {
    HIDDevice* device = owner().displayDevice();
    if (!device)
        return m_provider ? m_provider->provideBulkDevice() : nullptr;
    const USBDeviceInfo& info = device->info();
    USBDeviceFilter filter;
    const InterfaceDescriptor* record = findCatalogRecord(info.vendorId, info.productId, kVendorUSB);
    // A catalog record that names the DFU interface is passed over, and a filter for the bulk
    // interface is built from the HID device's ids instead.
    if (record && record->windowsId != ovdfuGuidMagic()) {
        filter = *record;
    } else {
        filter.kind = kVendorUSB;
        filter.vendorId = info.vendorId;
        filter.productId = info.productId;
        filter.windowsId = ovbdGuidMagic();
    }

    std::unique_ptr<OVUCDevice> found;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& path, const USBDeviceFilter&) {
            // The first device with the right serial number wins. Two units of the same model
            // differ only there, so the others are closed again.
            if (found)
                return;
            auto candidate = std::make_unique<OVUCDevice>();
            if (candidate->open(path) && candidate->info().serialNumber == info.serialNumber)
                found = std::move(candidate);
            else
                candidate->close();
        },
        nullptr);
    const auto firstLookup = std::chrono::steady_clock::now();
    factory.enumerate(filter, false);
    if (!found) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstLookup);
        // The second lookup starts no sooner than kSecondLookup after the first began. Time
        // already spent counts: if the first took 30 ms, the wait is 30 ms shorter.
        if (waited < kSecondLookup)
            m_wait(kSecondLookup - waited);
        factory.enumerate(filter, false);
    }
    factory.stop();
    if (!found && m_provider)
        found = m_provider->provideBulkDevice();
    return found;
}

// May be called again. Screen mutexes are taken one at a time, never nested, so the steps cannot
// lock each other out.
void BulkDisplayImplementation::initialize() {
    DisplayUnit* first = unit(0);
    if (first) {
        std::unique_ptr<OVUCDevice> bulk = findBulkDevice();
        // The later screens let go of the first screen's device before it may be replaced.
        for (uint32_t i = 1; i < unitCount(); ++i) {
            std::lock_guard lock(unit(i)->mutex());
            unit(i)->releaseBulkDevice();
        }
        OVUCDevice* shared = nullptr;
        {
            std::lock_guard lock(first->mutex());
            // When no new device was found, the first screen keeps the one it has, and that one is
            // lent out again below.
            if (bulk)
                first->takeBulkDevice(std::move(bulk));
            shared = first->bulkDevice();
        }
        for (uint32_t i = 1; i < unitCount(); ++i) {
            std::lock_guard lock(unit(i)->mutex());
            if (shared && shared->isOpened())
                unit(i)->shareBulkDevice(shared);
        }
        if (!shared)
            serverTrace(SERVER::kTraceInfo, kTraceCategory, "%s: no bulk device; the screens take HID reports\n");
    }
    initializeUnits();
}

void BulkDisplayImplementation::releaseBulkDevices() {
    for (uint32_t i = unitCount(); i-- > 0;) {
        std::lock_guard lock(unit(i)->mutex());
        unit(i)->releaseBulkDevice();
    }
}

bool BulkDisplayImplementation::isBulkOpen() const {
    DisplayUnit* first = unit(0);
    if (!first)
        return false;
    std::lock_guard lock(first->mutex());
    return first->bulkDevice() && first->bulkDevice()->isOpened();
}

bool BulkDisplayImplementation::writeBulkBuffer(const uint8_t* data, std::size_t size) {
    DisplayUnit* first = unit(0);
    if (!first || !data)
        return false;
    // The lock is held through the transfer, so the device cannot be released or replaced while it
    // is being written.
    std::lock_guard lock(first->mutex());
    return first->bulkDevice() && first->bulkDevice()->writeBulk(kBulkTransferType, data, size);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

bool BulkDisplayImplementation::sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t, const Rect* rect) {
    return sendPictureChanges(screen, picture, rect, nullptr);
}

bool BulkDisplayImplementation::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                                   const UIA::Picture* previous) {
    DisplayUnit* u = unit(screen);
    if (!u || !owner().isConnected())
        return false;
    // Without a rectangle the whole screen is meant.
    const Rect region = rect ? *rect : getScreenRect();
    std::lock_guard lock(u->mutex());
    if (!u->bulkDevice()) {
        // Without a previous picture there is nothing to compare with, so the full region is
        // written; otherwise only the changed part goes out.
        if (!previous)
            return writeHIDRegion(*u, picture, region);
        Rect changed;
        if (!changedPart(picture, *previous, region, changed))
            return true;
        return writeHIDRegion(*u, picture, changed);
    }
    Rect changed;
    if (previous && !changedPart(picture, *previous, region, changed))
        return true; // the screen shows these pixels already, as on the report path
    // The bulk path passes the whole region and the previous picture on, and the frame builder
    // gets both; the rectangle found above only served to detect that nothing changed.
    return writeBulkRegion(*u, picture, region, previous);
}

// The caller must hold the unit's mutex and have checked that it has a bulk device, since the
// shared frame buffer and the device are used here directly.
bool BulkDisplayImplementation::writeBulkRegion(DisplayUnit& unit, const UIA::Picture& picture, const Rect& region,
                                                const UIA::Picture* previous) {
    const uint32_t format = getPixelFormat();
    if (bytesPerPixelOf(format) == 0 || format == 0 || format == 1)
        return false;
    const Rect rect = screenRegion(unit, region);
    std::vector<uint8_t>& frame = unit.bulkFrame();
    if (rect.isEmpty() || frame.empty())
        return false;
    const std::size_t length = buildColourFrame(frame, unit.index(), format, picture, rect, previous);
    // A length of 0 means that no frame was built, and nothing is sent.
    if (length == 0)
        return false;
    return unit.bulkDevice()->writeBulk(kBulkTransferType, frame.data(), length);
}

bool BulkDisplayImplementation::writeFrameData(const ScreenFrameData& frame) {
    DisplayUnit* u = unit(frame.screenWord & ScreenFrameData::kScreenMask);
    // With no such screen, no connection or no open bulk device, the frame is dropped and still
    // reported as handled. isBulkOpen takes and releases the first screen's mutex, so it must run
    // before the lock below, which may be on that same mutex.
    if (!u || !owner().isConnected() || !isBulkOpen())
        return true;
    // The stated size may be smaller than what was received, and then only that many bytes are
    // sent. Stating 100 bytes with 80 received is refused, as it would read past the buffer.
    if (frame.byteCount == 0 || frame.byteCount > frame.received.size()) {
        serverTrace(SERVER::kTraceWarning, kTraceCategory,
                    "%s: screen data for screen %u refused: %u bytes stated, %zu received\n", u->index(),
                    frame.byteCount, frame.received.size());
        return false;
    }
    std::lock_guard lock(u->mutex());
    return u->bulkDevice()->writeBulk(kBulkTransferType, frame.received.data(), frame.byteCount);
}

} // namespace OV::QHL2
