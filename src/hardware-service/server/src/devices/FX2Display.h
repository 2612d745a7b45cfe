#pragma once

// The LCD screens of the older controllers on the FX2 driver. The service drives their LCD controllers itself:
// controller commands and display data go out as vendor command 8 through the FX2 device. Two controller types:
// a 1-bit LCD of 128 x 64 pixels in 8 pages of 8 rows, and a grey LCD of 255 x 64 pixels stored three pixels in
// 16 bits. Without an FX2 device the operations only update the stored fields.

#include "devices/FX2Device.h"

#include "OV/QHL2/DisplayPacking.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace OV::QHL2 {

struct ScreenFrameData;

class FX2Display {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;
    static constexpr uint8_t kLCDVendorCommand = 8;

    FX2Display();
    virtual ~FX2Display() = default;
    FX2Display(const FX2Display&) = delete;
    FX2Display& operator=(const FX2Display&) = delete;

    FX2Device* device() const { return m_device; }
    // How the pauses of the command sequences wait (tests make them instant).
    void setWait(Wait wait) { m_wait = std::move(wait); }

protected:
    void setFX2Device(FX2Device* device) { m_device = device; }
    // One vendor command 8 packet: the bytes after the command number. False without a device or when it fails.
    bool sendPacket(std::span<const uint8_t> packet) const;
    void wait(int ms) const { m_wait(std::chrono::milliseconds(ms)); }

private:
    FX2Device* m_device = nullptr;
    Wait m_wait;
};

// The 1-bit LCD: its frame cache holds what was last sent, a byte per column and page (bit 0 the top row).
class FX2MonoDisplay : public FX2Display {
public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 64;
    static constexpr uint32_t kPages = 8;
    static constexpr uint32_t kBlockColumns = 32;
    static constexpr uint32_t kDefaultContrast = 35;
    static constexpr uint32_t kMaxContrast = 63;

    void setDevice(FX2Device* device) { setFX2Device(device); }
    void initialize(bool reset);
    void clear();
    void setContrast(float contrast);
    uint32_t contrast() const { return m_contrast; }
    bool isInverse() const { return m_inverse != 0; }
    uint8_t inverse() const { return m_inverse; }
    // Stores the flag and, while the device is open, sends display command (flag - 0x5A) modulo 256: 0xA6 for 0
    // (normal), 0xA7 for 1 (inverse).
    void setInverse(uint8_t flag);
    // Columns x0..x1 and pages page0..page1 (both inclusive) of data, page after page; sends each 32-column block
    // whose bytes differ from the frame cache. False (nothing sent) when the window is off the screen or data is
    // shorter than it.
    bool writeChangedBlocks(uint32_t x0, uint32_t page0, uint32_t x1, uint32_t page1, std::span<const uint8_t> data);
    const std::array<uint8_t, kWidth * kPages>& frameCache() const { return m_cache; }

    // A picture for this screen: widened to whole pages (Rect::alignToPages), packed and sent as changed blocks.
    // Without a rectangle the whole screen.
    bool writePicture(const UIA::Picture& picture, uint32_t channel, const Rect* rect);

private:
    bool command(uint8_t byte) const;
    bool command(uint8_t byte, uint8_t argument) const;

    uint32_t m_contrast = kDefaultContrast;
    uint8_t m_inverse = 0;
    std::array<uint8_t, kWidth * kPages> m_cache{};
};

// Pages top / 8 to bottom / 8 - 1 of the rectangle, a byte per column, bit k the page's row k: set where the top
// bit of the channel is 1. Answers the bytes written; 0 when out is too small.
std::size_t packLCDPages(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out);

// The grey LCD.
class FX2GreyDisplay : public FX2Display {
public:
    static constexpr int32_t kWidth = 255;
    static constexpr int32_t kHeight = 64;
    static constexpr uint32_t kColumnUnits = 85; // of three pixels
    static constexpr std::size_t kFrameBytes = std::size_t(kColumnUnits) * 2 * kHeight;
    static constexpr std::size_t kPacketData = 502;

    void setDevice(FX2Device* device, uint8_t displayNumber);
    void initialize(bool reset);
    void clear();
    void setScanParameters(uint32_t first, uint32_t second, uint32_t dataMode);
    // Column units x0..x1 and rows y0..y1 (inclusive) in data mode 1 (three pixels in 16 bits) or 2.
    bool writeWindow(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, std::span<const uint8_t> data,
                     uint32_t dataMode = 1);
    float getContrast() const { return m_fraction; }
    void setContrast(float fraction);
    uint8_t inverse() const { return m_inverse; }
    // As the 1-bit screen's: the flag stored and, while the device is open, display command (flag - 0x5A) mod 256.
    void setInverse(uint8_t flag);
    void setRevision(uint16_t revision);

    uint32_t contrastValue() const { return m_contrastValue; }
    uint32_t dataMode() const { return m_dataMode; }
    uint8_t displayNumber() const { return m_displayNumber; }

    // A picture rectangle, aligned with alignGreyRect, packed three pixels in 16 bits and written in data mode 1.
    bool writePicture(const UIA::Picture& picture, uint32_t channel, const Rect* rect);

private:
    bool send(uint8_t command, std::span<const uint8_t> data = {}) const;
    bool sendScanParameters() const;
    uint32_t contrastFor(float fraction) const;

    uint8_t m_displayNumber = 0;
    uint16_t m_revision = 2;
    uint32_t m_contrastValue = 175;
    float m_fraction = 0.5f;
    uint8_t m_inverse = 0;
    uint32_t m_scanFirst = 0;
    uint32_t m_scanSecond = 0;
    uint32_t m_dataMode = 1;
};

// Widens a grey rectangle (unless it is the whole screen) to columns in units of three at least six wide, and
// answers its byte count: height x width, times 2 / 3 in mode 1.
uint32_t alignGreyRect(int mode, Rect& rect);

// A 'dsD' message for the grey LCDs of one device: the low 2 bits of the screen word pick the screen, its top four
// bits being 1 picks data mode 1 (else 2). The rectangle must lie on the 255 x 64 screen in whole column units
// and the data must be exactly the window's bytes; anything else writes nothing, is logged and answers false. A
// screen the device does not have writes nothing and answers true.
bool writeGreyFrameData(std::span<FX2GreyDisplay* const> screens, const ScreenFrameData& frame);

} // namespace OV::QHL2
