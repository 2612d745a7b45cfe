// The main port's requests: version and name queries, attach, subscribe, accessibility, device commands addressed
// to a device type, and forwarding to the service that owns a device type.

#include "OV/QHL2/SERVER/IPCServer.h"

#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/DeviceManager.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "core/LockOrder.h"
#include "core/ReplyHelpers.h"
#include "core/RequestText.h"
#include "core/ServerTrace.h"
#include "ipc/IPCConnection.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace OV::QHL2::SERVER {

namespace {

constexpr size_t kMaxNameBytes = AttachFrame::kMaxNameCount;
constexpr uint8_t kFirstUnknownProtocol = 4;

bool isTraceCommand(uint32_t code) {
    return ((code >> 16) & 0xFF) == 'T';
}

// The device commands a client may address to a device type on the main port.
bool isDeviceCommand(uint32_t code) {
    return code == makeCode('#', '#') || code == makeCode('#', '@') || code == Codes::SetTraceWord ||
           code == Codes::SetEventThreshold;
}

bool isKnownClientType(uint32_t type) {
    return type == FourCC::Primary || type == FourCC::MidiClient;
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The protocol checks of an attach or subscribe request; writes the error and answers false when refused.
bool acceptsProtocolAndType(Message& request) {
    if (request.version() == 0) {
        setErrorReply(request, ErrorCode::ObsoleteApi);
        return false;
    }
    if (request.version() >= kFirstUnknownProtocol) {
        setErrorReply(request, ErrorCode::UnsupportedApi);
        return false;
    }
    if (!isKnownClientType(request.word(AttachFrame::kClientTypeOffset))) {
        setErrorReply(request, ErrorCode::UnknownRole);
        return false;
    }
    return true;
}

// The name field of an attach request: UTF-16 when wide, else UTF-8; nothing when not terminated in the request.
std::optional<std::string> attachName(const Message& request, bool wide) {
    return wide ? receivedTextUTF16(request, AttachFrame::kNameOffset, kMaxNameBytes)
                : receivedText(request, AttachFrame::kNameOffset, kMaxNameBytes);
}

std::string formatted(const char* format, const std::string& a, unsigned number) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), number);
    return buffer;
}

} // namespace

uint32_t moduleVersionWord(std::string_view fileVersion) {
    uint32_t parts[3] = {};
    std::string_view rest = fileVersion;
    for (size_t index = 0; index < 3; ++index) {
        const char* const end = rest.data() + rest.size();
        const auto [next, error] = std::from_chars(rest.data(), end, parts[index]);
        if (error != std::errc() || (next != end && *next != '.') || (next == end && index < 2)) {
            return 0;
        }
        rest = next == end ? std::string_view() : std::string_view(next + 1, size_t(end - next - 1));
    }
    return parts[0] << 16 | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF);
}

uint32_t IPCServer::getVersion() {
    return m_module ? m_module->versionWord : kDefaultServerVersion;
}

std::string IPCServer::getName() {
    return m_module && !m_module->name.empty() ? m_module->name : std::string(kDefaultServerName);
}

bool IPCServer::isQuickRequest(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr || count < WordFrame::kWordSize) {
        return false;
    }
    const uint32_t id =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    const uint32_t code = codeOf(id);
    return code == Codes::ServiceVersion || code == Codes::ServiceName || code == Codes::DevicePresent;
}

