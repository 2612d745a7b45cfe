#pragma once

// The first keyboard generation (25, 49, 61 and 88 keys): buttons, an encoder and eight endless knobs; footswitch
// and pedal detection and the root key from its input report; the ERP page report; device values for pedal,
// footswitch, touch settings and LED levels; output reports for device mode, brightness, pedal settings and
// control modes; user and factory data. LED values go out through the brightness model of its LEDsV1 part.

#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/devices/DeviceScreens.h"
#include "OV/QHL2/SERVER/devices/LEDReports.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <atomic>

namespace OV::QHL2::Plenara::DirixMK1 {

inline constexpr uint32_t kCPag = makeFourCC('C', 'P', 'a', 'g');
inline constexpr uint32_t kETSn = makeFourCC('E', 'T', 'S', 'n');
inline constexpr uint32_t kTSSn = makeFourCC('T', 'S', 'S', 'n');
inline constexpr uint32_t kFS01 = makeFourCC('F', 'S', '0', '1');
inline constexpr uint32_t kFS02 = makeFourCC('F', 'S', '0', '2');
inline constexpr uint32_t kFS0C = makeFourCC('F', 'S', '0', 'C');
inline constexpr uint32_t kFS0P = makeFourCC('F', 'S', '0', 'P');
inline constexpr uint32_t kLED0 = makeFourCC('L', 'E', 'D', '0');
inline constexpr uint32_t kLED1 = makeFourCC('L', 'E', 'D', '1');
inline constexpr uint32_t kPdl1 = makeFourCC('P', 'd', 'l', '1');
inline constexpr uint32_t kPdl2 = makeFourCC('P', 'd', 'l', '2');
inline constexpr uint32_t kPdlP = makeFourCC('P', 'd', 'l', 'P');
inline constexpr uint32_t kPdlV = makeFourCC('P', 'd', 'l', 'V');
inline constexpr uint32_t kRKey = makeFourCC('R', 'K', 'e', 'y');

template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDsV1<289> {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDsV1<289>(
                                                 {&LEDTables::PlenaraDirixMK1, &Interfaces::Palettes::Plenara, 127}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LEDsV1* getLEDsV1() override { return this; }
};

// The state the flag handler and the device share.
struct KeyboardInputState {
    std::atomic<uint32_t> keyCount{49};
    std::atomic<int32_t> rootKey{48};
    std::atomic<uint8_t> flags{0}; // bit 3 footswitch detect, bit 4 pedal detect
    std::atomic<uint32_t> hardwareRevision{0};
};

// Report 1 from payload byte 4: the flag byte, and 32 bytes further the root key as a signed byte.
class FlagHandler : public ControlHandler {
public:
    static constexpr size_t kRootKeyOffset = 32; // from the flag byte
    explicit FlagHandler(KeyboardInputState& state) : ControlHandler(kRootKeyOffset + 1), m_state(state) {}
    void resetState() override;
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    KeyboardInputState& m_state;
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;

    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // APP  {0xA0, 0x00, 0x00}, MIDI {0xA0, 0xD9, 0x00}; for any mode every LED is sent again at the next flush.
    bool setDeviceMode(uint32_t mode) override;
    bool getHardwareRevision(uint32_t& revision) override;
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    // {0xF4, code, index}: kinds 1, 3, 21, 22 with index 0 or 1 and mode 3 only.
    bool setControlMode(uint32_t kind, uint32_t index, uint32_t mode) override;
    bool readUserData() override;
    bool writeUserData() override;
    void resetState() override;
    void requestState() override;
    // Report 15 carries the ERP page; report 32 is dropped.
    void processReport(const HIDReport& report, int64_t timestamp) override;
    // Sets the key count from the product, initialises the screen, then the framework's open steps.
    void onOpened() override;
    // One HID screen of 72 x 3 pixels in format 9.
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    // 0x80 (LEDs 0-24) and 0x82 (25 to 24 + 3 x keys), through the brightness model, each when it changed.
    bool flush(bool force) override;

    uint32_t keyCount() const { return m_input.keyCount.load(); }

private:
    bool firmwareAbove(uint32_t version);
    bool pedalSettingsAvailable(); // open, firmware above 70, hardware revision above 2
    bool sendPedalSettings();
    bool sendBrightness();
    bool setSetting(std::atomic<uint8_t>& setting, uint32_t value);
    bool setLEDLevel(bool on, uint32_t value);
    bool setFootswitchBit(uint8_t bit, bool allowed);
    void readFactoryData();

    KeyboardInputState m_input;
    std::atomic<uint8_t> m_onBrightness{127};
    std::atomic<uint8_t> m_dimBrightness{0};
    std::atomic<uint8_t> m_ets{0xFF}; // 1-10, 0xFF not set
    std::atomic<uint8_t> m_tss{0xFF};
    std::atomic<uint8_t> m_pedalBits{0};      // bit 0 Pdl2, bit 1 PdlP
    std::atomic<uint8_t> m_footswitchBits{0}; // bit 0 FS02, bit 1 FS0P, bit 2 FS0C
    std::atomic<uint32_t> m_erpPage{0};
    uint8_t m_unitNumber = 0;             // under the device mutex
    std::array<uint8_t, 32> m_userData{}; // under the device mutex
    LEDReportSender m_ledReports;
    DeviceScreens<> m_screens{*this, 72, 3, 9, 1};
};

} // namespace OV::QHL2::Plenara::DirixMK1
