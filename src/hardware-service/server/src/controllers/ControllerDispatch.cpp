// The client requests a controller answers: device information, focus and mode requests, the transport client,
// device values with their change notifications, LED updates behind the focus-and-transport gate, MIDI to the
// device, the diagnostic trace words, and the hand-over of every other family of codes to the model's hooks.
// Every payload word is read only when the request reaches it; a shorter request answers false.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "catalogue/ModelCatalogue.h"
#include "core/ReplyHelpers.h"
#include "core/RequestWords.h"
#include "core/ServerTrace.h"
#include "focus/FocusControl.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kTransportCategory = "Transport";
constexpr const char* kDeviceCategory = "Device";

constexpr uint32_t kLEDListUpdate = makeCode('l', 'U');
constexpr uint32_t kLockForApp = makeCode('M', 'Y');
constexpr uint32_t kDisplayData = Codes::DisplayData;

constexpr uint32_t kValueOnLevel = makeFourCC('L', 'E', 'D', '1');
constexpr uint32_t kValueOffLevel = makeFourCC('L', 'E', 'D', '0');
constexpr uint32_t kValueTransport = makeFourCC('M', 'T', 'p', 't');

// An 'lU' entry: the LED index in bytes 0-1, one unused byte, the value in byte 3.
struct LEDListFrame {
    static constexpr size_t kCountOffset = LEDFrame::kCountOffset;
    static constexpr size_t kEntriesOffset = LEDFrame::kBytesOffset;
    static constexpr size_t kEntrySize = 4;
    static constexpr size_t kValueByte = 3;
};

void replyWord(Message& request, size_t offset, uint32_t value) {
    request.setWord(offset, value);
    request.setReply(uint32_t(offset), WordFrame::kWordSize);
}

void replyText(Message& request, const std::string& text) {
    if (request.version() < kProtocolVersion) {
        setReplyWideString(request, text);
    } else {
        request.setReplyStringUTF8(text);
    }
}

bool isDeviceModeWord(uint32_t mode) {
    return mode == kModeApp || mode == kModeMIDI;
}

} // namespace

