#include "OV/dawcontrol/hw/ControllerParts.h"

#include "OV/dawcontrol/hw/DormantDawServer.h"
#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/core/RequestWords.h"

#include <algorithm>
#include <utility>

namespace OV::dawcontrol::hw {

namespace {

constexpr std::size_t kButtonStateOffset = 4;
// An entry of 'lU': the LED in two bytes, a byte that is not read, the value.
constexpr uint64_t kListEntrySize = 4;
constexpr std::size_t kListValueByte = 3;

} // namespace

template <std::size_t Words> void HeldButtons<Words>::record(const QHL2::Message& event, uint32_t limit) {
    const std::size_t count = eventEntryCount(event);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const uint32_t button = eventControlId(event, entry);
        if (button >= limit || button >= kCapacity)
            continue;
        const bool pressed = event.byteAt(QHL2::EventFrame::kEntriesOffset +
                                          QHL2::EventFrame::kButtonEntrySize * entry + kButtonStateOffset) != 0;
        const uint64_t bit = uint64_t(1) << (button % 64);
        std::atomic<uint64_t>& word = m_words[button / 64];
        if (pressed)
            word.fetch_or(bit);
        else
            word.fetch_and(~bit);
    }
}

template class HeldButtons<1>;
template class HeldButtons<2>;

void forEachDawServer(const std::vector<DawControlServer*>& servers,
                      const std::function<void(DawControlServer&)>& function) {
    if (!function && !servers.empty())
        throw std::bad_function_call();
    for (DawControlServer* server : servers)
        function(*server);
}

DawServers::DawServers(const DawServerMaker& maker, IControllerHandle& handle) {
    if (maker)
        m_owned = maker(handle);
    else
        m_owned.push_back(std::make_unique<DormantDawServer>(handle));
    for (const std::unique_ptr<DawControlServer>& server : m_owned)
        m_listed.push_back(server.get());
}

DawServers::~DawServers() {
    // The list goes first; then the servers, the last listed first.
    m_listed.clear();
    while (!m_owned.empty())
        m_owned.pop_back();
}

void TickSubscription::subscribe(const TimerFactory& factory, std::function<void()> callback) {
    const std::lock_guard lock(m_lock);
    if (factory)
        m_holder = factory(std::move(callback));
}

void TickSubscription::drop() {
    const std::lock_guard lock(m_lock);
    m_holder = boost::any();
}

void setScreenBrightness(QHL2::Interfaces::LCDDisplay* display, uint32_t value) {
    if (display != nullptr)
        static_cast<void>(display->setBrightness(0, value)); // a screen that is away keeps its brightness
}

uint32_t screenBrightness(QHL2::Interfaces::LCDDisplay* display) {
    return display != nullptr ? display->getBrightness(0) : 0;
}

bool isClientLedMessage(uint32_t code) {
    return code == QHL2::makeCode('l', 'U') || code == QHL2::Codes::LEDUpdate;
}

bool clientLedCountFits(const QHL2::Message& request) {
    using QHL2::LEDFrame;
    if (!QHL2::SERVER::hasWord(request, LEDFrame::kCountOffset))
        return false;
    const uint64_t count = request.word(LEDFrame::kCountOffset);
    const std::size_t end = QHL2::SERVER::receivedEnd(request);
    const uint64_t present = end > LEDFrame::kBytesOffset ? end - LEDFrame::kBytesOffset : 0;
    return (request.code() == QHL2::Codes::LEDUpdate ? count : count * kListEntrySize) <= present;
}

bool forEachClientLed(const QHL2::Message& request, uint32_t ledCount,
                      const std::function<void(uint32_t led, uint8_t value)>& set) {
    using QHL2::LEDFrame;
    if (!isClientLedMessage(request.code()) || !clientLedCountFits(request))
        return false;
    const uint64_t count = request.word(LEDFrame::kCountOffset);
    if (request.code() == QHL2::Codes::LEDUpdate) {
        const uint64_t taken = std::min<uint64_t>(count, ledCount);
        for (uint32_t led = 0; led < taken; ++led)
            set(led, request.byteAt(LEDFrame::kBytesOffset + led));
        return true;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = LEDFrame::kBytesOffset + std::size_t(i * kListEntrySize);
        set(uint32_t(request.byteAt(entry)) | uint32_t(request.byteAt(entry + 1)) << 8,
            request.byteAt(entry + kListValueByte));
    }
    return true;
}

void sendValueNotice(QHL2::SERVER::ControllerBase& controller, uint64_t clientId, uint32_t valueId, uint32_t value) {
    QHL2::SERVER::ClientManager* const clients = controller.clientManager();
    if (clients == nullptr || clientId == 0)
        return;
    QHL2::Message notice(QHL2::Codes::ValueChangedU, QHL2::Message::kPayloadOffset + 8);
    notice.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
    notice.setReply(QHL2::Message::kPayloadOffset, 0);
    notice.setWord(QHL2::WordFrame::kSubjectOffset, valueId);
    notice.setWord(QHL2::WordFrame::kValueOffset, value);
    clients->sendToClients(&controller, notice, clientId, 0);
}

} // namespace OV::dawcontrol::hw
