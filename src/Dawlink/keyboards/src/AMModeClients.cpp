#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ServerTrace.h"

#include <array>
#include <exception>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

using QHL2::makeCode;
using QHL2::makeFourCC;

constexpr uint32_t kInstanceUpdate = makeFourCC('I', 'N', 'S', 'T');
constexpr uint32_t kUpdated = makeFourCC('U', 'p', 'd', 't');
constexpr uint32_t kClientIdByIndex = makeCode('c', 'g', 'I');
constexpr uint32_t kClientTypeById = makeCode('c', 'g', 'T');
constexpr uint32_t kInstanceClientFlags = 4;

constexpr std::array<std::string_view, 7> kHiddenClientNames = {
    "Instance", "MIDI Mapping", "Sleep Mode", "Generic DAW", "Apple Logic Pro", "Ableton Live", "MCU DAW"};

bool payloadIsTrue(const QHL2::Message& message) {
    return message.word(QHL2::WordFrame::kSubjectOffset) == QHL2::FourCC::True;
}

// A word question to the server: the subject at 16, the answer at 20.
bool askWord(const QHL2::SERVER::InternalClient& client, uint32_t code, uint32_t subject, uint32_t& answer) {
    QHL2::Message request(code);
    request.setRequestSize(QHL2::WordFrame::kSubjectSize);
    request.setWord(QHL2::WordFrame::kSubjectOffset, subject);
    request.setReply(QHL2::WordFrame::kValueOffset, QHL2::WordFrame::kWordSize);
    if (!client.sendToServer(request))
        return false;
    answer = request.word(QHL2::WordFrame::kValueOffset);
    return true;
}

bool askName(const QHL2::SERVER::InternalClient& client, uint32_t clientId, std::string& name) {
    QHL2::Message request;
    request.initReplyString(QHL2::Codes::ClientNameByIndex);
    request.setRequestSize(QHL2::WordFrame::kSubjectSize);
    request.setWord(QHL2::WordFrame::kSubjectOffset, clientId);
    if (!client.sendToServer(request))
        return false;
    name = request.stringField();
    return true;
}

} // namespace

QHL2::SERVER::ClientProperties midiModeClientProperties() {
    return {QHL2::ClientCode::ServiceOwner,
            QHL2::ClientCode::MappingSerial,
            QHL2::ClientCode::MappingType,
            0,
            0,
            "MIDI Mapping"};
}

QHL2::SERVER::ClientProperties instanceModeClientProperties() {
    return {QHL2::ClientCode::ServiceOwner, QHL2::ClientCode::InstanceSerial,
            QHL2::ClientCode::InstanceType, 0,
            kInstanceClientFlags,           "Instance"};
}

bool isHiddenClientName(std::string_view name) {
    for (const std::string_view hidden : kHiddenClientNames)
        if (name == hidden)
            return true;
    return false;
}

std::pair<std::string, std::string> splitInstanceName(std::string_view name) {
    constexpr std::string_view kPrefix = "OVPB";
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix)
        return {"Brakka", std::string(name)};
    std::size_t rest = kPrefix.size();
    while (rest < name.size() && name[rest] >= '0' && name[rest] <= '9')
        ++rest;
    if (rest == name.size())
        return {"PD", "No Instrument"};
    const std::string_view tail = name.substr(rest);
    const std::size_t separator = tail.find(" - ");
    if (separator == std::string_view::npos)
        return {"PD", std::string(tail)};
    return {std::string(tail.substr(0, separator)), std::string(tail.substr(separator + 3))};
}

// --- MidiModeClient<N> ---

template <int N>
MidiModeClient<N>::MidiModeClient(std::function<bool()> canStep, std::function<void()> previousTemplate,
                                  std::function<void()> nextTemplate)
    : InternalClient(0, 0, std::string()),
      controller(std::make_unique<MidiModeController<N>>(this, std::move(previousTemplate), std::move(nextTemplate),
                                                         [this] { return canStepTemplates && canStepTemplates(); })),
      canStepTemplates(std::move(canStep)) {
    m_properties = midiModeClientProperties();
}

template <int N> MidiModeClient<N>::~MidiModeClient() {
    canStepTemplates = nullptr;
    controller.reset();
}

template <int N> void MidiModeClient<N>::onMessage(QHL2::Message& message) {
    try {
        controller->handleMessage(message);
    } catch (const std::exception& failure) {
        // A button id beyond the keyboard's ends that message; the connection goes on.
        serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: MidiModeClient::onMessage(): %s\n", failure.what());
    }
    const uint32_t code = message.code();
    if (code == QHL2::Codes::FocusState || code == QHL2::Codes::DeviceState) {
        bool& state = code == QHL2::Codes::FocusState ? connected : deviceOn;
        const bool now = payloadIsTrue(message);
        if (now != state) {
            state = now;
            controller->refreshNavigationLeds();
        }
    }
}

// --- InstanceModeClientAM ---

InstanceModeClientAM::InstanceModeClientAM(std::unique_ptr<hw::InternalController> modeController,
                                           accessibility::ISpeechAssistance* speechSwitch,
                                           const TimedEventWorkerFactory& workerFactory)
    : InternalClient(0, 0, std::string()), controller(std::move(modeController)),
      messageQueue(std::make_unique<QueuedMessageWorker>([this](QHL2::Message& message) { processMessage(message); },
                                                         workerFactory)),
      speech(speechSwitch) {
    m_properties = instanceModeClientProperties();
}

InstanceModeClientAM::~InstanceModeClientAM() {
    messageQueue.reset();
    controller.reset();
}

bool InstanceModeClientAM::onMessage(const QHL2::Message& message) {
    return messageQueue->push(message);
}

void InstanceModeClientAM::processMessage(QHL2::Message& message) {
    const uint32_t code = message.code();
    if (code == QHL2::Codes::FocusState)
        connected = payloadIsTrue(message);
    else if (code == QHL2::Codes::DeviceState)
        deviceOn = payloadIsTrue(message);
    else if (code == QHL2::Codes::ValueChangedU && message.word(QHL2::WordFrame::kSubjectOffset) == kInstanceUpdate &&
             message.word(QHL2::WordFrame::kValueOffset) == kUpdated)
        rebuildEntries();
    try {
        controller->handleMessage(message);
    } catch (const std::exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: InstanceModeClientAM::processMessages(): %s\n",
                    failure.what());
    }
    m_handled.fetch_add(1);
}

void InstanceModeClientAM::rebuildEntries() {
    instanceList.clear();
    selectedIndex = 0;
    uint32_t count = 0;
    if (!askWord(*this, QHL2::Codes::GetValueU, QHL2::FourCC::ClientCount, count))
        return;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t clientId = 0;
        uint32_t type = 0;
        std::string name;
        if (!askWord(*this, kClientIdByIndex, index, clientId) || !askName(*this, clientId, name) ||
            !askWord(*this, kClientTypeById, clientId, type) || isHiddenClientName(name))
            continue;
        auto [title, subtitle] = splitInstanceName(name);
        instanceList.push_back({clientId, std::move(title), std::move(subtitle)});
    }
}

// --- InstanceModeClient<N> ---

template <int N>
InstanceModeClient<N>::InstanceModeClient(accessibility::ISpeechAssistance* speechSwitch,
                                          const TimedEventWorkerFactory& workerFactory)
    : InstanceModeClientAM(std::make_unique<InstanceModeController<N>>(this), speechSwitch, workerFactory) {}

template class MidiModeClient<2>;
template class MidiModeClient<3>;
template class InstanceModeClient<2>;
template class InstanceModeClient<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
