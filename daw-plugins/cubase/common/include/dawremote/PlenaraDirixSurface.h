#pragma once

// What the S-series and the A/M-series surfaces share: their fields, the user functions mapped to host key
// commands, the focus-follow bank, the navigation wheel, the user-function group, the mixer's section values, the
// start state kept through activation, and the focus-follow text chosen at an idle call.

#include "dawremote/ElementRegistry.h"

#include "cubasekit/HWRemoteBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::DawRemote {

inline constexpr const char* kDefaultLayer = "Default Layer";

class PlenaraDirixSurface : public Steinberg::HWRemoteBase {
public:
    enum StartState : int32_t { kNotActivated = 0, kStartDue = 1, kStarted = 2 };

    // The base activation; on success the start message is due on the next idle call.
    bool activate() override;

    int32_t startState() const { return m_startState; }
    const ElementRegistry& registry() const { return m_registry; }

protected:
    struct UserFunctionTriple {
        std::string name;
        std::string category;
        std::string command;
    };

    // Keeps the user functions and hands all of them to the host.
    void addUserFunctions();
    // The "Navigation" wheel group with "Track Navigation" in the default layer.
    void addNavigation(Steinberg::ISurfaceBuilder* builder);
    // The quick-control bank that follows the focused plug-in, with its two text elements.
    void addFocusFollow(Steinberg::ISurfaceBuilder* builder);
    // The "User Function" group: in the default layer each user-function element triggers the function of its
    // name, then the shift-layer bindings given.
    void bindUserFunctionGroup(Steinberg::ISurfaceBuilder* builder, const std::vector<const char*>& shiftLayer);
    // "Mute", "Solo", "Auto" and their LEDs on the selected channel's mixer values.
    void bindMixerValues(Steinberg::ISurfaceBuilder* builder);
    // bindValue of each (element, value, flags) row in the layer, section "Transport", channel -1.
    struct TransportRow {
        const char* layer;
        const char* element;
        const char* value;
        int32_t flags;
    };
    // The transport controls' rows, the "Restart" command, then the transport LEDs' rows.
    void bindTransport(Steinberg::ISurfaceBuilder* builder, const std::vector<TransportRow>& controls,
                       const std::vector<TransportRow>& leds);
    // Eight channel elements of the base name whose value changes go to send with their channel.
    void addChannelStates(const char* baseName, uint16_t& first, std::function<void(int channel, int32_t value)> send);
    // The two focus-follow text elements, then the eight track names.
    void addTextElements();
    void declareElements();
    // A value change of an element numbered above 255: to its callback in the registry, when the host knows it.
    void dispatchRegistered(Steinberg::int32 handle, Steinberg::int32 value);
    // A text change: marks the focus text pending, or hands a mixer-bank name, trimmed, with its channel to send.
    void onBankText(const char* text, Steinberg::int32 number, Steinberg::int32 bank,
                    const std::function<void(int channel, const std::string& name)>& send);

    // The focus-follow text of the idle call: the first bank text trimmed when the second one shows an
    // instrument's page, else empty. Texts are read with the buffer size given.
    std::string focusFollowText(int32_t bufferSize);
    // Whether the text change belongs to the focus bank or the mixer bank (a bank the host did not make matches
    // nothing).
    bool isFocusBank(int32_t bank) const { return bank >= 0 && bank == m_focusBank; }
    bool isMixerBank(int32_t bank) const { return bank >= 0 && bank == m_mixerBank; }
    // The channel of a mixer-bank text number (896-1919), -1 outside.
    static int mixerChannelOfText(int32_t number);
    // The channel of an element whose number lies in the eight from base, -1 when the binding is unknown or
    // outside; base 0 means the elements were never declared.
    int channelOfElement(Steinberg::int32 handle, uint16_t base);

    int32_t m_focusBank = -1;
    int32_t m_mixerBank = -1;
    bool m_focusTextPending = false;
    int32_t m_startState = kNotActivated;
    std::vector<UserFunctionTriple> m_userFunctions;
    ElementRegistry m_registry;
    uint16_t m_selectBase = 0;
    uint16_t m_soloBase = 0;
    uint16_t m_muteBase = 0;
};

} // namespace OV::DawRemote
