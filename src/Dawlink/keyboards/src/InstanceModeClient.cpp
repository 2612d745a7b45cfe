#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/ClientCreators.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/PageInput.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::makeFourCC;
using QHL2::Message;
using QHL2::WordFrame;

constexpr uint32_t kListKey = makeFourCC('I', 'N', 'S', 'T');
constexpr uint32_t kListChanged = makeFourCC('U', 'p', 'd', 't');
constexpr uint32_t kClientNumberByIndex = QHL2::makeCode('c', 'g', 'I');
constexpr const char* kInstanceLogChannel = "Dlnk.pds2";


// A word question to the server: the subject at 16, the answer at 20.
std::optional<uint32_t> askWord(const QHL2::SERVER::InternalClient& client, uint32_t code, uint32_t subject) {
    Message request(code);
    request.setRequestSize(WordFrame::kSubjectSize);
    request.setWord(WordFrame::kSubjectOffset, subject);
    request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    if (!client.sendToServer(request))
        return std::nullopt;
    return request.word(WordFrame::kValueOffset);
}

} // namespace

bool isListedInstance(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber) {
    return (isKeyboardSoftware(properties.owner) || isGrooveBoxSoftware(properties.owner)) &&
        properties.serial == clientNumber;
}

ClientInstance instanceEntry(const QHL2::SERVER::ClientProperties& properties, uint32_t clientNumber) {
    ClientInstance entry;
    entry.clientId = int32_t(clientNumber);
    entry.name = properties.name;
    entry.secondText = properties.name;
    entry.kind = isKeyboardSoftware(properties.owner) ? 2 : isGrooveBoxSoftware(properties.owner) ? 1 : 0;
    entry.state = properties.transport == 0 ? 1 : properties.transport == 1 ? 2 : 0;
    return entry;
}

InstanceModeClient::InstanceModeClient(DirixS_MK2& controller)
    : InternalClient(kOwner, kClientCode, kInstanceModeClientName), m_controller(controller) {
    m_properties.type = kType;
    m_properties.flags = kFlags;
    m_pageHandles.emplace_back(controller.hardwarePageManager().addPage(std::make_unique<pages::InstanceSelection>(
        controller.controllerHandle(), *this, controller.speechAssistance())));
}

InstanceModeClient::~InstanceModeClient() {
    {
        const std::lock_guard lock(m_instanceLock);
        m_instances.clear();
    }
    m_pageHandles.clear();
}

void InstanceModeClient::handleMessage(Message& message) {
    if (routeEventsToPages(message, m_controller.hardwarePageManager()))
        return;
    switch (message.code()) {
    case QHL2::Codes::FocusState:
        if (message.isTrue()) {
            m_controller.showPage(kPageInstanceSelection);
            refreshInstances();
        }
        break;
    case QHL2::Codes::ValueChangedU:
        if (message.requestSize() >= WordFrame::kSubjectValueSize &&
            message.word(WordFrame::kSubjectOffset) == kListKey && message.word(WordFrame::kValueOffset) == kListChanged)
            refreshInstances();
        break;
    default:
        break;
    }
}

std::optional<uint32_t> InstanceModeClient::numberOfClients() {
    const std::optional<uint32_t> count = askWord(*this, QHL2::Codes::GetValueU, QHL2::FourCC::ClientCount);
    if (!count) {
        serverTrace(QHL2::SERVER::kTraceWarning, kInstanceLogChannel,
                    "%s: InstanceModeClient::numberOfClients(): Could not retrieve the number of clients\n");
    }
    return count;
}

std::optional<std::pair<uint32_t, std::string>> InstanceModeClient::listedClient(uint32_t index) {
    const std::optional<uint32_t> number = askWord(*this, kClientNumberByIndex, index);
    if (!number)
        return std::nullopt;
    Message nameRequest;
    nameRequest.initReplyString(QHL2::Codes::ClientNameByIndex);
    nameRequest.setRequestSize(WordFrame::kSubjectSize);
    nameRequest.setWord(WordFrame::kSubjectOffset, *number);
    if (!sendToServer(nameRequest))
        return std::nullopt;
    return std::make_pair(*number, nameRequest.stringField());
}

void InstanceModeClient::refreshInstances() {
    const std::optional<uint32_t> count = numberOfClients();
    if (!count)
        return;
    std::vector<ClientInstance> rebuilt;
    for (uint32_t index = 0; index < *count; ++index) {
        const std::optional<std::pair<uint32_t, std::string>> listed = listedClient(index);
        if (!listed)
            continue;
        const uint32_t number = listed->first;
        std::optional<ClientInstance> entry;
        static_cast<void>(m_controller.findClient([&](const QHL2::SERVER::ClientProperties& properties) {
            if (!isListedInstance(properties, number))
                return false;
            entry = instanceEntry(properties, number);
            return true;
        }));
        if (entry)
            rebuilt.push_back(std::move(*entry));
    }
    ClientInstances shown;
    {
        const std::lock_guard lock(m_instanceLock);
        m_applicationClientCode = m_controller.applicationClientCode();
        m_instances = std::move(rebuilt);
        if (!m_instances.empty()) {
            const bool listed = std::any_of(m_instances.begin(), m_instances.end(), [&](const ClientInstance& entry) {
                return entry.clientId == m_applicationClientCode;
            });
            m_selectedInstanceId = listed ? m_applicationClientCode : m_instances.front().clientId;
        }
        shown.entries = m_instances;
        shown.focusedId = m_selectedInstanceId;
        shown.selectedId = m_selectedInstanceId;
    }
    m_controller.hardwarePageManager().context().setPageValue(kPageInstanceSelection, kClientInstances, shown);
}

std::vector<ClientInstance> InstanceModeClient::instances() const {
    const std::lock_guard lock(m_instanceLock);
    return m_instances;
}

std::size_t InstanceModeClient::instanceCount() const {
    const std::lock_guard lock(m_instanceLock);
    return m_instances.size();
}

int32_t InstanceModeClient::selectedInstanceId() const {
    const std::lock_guard lock(m_instanceLock);
    return m_selectedInstanceId;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
