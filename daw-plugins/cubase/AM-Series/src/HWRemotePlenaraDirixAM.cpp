/*
 * Builds the keyboard surface on the host and translates in both directions between host values
 * and the device's MIDI messages. createSurface() registers the elements, binds them to host
 * values and remembers the handles that later calls compare against. Input arrives in
 * onElementInput(), which converts some values before the host applies them. Value and text
 * changes leave as control changes through sendShortMessage() or as SysEx through sendCommand().
 * The start messages and the focus text wait for onIdle(), which also reads the select bits that
 * onSelectValue() keeps.
 */
#include "HWRemotePlenaraDirixAM.h"

#include "dawremote/AMSysexMessage.h"
#include "dawremote/HostText.h"

namespace OV::DawRemote {

using namespace Steinberg;

namespace {

constexpr int32 kSelectTextSize = 8;
constexpr int32 kValueTextSize = 16;
constexpr int32 kFocusTextSize = 128;

// Goes through uint32_t so that the mask works on a well-defined bit pattern for negative values
// too: 300 gives 44 and -1 gives 255.
uint8_t lowByte(int32 value) {
    return uint8_t(uint32_t(value) & 0xFF);
}

} // namespace

HWRemotePlenaraDirixAM::HWRemotePlenaraDirixAM() = default;

HWRemotePlenaraDirixAM::~HWRemotePlenaraDirixAM() = default;

// The order matters: bindLEDCallbacks() registers and declares the elements, and only then can
// findElement() return their handles. A refused host ends the call before anything is built. A
// null builder does not: the steps that need one check for it and the surface still reports
// success.
bool HWRemotePlenaraDirixAM::createSurface(IRemoteHost* host, int32 a, int32 b) {
    if (!setHost(host)) {
        return false;
    }
    ISurfaceBuilder* builder = createHostSurface("PlenaraDirixAM", a, b);
    setHostOption(fourCharCode("wrng"), 1);
    addUserFunctions();
    bindLEDCallbacks();
    static constexpr const char* kMoves[3][3] = {{"Playhead Move", "Playhead Left", "Playhead Right"},
                                                 {"Loop Move", "Loop Left", "Loop Right"},
                                                 {"Navigate Regions", "Region Left", "Region Right"}};
    // The names in each row are the move control, its left function and its right function, in the
    // field order of MoveEntry. A name the host does not know leaves a negative handle, which
    // onElementInput() has to guard against.
    for (size_t i = 0; i < m_moves.size(); ++i) {
        m_moves[i] = {findElement(kMoves[i][0]), findElement(kMoves[i][1]), findElement(kMoves[i][2])};
    }
    m_trackNavigation = findElement("Track Navigation");
    if (builder != nullptr) {
        builder->addLayer(kDefaultLayer);
    }
    addNavigation(builder);
    bindTransport(builder,
                  {
                      {kDefaultLayer, "Play", "start", 513},
                      {kDefaultLayer, "Record", "record", 769},
                      {kDefaultLayer, "Stop", "stop", 513},
                      {kDefaultLayer, "Loop", "cycle", 769},
                      {kDefaultLayer, "Metronome", "metronomeOn", 256},
                      {kDefaultLayer, "Count In", "precountOn", 256},
                  },
                  {
                      {kDefaultLayer, "Play LED", "start", 513},
                      {kDefaultLayer, "Record LED", "record", 769},
                      {kDefaultLayer, "Stop LED", "stop", 513},
                      {kDefaultLayer, "Loop LED", "cycle", 769},
                      {kDefaultLayer, "Metronome LED", "metronomeOn", 256},
                      {kDefaultLayer, "Count In LED", "precountOn", 256},
                  });
    addFocusFollow(builder);
    bindUserFunctionGroup(builder, {});
    bindMixerValues(builder);
    addMixer(builder);
    return true;
}

// Registers the callbacks and controls in m_registry first and calls declareElements() last, so an
// element added after that call would miss the declaration.
void HWRemotePlenaraDirixAM::bindLEDCallbacks() {
    static constexpr std::pair<const char*, uint8_t> kLeds[] = {
        {"Play LED", AMControl::kPlayLed},           {"Record LED", AMControl::kRecordLed},
        {"Stop LED", AMControl::kStopLed},           {"Loop LED", AMControl::kLoopLed},
        {"Metronome LED", AMControl::kMetronomeLed}, {"Mute LED", AMControl::kMuteLed},
        {"Solo LED", AMControl::kSoloLed},           {"Auto LED", AMControl::kAutoLed},
        {"Count In LED", AMControl::kCountInLed},
    };
    for (const auto& [led, controller] : kLeds) {
        // The init-capture copies the controller number into the lambda, because C++17 does not
        // let a lambda capture a structured binding by its plain name. The copy also keeps the
        // number valid after the loop has ended.
        m_registry.addLedElement(led, [this, controller = controller](int32, int32 value) {
            sendShortMessage(AMControl::kStatus, controller, lowByte(value));
        });
    }
    // This callback receives the element handle, unlike the mute and solo callbacks below, which
    // receive the channel index. onSelectValue() therefore has to work out the channel from
    // m_selectBase.
    m_registry.addChannelElements(
        channelNames("Select LED"), [this](int32 handle, int32 value) { onSelectValue(handle, value); }, m_selectBase);
    addChannelStates("Mute LED", m_muteBase,
                     [this](int k, int32 value) { sendCommand(AMCommand::kMute, lowByte(value), uint8_t(k)); });
    addChannelStates("Solo LED", m_soloBase,
                     [this](int k, int32 value) { sendCommand(AMCommand::kSolo, lowByte(value), uint8_t(k)); });
    addTextElements();
    for (const char* function :
         {"Playhead Left", "Playhead Right", "Loop Left", "Loop Right", "Region Left", "Region Right"}) {
        m_registry.addFunctionElement(function);
    }
    struct Control {
        const char* name;
        uint16_t number;
        int32 maximum;
        int32 flags;
    };
    static constexpr Control kControls[] = {
        {"Track Navigation", 48, 127, 5},
        {"Navigate Regions", 50, 127, 5},
        {"Play", 16, 1, 1},
        {"Record", 18, 1, 1},
        {"Stop", 20, 1, 1},
        {"Loop", 22, 1, 1},
        {"Count In", 19, 1, 1},
        {"Metronome", 23, 1, 1},
        {"Restart", 17, 1, 1},
        {"Playhead Move", 52, 127, 1},
        {"Loop Move", 53, 127, 1},
        {"Undo", 32, 1, 1},
        {"Redo", 33, 1, 1},
        {"Quantize", 34, 1, 1},
        {"Auto", 35, 1, 1},
        {"Mute", 102, 1, 1},
        {"Solo", 103, 1, 1},
    };
    for (const Control& control : kControls) {
        m_registry.addElement(control.name, control.number, control.maximum, control.flags);
    }
    // Volume takes the numbers 80 to 87 and pan 88 to 95. onElementInput() and onValueChange()
    // test for these same bounds, so moving a range here means changing both methods.
    m_registry.addChannelRange(channelNames("Track Volume"), 80, 127, 39);
    m_registry.addChannelRange(channelNames("Track Pan"), 88, 127, 39);
    declareElements();
}

void HWRemotePlenaraDirixAM::addMixer(ISurfaceBuilder* builder) {
    // The bank is created before the builder check, so m_mixerBank is set even when there is no
    // builder to add groups to.
    m_mixerBank = createBank(2048, 1, 128, 0, 1, -1);
    if (builder == nullptr) {
        return;
    }
    // adopt() takes over the reference that addGroup() returns. The group is kept in a member
    // because onIdle() sets its default later, while the pan group below is released at the end of
    // its block.
    m_faderGroup = KitPtr<IElementGroup>::adopt(builder->addGroup("Fader", "FaderMixer", 8, m_mixerBank, 0));
    if (m_faderGroup) {
        const ChannelNames volume = channelNames("Track Volume");
        const ChannelNames trackName = channelNames("Track Name");
        const ChannelNames selectLed = channelNames("Select LED");
        const ChannelNames muteLed = channelNames("Mute LED");
        const ChannelNames soloLed = channelNames("Solo LED");
        for (size_t k = 0; k < kChannelCount; ++k) {
            // Element names count channels from 0 and parameter texts from 1, so "Track Volume 0"
            // is bound to the fader of channel 1.
            const int channel = int(k) + 1;
            m_faderGroup->bindParameter(kDefaultLayer, volume[k].c_str(), parameterText(channel, "fader").c_str());
            m_faderGroup->bindParameter(kDefaultLayer, trackName[k].c_str(), parameterText(channel, "name").c_str());
            m_faderGroup->bindParameter(kDefaultLayer, selectLed[k].c_str(), parameterText(channel, "select").c_str());
            m_faderGroup->bindParameter(kDefaultLayer, muteLed[k].c_str(), parameterText(channel, "mute").c_str());
            m_faderGroup->bindParameter(kDefaultLayer, soloLed[k].c_str(), parameterText(channel, "solo").c_str());
        }
    }
    if (const KitPtr<IElementGroup> pan =
            KitPtr<IElementGroup>::adopt(builder->addGroup("Encoder", "PanMixer", 8, -1, 0))) {
        pan->setGroupDefault("Default:Pan");
        const ChannelNames panNames = channelNames("Track Pan");
        for (size_t k = 0; k < kChannelCount; ++k) {
            pan->bindParameter(kDefaultLayer, panNames[k].c_str(), parameterText(int(k) + 1, "dial").c_str());
        }
    }
}

bool HWRemotePlenaraDirixAM::deactivate() {
    // Has to go out before the base class deactivates the host connection.
    sendShortMessage(AMControl::kStatus, AMControl::kDeactivated, 0);
    return HWRemoteBase::deactivate();
}

// Rewrites the input in at most one of three ways and then passes it on. Move controls are
// redirected to another element, Track Navigation has its value swapped, and volume and pan are
// reduced to a step of one. Anything else reaches the host unchanged.
void HWRemotePlenaraDirixAM::onElementInput(int32 handle, int32 value) {
    if (host() == nullptr) {
        return;
    }
    int32 target = handle;
    bool converted = false;
    for (const MoveEntry& entry : m_moves) {
        // The check for a non-negative handle keeps an input with handle -1 from matching a move
        // control that was not found.
        if (handle == entry.move && entry.move >= 0) {
            // Only 1 means right; 127, 65 and even 0 trigger the left function. The function
            // itself is always triggered with 1.
            target = value == 1 ? entry.right : entry.left;
            value = 1;
            converted = true;
            break;
        }
    }
    if (!converted && handle == m_trackNavigation && m_trackNavigation >= 0) {
        // Turns the direction round: 127 becomes 1, and every other value, such as 1 or 5, becomes
        // 127.
        value = value == 127 ? 1 : 127;
    } else if (!converted) {
        ElementBinding binding;
        // A value below 64 is a step up and one from 64 a step down, so 3 becomes 1 and 125
        // becomes -1. Zero is left out of the test so that it stays 0 and does not count as a
        // step.
        if (getElementBinding(handle, binding) && binding.number >= 80 && binding.number <= 95 && value != 0) {
            value = value < 64 ? 1 : -1;
        }
    }
    applyElementInput(target, value);
}

// Sorts by binding number: above 255 are the elements with a registered callback, 80 to 95 are
// volume and pan, and the rest is left to the base class.
void HWRemotePlenaraDirixAM::onValueChange(const ElementBinding& binding, int32 handle, int32 value) {
    if (binding.status != kControlChangeStatus) {
        HWRemoteBase::onValueChange(binding, handle, value);
    } else if (binding.number > 255) {
        dispatchRegistered(handle, value);
    } else if (binding.number >= 80 && binding.number <= 95) {
        ElementBinding known;
        // The number is read again from the host by handle, and the change is dropped if that
        // fails or falls outside the range. The message below uses this number, not the one passed
        // in.
        if (!getElementBinding(handle, known) || known.number < 80 || known.number > 95) {
            return;
        }
        const uint8_t n = uint8_t(known.number);
        const bool volume = n <= 87;
        sendShortMessage(AMControl::kStatus, n, lowByte(value));
        if (std::string text; getValueDisplayText(handle, text, kValueTextSize)) {
            // The channel is the distance from the start of the range: 82 is volume channel 2 and
            // 93 is pan channel 5. Without a display text only the control change goes out.
            sendCommand(volume ? AMCommand::kVolumeText : AMCommand::kPanText, 0, uint8_t(n - (volume ? 80 : 88)),
                        trimText(text));
        }
    } else {
        HWRemoteBase::onValueChange(binding, handle, value);
    }
}

void HWRemotePlenaraDirixAM::onSelectValue(int32 handle, int32 value) {
    const int k = channelOfElement(handle, m_selectBase);
    if (k < 0) {
        return;
    }
    // Recorded for onIdle(), which acts only while no bit is set.
    m_selectBits.set(size_t(k), value > 0);
    sendCommand(AMCommand::kSelect, value > 0 ? 1 : 0, uint8_t(k));
    if (channelOfElement(handle, m_selectBase) < 0) {
        return;
    }
    std::string text;
    const bool hasText = getValueDisplayText(handle, text, kSelectTextSize);
    // Only the fact that a text exists is sent, as 1 or 0; the text itself stays here.
    sendCommand(AMCommand::kSelectText, hasText ? 1 : 0, uint8_t(k));
}

void HWRemotePlenaraDirixAM::onTextChange(const char* text, int32 number, int32 bank) {
    onBankText(text, number, bank,
               [this](int k, const std::string& name) { sendCommand(AMCommand::kTrackName, 0, uint8_t(k), name); });
}

// Each flag is cleared after its message, so the start sequence and a focus text are sent once
// however often the host idles.
void HWRemotePlenaraDirixAM::onIdle() {
    if (m_startState == kStartDue) {
        for (const auto& [controller, value] : AMControl::kStartSequence) {
            sendShortMessage(AMControl::kStatus, controller, value);
        }
        m_startState = kStarted;
    }
    if (m_focusTextPending) {
        sendCommand(AMCommand::kFocusText, 0, 0, focusFollowText(kFocusTextSize));
        m_focusTextPending = false;
    }
    // Not guarded by a flag: the default is set again on each idle until a select LED comes on.
    if (m_selectBits.none() && m_faderGroup) {
        m_faderGroup->setGroupDefault("To Selected Channel");
    }
}

void HWRemotePlenaraDirixAM::sendCommand(uint8_t command, uint8_t parameter1, uint8_t parameter2,
                                         const std::string& text) {
    // The vector is local, so the pointer handed to sendSysex() is good only for the duration of
    // that call.
    const std::vector<uint8_t> bytes = AMSysexMessage{1, 0, command, parameter1, parameter2, text}.toBytes();
    sendSysex(bytes.data(), int32(bytes.size()));
}

} // namespace OV::DawRemote
