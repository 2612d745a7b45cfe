#pragma once

// The Rove groove box: an encoder, 119 buttons and eight touch strips; 221 LEDs in three reports, the first scaled
// by the LED brightness; two meters; a unit number kept in its user data.

#include "devices/ControllerDevice.h"
#include "devices/LEDReports.h"
#include "devices/UserDataRecord.h"

#include "OV/QHL2/InterfacesImpl.h"
#include "OV/QHL2/LEDTables.h"

namespace OV::QHL2::BrakkaRove {

template <class Base>
class InterfaceImpl : public Base, public Interfaces::NumLEDsV1<221>, public Interfaces::LevelMeterImpl {
public:
    template <class... Args>
    explicit InterfaceImpl(Args&&... args)
        : Base(std::forward<Args>(args)...), Interfaces::NumLEDsV1<221>(
                                                 {&LEDTables::BrakkaRove, &Interfaces::Palettes::Default, 127}),
          Interfaces::LevelMeterImpl(static_cast<Interfaces::LEDs&>(*this), Interfaces::ModelMeters::kBrakkaRove) {}
    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LEDsV1* getLEDsV1() override { return this; }
    Interfaces::LevelMeter* getLevelMeter() override { return this; }
};

class Device : public InterfaceImpl<ControllerDevice> {
public:
    static constexpr uint8_t kDefaultBrightness = 100;

    explicit Device(DeviceEventCallback callback = {});
    ~Device() override;

    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    bool readUserData() override;
    bool writeUserData() override;
    // The handlers, then unit number 0, brightness 100, user-data copy and LED copy "nothing read or sent yet".
    void resetState() override;
    void requestState() override;
    // Reports 0x80 (LEDs 0-52, scaled), 0x81 (53-132) and 0x82 (133-220), each when it differs from what was last
    // sent.
    bool flush(bool force) override;

    // The byte report 0x80 carries for a stored value: plain values as they are (at most 127), percentages through
    // the brightness curve of byte B.
    static uint8_t scaledLED(uint8_t value, uint8_t brightness);

private:
    uint8_t m_unitNumber = 0; // under the device mutex
    std::atomic<uint8_t> m_brightness{kDefaultBrightness};
    UserDataRecord m_userData;
    LEDReportSender m_ledReports;
};

} // namespace OV::QHL2::BrakkaRove
