#pragma once

// The second-generation S keyboards (49, 61 or 88 keys) as the agent opens them: 70 buttons, one encoder, eight
// endless knobs, the two pedal detectors and the root key from input report 1, the touch strip from report 2, the
// knob page from report 15 and the raw report 0xAA for the keyboard's owner; two 480 x 272 colour screens over the
// class driver's bulk interface; 157 LEDs in output reports 0x80 and 0x81, each sent when the device does not show
// it yet; the LED brightness, both pedals' settings and the unit number, kept in the user data.

#include "OV/Dawlink/KeyboardDeviceParts.h"

#include "OV/QHL2/SERVER/devices/BulkDisplayImplementation.h"
#include "OV/QHL2/SERVER/devices/DeviceScreens.h"
#include "OV/QHL2/SERVER/devices/LEDReports.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"

#include <atomic>
#include <functional>
#include <span>

namespace OV::QHL2::Plenara::DirixMK2 {

inline constexpr uint32_t kCPag = makeFourCC('C', 'P', 'a', 'g');
inline constexpr uint32_t kLED1 = makeFourCC('L', 'E', 'D', '1');
inline constexpr uint32_t kPdAI = makeFourCC('P', 'd', 'A', 'I');
inline constexpr uint32_t kPdAM = makeFourCC('P', 'd', 'A', 'M');
inline constexpr uint32_t kPdBI = makeFourCC('P', 'd', 'B', 'I');
inline constexpr uint32_t kPdBM = makeFourCC('P', 'd', 'B', 'M');
inline constexpr uint32_t kPdlA = makeFourCC('P', 'd', 'l', 'A');
inline constexpr uint32_t kPdlB = makeFourCC('P', 'd', 'l', 'B');

// Indexed-colour LEDs 0-9 (buttons), 10-13 (the encoder's ring of four), single-colour 14-43 (buttons), the touch
// strip's chain of 25 at 44-68 and one indexed-colour LED per key from 69.
extern const LEDTables::Table kLEDTable;

template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<157> {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<157>({&kLEDTable}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
};

// The payload of a raw report 0xAA (the bytes after the id, at least 50).
using RawReportHandler = std::function<void(std::span<const uint8_t> payload)>;

class Device final : public InterfaceImpl<ControllerDevice> {
public:
    using FlagHandler = KeyboardFlagHandler;

    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;

    // "CPag", "Keys", "LED1", "PdAI", "PdAM", "PdBI", "PdBM", "PdlA" (bit 0 of the flags), "PdlB" (bit 3),
    // "RKey"; others: base.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // "LED1" (above 100 counts as 100; a change sends F3 level), "PdAM"/"PdBM" (pedal mode, value & 3, 0 ignored),
    // "PdAI"/"PdBI" (inversion: 0 clears, any other value sets); a change of a pedal sends its pedal report. The
    // detectors, the page, the keys and the root key are read-only; others: base ("FUsr").
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // "APP " A0 00 10, "MIDI" A0 93 00; other modes send nothing.
    bool setDeviceMode(uint32_t mode) override;
    bool getUnitNumber(uint8_t& unit) override;
    // 0-3 and 255 are taken; a change is traced with the serial number and written to the user data.
    bool setUnitNumber(uint8_t unit) override;
    bool readUserData() override;
    bool writeUserData() override;
    void resetState() override;
    void requestState() override;
    // Report 15 sets the knob page ("CPag" event on a change), report 0xAA goes to the raw handler (50 payload
    // bytes or more), every other report to the framework.
    void processReport(const HIDReport& report, int64_t timestamp) override;
    void onOpened() override;
    // The screens let go of the bulk device before the device closes.
    void releaseScreens() override;
    // Report 0x80 (LEDs 0-68) and 0x81 (69-156), each when the device does not show its bytes yet, or both when
    // forced; a failed report is sent again at the next flush.
    bool flush(bool force) override;
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    BulkDisplayImplementation& bulkDisplay() { return m_screens.display(); }

    // Replaces the raw handler; an empty one removes it. Safe while the input thread runs.
    void setRawReportHandler(RawReportHandler handler);
    // Reads report 0xAA (52 bytes) and dispatches it, so a raw handler receives it.
    void pollRawReport();
    // Pedal 0 (B, sustain) or 1 (A, expression): F4 22 pedal 03 config; other pedals send nothing.
    void sendPedalConfig(uint8_t pedal);

    int32_t keyCount() const { return m_state.keyCount.load(std::memory_order_relaxed); }

private:
    bool setPedalMode(std::atomic<uint8_t>& config, uint8_t pedal, uint32_t value);
    bool setPedalInverted(std::atomic<uint8_t>& config, uint8_t pedal, uint32_t value);

    KeyboardDetectState m_state;
    std::atomic<uint8_t> m_unitNumber{0};
    std::atomic<uint8_t> m_erpPage{0};
    std::atomic<uint8_t> m_ledBrightness{100};
    std::atomic<uint8_t> m_pedalAConfig{3};
    std::atomic<uint8_t> m_pedalBConfig{1};
    KeyboardUserData m_userData;         // under the device mutex
    RawReportHandler m_rawReportHandler; // under the dispatch lock
    LEDReportSender m_ledReports;        // its copy is the LED cache
    DeviceScreens<BulkDisplayImplementation> m_screens{*this, 480, 272, 0x60, 2};
};

} // namespace OV::QHL2::Plenara::DirixMK2
