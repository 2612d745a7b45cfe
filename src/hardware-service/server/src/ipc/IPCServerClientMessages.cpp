// The requests a client sends on its own request pipe (or in-process connection): keep-alive, confirmation,
// properties, the device's client list and detach; everything else goes to the client's controller.

#include "OV/QHL2/SERVER/IPCServer.h"

#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/DeviceManager.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/Timestamp.h"
#include "core/LockOrder.h"
#include "core/ReplyHelpers.h"
#include "core/RequestText.h"
#include "core/ServerTrace.h"
#include "ipc/PeerRights.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kClientListLog = makeCode('#', '#');
constexpr uint32_t kPingAll = makeCode('#', '@');
constexpr uint32_t kGetSerial = makeCode('I', 'g', 'I');
constexpr uint32_t kGetTransport = makeCode('I', 'g', 'T');
constexpr uint32_t kSetTransport = makeCode('I', 's', 'T');
constexpr uint32_t kClientUpdates = makeCode('c', 'u');
constexpr uint32_t kClientSerialByIndex = makeCode('c', 'g', 'I');
constexpr uint32_t kClientTransportBySerial = makeCode('c', 'g', 'T');
constexpr uint32_t kNoTransport = 0xFFFFFFFF;

bool isTraceCommand(uint32_t code) {
    return ((code >> 16) & 0xFF) == 'T';
}

void setWordReply(Message& request, size_t offset, uint32_t value) {
    request.setWord(offset, value);
    request.setReply(uint32_t(offset), WordFrame::kWordSize);
}

Message keepAlive() {
    Message ping(Codes::PingRequest);
    ping.setRequestSize(PingFrame::kRequestSize);
    ping.setReply(Message::kPayloadOffset, 0);
    ping.setTimestamp(Timestamp::now());
    return ping;
}

// The client's name in a request's string field: UTF-16 below protocol 3; nothing when not terminated.
std::optional<std::string> requestName(const Message& request) {
    return request.version() < kProtocolVersion
               ? receivedTextUTF16(request, Message::kStringOffset, Message::kMaxStringCount)
               : receivedText(request, Message::kStringOffset, Message::kMaxStringCount);
}

} // namespace

void IPCServer::handleDisconnect(const EntryPointer& entry) {
    removeClient(entry);
}

void IPCServer::answerPing(const EntryPointer& entry, const Message& ping) {
    Message answer = Message::newPingAnswer(ping);
    if (const std::shared_ptr<Connection> connection = connectionOf(entry)) {
        connection->send(answer);
    }
}

void IPCServer::logPing(const EntryPointer& entry, const Message& answer) {
    if (!TraceSettings::instance().isEnabled(kTraceInfo, "Debug")) {
        return;
    }
    std::string duration;
    Timestamp::formatDuration(Timestamp::now() - answer.timestamp(), duration, Timestamp::Automatic, 2);
    const std::shared_ptr<Connection> connection = connectionOf(entry);
    serverLogPrint(kTraceInfo, "%s: Ping on %s took %s\n", "Debug", connection ? connection->name().c_str() : "",
                   duration.c_str());
}

bool IPCServer::confirmConnection(Message& request, const EntryPointer& entry, bool deviceClient) {
    const std::shared_ptr<Connection> connection = connectionOf(entry);
    if (!connection || !connection->connect(request, dropHandlerFor(entry))) {
        return false;
    }
    if (deviceClient) {
        serverTrace(kTraceInfo, "Server", "%s: Connection to %s established\n", connection->name().c_str());
        Message state(Codes::DeviceState);
        state.setRequestSize(WordFrame::kSubjectSize);
        state.setReply(Message::kPayloadOffset, 0);
        state.setWord(WordFrame::kSubjectOffset, entry->device && entry->device->isDevicePresent() ? FourCC::True : 0);
        connection->send(state);
    } else {
        serverTrace(kTraceInfo, "Server", "%s: Connection (MCS) to %s established\n", connection->name().c_str());
    }
    return true;
}

