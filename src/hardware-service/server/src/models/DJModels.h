#pragma once

// The DJ controllers: the HID models, the two on the maker's own USB driver, and the newer models whose control
// handling lives in their wrapped device.

#include "controllers/ControllerDeviceProxy.h"
#include "controllers/FX2Controller.h"
#include "controllers/HIDController.h"
#include "models/MixerValues.h"
#include "models/ModelInterfaces.h"
#include "models/ModelScreens.h"
#include "models/UnitNumber.h"

namespace OV::QHL2::Spindra {
namespace DirixD2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 122>;
}
namespace DirixF1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 80>;
}
namespace DirixS2MK1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 61>;
}
namespace DirixS2MK2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 69>;
}
namespace DirixS4MK2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 174>;
}
namespace DirixS5 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 281>;
}
namespace DirixS8 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 309>;
}
namespace DirixX1MK2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 141>;
}
namespace DirixZ1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 21>;
}
namespace DirixZ2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 134>;
}
namespace DirixS4MK1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 192>;
}
namespace DirixX1MK1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 32>;
}
} // namespace OV::QHL2::Spindra

namespace OV::QHL2::SERVER {

class SpindraDirixD2
    : public WithModelScreens<Spindra::DirixD2::InterfaceImpl<HIDController>, BulkDisplayImplementation> {
public:
    SpindraDirixD2();
    // 'Ds@' stores the user data; the lock codes as every DJ model answers them.
    bool handleLockMessage(uint64_t clientId, Message& request) override;
    // Units 0 and 1; a change is logged and kept in the device's user data.
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    UnitNumber& unitNumber() { return m_unitNumber; }

protected:
    void restoreUnitNumber(uint8_t unit) override { m_unitNumber.restore(unit); }

private:
    UnitNumber m_unitNumber{1};
};

class SpindraDirixF1 : public Spindra::DirixF1::InterfaceImpl<HIDController> {
public:
    SpindraDirixF1();
    // Units 0 to 3; a change is logged and kept in the device's user data.
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    UnitNumber& unitNumber() { return m_unitNumber; }

protected:
    void restoreUnitNumber(uint8_t unit) override { m_unitNumber.restore(unit); }

public:
private:
    UnitNumber m_unitNumber{3};
};

class SpindraDirixS2MK1 : public Spindra::DirixS2MK1::InterfaceImpl<HIDController> {
public:
    SpindraDirixS2MK1();
    // 'jgO'/'jsO': the jog tops' calibration; the factory thresholds come from feature report 0xD7.
    bool handleJogMessage(uint64_t clientId, Message& request) override;
};

class SpindraDirixS2MK2 : public Spindra::DirixS2MK2::InterfaceImpl<HIDController> {
public:
    SpindraDirixS2MK2();
};

class SpindraDirixS4MK2 : public Spindra::DirixS4MK2::InterfaceImpl<HIDController> {
public:
    SpindraDirixS4MK2();
};

class SpindraDirixS5
    : public WithModelScreens<Spindra::DirixS5::InterfaceImpl<HIDController>, BulkDisplayImplementation> {
public:
    SpindraDirixS5();
    // 'Ds@' stores the user data; the lock codes as every DJ model answers them.
    bool handleLockMessage(uint64_t clientId, Message& request) override;
};

class SpindraDirixS8
    : public WithModelScreens<Spindra::DirixS8::InterfaceImpl<HIDController>, BulkDisplayImplementation> {
public:
    SpindraDirixS8();
    // 'Ds@' stores the user data; the lock codes as every DJ model answers them.
    bool handleLockMessage(uint64_t clientId, Message& request) override;
};

class SpindraDirixX1MK2 : public Spindra::DirixX1MK2::InterfaceImpl<HIDController> {
public:
    SpindraDirixX1MK2();
    // Units 0 to 3; a change is logged and kept in the device's user data.
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    UnitNumber& unitNumber() { return m_unitNumber; }

protected:
    void restoreUnitNumber(uint8_t unit) override { m_unitNumber.restore(unit); }

public:
private:
    UnitNumber m_unitNumber{3};
};

class SpindraDirixZ1 : public Spindra::DirixZ1::InterfaceImpl<HIDController> {
public:
    SpindraDirixZ1();
};

class SpindraDirixZ2 : public Spindra::DirixZ2::InterfaceImpl<HIDController> {
public:
    SpindraDirixZ2();
    // 'ULA ', 'ULB ', 'ULCD' (kept here) and 'MxAx' (then the mixer mode report again); the rest as every model.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    // Also: the mixer values and the mode byte last sent forgotten, both deck modes on.
    void resetInputState() override;

private:
    // Where the input state keeps one of the mixer's switches.
    struct SwitchBit {
        std::size_t slot = 0;
        uint8_t shift = 0;
    };
    static SwitchBit switchBitOf(uint32_t key);
    // The LED writer that settles the mixer mode byte before the LED reports.
    void installMixerOutput();
    // What the mode byte is settled from. The LED output calls it under its output mutex, which a focus change
    // takes while it holds the focus lock, and the input thread takes both while it holds the input mutex: so it
    // reads only atomics, never the input mutex or the focus lock.
    Outputs::MixerModeInputs mixerInputs() const;
    // Feature report 0xF1 again: the mode byte last sent with the state byte as it is now.
    void sendMixerMode();

