#include "ipc/InternalClient.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::SERVER {

InternalClient::InternalClient(uint32_t owner, uint32_t clientCode, std::string name) {
    m_properties.owner = owner;
    m_properties.serial = clientCode;
    m_properties.type = FourCC::Primary;
    m_properties.name = std::move(name);
}

InternalClient::~InternalClient() = default;

void InternalClient::setSendToServer(SendToServer function) {
    std::lock_guard lock(m_sendMutex);
    m_sendToServer = std::move(function);
}

bool InternalClient::sendToServer(Message& request) const {
    SendToServer function;
    {
        std::lock_guard lock(m_sendMutex);
        function = m_sendToServer;
    }
    return function && function(request);
}

} // namespace OV::QHL2::SERVER
