#pragma once

#include "OV/QHL2/SERVER/IPCServer.h"

namespace OV::VAR1 {

// Devicehost's IPC server: the hardware server with the service's version word.
class IPCServer : public QHL2::SERVER::IPCServer {
public:
    using QHL2::SERVER::IPCServer::IPCServer;
    ~IPCServer() override { stopBackgroundWork(); }
    uint32_t getVersion() override;
};

} // namespace OV::VAR1
