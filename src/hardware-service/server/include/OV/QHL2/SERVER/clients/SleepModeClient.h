#pragma once

// The in-service client "Sleep Mode": it holds the device's focus while no application does, and shows the model's
// sleep screen and LED pattern (each model's subclass draws its own; the base has the outputs sent again).

#include "OV/QHL2/SERVER/clients/ControllerServices.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <atomic>

namespace OV::QHL2::SERVER {

class SleepModeClient : public InternalClient {
public:
    static constexpr uint32_t kOwner = ClientCode::ServiceOwner;
    static constexpr uint32_t kClientCode = ClientCode::SleepSerial;
    static constexpr uint32_t kType = ClientCode::SleepType;
    static constexpr const char* kName = "Sleep Mode";

    // The controller is not owned; null is allowed (activate then does nothing).
    explicit SleepModeClient(InServiceController* controller);
    ~SleepModeClient() override;

    // 'CN' and 'DN' keep the focus and device flags and switch the sleep display on and off.
    void handleMessage(Message& message) override;
    // The base sends the model's outputs again.
    virtual void activate();
    virtual void deactivate();

    bool isConnected() const { return m_connected.load(); }
    bool isDevicePresent() const { return m_devicePresent.load(); }

protected:
    InServiceController* controller() const { return m_controller; }

private:
    InServiceController* const m_controller;
    std::atomic<bool> m_devicePresent{false};
    std::atomic<bool> m_connected{false};
};

} // namespace OV::QHL2::SERVER
