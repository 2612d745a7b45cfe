#pragma once

// The device classes of the four newer DJ controllers: their report tables, LED reports, level meters, switch
// values, and the X1 MK3's unit number and user data.

#include "devices/BulkDisplayImplementation.h"
#include "devices/ControllerDevice.h"
#include "devices/DeviceScreens.h"
#include "devices/LEDReports.h"
#include "devices/ModelHandlers.h"
#include "devices/MotorJogwheelControl.h"
#include "devices/UserDataRecord.h"

#include "OV/QHL2/InterfacesImpl.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MessageCodes.h"

#include <atomic>
#include <mutex>

namespace OV::QHL2::Spindra {

// ------------------------------------------------------------------------------------------------------------
namespace DirixS2MK3 {

inline constexpr Interfaces::MeterLayout kMeters[] = {
    {.style = Interfaces::MeterStyle::Threshold,
     .firstLED = 27,
     .ledCount = 6,
     .peak = Interfaces::PeakLED::LastLED,
     .thresholds = Interfaces::MeterThresholds::kSix},
    {.style = Interfaces::MeterStyle::Threshold,
     .firstLED = 33,
     .ledCount = 6,
     .peak = Interfaces::PeakLED::LastLED,
     .thresholds = Interfaces::MeterThresholds::kSix},
};

template <class Base>
class InterfaceImpl : public Base, public Interfaces::NumLEDs<61>, public Interfaces::LevelMeterImpl {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<61>({&LEDTables::SpindraDirixS2MK3}),
          Interfaces::LevelMeterImpl(static_cast<Interfaces::LEDs&>(*this), kMeters) {}
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LevelMeter* getLevelMeter() override { return this; }
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;
    void requestState() override;
    // Report 0x80 with the 61 LED bytes as they are, at every flush that has something to send.
    bool flush(bool force) override;

private:
    LEDReportSender m_ledReports;
};

} // namespace DirixS2MK3

// ------------------------------------------------------------------------------------------------------------
namespace DirixS3 {

inline constexpr uint32_t kMicD = makeFourCC('M', 'i', 'c', 'D');

inline constexpr BarLayout kBars[] = {{97, 15}, {112, 15}, {82, 15}, {127, 15}, {142, 9}, {151, 9}};

template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<160>, public BarMeter {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<160>({&LEDTables::SpindraDirixS3}),
          BarMeter(static_cast<Interfaces::LEDs&>(*this), kBars, 6) {}
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LevelMeter* getLevelMeter() override { return this; }
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;
    // MicD: the microphone/line switch of channel D.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // MicD 0 or 1 sends the switch report when it changes; other values are accepted and ignored.
    bool setValueU(uint32_t valueId, uint32_t value) override;
    void requestState() override;
    // Reports 0x80 (LEDs 0-81) and 0x81 (82-159), each when it differs from what was last sent.
    bool flush(bool force) override;

private:
    std::atomic<uint8_t> m_flags{0}; // bit 6 MicD
    LEDReportSender m_ledReports;
};

} // namespace DirixS3

// ------------------------------------------------------------------------------------------------------------
namespace DirixS4MK3 {

inline constexpr uint32_t kPhnA = makeFourCC('P', 'h', 'n', 'A');
inline constexpr uint32_t kPhnB = makeFourCC('P', 'h', 'n', 'B');
inline constexpr uint32_t kPhnC = makeFourCC('P', 'h', 'n', 'C');
inline constexpr uint32_t kPhnD = makeFourCC('P', 'h', 'n', 'D');
inline constexpr uint32_t kMicR = makeFourCC('M', 'i', 'c', 'R');
inline constexpr uint32_t kMicF = makeFourCC('M', 'i', 'c', 'F');
inline constexpr uint32_t kXFAA = makeFourCC('X', 'F', 'A', 'A');
inline constexpr uint32_t kXFAB = makeFourCC('X', 'F', 'A', 'B');
inline constexpr uint32_t kXFAC = makeFourCC('X', 'F', 'A', 'C');
inline constexpr uint32_t kXFAD = makeFourCC('X', 'F', 'A', 'D');
inline constexpr uint32_t kXFCV = makeFourCC('X', 'F', 'C', 'V');
inline constexpr uint32_t kJOGT = makeFourCC('J', 'O', 'G', 'T'); // jog-wheel feel 0-255

// Sees every report 3 (id first) before the motor control; true when it consumed the report.
using JogReportFilter = std::function<bool(const uint8_t* bytes, size_t size)>;

inline constexpr BarLayout kBars[] = {{94, 15}, {109, 15}, {124, 15}, {139, 15}, {154, 9}, {163, 9}};

template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<180>, public BarMeter {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<180>({&LEDTables::SpindraDirixS4MK3}),
          BarMeter(static_cast<Interfaces::LEDs&>(*this), kBars, 4) {}
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LevelMeter* getLevelMeter() override { return this; }
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;
    // The switch values (read-only) and JOGT.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // JOGT stores the feel (values above 255 count as 255) and sets both decks' jog tension from it.
    bool setValueU(uint32_t valueId, uint32_t value) override;
    void requestState() override;
    // Report 3 goes to the motor control (fewer than 59 payload bytes: dropped; consumed by the jog-report filter
    // when it says so), report 4 is dropped; every other report goes to the framework.
    void processReport(const HIDReport& report, int64_t timestamp) override;
    // Reports 0x80 (LEDs 0-93) and 0x81 (94-171), each when it differs from what was last sent.
    bool flush(bool force) override;

    // Two colour screens of 320 x 240 pixels in format 33, sent through the bulk interface.
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    BulkDisplayImplementation& bulkDisplay() { return m_screens.display(); }
    // Initialises the screens (the bulk device lookup), then the framework's open steps.
    void onOpened() override;
    // Runs before every close of the open device: the screens let go of the bulk device.
    void releaseScreens() override;

    // Installed while the server model is being built; an empty filter removes it.
    void setJogReportFilter(JogReportFilter filter);
    MotorJogwheelControl& motorControl() { return *m_motorControl; }

private:
    void processJogReport(const HIDReport& report);
    void deliverJogwheels(const MsgJogwheelsChanged& message) const;

    std::unique_ptr<MotorJogwheelControl> m_motorControl;
    JogReportFilter m_jogReportFilter; // under the dispatch lock
    std::atomic<uint32_t> m_jogFeel{19};
    std::atomic<uint8_t> m_flags{0};      // bits 0-3 PhnA-PhnD, 6 MicR, 7 MicF
    std::atomic<uint16_t> m_selectors{0}; // XFAD, XFAB, XFAA, XFAC, XFCV: two bits each from bit 0
    LEDReportSender m_ledReports;
    DeviceScreens<BulkDisplayImplementation> m_screens{*this, 320, 240, 33, 2};
};

} // namespace DirixS4MK3

// ------------------------------------------------------------------------------------------------------------
namespace DirixX1MK3 {

template <class Base> class InterfaceImpl : public Base, public Interfaces::NumLEDs<49> {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<49>({&LEDTables::SpindraDirixX1MK3}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;
    // APP  sends {0xA0, 0x00, 0xFF}, MIDI {0xA0, 0xFF, 0x00}; other modes nothing.
    bool setDeviceMode(uint32_t mode) override;
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    bool readUserData() override;
    bool writeUserData() override;
    void resetState() override;
    void requestState() override;
    // Report 0x80 with the 49 LED bytes as they are.
    bool flush(bool force) override;
    // Five HID screens of 128 x 64 pixels in format 0.
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }
    // Initialises the screens, then the framework's open steps.
    void onOpened() override;

private:
    uint8_t m_unitNumber = 0; // under the device mutex
    UserDataRecord m_userData;
    LEDReportSender m_ledReports;
    DeviceScreens<> m_screens{*this, 128, 64, 0, 5};
};

} // namespace DirixX1MK3

} // namespace OV::QHL2::Spindra
