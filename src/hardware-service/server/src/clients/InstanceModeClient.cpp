#include "clients/InstanceModeClient.h"

#include "OV/QHL2/MessageViews.h"

#include <map>
#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kClientSerialByIndex = makeCode('c', 'g', 'I');
constexpr std::array<std::string_view, 3> kInServiceNames = {"Instance", "MIDI Mapping", "Sleep Mode"};

bool isInServiceName(std::string_view name) {
    for (const std::string_view inService : kInServiceNames) {
        if (name == inService) {
            return true;
        }
    }
    return false;
}

// A word question to the server: the subject at 16, the answer at 20.
bool askWord(const InternalClient& client, uint32_t code, uint32_t subject, uint32_t& answer) {
    Message request(code);
    request.setRequestSize(WordFrame::kSubjectSize);
    request.setWord(WordFrame::kSubjectOffset, subject);
    request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    if (!client.sendToServer(request)) {
        return false;
    }
    answer = request.word(WordFrame::kValueOffset);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

InstanceModeClient::UpdateThread::UpdateThread(InstanceModeClient& client) : m_client(client) {}

InstanceModeClient::UpdateThread::~UpdateThread() {
    setRunning(false);
}

void InstanceModeClient::UpdateThread::selectInstance(uint32_t, bool pressed) {
    if (!pressed) {
        return;
    }
    uint32_t serial = 0;
    {
        std::lock_guard lock(m_listMutex);
        if (m_list.cursor >= m_list.count) {
            return; // no row to pick
        }
        serial = m_serials[m_list.cursor];
    }
    Message request(Codes::SetValueU);
    request.setRequestSize(WordFrame::kSubjectValueSize);
    request.setReply(WordFrame::kSubjectOffset, 0);
    request.setWord(WordFrame::kSubjectOffset, FourCC::AtClients);
    request.setWord(WordFrame::kValueOffset, serial);
    m_client.sendToServer(request);
    {
        std::lock_guard lock(m_listMutex);
        m_list.selected = m_list.cursor;
    }
    requestRedraw();
}

void InstanceModeClient::UpdateThread::scrollInstancesBy(float value) {
    bool moved = false;
    {
        std::lock_guard lock(m_listMutex);
        moved = m_list.scrollBy(value);
    }
    if (moved) {
        requestRedraw();
    }
}

void InstanceModeClient::UpdateThread::scrollInstancesBySteps(int32_t steps) {
    bool moved = false;
    {
        std::lock_guard lock(m_listMutex);
        moved = m_list.scrollByRows(steps);
    }
    if (moved) {
        requestRedraw();
    }
}

void InstanceModeClient::UpdateThread::resetList(const std::vector<std::pair<uint32_t, std::string>>& rows,
                                                 uint32_t markedSerial) {
    {
        std::lock_guard lock(m_listMutex);
        m_list.clear();
        m_serials.fill(0);
        m_list.selected = kNoMarkedRow;
        for (const auto& [serial, name] : rows) {
            const uint32_t row = m_list.count;
            if (!m_list.add(name)) {
                break; // the list is full
            }
            m_serials[row] = serial;
            if (serial == markedSerial) {
                m_list.selected = row;
            }
        }
        m_list.placeCursor(0);
        m_list.top = 0;
    }
    onListReset();
    requestRedraw();
}

void InstanceModeClient::UpdateThread::setVisibleRows(uint32_t rows) {
    std::lock_guard lock(m_listMutex);
    m_list.visibleRows = rows;
}

void InstanceModeClient::UpdateThread::withList(const ListVisitor& visitor) const {
    std::lock_guard lock(m_listMutex);
    visitor(m_list, std::span<const uint32_t>(m_serials.data(), m_list.count));
}

void InstanceModeClient::UpdateThread::requestRedraw() {
    m_redraw.store(true);
    requestUpdate(0);
    wake();
}

void InstanceModeClient::UpdateThread::onThreadStart() {
    m_redraw.store(true);
}

void InstanceModeClient::UpdateThread::handleRequest(uint32_t) {
    if (!m_redraw.exchange(false)) {
        return;
    }
    std::lock_guard lock(m_listMutex);
    drawPage(m_list, std::span<const uint32_t>(m_serials.data(), m_list.count));
}

void InstanceModeClient::UpdateThread::drawPage(const DisplayList&, std::span<const uint32_t>) {}

// ---------------------------------------------------------------------------------------------------------------

InstanceModeClient::InstanceModeClient(std::weak_ptr<InServiceController> controller,
                                       std::function<std::unique_ptr<UpdateThread>(InstanceModeClient&)> makeThread)
    : InternalClient(kOwner, kClientCode, kName), m_controller(std::move(controller)),
      m_updateThread(makeThread ? makeThread(*this) : std::make_unique<UpdateThread>(*this)) {
    m_properties.type = kType;
}

InstanceModeClient::~InstanceModeClient() {
    m_updateThread->setRunning(false);
}

void InstanceModeClient::handleMessage(Message& message) {
    const uint32_t code = message.code();
    switch (code) {
    case Codes::FocusState:
    case Codes::DeviceState: {
        const bool on = message.isTrue();
        (code == Codes::FocusState ? m_connected : m_devicePresent).store(on);
        const bool otherOn = (code == Codes::FocusState ? m_devicePresent : m_connected).load();
        if (otherOn) {
            on ? activate() : deactivate();
        }
        break;
    }
    case Codes::ValueChangedU:
        if (message.word(WordFrame::kSubjectOffset) == kListKey &&
            message.word(WordFrame::kValueOffset) == kListChanged) {
            refreshInstances();
            if (m_connected.load() && m_devicePresent.load()) {
                m_updateThread->wake();
            }
        }
        break;
    case Codes::ButtonEvents: {
        const size_t count = EventFrame::usableCount(message, EventFrame::kButtonEntrySize);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = EventFrame::kEntriesOffset + i * EventFrame::kButtonEntrySize;
            m_updateThread->selectInstance(message.word(entry), message.byteAt(entry + 4) != 0);
        }
        break;
    }
    case Codes::EncoderEvents: {
        const size_t count = EventFrame::usableCount(message, EventFrame::kEncoderEntrySize);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = EventFrame::kEntriesOffset + i * EventFrame::kEncoderEntrySize;
            m_updateThread->scrollInstancesBy(message.floatAt(entry + 4));
        }
        break;
    }
    case Codes::WheelEvents: {
        const size_t count = EventFrame::usableCount(message, EventFrame::kWheelEntrySize);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = EventFrame::kEntriesOffset + i * EventFrame::kWheelEntrySize;
            m_updateThread->scrollInstancesBySteps(int32_t(message.word(entry + 4)));
        }
        break;
    }
    default:
        break;
    }
}