bool IPCServer::dispatchRequest(uint64_t, Message& request, const std::string& boundText) {
    if (request.requestSize() < 4) {
        return false;
    }
    const uint32_t code = request.code();
    if (isDeviceCommand(code)) {
        return handleDeviceCommandOnMainPort(request);
    }
    const uint32_t deviceType = request.word(AttachFrame::kDeviceTypeOffset);
    std::string forwardPort;
    auto forwardPortOf = [&](uint32_t type) {
        if (!m_deviceManager->forwardPortOf(type, forwardPort)) {
            return false;
        }
        if (!forwardPort.empty() && !isForwardPortName(forwardPort)) {
            serverTrace(kTraceWarning, "Server", "%s: Ignored the forward port of device 0x%08X\n", type);
            return false;
        }
        if (!forwardPort.empty() && isOwnPortName(forwardPort)) {
            // A forward to this very server would come back here and forward again, each round holding a
            // request until the one-shot time-out.
            serverTrace(kTraceWarning, "Server",
                        "%s: Ignored the forward port %s of device 0x%08X, a port of this server\n",
                        forwardPort.c_str(), type);
            return false;
        }
        return true;
    };

    switch (code) {
    case Codes::AccessibilityAttach:
        connectAccessibilityClient(request);
        return true;

    case Codes::AttachDeviceV2:
        if (request.version() >= kProtocolVersion) {
            setErrorReply(request, ErrorCode::UnsupportedApi);
        } else if (const auto device = m_deviceManager->findDevice(request)) {
            connectClient(device, request, boundText);
        } else if (forwardPortOf(deviceType)) {
            if (!forwardPort.empty()) {
                request.setReply(AttachFrame::kReplyOffset, AttachFrame::kReplySize);
                Message::sendToNamedPort(request, forwardPort);
                serverTrace(kTraceInfo, "Server", "%s: Forwarded CONNECT request for device 0x%08X\n", deviceType);
            }
        } else {
            setErrorReply(request, ErrorCode::UnknownController);
            serverTrace(kTraceWarning, "Server", "%s: Invalid CONNECT request for device 0x%08X\n", deviceType);
        }
        return true;

    case Codes::AttachDevice:
        if (m_deviceManager->isOwnedDeviceType(deviceType)) {
            if (const auto device = m_deviceManager->findDevice(request)) {
                connectClient(device, request, boundText);
            } else {
                setErrorReply(request, ErrorCode::UnknownClientId);
            }
        } else if (forwardPortOf(deviceType)) {
            forwardRequest(request, forwardPort);
            serverTrace(kTraceInfo, "Server", "%s: Forwarded CONNECTID request for device 0x%08X\n", deviceType);
        } else {
            setErrorReply(request, ErrorCode::UnknownController);
            serverTrace(kTraceWarning, "Server", "%s: Invalid CONNECTID request for device 0x%08X\n", deviceType);
        }
        return true;

    case Codes::DevicePresent:
        request.setWord(WordFrame::kValueOffset, m_deviceManager->isOwnedDeviceType(deviceType) ? FourCC::True : 0);
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;

    case Codes::SubscribeArrivals:
        if (m_families.count(deviceType) != 0 || m_deviceManager->isOwnedDeviceType(deviceType)) {
            subscribeClient(request, boundText);
        } else if (forwardPortOf(deviceType)) {
            forwardRequest(request, forwardPort);
            serverTrace(kTraceInfo, "Server", "%s: Forwarded SUBSCRIBE request for device 0x%08X\n", deviceType);
        } else {
            setErrorReply(request, ErrorCode::UnknownController);
            serverTrace(kTraceWarning, "Server", "%s: Invalid SUBSCRIBE request for device 0x%08X\n", deviceType);
        }
        return true;

    case Codes::ServiceName:
        request.setReplyStringUTF8(getName());
        return true;

    case Codes::ServiceVersion:
        request.setWord(VersionFrame::kServiceVersionOffset, getVersion());
        if (request.version() >= kProtocolVersion) {
            request.setWord(VersionFrame::kProtocolOffset, kProtocolVersion);
            request.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
        } else {
            request.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kShortReplySize);
        }
        return true;

    default:
        return isTraceCommand(code) && handleTraceMessage(request);
    }
}

void IPCServer::setMainPortName(std::string name) {
    std::lock_guard lock(m_mainPortNameMutex);
    m_mainPortName = std::move(name);
}