void IPCServer::sendDeviceList(const EntryPointer& entry) {
    const std::shared_ptr<Connection> connection = connectionOf(entry);
    if (!connection) {
        return;
    }
    const auto family = m_families.find(entry->subscribedId);
    if (family == m_families.end()) {
        m_deviceManager->forEachDeviceOfType(entry->subscribedId, *connection);
        return;
    }
    for (const uint32_t deviceType : family->second) {
        m_deviceManager->forEachDeviceOfType(deviceType, *connection);
    }
}

bool IPCServer::handleSessionRequest(Message& request, const EntryPointer& entry, bool deviceClient) {
    switch (request.code()) {
    case Codes::PingAnswer:
        logPing(entry, request);
        return true;
    case Codes::PingRequest:
        answerPing(entry, request);
        return true;
    case Codes::ConfirmConnection:
        return confirmConnection(request, entry, deviceClient);
    case Codes::Detach:
        handleDisconnect(entry);
        return true;
    default:
        return false;
    }
}

bool IPCServer::mayActFor(const EntryPointer& entry) const {
    if (currentPeerMayActFor(entry->attachedBy)) {
        return true;
    }
    const std::optional<PeerIdentity> peer = currentPeer();
    serverTrace(kTraceWarning, "Server", "%s: Refused a request of user %u for client 0x%016llX\n",
                peer ? unsigned(peer->uid) : 0u, (unsigned long long)entry->clientId);
    return false;
}

bool IPCServer::mayActForClientNumber(const ControllerBase* device, uint32_t clientNumber) const {
    EntryPointer target;
    {
        LeveledLock<std::recursive_mutex> lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& client : m_clients) {
            if (client->kind == kDeviceClient && client->device.get() == device &&
                client->properties.serial == clientNumber) {
                target = client;
                break;
            }
        }
    }
    // A number that names no client of the device selects nothing; the controller answers that itself.
    return !target || mayActFor(target);
}

