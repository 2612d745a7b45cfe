// The first keyboard generation's message hooks: the editor's template save, the settings report, the
// application-mode pedal, keybed and touch-strip configuration, and the pedal commands. They reach the keyboard
// through its mapping client's report caches or its device's reports.

#include "models/KeyboardModels.h"

#include "OV/QHL2/MessageCodes.h"
#include "core/RequestWords.h"
#include "devices/ControllerDevice.h"

#include <array>

namespace OV::QHL2::SERVER {

namespace {

using Configuration = KeyboardMK1::KeyboardConfiguration;

constexpr size_t kWord0 = 16;
constexpr size_t kPayloadCountWord = 24;
constexpr size_t kPayloadOffset = 28;
// 'psC' and 'tsC': the request sizes that carry their whole payload after the count word.
constexpr uint32_t kPedalRequestSize = uint32_t(kPayloadOffset - Message::kIdOffset + Configuration::kPedalPayloadSize);
constexpr uint32_t kTouchstripRequestSize =
    uint32_t(kPayloadOffset - Message::kIdOffset + Configuration::kTouchstripPayloadSize);
constexpr uint32_t kTemplatesSaved = makeFourCC('M', 'M', 'a', 'p');
// The settings report and its two payload bytes.
constexpr uint8_t kSettingsReport = 0xF4;
constexpr std::array<uint8_t, 2> kSettingsPayload{0x30, 0};

void replyFlag(Message& request, bool flag) {
    request.setWord(kWord0, flag ? FourCC::True : 0);
    request.setReply(kWord0, 4);
}

// The request's size and count word name the whole payload, and the record holds it.
bool carriesPayload(const Message& request, uint32_t requestSize, size_t payloadSize) {
    return request.requestSize() == requestSize && request.word(kPayloadCountWord) == payloadSize &&
           request.recordSize() >= kPayloadOffset + payloadSize;
}

template <size_t N> std::span<const uint8_t, N> payloadOf(const Message& request) {
    return std::span<const uint8_t, N>(request.data() + kPayloadOffset, N);
}

} // namespace

bool PlenaraDirixMK1::handleLockMessage(uint64_t, Message& request) {
    const bool connected = isDevicePresent();
    const uint32_t mode = focusControl().mode();
    switch (request.code()) {
    case makeCode('D', 's', '@'):
        writeUserData();
        return true;
    case makeCode('M', 'Y'): {
        if (!hasWord(request, kWord0))
            return false;
        const bool templatesSaved = request.word(kWord0) == kTemplatesSaved;
        if (templatesSaved) {
            if (auto client = keyboardMappingClient()) {
                client->reloadTemplatesIfChanged();
                if (connected && mode == kModeMIDI)
                    client->uploadConfiguration();
            }
        }
        replyFlag(request, templatesSaved);
        return true;
    }
    case makeCode('M', 's', 'D'): {
        bool written = false;
        if (connected && mode == kModeMIDI)
            written = wrappedDevice()->setFeature(
                HIDReport(kSettingsReport, kSettingsPayload.data(), kSettingsPayload.size()));
        replyFlag(request, written);
        return true;
    }
    case makeCode('k', 's', 'V'):
        if (!hasWord(request, kWord0))
            return false;
        if (connected && mode == kModeApp)
            setVelocityCurve(request.word(kWord0));
        return true;
    case makeCode('t', 's', 'C'):
        if (connected && mode == kModeApp &&
            carriesPayload(request, kTouchstripRequestSize, Configuration::kTouchstripPayloadSize))
            configureTouchstrip(payloadOf<Configuration::kTouchstripPayloadSize>(request));
        return true;
    default:
        return false;
    }
}

bool PlenaraDirixMK1::handlePedalMessage(uint64_t, Message& request) {
    switch (request.code()) {
    case makeCode('p', 's', 'C'):
        if (isDevicePresent() && focusControl().mode() == kModeApp &&
            carriesPayload(request, kPedalRequestSize, Configuration::kPedalPayloadSize))
            configurePedals(payloadOf<Configuration::kPedalPayloadSize>(request));
        return true;
    case makeCode('p', 's', 'O'): {
        if (!hasWord(request, kWord0 + 4))
            return false;
        if (!isDevicePresent())
            return true;
        // The keyboard's own pedal commands, by the client's word.
        static constexpr uint32_t kPedalCommands[] = {1, 3, 21, 22};
        const uint32_t pedal = request.word(kWord0);
        const uint32_t command = request.word(kWord0 + 4);
        if (pedal > 1 || command >= std::size(kPedalCommands))
            return false;
        sendCalibrationCommand(kPedalCommands[command], pedal);
        return true;
    }
    default:
        return false;
    }
}

} // namespace OV::QHL2::SERVER
