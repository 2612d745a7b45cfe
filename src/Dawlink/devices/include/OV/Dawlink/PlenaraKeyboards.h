#pragma once

// The A keyboards (25, 49 or 61 keys) and the M keyboard (32 keys) as the agent opens them: 37 buttons, one
// encoder, eight endless knobs and the pedal detector and root key from input report 1, one 128 x 32 monochrome
// screen over HID reports, 21 single-colour LEDs in output report 0x80, the pedal mode as "PdlM" and in the user
// data, and the device-mode reports. The two differ only by their report layout and their family.

#include "OV/Dawlink/KeyboardDeviceParts.h"

#include "OV/QHL2/SERVER/devices/DeviceScreens.h"
#include "OV/QHL2/SERVER/devices/LEDReports.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"

#include <atomic>
#include <mutex>

namespace OV::QHL2::Plenara {

inline constexpr uint32_t kPdl = makeFourCC('P', 'd', 'l', ' ');
inline constexpr uint32_t kPdlM = makeFourCC('P', 'd', 'l', 'M');

// The LED part: 21 one-byte single-colour LEDs, one per button 0-20.
template <class Base> class SmallKeyboardLEDs : public Base, public Interfaces::NumLEDs<21> {
public:
    template <class... Args>
    explicit SmallKeyboardLEDs(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDs<21>({&LEDTables::PlenaraDirixAM}) {}
    Interfaces::LEDs* getLEDs() override { return this; }
};

// What sets an A keyboard apart from an M.
struct SmallKeyboardModel {
    const char* channel;    // trace channel and model name
    uint16_t familyProduct; // the product id of the user-data id
    ControllerDimensions dimensions;
    HandlerMap (*handlers)(KeyboardDetectState& state);
    size_t controlReportLength; // report 1 with its id
    int32_t keysAfterConstruction;
    bool keysFromProduct;          // the key count follows the product id at open
    uint8_t pedalConfigAfterReset; // "PdlM" after every open until the user data says otherwise
    bool readsUserDataWhileClosed; // tries (and fails, with the trace) on a closed device
};

class SmallKeyboardDevice : public SmallKeyboardLEDs<ControllerDevice> {
public:
    SmallKeyboardDevice(const SmallKeyboardModel& model, DeviceEventCallback callback);
    ~SmallKeyboardDevice() override;

    // "Keys", "Pdl " (bit 2 of the flags), "PdlM" (bits 0-1 of the pedal configuration), "RKey"; others: base.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // "PdlM" sets the pedal mode (value & 3; 0 ignored) and sends F4 22 00 03 config when it changed; "Keys",
    // "Pdl " and "RKey" are read-only; others: base ("FUsr").
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // "APP " A0 03 04, "MIDI" A0 07 00; other modes send nothing.
    bool setDeviceMode(uint32_t mode) override;
    bool readUserData() override;
    bool writeUserData() override;
    void resetState() override;
    // Reads report 1 in its full length and dispatches it.
    void requestState() override;
    // Sets the key count from the product (A), initialises the screen, then the framework's open steps.
    void onOpened() override;
    // Report 0x80 with the 21 LED bytes when they changed or when forced; a failed write is tried again at the
    // next flush.
    bool flush(bool force) override;
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens.display(); }

    int32_t keyCount() const { return m_state.keyCount.load(std::memory_order_relaxed); }

private:
    const SmallKeyboardModel& m_model;
    KeyboardDetectState m_state;
    std::atomic<uint8_t> m_pedalConfig;
    KeyboardUserData m_userData; // under the device mutex
    LEDReportSender m_ledReports;
    DeviceScreens<> m_screens{*this, 128, 32, 0, 1};
};

namespace DirixA {
template <class Base> using InterfaceImpl = SmallKeyboardLEDs<Base>;
// Report 1 of 30 bytes: buttons from payload byte 0, knobs from 5, the encoder at 27, the flag handler last
// (flags byte 4, root key 28).
class Device final : public SmallKeyboardDevice {
public:
    using FlagHandler = KeyboardFlagHandler;
    explicit Device(DeviceEventCallback callback = {});
};
} // namespace DirixA

namespace DirixM {
template <class Base> using InterfaceImpl = SmallKeyboardLEDs<Base>;
// Report 1 of 38 bytes: buttons from payload byte 0, the flag handler second (flags byte 4, root key 36), knobs
// from 5, the encoder at 23.
class Device final : public SmallKeyboardDevice {
public:
    using FlagHandler = KeyboardFlagHandler;
    explicit Device(DeviceEventCallback callback = {});
};
} // namespace DirixM

} // namespace OV::QHL2::Plenara
