#pragma once

// What the agent's generic DAW and Mackie Control servers share beyond the DAW server base: they keep the id of
// their one connected client, forget it when the keyboard resets or drops it, count as active while they have it.

#include "OV/dawcontrol/DawControlServer.h"

#include <cstdint>

namespace OV::dawcontrol {

class ClientKeepingServer : public DawControlServer {
public:
    void clearClient() override { setClientId(0); }
    void removeClient(uint64_t clientId) override {
        if (this->clientId() == clientId) // only the stored client is forgotten
            setClientId(0);
    }
    bool hasClient() override { return clientId() != 0; }
    bool isActive() override { return clientId() != 0; }

protected:
    using DawControlServer::DawControlServer;
};

} // namespace OV::dawcontrol