bool ControllerBase::handleClientMessage(uint64_t clientId, Message& request) {
    if (request.requestSize() < WordFrame::kIdOnlySize) {
        return false;
    }
    const bool hasSubject = hasWord(request, WordFrame::kSubjectOffset);
    const bool hasValue = hasWord(request, WordFrame::kValueOffset);
    switch (request.code()) {
    case makeCode('C', '-'):
        return releaseClient(clientId);
    case Codes::ClientMode:
        return hasSubject && setClientMode(clientId, request.word(WordFrame::kSubjectOffset));
    case Codes::GetUnitNumber: {
        uint8_t unit = 255;
        if (!getUnitNumber(unit)) {
            return false;
        }
        replyWord(request, WordFrame::kSubjectOffset, unit);
        return true;
    }
    case Codes::SetUnitNumber: {
        if (!hasSubject) {
            return false;
        }
        uint8_t unit = 255;
        if (!getUnitNumber(unit)) {
            return false;
        }
        const uint8_t wanted = uint8_t(request.word(WordFrame::kSubjectOffset));
        if (wanted != unit) {
            setUnitNumber(wanted);
        }
        return true;
    }
    case Codes::FirmwareVersion: {
        uint32_t version = 0;
        getFirmwareVersion(version);
        replyWord(request, WordFrame::kSubjectOffset, version);
        return true;
    }
    case Codes::HardwareRevision: {
        uint32_t revision = 0;
        getHardwareRevision(revision);
        replyWord(request, WordFrame::kSubjectOffset, revision);
        return true;
    }
    case Codes::SerialNumber: {
        std::string serial;
        getSerialString(serial);
        replyText(request, serial);
        return true;
    }
    case Codes::DriverVersion: {
        std::string text;
        getDeviceString(text);
        replyText(request, text);
        return true;
    }
    case makeCode('D', 'g', 'C'):
        replyWord(request, WordFrame::kSubjectOffset, isDevicePresent() ? FourCC::True : 0);
        return true;
    case makeCode('D', 'g', 'M'):
        replyWord(request, WordFrame::kValueOffset, m_focus->mode());
        return true;
    case Codes::GetStartMode:
        replyWord(request, WordFrame::kValueOffset, m_focus->startMode());
        return true;
    case Codes::DeviceMode:
        if (!hasValue) {
            return false;
        }
        if (isDeviceModeWord(request.word(WordFrame::kValueOffset))) {
            setDeviceMode(request.word(WordFrame::kValueOffset));
        }
        return true;
    case Codes::SetStartMode:
        if (!hasValue) {
            return false;
        }
        if (isDeviceModeWord(request.word(WordFrame::kValueOffset))) {
            m_focus->setModeFromClient(request.word(WordFrame::kValueOffset));
        }
        return true;
    case Codes::GetHostTransportControl:
        replyWord(request, WordFrame::kSubjectOffset, getTransportEnabled() ? FourCC::True : 0);
        return true;
    case Codes::SetHostTransportControl:
        return hasSubject && handleTransportRequest(clientId, request.word(WordFrame::kSubjectOffset) == FourCC::True);
    case Codes::Midi:
        sendMIDIToDevice(clientId, request);
        return true;
    case kLockForApp:
        return handleLockMessage(clientId, request);
    case Codes::GetValueU: {
        uint32_t value = 0;
        if (!hasSubject || !getValueU(request.word(WordFrame::kSubjectOffset), value)) {
            return false;
        }
        replyWord(request, WordFrame::kValueOffset, value);
        return true;
    }
    case Codes::GetValueF: {
        float value = 0.0f;
        if (!hasSubject || !getValueF(request.word(WordFrame::kSubjectOffset), value)) {
            return false;
        }
        request.setFloat(WordFrame::kValueOffset, value);
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;
    }
    case Codes::SetValueU:
        return hasValue && setValueAndNotify(clientId, request.word(WordFrame::kSubjectOffset),
                                             request.word(WordFrame::kValueOffset));
    case Codes::SetValueF:
        return hasValue && setValueAndNotify(clientId, request.word(WordFrame::kSubjectOffset),
                                             request.floatAt(WordFrame::kValueOffset));
    default:
        return dispatchByFamily(clientId, request);
    }
}

bool ControllerBase::dispatchByFamily(uint64_t clientId, Message& request) {
    const uint32_t code = request.code();
    switch (char((code >> 16) & 0xFF)) {
    case '#':
        return handleTraceWordMessage(request);
    case 'D':
        return handleLockMessage(clientId, request);
    case 'P':
        return handlePadMessage(clientId, request);
    case 'R':
        return handleRS(clientId, request);
    case 'e':
    case 'o':
        return handleOutputMessage(clientId, request);
    case 'j':
        return handleJogMessage(clientId, request);
    case 'p':
        return handlePedalMessage(clientId, request);
    case 'd':
        if (code == kDisplayData && clientId != m_focus->focusClient()) {
            // A picture from a client without the focus is refused; the screen stays as the focus client drew it.
            replyWord(request, WordFrame::kStatusOffset, 0);
            return true;
        }
        return handleDisplayMessage(clientId, request);
    default:
        return handleGatedMessage(clientId, request);
    }
}

bool ControllerBase::handleTraceWordMessage(Message& request) {
    switch (request.code()) {
    case Codes::GetTraceWord:
        replyWord(request, WordFrame::kValueOffset, traceWord());
        return true;
    case Codes::GetEventThreshold: {
        const double threshold = eventThresholdMs();
        // Negative, NaN and huge thresholds have no unsigned word; they answer 0 or the largest word.
        const uint32_t word = !(threshold > 0.0) ? 0u : threshold >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(threshold);
        replyWord(request, WordFrame::kValueOffset, word);
        return true;
    }
    case Codes::SetTraceWord:
        if (!hasWord(request, WordFrame::kValueOffset)) {
            return false; // the value word was not sent
        }
        setTraceWord(request.word(WordFrame::kValueOffset));
        return true;
    case Codes::SetEventThreshold:
        if (!hasWord(request, WordFrame::kValueOffset)) {
            return false;
        }
        setEventThresholdMs(double(request.word(WordFrame::kValueOffset)));
        return true;
    default:
        return false;
    }
}

