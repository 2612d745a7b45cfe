#pragma once

// The screens of a controller in the service: pictures and pre-encoded 'dsD' data as HID output reports, and the
// screen settings (brightness, contrast, the 'I' flag) as HID feature reports. One display unit per screen.
//
// The controller model or the device object that owns the screens is reached through DisplayOwner; the service's
// (SERVER) and the newer devices' (QHL2) implementations are this one class with the owner of each.

#include "OV/QHL2/SERVER/devices/DisplayUnit.h"

#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2 {

// What the screens need of their owner.
class DisplayOwner {
public:
    virtual ~DisplayOwner() = default;
    virtual bool isConnected() const = 0;
    // The HID device of the screens' reports; null while there is none.
    virtual HIDDevice* displayDevice() const = 0;
    // Writes a feature report that belongs to the whole device (the colour calibration).
    virtual bool writeDeviceFeature(const HIDReport& report) {
        HIDDevice* device = displayDevice();
        return device && device->setFeature(report);
    }
    // Raises the controller's largest bulk transfer to at least this many bytes.
    virtual void raiseMaxBulkTransferSize(uint64_t bytes) { (void)bytes; }
};

// A 'dsD' message as the screens take it: the screen word, the rectangle words, the byte count the message
// states, and the bytes that came with it.
struct ScreenFrameData {
    static constexpr uint32_t kScreenMask = 0x7;
    static constexpr uint32_t kPageUnits = 0x10000000; // vertical coordinates in pages of 8 rows

    uint32_t screenWord = 0;
    uint32_t position = 0; // x << 16 | y
    uint32_t size = 0;     // width << 16 | height
    uint32_t byteCount = 0;
    std::span<const uint8_t> received;
};

class HIDDisplayImplementation : public Interfaces::LCDDisplay {
public:
    HIDDisplayImplementation(DisplayOwner& owner, uint32_t width, uint32_t height, uint32_t pixelFormat,
                             uint32_t screenCount);
    ~HIDDisplayImplementation() override;

    // The screen interface (contrast 0-1, brightness 0-100, the 'I' flag as inversion).
    uint32_t getDisplayCount() const override { return uint32_t(m_units.size()); }
    uint32_t getPixelFormat() const override { return m_pixelFormat; }
    float getContrast(uint32_t screen) override;
    bool setContrast(uint32_t screen, float contrast) override;
    uint32_t getBrightness(uint32_t screen) override;
    bool setBrightness(uint32_t screen, uint32_t brightness) override;
    bool isInverted(uint32_t screen) override;
    bool setInverted(uint32_t screen, bool inverted) override;
    // A picture write; the channel is not used (the 1-bit formats read blue).
    bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) override;
    // With a previous picture of the same size, only the bounding box of the changed pixels within rect is sent;
    // with one of another size, the whole of rect.
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override;
    bool auxiliaryUpload() override { return false; }

    // Reads each screen's settings and sizes its buffers; after the device opened.
    virtual void initialize();
    // A 'dsD' message. True is the answer 'true': also for a screen the device lacks (nothing is written). A
    // message that cannot be sent as stated writes nothing, is logged and answers false.
    virtual bool writeFrameData(const ScreenFrameData& frame);

    static constexpr uint32_t kOpaqueBlack = 0xFF000000;

    // Draws the value into every pixel of every screen.
    bool fill(uint32_t value);
    // Byte 8 of the first screen's settings (written) and of the others' (kept) to the value, 0, or the stored
    // brightness: the sleep screens dim and restore with these.
    bool setBrightnessNow(uint32_t value);
    bool clearBrightness() { return setBrightnessNow(0); }
    bool restoreBrightness();

    static bool pixelFormatInfo(uint32_t code, uint32_t& bytesPerPixel, uint32_t& pixelsPerByte, uint8_t& hasAlpha) {
        return QHL2::pixelFormatInfo(code, bytesPerPixel, pixelsPerByte, hasAlpha);
    }
    Rect getScreenRect() const { return Rect{0, 0, int32_t(m_width), int32_t(m_height)}; }

    // The products (of the maker's vendor id) whose screens take 240 pixel bytes per report; a setting.
    void setFirstKeyboardProducts(std::vector<uint16_t> products) { m_firstKeyboardProducts = std::move(products); }
    // Whether the run-encoded colour formats (80, 96 and 97) go out as HID output reports too, their pixels packed
    // one by one in the format's layout (two bytes a pixel for 96 and 97, four for 80), as the agent's screens take
    // them when no bulk device was found; the service's screens never write these formats through HID. Set before
    // the screens are used.
    void setRunFormatReports(bool on) { m_runFormatReports = on; }

protected:
    DisplayUnit* unit(uint32_t screen) const { return screen < m_units.size() ? m_units[screen].get() : nullptr; }
    std::size_t unitCount() const { return m_units.size(); }
    DisplayOwner& owner() const { return m_owner; }
    void initializeUnits();

    // The region clipped to the unit's screen and aligned for the format; empty when nothing is left.
    Rect screenRegion(const DisplayUnit& unit, const Rect& region) const;
    // With the unit locked: the region (clipped and aligned) as output reports.
    bool writeHIDRegion(DisplayUnit& unit, const UIA::Picture& picture, const Rect& region);
    // The picture limited to the changed pixels of region (all of region when the sizes differ); false when nothing
    // is to be sent (out.isEmpty()).
    static bool changedPart(const UIA::Picture& picture, const UIA::Picture& previous, const Rect& region, Rect& out);

    // Answers whether the screen settings report was written.
    bool writeFirstScreenBrightness(uint8_t value);

private:
    // Writes the header and the 0xCD filler after the pixel bytes, then the report. With fillerFrom, the bytes of
    // the buffer from *fillerFrom on already hold the filler (the buffer's size when unknown), so only the part
    // before it is written; it becomes where this report's filler begins.
    static bool sendReport(HIDReport& report, HIDDevice& device, uint32_t x, uint32_t y, uint32_t width, uint32_t rows,
                           std::size_t pixelBytes, std::size_t* fillerFrom = nullptr);
    // The colour region of several strips as output reports, sent strip by strip: every row of the picture
    // converted into the queued reports of its strips, then all reports handed to the device in one call.
    bool writeHIDStrips(DisplayUnit& unit, HIDDevice& device, const UIA::Picture& picture, const Rect& rect,
                        uint32_t stripWidth, uint32_t rowsPerReport, uint32_t unitBytes);
    bool writeFrameRows(DisplayUnit& unit, HIDDevice& device, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        uint32_t bytesPerRow, std::span<const uint8_t> data);
    bool writeFrameColumns(DisplayUnit& unit, HIDDevice& device, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height, uint32_t bytesPerRow, uint32_t columnsPerReport,
                           std::span<const uint8_t> data);

    DisplayOwner& m_owner;
    const uint32_t m_width;
    const uint32_t m_height;
    const uint32_t m_pixelFormat;
    std::vector<std::unique_ptr<DisplayUnit>> m_units;
    std::vector<uint16_t> m_firstKeyboardProducts;
    mutable std::mutex m_brightnessMutex;
    uint32_t m_brightness = ScreenSettingsReport::kDefaultBrightness;
    bool m_runFormatReports = false;
};

namespace SERVER {
using HIDDisplayImplementation = QHL2::HIDDisplayImplementation;
}

} // namespace OV::QHL2
