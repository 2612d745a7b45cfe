/*
 * Builds a surface with four layers and exchanges values with the device as SysEx messages that
 * carry an id, a value and sometimes a text. createSurface() registers the elements and binds them
 * per layer, so one button can act on different parameters. Host changes arrive in
 * onValueChange(), which sends them to a registered callback, to onMixerValue() or to the base
 * class. Meter values pass a thinning table on the way out. The start message and the focus text
 * are held back until onIdle().
 */
#include "HWRemotePlenaraDirixS.h"

#include "dawremote/DawSysexMessage.h"
#include "dawremote/HostText.h"

namespace OV::DawRemote {

using namespace Steinberg;

namespace {

// These strings are the layers' identity: they are used to add and bind the layers, and
// onLayerChange() compares the host's layer name with them.
constexpr const char* kShiftLayer = "Shift Layer";
constexpr const char* kMuteLayer = "Mute Layer";
constexpr const char* kSoloLayer = "Solo Layer";
constexpr int32 kSelectTextSize = 8;
constexpr int32 kVolumeTextSize = 16;
constexpr int32 kFocusTextSize = 127; // of the 128-byte focus-text buffers

} // namespace

// The tables are created on the first call and live until the module ends. Every caller gets the
// same object, so surfaces created with it share their thinning state; a caller that wants its own
// state passes its own tables to the constructor.
MeterThinningTables& moduleMeterThinning() {
    static MeterThinningTables tables;
    return tables;
}

HWRemotePlenaraDirixS::HWRemotePlenaraDirixS(MeterThinningTables& meters) : m_meters(meters) {}

HWRemotePlenaraDirixS::~HWRemotePlenaraDirixS() = default;

// Elements are declared by bindLEDCallbacks() before anything is bound to them by name, and the
// layers are added before the commands that lead to them. A refused host returns false with
// nothing built, while a null builder only skips the steps that need one.
bool HWRemotePlenaraDirixS::createSurface(IRemoteHost* host, int32 a, int32 b) {
    if (!setHost(host)) {
        return false;
    }
    ISurfaceBuilder* builder = createHostSurface("PlenaraDirix", a, b);
    setHostOption(fourCharCode("wrng"), 1);
    addUserFunctions();
    bindLEDCallbacks();
    if (builder != nullptr) {
        for (const char* layer : {kDefaultLayer, kShiftLayer, kMuteLayer, kSoloLayer}) {
            builder->addLayer(layer);
        }
        // Each row is the layer in which the button is pressed, the button, and the layer it leads
        // to. The rows come in pairs, so that a second press of the same button returns to the
        // default layer. There is no direct way from one extra layer to another.
        static constexpr const char* kSwitches[][3] = {
            {kDefaultLayer, "Shift", kShiftLayer},      {kShiftLayer, "Shift", kDefaultLayer},
            {kDefaultLayer, "Mute Select", kMuteLayer}, {kMuteLayer, "Mute Select", kDefaultLayer},
            {kDefaultLayer, "Solo Select", kSoloLayer}, {kSoloLayer, "Solo Select", kDefaultLayer},
        };
        for (const auto& [layer, element, target] : kSwitches) {
            builder->bindCommand(layer, element, "Remote", target, 1);
        }
    }
    addNavigation(builder);
    // In the shift layer Stop and Record drive the metronome and the count-in, so these two need
    // no buttons of their own, though they have their own LEDs.
    bindTransport(builder,
                  {
                      {kDefaultLayer, "Play", "start", 513},
                      {kDefaultLayer, "Record", "record", 769},
                      {kDefaultLayer, "Stop", "stop", 513},
                      {kDefaultLayer, "Loop", "cycle", 769},
                      {kDefaultLayer, "Rewind", "rewind", 512},
                      {kDefaultLayer, "Forward", "forward", 512},
                      {kShiftLayer, "Stop", "metronomeOn", 256},
                      {kShiftLayer, "Record", "precountOn", 256},
                  },
                  {
                      {kDefaultLayer, "Play LED", "start", 513},
                      {kDefaultLayer, "Record LED", "record", 769},
                      {kDefaultLayer, "Stop LED", "stop", 513},
                      {kDefaultLayer, "Loop LED", "cycle", 769},
                      {kDefaultLayer, "Rewind LED", "rewind", 769},
                      {kDefaultLayer, "Forward LED", "forward", 769},
                      {kShiftLayer, "Metronome LED", "metronomeOn", 256},
                      {kShiftLayer, "Count In LED", "precountOn", 256},
                  });
    addFocusFollow(builder);
    bindUserFunctionGroup(builder, {"Undo", "Redo"});
    bindMixerValues(builder);
    addMixer(builder);
    return true;
}

void HWRemotePlenaraDirixS::bindLEDCallbacks() {
    static constexpr const char* kLeds[] = {"Play LED",   "Record LED",  "Stop LED",      "Loop LED",
                                            "Rewind LED", "Forward LED", "Metronome LED", "Count In LED",
                                            "Mute LED",   "Solo LED",    "Auto LED"};
    // The ids are handed out by position: Play LED gets the first, Record LED the next and Stop
    // LED the one two above the first. Reordering or inserting a name shifts the ids of those
    // after it and lights the wrong LEDs.
    uint16_t id = DawMessageId::kPlayLed;
    for (const char* led : kLeds) {
        // The id is captured by value; a reference would see the later increments and dangle once
        // this method returns.
        m_registry.addLedElement(led, [this, id](int32, int32 value) { sendValue(id, value); });
        ++id;
    }
    // Select gets the handle and finds its channel in onSelectValue(), because it also needs the
    // handle to ask for the display text. Mute and solo below need only the channel, which is
    // added to the first id.
    m_registry.addChannelElements(
        channelNames("Select LED"), [this](int32 handle, int32 value) { onSelectValue(handle, value); }, m_selectBase);
    addChannelStates("Mute LED", m_muteBase,
                     [this](int k, int32 value) { sendValue(uint16_t(DawMessageId::kMute + k), value); });
    addChannelStates("Solo LED", m_soloBase,
                     [this](int k, int32 value) { sendValue(uint16_t(DawMessageId::kSolo + k), value); });
    addTextElements();
    static constexpr std::pair<const char*, uint16_t> kControls[] = {
        {"Playhead Left", 27},
        {"Playhead Right", 28},
        {"Loop Left", 29},
        {"Loop Right", 30},
        {"Region Left", 31},
        {"Region Right", 32},
        {"Bank Left", 37},
        {"Bank Right", 38},
        {"Audio Channels", 49},
        {"Master Channels", 50},
        {"Track Navigation", 16},
        {"Play", 17},
        {"Record", 18},
        {"Stop", 19},
        {"Loop", 20},
        {"Rewind", 21},
        {"Forward", 22},
        {"Restart", 23},
        {"Undo", 25},
        {"Redo", 26},
        {"Quantize", 33},
        {"Auto", 34},
        {"Mute", 35},
        {"Solo", 36},
        {"Shift", 24},
        {"Mute Select", 47},
        {"Solo Select", 48},
    };
    for (const auto& [name, number] : kControls) {
        // Track Navigation, number 16, is the one control here with flags 5; the others get 1.
        m_registry.addElement(name, number, 127, number == 16 ? 5 : 1);
    }
    // The ranges start at 64, 80, 96 and 112, and onMixerValue() relies on these starts to find
    // the channel. Screen buttons take 39 to 46, which fits exactly between Bank Right at 38 and
    // Mute Select at 47.
    m_registry.addChannelRange(channelNames("Track Volume"), 64, 127, 39);
    m_registry.addChannelRange(channelNames("Track Pan"), 80, 127, 39);
    m_registry.addChannelRange(channelNames("Track Meter Left"), 96, 10000, 2);
    m_registry.addChannelRange(channelNames("Track Meter Right"), 112, 10000, 2);
    m_registry.addChannelRange(channelNames("Screen Button"), 39, 127, 1);
    declareElements();
}

void HWRemotePlenaraDirixS::addMixer(ISurfaceBuilder* builder) {
    // Done before the builder check, so the bank exists even if no group can be added.
    m_mixerBank = createBank(2048, 1, 128, 0, 1, -1);
    if (builder == nullptr) {
        return;
    }
    // The group is held only while its parameters are bound; the local pointer gives up its
    // reference when the method returns.
    const KitPtr<IElementGroup> fader =
        KitPtr<IElementGroup>::adopt(builder->addGroup("Fader", "FaderMixer", 8, m_mixerBank, 0));
    const ChannelNames volume = channelNames("Track Volume");
    const ChannelNames meterLeft = channelNames("Track Meter Left");
    const ChannelNames meterRight = channelNames("Track Meter Right");
    const ChannelNames trackName = channelNames("Track Name");
    const ChannelNames screenButton = channelNames("Screen Button");
    const ChannelNames selectLed = channelNames("Select LED");
    const ChannelNames muteLed = channelNames("Mute LED");
    const ChannelNames soloLed = channelNames("Solo LED");
    if (fader) {
        for (size_t k = 0; k < kChannelCount; ++k) {
            // Parameter texts count channels from 1, element names from 0.
            const int channel = int(k) + 1;
            fader->bindParameter(kDefaultLayer, volume[k].c_str(), parameterText(channel, "fader").c_str());
            fader->bindParameter(kDefaultLayer, meterLeft[k].c_str(), parameterText(channel, "meterLeft").c_str());
            fader->bindParameter(kDefaultLayer, meterRight[k].c_str(), parameterText(channel, "meterRight").c_str());
            fader->bindParameter(kDefaultLayer, trackName[k].c_str(), parameterText(channel, "name").c_str());
        }
        fader->bindGroupCommand(kDefaultLayer, "Bank Left", "Channel Bank Left", 0);
        fader->bindGroupCommand(kDefaultLayer, "Bank Right", "Channel Bank Right", 0);
        fader->bindGroupCommand(kDefaultLayer, "Audio Channels", "All", 0);
        fader->bindGroupCommand(kDefaultLayer, "Master Channels", "Busses", 0);
    }
    // The pan group has no mixer bank, which the -1 in place of m_mixerBank shows, and sets a
    // default instead.
    if (const KitPtr<IElementGroup> pan =
            KitPtr<IElementGroup>::adopt(builder->addGroup("Encoder", "PanMixer", 8, -1, 0))) {
        pan->setGroupDefault("Default:Pan");
        const ChannelNames panNames = channelNames("Track Pan");
        for (size_t k = 0; k < kChannelCount; ++k) {
            pan->bindParameter(kDefaultLayer, panNames[k].c_str(), parameterText(int(k) + 1, "dial").c_str());
        }
    }
    // Each screen button is bound three times, once per layer: it selects in the default layer,
    // mutes in the mute layer and solos in the solo layer. The matching LED is bound in the same
    // layer to the same parameter, so the two stay in step.
    if (fader) {
        for (size_t k = 0; k < kChannelCount; ++k) {
            const std::string select = parameterText(int(k) + 1, "select");
            const std::string mute = parameterText(int(k) + 1, "mute");
            const std::string solo = parameterText(int(k) + 1, "solo");
            fader->bindParameter(kDefaultLayer, screenButton[k].c_str(), select.c_str());
            fader->bindParameter(kDefaultLayer, selectLed[k].c_str(), select.c_str());
            fader->bindParameter(kMuteLayer, screenButton[k].c_str(), mute.c_str());
            fader->bindParameter(kMuteLayer, muteLed[k].c_str(), mute.c_str());
            fader->bindParameter(kSoloLayer, screenButton[k].c_str(), solo.c_str());
            fader->bindParameter(kSoloLayer, soloLed[k].c_str(), solo.c_str());
        }
    }
}

bool HWRemotePlenaraDirixS::deactivate() {
    // Sent first, before the base class deactivates the host connection.
    sendId(DawMessageId::kStop);
    return HWRemoteBase::deactivate();
}

// Numbers below 64 and other statuses go to the base class, numbers above 255 to the registered
// callbacks, and 64 to 255 to the mixer. The mixer range is wider than the numbers in use;
// onMixerValue() ignores the gaps.
void HWRemotePlenaraDirixS::onValueChange(const ElementBinding& binding, int32 handle, int32 value) {
    if (binding.status != kControlChangeStatus || binding.number < 64) {
        HWRemoteBase::onValueChange(binding, handle, value);
    } else if (binding.number > 255) {
        dispatchRegistered(handle, value);
    } else {
        onMixerValue(handle, value);
    }
}

void HWRemotePlenaraDirixS::onMixerValue(int32 handle, int32 value) {
    ElementBinding binding;
    // The number comes from the host's binding for this handle, not from the one passed to
    // onValueChange(); if it cannot be read, the change is dropped.
    if (!getElementBinding(handle, binding)) {
        return;
    }
    const int n = binding.number;
    // The offset from the range's start is the channel: 66 is volume channel 2 and 101 is left
    // meter channel 5. Numbers between the ranges, such as 72, match no branch and send nothing.
    if (n >= 64 && n <= 71) {
        sendValue(uint16_t(DawMessageId::kVolume + (n - 64)), value);
        // The value has already gone out at this point, so a missing display text costs only the
        // text message.
        if (std::string text; getValueDisplayText(handle, text, kVolumeTextSize)) {
            // The volume's display text goes out as the host wrote it, untrimmed.
            sendText(uint16_t(n), text);
        }
    } else if (n >= 80 && n <= 87) {
        sendValue(uint16_t(DawMessageId::kPan + (n - 80)), value);
    } else if (n >= 96 && n <= 103) {
        // Left and right have separate tables, so the two sides of a channel are thinned
        // independently.
        thinMeter(m_meters.left, n - 96, uint16_t(DawMessageId::kMeterLeft + (n - 96)), value);
    } else if (n >= 112 && n <= 119) {
        thinMeter(m_meters.right, n - 112, uint16_t(DawMessageId::kMeterRight + (n - 112)), value);
    }
}

// Takes the table as a reference to work on the caller's state, not on a copy. A value that pass()
// refuses is dropped, not stored here for later.
void HWRemotePlenaraDirixS::thinMeter(MeterThinning& table, int channel, uint16_t id, int32 value) {
    if (table.pass(channel, value)) {
        sendValue(id, value);
    }
}

void HWRemotePlenaraDirixS::onSelectValue(int32 handle, int32 value) {
    const int k = channelOfElement(handle, m_selectBase);
    if (k < 0) {
        return;
    }
    // The value goes out as the host gave it; it is not reduced to 0 or 1.
    sendValue(uint16_t(DawMessageId::kSelect + k), value);
    if (channelOfElement(handle, m_selectBase) < 0) {
        return;
    }
    std::string text;
    const bool hasText = getValueDisplayText(handle, text, kSelectTextSize);
    // Reports only whether the host has a display text for the element, as 127 or 0; the text is
    // not sent.
    sendValue(uint16_t(DawMessageId::kSelectText + k), hasText ? 127 : 0);
}

// onBankText() decides whether the change concerns a track name and calls back with the channel
// and the name, so the callback has only to add the channel to the first id.
void HWRemotePlenaraDirixS::onTextChange(const char* text, int32 number, int32 bank) {
    onBankText(text, number, bank,
               [this](int k, const std::string& name) { sendText(uint16_t(DawMessageId::kTrackName + k), name); });
}

void HWRemotePlenaraDirixS::onLayerChange(const char* name) {
    // A null name is replaced because building a std::string from a null pointer is undefined.
    const std::string layer = name != nullptr ? name : "";
    // Both states are sent on each change, so that leaving a layer clears its state: going to the
    // solo layer sends 0 for mute and 1 for solo, and the shift layer sends 0 for both.
    sendByte(DawMessageId::kMuteLayer, layer == kMuteLayer ? 1 : 0);
    sendByte(DawMessageId::kSoloLayer, layer == kSoloLayer ? 1 : 0);
}

// Start and focus text are sent once each, as their state is reset right after sending. If both
// are due in the same idle, the start message goes first.
void HWRemotePlenaraDirixS::onIdle() {
    if (m_startState == kStartDue) {
        sendId(DawMessageId::kStart);
        m_startState = kStarted;
    }
    if (m_focusTextPending) {
        sendText(DawMessageId::kFocusText, focusFollowText(kFocusTextSize));
        m_focusTextPending = false;
    }
}

// The full 32-bit value is handed to the message, so meter levels up to 10000 are not cut to a
// byte. The buffer is local and valid only during the sendSysex() call.
void HWRemotePlenaraDirixS::sendValue(uint16_t id, int32_t value) {
    const std::vector<uint8_t> bytes = DawSysexMessage{id, value, {}}.toBytes();
    sendSysex(bytes.data(), int32(bytes.size()));
}

void HWRemotePlenaraDirixS::sendId(uint16_t id) {
    sendValue(id, 0);
}

// A text message carries the value 0 beside its text.
void HWRemotePlenaraDirixS::sendText(uint16_t id, const std::string& text) {
    const std::vector<uint8_t> bytes = DawSysexMessage{id, 0, text}.toBytes();
    sendSysex(bytes.data(), int32(bytes.size()));
}

void HWRemotePlenaraDirixS::sendByte(uint16_t id, uint8_t value) {
    sendValue(id, value);
}

} // namespace OV::DawRemote