bool IPCServer::isOwnPortName(const std::string& name) const {
    {
        std::lock_guard lock(m_mainPortNameMutex);
        if (name == m_mainPortName) {
            return true;
        }
    }
    // The pipes of the clients attached over pipes: their names begin with the client's port base name.
    LeveledLock<std::recursive_mutex> lock(m_tableMutex, kLockLevelClientTable);
    return std::any_of(m_clients.begin(), m_clients.end(), [&](const EntryPointer& entry) {
        return entry->attachedBy && entry->connection && name.starts_with(entry->connection->name());
    });
}

bool IPCServer::handleDeviceCommandOnMainPort(Message& request) {
    const uint32_t deviceType = request.word(AttachFrame::kDeviceTypeOffset);
    if (deviceType == 0 || !m_deviceManager->isOwnedDeviceType(deviceType)) {
        return true;
    }
    Message lookup;
    lookup.initAttachRequest(Codes::AttachDevice, deviceType, 0, FourCC::Primary);
    lookup.setName("Don't care");
    const std::shared_ptr<ControllerBase> device = m_deviceManager->findDevice(lookup);
    if (!device) {
        return true;
    }
    EntryPointer first;
    {
        LeveledLock<std::recursive_mutex> lock(m_tableMutex, kLockLevelClientTable);
        const auto found = std::find_if(m_clients.begin(), m_clients.end(), [&](const EntryPointer& entry) {
            return entry->kind == kDeviceClient && entry->device == device;
        });
        if (found != m_clients.end()) {
            first = *found;
        }
    }
    // Handled after unlocking: the controller takes its own locks, which come before the table's.
    if (first) {
        handleClientMessage(0, request, first);
    }
    return true;
}

bool IPCServer::refuseOverPeerLimit(Message& request) {
    const std::optional<PeerIdentity> peer = currentPeer();
    if (!peer) {
        return false; // the service's own clients
    }
    struct Held {
        size_t all = 0, ofUser = 0, ofProcess = 0;
    };
    Held clients;
    Held pending;
    const char* reached = nullptr;
    {
        LeveledLock<std::recursive_mutex> lock(m_tableMutex, kLockLevelClientTable);
        for (const EntryPointer& entry : m_clients) {
            if (!entry->attachedBy) {
                continue;
            }
            const bool ofUser = entry->attachedBy->uid == peer->uid;
            const bool ofProcess = ofUser && entry->attachedBy->pid == peer->pid;
            const bool unconfirmed = entry->connection && !entry->connection->isConnected();
            for (Held* held : {&clients, unconfirmed ? &pending : nullptr}) {
                if (held != nullptr) {
                    ++held->all;
                    held->ofUser += ofUser ? 1 : 0;
                    held->ofProcess += ofProcess ? 1 : 0;
                }
            }
        }
        const ClientLimits& limits = m_limits;
        if (pending.ofProcess >= limits.pendingPerProcess) {
            reached = "the pending clients of its process";
        } else if (pending.ofUser >= limits.pendingPerUser) {
            reached = "the pending clients of its user";
        } else if (pending.all >= limits.pendingAll) {
            reached = "all pending clients";
        } else if (clients.ofProcess >= limits.perProcess) {
            reached = "the clients of its process";
        } else if (clients.ofUser >= limits.perUser) {
            reached = "the clients of its user";
        } else if (clients.all >= limits.all) {
            reached = "all clients";
        }
        if (reached == nullptr) {
            m_refusingOverLimit = false;
            return false;
        }
        if (m_refusingOverLimit) {
            reached = nullptr; // one line for a run of refusals, not one per attach
        }
        m_refusingOverLimit = true;
    }
    if (reached != nullptr) {
        serverTrace(kTraceWarning, "Server",
                    "%s: Refused attaches of process %d (user %u): %s reached their limit (%lu clients, %lu pending)\n",
                    int(peer->pid), unsigned(peer->uid), reached, (unsigned long)clients.ofUser,
                    (unsigned long)pending.ofUser);
    }
    setReplyPortNames(request, "", "");
    return true;
}