bool IPCServer::handleClientMessage(uint64_t, Message& request, const EntryPointer& entry) {
    if (request.requestSize() < 4 || !mayActFor(entry)) {
        return false;
    }
    const ControllerBase* device = entry->device.get();
    const uint32_t code = request.code();
    switch (code) {
    case kClientListLog:
        if (device && TraceSettings::instance().isEnabled(kTraceInfo, "Debug")) {
            serverLogPrint(kTraceInfo, "%s: %s client list:\n", "Debug", device->name().c_str());
            forEachEntryOfDevice(device, [this](const EntryPointer& client) {
                const ClientProperties properties = propertiesOf(client);
                const std::shared_ptr<Connection> connection = connectionOf(client);
                serverLogPrint(kTraceInfo, "%s: %s(0x%X) - %s\n", "Debug", properties.name.c_str(), properties.owner,
                               connection ? connection->name().c_str() : "");
            });
        }
        return true;

    case kPingAll:
        forEachEntryOfDevice(device, [this](const EntryPointer& client) {
            if (const std::shared_ptr<Connection> connection = connectionOf(client)) {
                Message ping = keepAlive();
                connection->send(ping);
            }
        });
        return true;

    case Codes::SetTraceWord:
    case Codes::SetEventThreshold:
        forEachEntryOfDevice(device, [this, &request](const EntryPointer& client) {
            if (const std::shared_ptr<Connection> connection = connectionOf(client)) {
                Message copy = request;
                connection->send(copy);
            }
        });
        return entry->device && entry->device->handleClientMessage(entry->clientId, request);

    case Codes::PingAnswer:
    case Codes::PingRequest:
    case Codes::ConfirmConnection:
    case Codes::Detach:
        return handleSessionRequest(request, entry, true);

    case kGetSerial:
        setWordReply(request, WordFrame::kSubjectOffset, propertiesOf(entry).serial);
        return true;

    case kGetTransport:
        setWordReply(request, WordFrame::kSubjectOffset, propertiesOf(entry).transport);
        return true;

    case Codes::ClientName: {
        const std::optional<std::string> name = requestName(request);
        if (name && !name->empty()) {
            changeProperties(entry, [&](ClientProperties& properties) { properties.name = *name; });
            updateClients(device);
        }
        return true;
    }

    case kSetTransport:
        if (request.word(WordFrame::kSubjectOffset) <= 1) {
            changeProperties(entry, [&](ClientProperties& properties) {
                properties.transport = request.word(WordFrame::kSubjectOffset);
            });
        }
        return true;

    case Codes::MidiUsage:
        changeProperties(entry, [&](ClientProperties& properties) {
            properties.flags = (properties.flags & ~kClientFlagMidiUsageMask) |
                               (request.word(WordFrame::kSubjectOffset) & kClientFlagMidiUsageMask);
        });
        return true;

    case kClientUpdates:
        changeProperties(entry, [&](ClientProperties& properties) {
            if (request.word(WordFrame::kSubjectOffset) == FourCC::True) {
                properties.flags |= kClientFlagWantsUpdates;
            } else {
                properties.flags &= ~kClientFlagWantsUpdates;
            }
        });
        return true;

    case Codes::ServiceName:
    case Codes::ServiceVersion:
        return dispatchRequest(0, request, "IPC");

    case kClientSerialByIndex: {
        uint32_t skip = request.word(WordFrame::kSubjectOffset);
        uint32_t serial = 0;
        findClient(device, [&](const ClientProperties& properties) {
            if (skip == 0) {
                serial = properties.serial;
                return true;
            }
            --skip;
            return false;
        });
        setWordReply(request, WordFrame::kValueOffset, serial);
        return true;
    }

    case Codes::ClientNameByIndex: {
        const uint32_t serial = request.word(WordFrame::kSubjectOffset);
        std::string name;
        findClient(device, [&](const ClientProperties& properties) {
            if (properties.serial != serial) {
                return false;
            }
            name = properties.name;
            return true;
        });
        if (request.version() < kProtocolVersion) {
            setReplyWideString(request, name);
        } else {
            request.setReplyStringUTF8(name);
        }
        return true;
    }

    case kClientTransportBySerial: {
        const uint32_t serial = request.word(WordFrame::kSubjectOffset);
        uint32_t transport = kNoTransport;
        findClient(device, [&](const ClientProperties& properties) {
            if (properties.serial != serial) {
                return false;
            }
            transport = properties.transport;
            return true;
        });
        setWordReply(request, WordFrame::kValueOffset, transport);
        return true;
    }

    case Codes::SetValueU:
        // Selecting the focus client by its number moves the focus to another client: the sender must be allowed
        // to act for that client, as for its own requests.
        if (request.requestSize() >= WordFrame::kSubjectValueSize &&
            request.word(WordFrame::kSubjectOffset) == FourCC::AtClients &&
            !mayActForClientNumber(device, request.word(WordFrame::kValueOffset))) {
            return false;
        }
        break;

    case Codes::GetValueU:
        if (request.word(WordFrame::kSubjectOffset) == FourCC::ClientCount) {
            uint32_t count = 0;
            findClient(device, [&](const ClientProperties&) {
                ++count;
                return false;
            });
            setWordReply(request, WordFrame::kValueOffset, count);
            return true;
        }
        break;

    default:
        if (isTraceCommand(code)) {
            return handleTraceMessage(request);
        }
        break;
    }
    return entry->device && entry->device->handleClientMessage(entry->clientId, request);
}

bool IPCServer::handleSubscriberMessage(uint64_t, Message& request, const EntryPointer& entry) {
    if (request.requestSize() < 4 || !mayActFor(entry)) {
        return false;
    }
    const uint32_t code = request.code();
    switch (code) {
    case Codes::PingAnswer:
    case Codes::PingRequest:
    case Codes::ConfirmConnection:
    case Codes::Detach:
        return handleSessionRequest(request, entry, false);
    case Codes::RequestDevices:
        sendDeviceList(entry);
        return true;
    case Codes::ServiceVersion:
        return dispatchRequest(0, request, "IPC");
    default:
        return isTraceCommand(code) && handleTraceMessage(request);
    }
}

} // namespace OV::QHL2::SERVER
