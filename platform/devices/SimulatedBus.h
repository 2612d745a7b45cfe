#pragma once

// The simulated device bus: a device backend whose devices are made in-process (tests plug SimulatedDevice
// objects) or by device creators over the bus socket (the ovsim tool). A device created over the socket leaves
// when its creator unplugs it or its connection ends. The socket accepts only this process's user or root.

#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DriverInterfaceHandle.h"
#include "platform/devices/SimulatedDevice.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OV::Platform {

class SimulatedBus : public DeviceBackend {
public:
    SimulatedBus();
    ~SimulatedBus() override;
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    // Plugs an in-process device; false when its path is taken. Its path is made from its ids when empty.
    bool plug(const std::shared_ptr<SimulatedDevice>& device);
    // Unplugs the device of that path (any case); false when none is there.
    bool unplug(std::string_view path);

    // Starts accepting device creators on the socket at path. Answers the listener's result.
    PipeResult listen(const std::string& socketPath);
    // Stops accepting, ends every creator's connection (their devices leave) and joins the threads.
    void stopListening();
    size_t creatorCount() const;

    std::vector<std::string> listInterfaces(std::string_view interfaceClass) override;
    std::unique_ptr<DeviceHandle> open(std::string_view path) override;

    // Internal parts, public for the source file's helpers.
    struct Node;
    class Creator;
    std::shared_ptr<Node> findNode(const std::string& path) const;

protected:
    void listenersChanged(bool any) override;

private:
    // Devices of creators are announced on the bus's notification thread, so that listeners may talk to them:
    // their answers come in on the creator's thread.
    bool addNode(const std::shared_ptr<Node>& node, bool queued = false);
    void removeNode(const std::string& path, bool queued = false);
    void post(DeviceInterfaceEvent event);
    void notifyLoop();
    void acceptLoop();
    // A creator's connection ended: the notification thread joins it and frees its connection.
    void creatorFinished();
    void reapCreators(bool all);

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Node>> m_nodes; // by lower-case path

    PipeListener m_listener;
    StopEvent m_stop;
    OwnedThread m_acceptThread;
    mutable std::mutex m_creatorMutex;
    std::list<std::unique_ptr<Creator>> m_creators;

    std::mutex m_noticeMutex;
    std::condition_variable m_noticeChanged;
    std::deque<DeviceInterfaceEvent> m_notices;
    bool m_noticeStop = false;
    bool m_creatorsToReap = false;
    OwnedThread m_noticeThread;

    // The user-space drivers' interfaces, listed beside the simulated devices.
    DriverInterfaces m_driverInterfaces;
};

} // namespace OV::Platform
