#include "OV/QHL2/DeviceSubscription.h"

#include "OV/QHL2/HWLog.h"

#include <algorithm>
#include <utility>

namespace OV::QHL2 {

namespace {

constexpr const char* kSubscriptionChannel = "Subscription";
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kMaxNameCount = 512;

// The instance name of a 'DN+' or 'DN-': NUL-terminated from offset 28, UTF-8 from protocol 3 on and UTF-16
// before, never read past the bytes received.
std::string deviceName(const Message& message) {
    const std::size_t end =
        std::min<std::size_t>(Message::kIdOffset + std::size_t(message.requestSize()), message.recordSize());
    const std::size_t available = end > kNameOffset ? end - kNameOffset : 0;
    if (message.version() >= kProtocolVersion)
        return message.textAt(kNameOffset, std::min(available, kMaxNameCount));
    return message.textUTF16At(kNameOffset, std::min(available / 2, kMaxNameCount));
}

} // namespace

AllFamiliesSubscription::AllFamiliesSubscription(std::optional<std::string> mainPortName)
    : m_mainPortName(std::move(mainPortName)) {}

// The gate closes before the connection goes (it is the last member): a dispatch that runs ends first, and a message
// that the receive thread reads afterwards touches nothing of this subscription or of its callables.
AllFamiliesSubscription::~AllFamiliesSubscription() {
    closeGate(true);
}

void AllFamiliesSubscription::closeGate(bool forGood) {
    DeviceNotification added;
    DeviceNotification removed;
    {
        std::lock_guard lock(m_gate->mutex);
        if (forGood)
            m_gate->open = false;
        added = std::exchange(m_gate->added, nullptr);
        removed = std::exchange(m_gate->removed, nullptr);
    }
    // The callables go outside the gate: what they hold may itself wait for a dispatch.
}

bool AllFamiliesSubscription::isSubscribed() const {
    return m_connection.isLinked();
}

uint32_t AllFamiliesSubscription::getLastError() const {
    return m_connection.lastError();
}

std::string AllFamiliesSubscription::getErrorText() const {
    return m_connection.errorText();
}

bool AllFamiliesSubscription::subscribe(uint32_t familyId, uint32_t applicationId, uint32_t clientType,
                                        DeviceNotification added, DeviceNotification removed,
                                        std::shared_ptr<IPCConnection> connection) {
    if (isSubscribed())
        return false; // the callables and the connection given are released with the arguments

    Message request;
    request.initAttachRequest(Codes::SubscribeArrivals, familyId, applicationId, clientType);

    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->added = std::move(added);
        m_gate->removed = std::move(removed);
    }
    // The receive thread runs until m_connection goes, after the destructor has begun and rewritten the virtual
    // table pointer: it dispatches without reading that pointer, and only while the gate is open, which the
    // destructor closes.
    return m_connection.link(
        std::move(connection), m_mainPortName.value_or(std::string()), request,
        [gate = m_gate, this](uint64_t context, Message& message) {
            std::lock_guard lock(gate->mutex);
            return gate->open && AllFamiliesSubscription::handleMessage(context, message);
        },
        [this](uint64_t value) { onConnectionDropped(value); }, false);
}

bool AllFamiliesSubscription::forwardMessage(Message& message) {
    return m_connection.send(message);
}

bool AllFamiliesSubscription::requestDevices() {
    Message message(Codes::RequestDevices);
    message.setRequestSize(4);
    message.setReply(Message::kPayloadOffset, 0);
    return forwardMessage(message);
}

void AllFamiliesSubscription::release() {
    Message message(Codes::Detach);
    message.setRequestSize(4);
    message.setReply(Message::kPayloadOffset, 0);
    forwardMessage(message);
    m_connection.release();
    // A connection held elsewhere goes on receiving: nothing of it reaches the callables any more.
    closeGate(false);
}

bool AllFamiliesSubscription::handleMessage(uint64_t, Message& message) {
    if (message.requestSize() < 4 || message.recordSize() < Message::kPayloadOffset)
        return false;
    const uint32_t code = message.code();
    if (code != Codes::DeviceAdded && code != Codes::DeviceRemoved)
        return false;
    // Held through the call, so that release and the destructor wait for it; the copy lets a callable release the
    // subscription, which lets go of the callables, while it runs.
    std::lock_guard lock(m_gate->mutex);
    const DeviceNotification notify = code == Codes::DeviceAdded ? m_gate->added : m_gate->removed;
    if (!notify)
        return false;
    if (message.requestSize() < 12 || message.recordSize() < 24) {
        if (isLogEnabled(kLogWarning, kSubscriptionChannel))
            logPrint(kLogWarning, "%s: Device notification of %u bytes is too short, dropped\n", kSubscriptionChannel,
                     message.requestSize());
        return false;
    }
    notify(DeviceRecord{message.word(StringFrame::kDeviceTypeOffset)}, deviceName(message));
    return true;
}

void AllFamiliesSubscription::onConnectionDropped(uint64_t) {
    if (isLogEnabled(kLogWarning, kSubscriptionChannel))
        logPrint(kLogWarning, "%s: Connection dropped\n", kSubscriptionChannel);
    m_connection.release();
}

} // namespace OV::QHL2
