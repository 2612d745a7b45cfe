#pragma once

// The groove boxes as the agent opens them over HID:
// - the full-size models, the Brakka MK3 and the Brakka Plus: 80 buttons, one encoder, eight endless knobs, the
//   touch strip, the pedal and three potentiometers from input report 1, the pedal and microphone detectors (the
//   Plus also its DC input), 16 pads from the pad list of report 2; two 480 x 272 colour screens over the class
//   driver's bulk interface; 103 LEDs in output reports 0x80 and 0x81, each half sent when its bytes differ from
//   what the device last accepted; pedal configuration, "HPM " flag, pad sensitivity, LED and screen brightness
//   kept in the user data;
// - the small model, the Brakka Quill MK3: 41 buttons, one encoder and the touch strip from report 1 (14 bytes),
//   16 pads from report 2, one 128 x 32 monochrome screen over HID reports, 80 LEDs in output report 0x80, pad
//   sensitivity and LED brightness (in tenths) kept in the user data.

#include "OV/Dawlink/AgentDeviceParts.h"
#include "OV/Dawlink/GrooveBoxHandlers.h"

#include "OV/QHL2/SERVER/devices/BulkDisplayImplementation.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/devices/DeviceScreens.h"
#include "OV/QHL2/SERVER/devices/LEDReports.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MessageCodes.h"

#include <atomic>
#include <cstdint>

namespace OV::QHL2 {

namespace GrooveBox {
inline constexpr uint32_t kPdl = makeFourCC('P', 'd', 'l', ' ');
inline constexpr uint32_t kMic = makeFourCC('M', 'i', 'c', ' ');
inline constexpr uint32_t kDCIn = makeFourCC('D', 'C', 'I', 'n');
inline constexpr uint32_t kPdlM = makeFourCC('P', 'd', 'l', 'M');
inline constexpr uint32_t kPdlI = makeFourCC('P', 'd', 'l', 'I');
inline constexpr uint32_t kHPM = makeFourCC('H', 'P', 'M', ' ');
inline constexpr uint32_t kLED1 = makeFourCC('L', 'E', 'D', '1');
inline constexpr uint32_t kPadS = makeFourCC('P', 'a', 'd', 'S');

// The detectors of a full-size model: written by its flag handler on the input thread and read by the value
// operations on any thread, each a relaxed atomic 0 or 1.
struct Detectors {
    std::atomic<uint8_t> pedalDetected{0};
    std::atomic<uint8_t> micDetected{0};
    std::atomic<uint8_t> dcInDetected{0};
};

// The detector bits of report 1, read at fixed places from its payload offset (listed at 0): the pedal in bit 1
// of payload byte 0, the microphone in bit 0 of byte 4 and, with the DC input, bit 7 of byte 7. A change stores
// the bit, traces it on "Detect.Event" and sends its value event (kind 16, the detector's code, 0 or 1). A reset
// clears every detector without an event, so that the next report sends every detector that reads 1. No begin
// and end events.
class FlagHandler : public ControlHandler {
public:
    FlagHandler(Detectors& detectors, bool withDCInput);
    void resetState() override;
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    void detect(std::atomic<uint8_t>& field, uint8_t now, uint32_t valueId, const char* trace);

    Detectors& m_detectors;
    bool m_withDCInput;
};

// What sets the full-size models apart.
struct FullSizeModel {
    const char* channel;    // trace channel and model name
    uint16_t familyProduct; // the product id of the user-data id
    uint8_t writtenVersion; // the user-data version a write gives (a higher kept one stays)
    bool withDCInput;       // the DC-input detector and "DCIn"
    bool hpmFromAnyVersion; // "HPM " taken from user data of every version, not only from version 2 on
};
} // namespace GrooveBox

namespace BrakkaMK3 {
// The client's LED table of the full-size models: LEDs 0-57 of buttons (single-colour, and indexed-colour at 5 and
// 29-36), the encoder's group of four at 58-61, the touch strip's chain of 25 at 62-86, the 16 pads at 87-102.
template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<103> {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<103>({&LEDTables::BrakkaMK3}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
};
} // namespace BrakkaMK3

namespace BrakkaPlus {
template <class Base> using InterfaceImpl = BrakkaMK3::InterfaceImpl<Base>;
} // namespace BrakkaPlus

namespace BrakkaQuillMK3 {
// The client's LED table of the small model: single-colour LEDs 0-38 of buttons 0-38, the 16 pads at 39-54, the
// touch strip's chain of 25 at 55-79.
template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<80> {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<80>({&LEDTables::BrakkaQuillMK3}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
};
} // namespace BrakkaQuillMK3

// The full-size device; the two models differ only by their FullSizeModel.
class FullSizeGrooveBox : public BrakkaMK3::InterfaceImpl<ControllerDevice> {
public:
    using FlagHandler = GrooveBox::FlagHandler;

