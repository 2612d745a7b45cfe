#pragma once

// The groove boxes on HID with a 4x4 pad matrix: a HID controller with a pad control, whose settings are the
// controller's device values and which is reset with the input state.

#include "clients/ControllerServices.h"
#include "controllers/HIDController.h"

#include <memory>

namespace OV::QHL2::SERVER {

class PadControlImplementation;

class BrakkaHIDController : public HIDController, public PadController, public PadDetectorOwner {
public:
    static constexpr float kPadFrameRate = 1500.0f;

    ~BrakkaHIDController() override;

    // The pad settings.
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    // Also resets the pad control (sensitivity back to its default) and its state.
    void resetInputState() override;
    bool handleLockMessage(uint64_t clientId, Message& request) override;

    // --- what the pad control needs of its controller ---
    std::string productName() const override { return name(); }
    bool focusClientType(uint32_t& type) const override;
    void sendEventToFocusClient(Message& message) override { ControllerBase::sendEventToFocusClient(message); }
    bool readFeatureReport(uint8_t reportId, std::span<uint8_t, kFeatureReportDataSize> data) override;

    void resetPadDetector() override;

    PadControlImplementation& padControl() const { return *m_padControl; }

protected:
    BrakkaHIDController(const ModelDescription& counts, std::string name, float padFrameRate = kPadFrameRate);

private:
    std::unique_ptr<PadControlImplementation> m_padControl;
};

} // namespace OV::QHL2::SERVER