bool IPCServer::openPipeClient(const EntryPointer& entry, const std::string& baseName, Message& request,
                               MessageHandler requestHandler, MessageHandler midiHandler, uint32_t bufferSize) {
    auto connection = std::make_shared<IPCConnection>(baseName, entry->attachedBy, m_hangupWatcher.get());
    connection->setDropFunction([this, weak = std::weak_ptr<ClientEntry>(entry)] {
        if (const EntryPointer live = weak.lock()) {
            onConnectionDropped(live);
        }
    });
    {
        LeveledLock<std::recursive_mutex> lock(m_tableMutex, kLockLevelClientTable);
        connection->setConnectTimeout(m_limits.connectTimeoutMs);
    }
    entry->connection = connection;
    if (!connection->openReceivePorts(request, std::move(requestHandler), std::move(midiHandler), bufferSize)) {
        entry->connection.reset();
        return false;
    }
    appendEntry(entry);
    return true;
}

void IPCServer::connectClient(const std::shared_ptr<ControllerBase>& device, Message& request, const std::string&) {
    if (!acceptsProtocolAndType(request)) {
        return;
    }
    const std::optional<std::string> devicePart = pipeNameIdentifier(withoutSpaces(device->name()));
    if (!devicePart || devicePart->empty()) {
        setErrorReply(request, ErrorCode::UnknownController);
        return;
    }
    const bool legacyAttach = request.code() == Codes::AttachDeviceV2;
    const std::optional<std::string> name = attachName(request, legacyAttach || request.version() < kProtocolVersion);
    std::optional<std::string> identifier;
    if (name && !legacyAttach) {
        identifier = pipeNameIdentifier(*name);
    }
    if (!name || (!legacyAttach && !identifier)) {
        setErrorReply(request, ErrorCode::UnknownRole);
        return;
    }

    if (refuseOverPeerLimit(request)) {
        return;
    }
    const EntryPointer entry =
        newEntry(kDeviceClient, request.word(AttachFrame::kOwnerOffset), request.word(AttachFrame::kClientTypeOffset));
    entry->device = device;
    const unsigned serial = entry->properties.serial;
    std::string baseName;
    if (legacyAttach) {
        entry->properties.name = *name;
        baseName = formatted("OVHW%s%04u", *devicePart, serial);
    } else {
        if (identifier->empty()) {
            identifier = formatted("Undefined%s%04u", "", ++m_unnamedCounter);
        }
        baseName = "OVHW" + *devicePart + "-" + formatted("%s%04u", *identifier, serial);
    }
    const MessageHandler handler = clientHandlerFor(entry);
    const bool midi = entry->properties.type == FourCC::MidiClient;
    if (!openPipeClient(entry, baseName, request, handler, midi ? handler : MessageHandler(),
                        device->requestBufferSize())) {
        return;
    }

    const std::string requestPipe = request.replySendPortName();
    const std::string notificationPipe = request.replyReceivePortName();
    if (legacyAttach) {
        serverTrace(kTraceInfo, "Server", "%s: connectClient: %s(0x%X) - %s %s\n", entry->properties.name.c_str(),
                    entry->properties.owner, requestPipe.c_str(), notificationPipe.c_str());
    } else {
        serverTrace(kTraceInfo, "Server", "%s: connectClientWithID: %s (0x%X) - %s %s\n", identifier->c_str(),
                    entry->properties.owner, requestPipe.c_str(), notificationPipe.c_str());
    }
    updateClients(device.get());
}

