#pragma once

// Tells a client which devices a hardware server has and when devices arrive or leave.

#include "OV/QHL2/HeldConnection.h"
#include "OV/QHL2/Message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OV::QHL2 {

class IPCConnection;

// A device as an arrival or removal notification names it.
struct DeviceRecord {
    uint32_t productId = 0;
};

// Called with the device and its instance name (UTF-8) on the subscription's receive thread.
using DeviceNotification = std::function<void(const DeviceRecord& device, const std::string& name)>;

class Subscription {
public:
    virtual ~Subscription() = default;
    virtual bool forwardMessage(Message& message) = 0;
    virtual bool handleMessage(uint64_t context, Message& message) = 0;
};

// The family a subscription asks for; 0xFFFF stands for all families.
template <uint32_t FamilyId> class SubscriptionImpl {
public:
    static constexpr uint32_t kFamilyId = FamilyId;
};

class AllFamiliesSubscription : public SubscriptionImpl<0xFFFF>, public Subscription {
public:
    // Subscribes at the given main port when it creates its own connection; absent: the hardware service's.
    explicit AllFamiliesSubscription(std::optional<std::string> mainPortName = std::nullopt);
    ~AllFamiliesSubscription() override;
    AllFamiliesSubscription(const AllFamiliesSubscription&) = delete;
    AllFamiliesSubscription& operator=(const AllFamiliesSubscription&) = delete;

    // Sends 'Du' over the given connection, or a new one; true when subscribed. Refused while subscribed.
    bool subscribe(uint32_t familyId, uint32_t applicationId, uint32_t clientType, DeviceNotification added,
                   DeviceNotification removed, std::shared_ptr<IPCConnection> connection = {});
    bool forwardMessage(Message& message) override;
    // Asks the server for one 'DN+' per present device of the subscribed families.
    bool requestDevices();
    // Sends 'D-', releases the connection and lets the callables go. When it returns, neither callable is running
    // on another thread nor called again (a connection that someone else still holds may go on receiving), so that
    // what they use may go; on the receive thread itself, inside a callable, it does not wait.
    void release();
    // 'DN+' and 'DN-' go to the added and removed callables.
    bool handleMessage(uint64_t context, Message& message) override;
    // The drop callback given to the connection.
    void onConnectionDropped(uint64_t value);

    bool isSubscribed() const;
    // The connection's last error code and its text; 0 and the empty text without a connection.
    uint32_t getLastError() const;
    std::string getErrorText() const;

private:
    // What the receive thread dispatches through, as a device proxy does. The connection's handler holds its own
    // reference, so that a notification that arrives after the subscription was released or destroyed, on a
    // connection held elsewhere, finds the gate closed instead of a freed subscription. The mutex is held for each
    // dispatch and while the callables change or the gate closes; it is recursive, because a callable may release or
    // destroy the subscription on the receive thread.
    struct DispatchGate {
        std::recursive_mutex mutex;
        DeviceNotification added;
        DeviceNotification removed;
        bool open = true;
    };
    // Lets the callables go once a dispatch that runs on another thread has ended.
    void closeGate(bool forGood);

    const std::optional<std::string> m_mainPortName;
    const std::shared_ptr<DispatchGate> m_gate = std::make_shared<DispatchGate>();
    // Last, so that it goes first: the receive thread stops before the rest of the subscription does.
    HeldConnection m_connection;
};

} // namespace OV::QHL2