bool ControllerBase::handleTransportRequest(uint64_t clientId, bool enable) {
    serverTrace(kTraceInfo, kTransportCategory, "%s: setTransportEnabled(%d)\n", enable ? 1 : 0);
    setTransportEnabled(enable);
    if (clientId != m_focus->transportClient() && clientManager() != nullptr) {
        m_focus->setTransportClient(clientId);
    }
    serverTrace(kTraceInfo, kTransportCategory, "%s: TransportClient set to 0x%016llX\n",
                static_cast<unsigned long long>(clientId));
    return true;
}

bool ControllerBase::setValueAndNotify(uint64_t clientId, uint32_t valueId, uint32_t value) {
    if (!setValueU(valueId, value)) {
        return false;
    }
    uint32_t kept = 0;
    if (valueId == FourCC::AtClients || !getValueU(valueId, kept)) {
        return true; // a focus selection, or a value without a getter, is not announced
    }
    notifyValue(clientId, Codes::ValueChangedU, valueId, kept);
    return true;
}

bool ControllerBase::setValueAndNotify(uint64_t clientId, uint32_t valueId, float value) {
    if (!setValueF(valueId, value)) {
        return false;
    }
    float kept = 0.0f;
    if (!getValueF(valueId, kept)) {
        return true;
    }
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof kept);
    std::memcpy(&bits, &kept, sizeof bits);
    notifyValue(clientId, Codes::ValueChangedF, valueId, bits);
    return true;
}

void ControllerBase::notifyValue(uint64_t senderId, uint32_t code, uint32_t valueId, uint32_t valueBits) {
    ClientManager* const clients = clientManager();
    if (clients == nullptr) {
        return;
    }
    Message notification(code);
    notification.setRequestSize(WordFrame::kSubjectValueSize);
    notification.setReply(Message::kPayloadOffset, 0);
    notification.setWord(WordFrame::kSubjectOffset, valueId);
    notification.setWord(WordFrame::kValueOffset, valueBits);
    clients->sendToClients(this, notification, 0, senderId);
}

bool ControllerBase::handleGatedMessage(uint64_t clientId, Message& request) {
    const uint64_t focus = m_focus->focusClient();
    const uint64_t transport = m_focus->transportClient();
    const bool transportActive = isTransportActive();
    LEDFilter filter = LEDFilter::None;
    if (clientId == focus) {
        if (transport != 0 && transportActive && focus != transport &&
            m_focus->focusClientType() != kClientServiceMapping) {
            filter = LEDFilter::NotTransport;
        }
    } else if (clientId == transport && transportActive) {
        filter = LEDFilter::TransportOnly;
    } else {
        return true; // neither the focus client nor the active transport client: ignored
    }
    switch (request.code()) {
    case kLEDListUpdate:
        return updateLEDList(request, filter);
    case Codes::LEDUpdate: {
        if (filter == LEDFilter::TransportOnly) {
            serverTrace(kTraceInfo, kTransportCategory, "%s: updateLEDs from TransportClient 0x%016llX\n",
                        static_cast<unsigned long long>(clientId));
        }
        return updateAllLEDs(request, filter);
    }
    default:
        return handleLockMessage(clientId, request);
    }
}

bool ControllerBase::ledPassesFilter(LEDFilter filter, uint32_t index) const {
    switch (filter) {
    case LEDFilter::NotTransport:
        return !isTransportLED(index);
    case LEDFilter::TransportOnly:
        return isTransportLED(index);
    case LEDFilter::None:
        break;
    }
    return true;
}