void InstanceModeClient::activate() {
    refreshInstances();
    m_updateThread->setRunning(true);
    m_updateThread->requestRedraw();
}

void InstanceModeClient::deactivate() {
    m_updateThread->setRunning(false);
}

void InstanceModeClient::refreshInstances() {
    m_updateThread->resetList({}, 0);
    uint32_t count = 0;
    if (!askWord(*this, Codes::GetValueU, FourCC::ClientCount, count)) {
        return;
    }
    uint32_t focusSerial = 0;
    const std::shared_ptr<InServiceController> controller = m_controller.lock();
    if (controller == nullptr || !controller->getValueU(FourCC::AtClients, focusSerial)) {
        focusSerial = 0;
    }
    std::map<uint32_t, std::string> applications; // by serial; a repeated serial keeps its first name
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t serial = 0;
        if (!askWord(*this, kClientSerialByIndex, index, serial)) {
            continue;
        }
        Message nameRequest;
        nameRequest.initReplyString(Codes::ClientNameByIndex);
        nameRequest.setRequestSize(WordFrame::kSubjectSize);
        nameRequest.setWord(WordFrame::kSubjectOffset, serial);
        if (!sendToServer(nameRequest)) {
            continue;
        }
        const std::string name = nameRequest.stringField();
        if (!isInServiceName(name)) {
            applications.emplace(serial, name);
        }
    }
    std::vector<std::pair<uint32_t, std::string>> rows(applications.begin(), applications.end());
    m_updateThread->resetList(rows, focusSerial);
}

} // namespace OV::QHL2::SERVER
