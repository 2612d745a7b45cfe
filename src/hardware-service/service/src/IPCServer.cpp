/*
 * Gives the IPC server this service's own version number, kServiceVersion.
 */
#include "OV/VAR1/IPCServer.h"

#include "OV/VAR1/ServiceIdentity.h"

namespace OV::VAR1 {

uint32_t IPCServer::getVersion() {
    return kServiceVersion;
}

} // namespace OV::VAR1