bool ControllerBase::updateLEDList(const Message& request, LEDFilter filter) {
    Interfaces::LEDs* const leds = getLEDs();
    if (leds == nullptr) {
        return true;
    }
    const size_t end = receivedEnd(request);
    const uint64_t announced =
        hasWord(request, LEDListFrame::kCountOffset) ? request.word(LEDListFrame::kCountOffset) : 0;
    const uint64_t received =
        end > LEDListFrame::kEntriesOffset ? (end - LEDListFrame::kEntriesOffset) / LEDListFrame::kEntrySize : 0;
    const uint64_t count = std::min(announced, received);
    for (uint64_t i = 0; i < count; ++i) {
        const size_t entry = LEDListFrame::kEntriesOffset + size_t(i) * LEDListFrame::kEntrySize;
        const uint32_t index = uint32_t(request.byteAt(entry)) | (uint32_t(request.byteAt(entry + 1)) << 8);
        if (index >= leds->ledCount() || !ledPassesFilter(filter, index)) {
            continue;
        }
        leds->setLED(index, request.byteAt(entry + LEDListFrame::kValueByte));
    }
    leds->flush(true);
    return true;
}

bool ControllerBase::updateAllLEDs(const Message& request, LEDFilter filter) {
    Interfaces::LEDs* const leds = getLEDs();
    if (leds == nullptr) {
        return true;
    }
    const size_t end = receivedEnd(request);
    const uint64_t announced = hasWord(request, LEDFrame::kCountOffset) ? request.word(LEDFrame::kCountOffset) : 0;
    const uint64_t received = end > LEDFrame::kBytesOffset ? end - LEDFrame::kBytesOffset : 0;
    const uint64_t count = std::min({announced, received, uint64_t(leds->ledCount())});
    for (uint32_t i = 0; i < count; ++i) {
        if (ledPassesFilter(filter, i)) {
            leds->setLED(i, request.byteAt(LEDFrame::kBytesOffset + i));
        }
    }
    leds->flush(true);
    return true;
}

bool ControllerBase::isSleepClientFocused() const {
    return m_focus->focusClient() != 0 && m_focus->focusClientType() == kClientSleep;
}

// --- the device values every controller knows ---

bool ControllerBase::getValueU(uint32_t valueId, uint32_t& value) {
    switch (valueId) {
    case FourCC::AtClients:
        value = m_focus->focusProperties().serial;
        return true;
    case kValueOnLevel:
    case kValueOffLevel: {
        Interfaces::LEDsV1* const leds = getLEDsV1();
        if (leds == nullptr) {
            return false;
        }
        value = valueId == kValueOnLevel ? leds->onLevel() : leds->dimLevel();
        return true;
    }
    case kValueTransport:
        value = isTransportActive() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool ControllerBase::setValueU(uint32_t valueId, uint32_t value) {
    switch (valueId) {
    case FourCC::AtClients:
        serverTrace(kTraceInfo, kDeviceCategory, "%s: setFocusClient(0x%08X) from property\n", value);
        focusClientMatching(value, true);
        return true;
    case kValueOnLevel:
    case kValueOffLevel: {
        Interfaces::LEDsV1* const leds = getLEDsV1();
        if (leds == nullptr) {
            return false;
        }
        const uint32_t level = std::min<uint32_t>(value, 100);
        const uint32_t stored = valueId == kValueOnLevel ? leds->onLevel() : leds->dimLevel();
        if (level != stored) {
            if (valueId == kValueOnLevel) {
                leds->setOnLevel(level);
            } else {
                leds->setDimLevel(level);
            }
            sendLEDLevels(true);
            leds->flush(true);
        }
        return true;
    }
    default:
        return false;
    }
}

bool ControllerBase::getValueF(uint32_t, float&) {
    return false;
}

bool ControllerBase::setValueF(uint32_t, float) {
    return false;
}

} // namespace OV::QHL2::SERVER
