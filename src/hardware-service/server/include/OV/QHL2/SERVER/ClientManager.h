#pragma once

// The client table as the controller models reach it. Every operation takes the client-table mutex itself (lock
// level 10000); a caller may hold a device-class or controller lock, but must not want one of those afterwards.
// Devices are named by their controller.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV::QHL2::SERVER {

class Connection;
class ControllerBase;

class ClientManager {
public:
    virtual ~ClientManager();

    // Appends an in-service client of the device.
    virtual void addInternalClient(const std::shared_ptr<ControllerBase>& device, const ClientProperties& properties,
                                   const std::shared_ptr<Connection>& connection) = 0;
    virtual void removeClientById(const ControllerBase* device, uint64_t clientId) = 0;
    // The id of the device's first client (in focus order) whose properties satisfy the predicate, 0 when none.
    // The predicate runs under the client-table mutex.
    virtual uint64_t findClient(const ControllerBase* device,
                                const std::function<bool(const ClientProperties&)>& predicate) = 0;
    virtual bool getClientProperties(const ControllerBase* device, uint64_t clientId, ClientProperties& properties) = 0;
    // Moves the client to the back (toBack) or the front of the focus order.
    virtual void moveClient(const ControllerBase* device, uint64_t clientId, bool toBack) = 0;
    // Sends to the device's connected clients: only to onlyId when it is not 0, never to exceptId.
    virtual void sendToClients(const ControllerBase* device, Message& message, uint64_t onlyId, uint64_t exceptId) = 0;
    // Tells the device's interested clients that its client list changed.
    virtual void updateClients(const ControllerBase* device) = 0;
    virtual void removeClientsOfDevice(const ControllerBase* device) = 0;
    // Delivers a 'DN+' or 'DN-' to the matching subscriptions.
    virtual void notifySubscribers(Message& message) = 0;
};

} // namespace OV::QHL2::SERVER