    FullSizeGrooveBox(const GrooveBox::FullSizeModel& model, DeviceEventCallback callback);
    ~FullSizeGrooveBox() override;

    // "HPM ", "LED1", "Mic ", "Pdl ", "PdlI", "PdlM" (the Plus also "DCIn"); others: base.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // "HPM " (F4 23 4D 01 flag on a change), "LED1" (above 100 counts as 100; F3 level on a change), "PdlM" (value
    // & 3, 0 ignored) and "PdlI" (0 clears, others set), each pedal change sending F4 22 00 03 config; the
    // detectors are accepted and ignored; others: base ("FUsr").
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // "PadS": the pad sensitivity as 0.0-1.0.
    bool getValueF(uint32_t valueId, float& value) override;
    // "PadS": below 0 or not a number 0 %, from 1.0 on 100 %, else rounded; a change sends F4 22 FF 05 01 percent.
    // True also when nothing changed.
    bool setValueF(uint32_t valueId, float value) override;
    // Screen brightness 100, then the settings the device's user data holds, each byte within its range.
    bool readUserData() override;
    // The settings into the user data read at open, written when a byte changed; nothing while closed or before a
    // read allowed a write.
    bool writeUserData() override;
    // The handlers' states (the detectors to 0), the settings' defaults, the LED cache and the user data unknown.
    void resetState() override;
    // Reads report 1 (42 bytes) and dispatches it.
    void requestState() override;
    // Opens the screens, then the framework's open steps.
    void onOpened() override;
    // The screens let go of the bulk device before the device closes.
    void releaseScreens() override;
    // Report 0x80 (LEDs 0-61) and 0x81 (62-102), each only when its bytes differ from what the device last
    // accepted, forced or not; a failed half is sent again at the next flush.
    bool flush(bool force) override;
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    BulkDisplayImplementation& bulkDisplay() { return m_screens.display(); }

    // F4 22 00 03 with the pedal configuration.
    bool sendPedalConfig();

private:
    const GrooveBox::FullSizeModel& m_model;
    GrooveBox::Detectors m_detectors;
    std::atomic<uint8_t> m_pedalConfig{3}; // mode in bits 0-1, inverted in bit 2
    std::atomic<uint8_t> m_hpmFlag{1};
    std::atomic<uint8_t> m_padSensitivity{75};
    std::atomic<uint8_t> m_ledBrightness{100};
    UserDataBlock m_userData;   // under the device mutex
    LEDReportSender m_ledCache; // its copy holds the LED bytes the device last accepted
    DeviceScreens<BulkDisplayImplementation> m_screens{*this, 480, 272, 0x60, 2};
};

namespace BrakkaMK3 {
// User data version 2 ("HPM " read from version 2 on; 3 and more written back as they are).
class Device final : public FullSizeGrooveBox {
public:
    explicit Device(DeviceEventCallback callback = {});
};
} // namespace BrakkaMK3

namespace BrakkaPlus {
// The DC-input detector, user data version 1 ("HPM " read at any version; 2 and more written back as they are) and
// the standalone command.
class Device final : public FullSizeGrooveBox {
public:
    explicit Device(DeviceEventCallback callback = {});
    // F4 01 40 02: the device runs on its own (a client's device mode "STA ").
    bool sendStandaloneCommand();
};
} // namespace BrakkaPlus

namespace BrakkaQuillMK3 {
class Device final : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;

    // "LED1"; others: base.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // "LED1": above 100 counts as 100; a change sends F3 with the level in tenths; others: base ("FUsr").
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // "PadS", as the full-size models.
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    // LED brightness in tenths (0-10) and pad sensitivity (0-100) from the user data.
    bool readUserData() override;
    bool writeUserData() override;
    void resetState() override;
    // Reads report 1 (14 bytes) and dispatches it.
    void requestState() override;
    void onOpened() override;
    // Report 0x80 with the 80 LED bytes when one changed or when forced; a failed write is sent again at the next
    // flush.
    bool flush(bool force) override;
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    HIDDisplayImplementation& display() { return m_screens.display(); }

private:
    std::atomic<uint8_t> m_padSensitivity{75};
    std::atomic<uint8_t> m_ledBrightness{100};
    UserDataBlock m_userData; // under the device mutex
    LEDReportSender m_ledReports;
    DeviceScreens<> m_screens{*this, 128, 32, 0, 1};
};
} // namespace BrakkaQuillMK3

} // namespace OV::QHL2