void IPCServer::subscribeClient(Message& request, const std::string&) {
    if (!acceptsProtocolAndType(request)) {
        return;
    }
    if (refuseOverPeerLimit(request)) {
        return;
    }
    const EntryPointer entry =
        newEntry(kSubscription, request.word(AttachFrame::kOwnerOffset), request.word(AttachFrame::kClientTypeOffset));
    entry->subscribedId = request.word(AttachFrame::kDeviceTypeOffset);
    char baseName[64];
    std::snprintf(baseName, sizeof baseName, "OVHWS%04X%04u", entry->subscribedId, entry->properties.serial);
    if (!openPipeClient(entry, baseName, request, subscriberHandlerFor(entry), MessageHandler(), 0)) {
        return;
    }
    serverTrace(kTraceInfo, "Server", "%s: subscribeClient: 0x%X - %s %s\n", entry->properties.owner,
                request.replySendPortName().c_str(), request.replyReceivePortName().c_str());
}

void IPCServer::connectAccessibilityClient(Message& request) {
    if (request.version() >= kFirstUnknownProtocol) {
        setErrorReply(request, ErrorCode::UnsupportedApi);
        return;
    }
    if (refuseOverPeerLimit(request)) {
        return;
    }
    const EntryPointer entry = newEntry(kAccessibilityClient, 0, FourCC::Primary);
    char baseName[64];
    std::snprintf(baseName, sizeof baseName, "OVHWS%04uAccessibility", entry->properties.serial);
    if (!openPipeClient(entry, baseName, request, subscriberHandlerFor(entry), MessageHandler(), 0)) {
        return;
    }
    serverTrace(kTraceInfo, "Server", "%s: connectAccessibilityClient: %s %s\n", request.replySendPortName().c_str(),
                request.replyReceivePortName().c_str());
}

bool IPCServer::forwardRequest(Message& request, const std::string& portName) {
    if (portName.empty()) {
        return false;
    }
    if (request.code() == Codes::AttachDevice && request.version() >= kProtocolVersion) {
        Message query(Codes::ServiceVersion);
        query.setRequestSize(WordFrame::kIdOnlySize);
        query.setReply(VersionFrame::kServiceVersionOffset, VersionFrame::kReplySize);
        query.setWord(VersionFrame::kProtocolOffset, kOldProtocolVersion);
        if (!Message::sendToNamedPort(query, portName)) {
            return false;
        }
        if (query.word(VersionFrame::kProtocolOffset) < kProtocolVersion) {
            const std::optional<std::string> name = receivedText(request, AttachFrame::kNameOffset, kMaxNameBytes);
            if (!name) {
                setErrorReply(request, ErrorCode::UnknownRole);
                return true;
            }
            Message converted;
            converted.initAttachRequest(Codes::AttachDevice, request.word(AttachFrame::kDeviceTypeOffset),
                                        request.word(AttachFrame::kOwnerOffset),
                                        request.word(AttachFrame::kClientTypeOffset));
            converted.setNameUTF16(*name);
            converted.setReply(AttachFrame::kReplyOffset, AttachFrame::kReplySize);
            if (!Message::sendToNamedPort(converted, portName)) {
                return false;
            }
            const uint32_t status = converted.replyStatus();
            if (status != FourCC::True) {
                setErrorReply(request, status);
                return true;
            }
            // The target's names, read only within its reply and only when terminated there.
            const uint32_t firstCount = converted.word(AttachFrame::kFirstNameCountOffset);
            const std::optional<std::string> first = boundedText(
                converted, AttachFrame::kFirstNameOffset, AttachFrame::kReplyEnd, AttachFrame::kMaxFirstNameCount);
            const std::optional<std::string> second =
                firstCount <= AttachFrame::kReplyEnd - AttachFrame::secondNameOffset(0)
                    ? boundedText(converted, AttachFrame::secondNameOffset(firstCount), AttachFrame::kReplyEnd,
                                  AttachFrame::kMaxSecondNameCount)
                    : std::nullopt;
            setReplyPortNames(request, first.value_or(std::string()), second.value_or(std::string()));
            return true;
        }
    }
    request.setReply(AttachFrame::kReplyOffset, AttachFrame::kReplySize);
    return Message::sendToNamedPort(request, portName);
}

} // namespace OV::QHL2::SERVER
