#pragma once

// The groove boxes: the first model on the maker's own USB driver, the HID models with a pad matrix, and the Rove,
// whose control handling lives in its wrapped device.

#include "clients/ControllerServices.h"
#include "controllers/BrakkaHIDController.h"
#include "controllers/ControllerDeviceProxy.h"
#include "controllers/FX2Controller.h"
#include "models/ModelInterfaces.h"
#include "models/ModelScreens.h"
#include "outputs/FX2Screens.h"

#include <memory>

namespace OV::QHL2 {
namespace BrakkaMK1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 58>;
}
namespace BrakkaMK2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 135>;
}
namespace BrakkaQuillMK1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 60>;
}
namespace BrakkaQuillMK2 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 78>;
}
namespace BrakkaStudio {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 213>;
}
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class PadControlImplementation;

class BrakkaMK1 : public QHL2::BrakkaMK1::InterfaceImpl<FX2Controller>, public PadController, public PadDetectorOwner {
public:
    static constexpr float kPadFrameRate = 1465.0f;

    BrakkaMK1();
    ~BrakkaMK1() override;

    uint32_t getERPThreshold() const override { return 5; }
    // Waits two seconds for the unit to settle, starts the screens, then the driver-device steps.
    void startDevice() override;
    // Also: every encoder decoder set to 400 steps and the wiper range (262, -14); the pads reset, their
    // sensitivity kept.
    void resetInputState() override;

    // The pad settings first, then the values every controller knows.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;

    // --- what the pad control needs of its controller ---
    std::string productName() const override { return name(); }
    bool focusClientType(uint32_t& type) const override;
    void sendEventToFocusClient(Message& message) override { ControllerBase::sendEventToFocusClient(message); }
    // The driver device has no feature reports.
    bool readFeatureReport(uint8_t, std::span<uint8_t, kFeatureReportDataSize>) override { return false; }

    void resetPadDetector() override;

    PadControlImplementation& padControl() const { return *m_padControl; }

    // --- its two grey screens, whose one backlight is LED 57 ---
    Interfaces::LCDDisplay* getLCDDisplay() override { return &m_screens; }
    void stopDevice() override;
    // 'dsD': the screens' own formats; the other screen codes as every model answers them.
    bool handleDisplayMessage(uint64_t clientId, Message& request) override;
    // The LEDs zeroed and, while open, sent and the screens started again; the backlight kept for the next update.
    void refreshOutputs() override;

private:
    std::unique_ptr<PadControlImplementation> m_padControl;
    Outputs::GreyScreens m_screens{*this, [this] { return this->fx2Device().isOpened(); }};
};

class BrakkaMK2
    : public WithModelScreens<QHL2::BrakkaMK2::InterfaceImpl<BrakkaHIDController>, HIDDisplayImplementation> {
public:
    BrakkaMK2();
};

class BrakkaQuillMK1
    : public WithModelScreens<QHL2::BrakkaQuillMK1::InterfaceImpl<BrakkaHIDController>, HIDDisplayImplementation> {
public:
    BrakkaQuillMK1();
};

class BrakkaQuillMK2
    : public WithModelScreens<QHL2::BrakkaQuillMK2::InterfaceImpl<BrakkaHIDController>, HIDDisplayImplementation> {
public:
    BrakkaQuillMK2();
};

class BrakkaStudio
    : public WithModelScreens<QHL2::BrakkaStudio::InterfaceImpl<BrakkaHIDController>, BulkDisplayImplementation> {
public:
    BrakkaStudio();
};

class BrakkaRove : public ModelConstruction<ControllerDeviceProxy> {
public:
    BrakkaRove();
};

} // namespace OV::QHL2::SERVER