    MixerValues m_mixer;
    const SwitchBit m_cueA = switchBitOf(makeFourCC('C', 'u', 'e', 'A'));
    const SwitchBit m_cueB = switchBitOf(makeFourCC('C', 'u', 'e', 'B'));
    Outputs::MixerLEDOutput* m_mixerOutput = nullptr; // owned by the LED output path
};

class SpindraDirixS4MK1 : public Spindra::DirixS4MK1::InterfaceImpl<FX2Controller> {
public:
    SpindraDirixS4MK1();
    // Waits a second for the unit to settle before the shared first step.
    void prepareDevice(const std::string& path) override;
    // 'eq0' from any client, answered with the calibrator indices; 'osO' as every model.
    bool handleOutputMessage(uint64_t clientId, Message& request) override;
    // 'jgO'/'jsO': the jog tops' calibration; the factory thresholds come from device block 7.
    bool handleJogMessage(uint64_t clientId, Message& request) override;

protected:
    // "Spindra Dirix S4 FootSwitchMode".
    uint32_t footswitchMode() const override;
};

class SpindraDirixX1MK1 : public Spindra::DirixX1MK1::InterfaceImpl<FX2Controller> {
public:
    SpindraDirixX1MK1();
    // Units 0 to 3, kept in device block 0 (it has no user data) while the device is connected.
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    UnitNumber& unitNumber() { return m_unitNumber; }
    // The LEDs zeroed and, while open, 31 zero bytes sent: the mode LED goes dark too, whatever the mode.
    void refreshOutputs() override;

protected:
    void restoreUnitNumber(uint8_t unit) override { m_unitNumber.restore(unit); }

private:
    UnitNumber m_unitNumber{3};
};

class SpindraDirixS2MK3 : public ModelConstruction<ControllerDeviceProxy> {
public:
    SpindraDirixS2MK3();
};

class SpindraDirixS3 : public ModelConstruction<ControllerDeviceProxy> {
public:
    SpindraDirixS3();
};

class SpindraDirixS4MK3 : public ModelConstruction<ControllerDeviceProxy> {
public:
    SpindraDirixS4MK3();
    // The haptic jog-wheel codes, routed to the wrapped device's motorised jog-wheel control.
    bool handleJogMessage(uint64_t clientId, Message& request) override;
};

class SpindraDirixX1MK3 : public ModelConstruction<ControllerDeviceProxy> {
public:
    SpindraDirixX1MK3();
};

} // namespace OV::QHL2::SERVER
