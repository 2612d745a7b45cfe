#pragma once

// What the IPC server needs of a controller model: its name, the request-buffer size of its clients' pipes,
// whether its device is present, and the handlers for its clients' requests and property changes. Every model
// derives from it; the base answers the four diagnostic '#' requests.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OV::QHL2::SERVER {

class ControllerBase {
public:
    virtual ~ControllerBase();
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    // The model's name, as it appears (without spaces) in its clients' pipe names.
    const std::string& name() const { return m_name; }
    // The largest request its clients send; the minimum buffer of each client's request pipe.
    uint32_t requestBufferSize() const { return m_requestBufferSize; }
    bool isDevicePresent() const { return m_devicePresent.load(); }

    // A request of a device client that the server passes on; writes the reply into the request and answers
    // whether it was handled. The base handles '#g?', '#gI', '#s?' and '#sI' and nothing else.
    virtual bool handleClientMessage(uint64_t clientId, Message& request);
    // A device client of this controller was removed.
    virtual void onClientRemoved(uint64_t clientId);
    // A device client changed its properties.
    virtual void onClientPropertiesChanged(uint64_t clientId, const ClientProperties& properties);
    // The device's serial-number text; false when it cannot be read.
    virtual bool getSerialString(std::string& serial) const;

protected:
    ControllerBase(std::string name, uint32_t requestBufferSize);
    void setDevicePresent(bool present) { m_devicePresent.store(present); }

private:
    const std::string m_name;
    const uint32_t m_requestBufferSize;
    std::atomic<bool> m_devicePresent{false};
    std::atomic<uint32_t> m_diagnosticValue{0};
    std::atomic<float> m_diagnosticLevel{5.0f};
};

} // namespace OV::QHL2::SERVER
