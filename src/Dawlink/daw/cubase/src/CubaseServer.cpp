/*
 * Takes the DAW port's MIDI frames for Cubase and manages the one client that answers them.
 * Commands 0 and 1 connect and remove the client on the keyboard; a later command goes to the
 * handler set through setCommandHandler and is refused while none is set. The handler, its owner
 * and the connect and disconnect steps share m_serverLock.
 */
#include "OV/dawcontrol/cubase/CubaseServer.h"

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/cubase/CubaseClient.h"

#include <memory>
#include <mutex>
#include <utility>

namespace OV::dawcontrol::cubase {

namespace {

bool isCubaseClient(const QHL2::SERVER::ClientProperties& properties) {
    return properties.owner == CubaseClient::kAppId;
}

} // namespace

CubaseServer::CubaseServer(IControllerHandle& handle) : DawControlServer(handle) {}

CubaseServer::~CubaseServer() {
    const std::lock_guard hold(m_serverLock);
    m_commandHandler = nullptr;
    m_handlerOwner = nullptr;
}

void CubaseServer::disconnect() {
    disconnectProcedure();
}

void CubaseServer::removeClient(uint64_t clientId) {
    if (clientId != 0 && this->clientId() == clientId)
        setClientId(0);
}

// The result tells whether the frame was taken. Without a handler command 3 gives false, while 0
// and 1 give true even when there is nothing to connect or remove.
bool CubaseServer::onMidiFromDaw(std::span<const uint8_t> bytes) {
    const std::optional<SysexMessage> message = decodeSysexMessage(bytes);
    if (!message)
        return false;
    switch (message->command) {
    case kConnectCommand:
        connectProcedure();
        return true;
    case kDisconnectCommand:
        disconnectProcedure();
        return true;
    default:
        break;
    }
    if (message->command > kLastCommand)
        return false;
    // Under the server lock, so that the client cannot go while its handler runs.
    const std::lock_guard hold(m_serverLock);
    if (!m_commandHandler)
        return false;
    m_commandHandler(*message);
    return true;
}

uint64_t CubaseServer::registerClient() {
    return controllerHandle().findClientId(&isCubaseClient);
}

void CubaseServer::setCommandHandler(const void* owner, CommandHandler handler) {
    const std::lock_guard hold(m_serverLock);
    m_handlerOwner = owner;
    m_commandHandler = std::move(handler);
}

// Clears the handler only for the owner that set it: a late drop by an old owner must not silence
// the handler a newer one has set since.
void CubaseServer::dropCommandHandler(const void* owner) {
    const std::lock_guard hold(m_serverLock);
    if (m_handlerOwner != owner)
        return;
    m_handlerOwner = nullptr;
    m_commandHandler = nullptr;
}

void CubaseServer::connectProcedure() {
    const std::lock_guard hold(m_serverLock);
    // A client that exists stays: a second one would double the LED writer and the mixer page.
    if (registerClient() == 0) {
        auto client = std::make_shared<CubaseClient>(*this, controllerHandle().controllerType());
        controllerHandle().setDawClient(std::move(client));
    }
    connectClient();
}

void CubaseServer::disconnectProcedure() {
    const std::lock_guard hold(m_serverLock);
    // Asks the keyboard again instead of using the stored id, so a second disconnect finds 0 and
    // changes nothing.
    const uint64_t found = registerClient();
    if (found == 0)
        return;
    m_commandHandler = nullptr;
    m_handlerOwner = nullptr;
    controllerHandle().removeClient(found);
}

} // namespace OV::dawcontrol::cubase
