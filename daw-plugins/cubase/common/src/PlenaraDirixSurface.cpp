/*
 * Builds the bindings the surfaces have in common and turns host changes back into channel numbers
 * and names. Elements go into m_registry first and declareElements then passes them to the host,
 * while the bind methods connect element names to host values and commands. A value change arrives
 * with a host handle, which is resolved to an element number before the registry or a channel
 * lookup can use it. A text change is sorted by its bank: mixer names go straight to the send
 * function, focus texts only raise a flag and are read later through focusFollowText.
 */
#include "dawremote/PlenaraDirixSurface.h"

#include "dawremote/HostText.h"

namespace OV::DawRemote {

using namespace Steinberg;

namespace {

// Holds a group the builder made for as long as its bindings take.
KitPtr<IElementGroup> addGroup(ISurfaceBuilder* builder, const char* kind, const char* name, int32 count, int32 bank) {
    // Without a builder the result is an empty pointer, so the callers' if skips the bindings.
    return builder != nullptr ? KitPtr<IElementGroup>::adopt(builder->addGroup(kind, name, count, bank, 0))
                              : KitPtr<IElementGroup>();
}

} // namespace

bool PlenaraDirixSurface::activate() {
    const bool activated = HWRemoteBase::activate();
    if (activated) {
        // Set only on success; a failed activation leaves the earlier state as it was.
        m_startState = kStartDue;
    }
    return activated;
}

void PlenaraDirixSurface::addUserFunctions() {
    m_userFunctions = {
        {"Playhead Left", "Transport", "Nudge Cursor Left"},
        {"Playhead Right", "Transport", "Nudge Cursor Right"},
        {"Loop Left", "Nudge", "Loop Range Left"},
        {"Loop Right", "Nudge", "Loop Range Right"},
        {"Region Left", "Navigate", "Left"},
        {"Region Right", "Navigate", "Right"},
        {"Undo", "Edit", "Undo"},
        {"Redo", "Edit", "Redo"},
        {"Quantize", "Quantize Category", "Quantize"},
    };
    // The declared entries borrow the character pointers of m_userFunctions. That is why the
    // member is filled first and kept: the pointers stay valid after this method returns, until
    // the vector is changed.
    std::vector<UserFunction> declared;
    declared.reserve(m_userFunctions.size());
    for (const UserFunctionTriple& function : m_userFunctions) {
        declared.push_back({function.name.c_str(), function.category.c_str(), function.command.c_str()});
    }
    declareUserFunctions(declared.data(), int32(declared.size()));
}

void PlenaraDirixSurface::addNavigation(ISurfaceBuilder* builder) {
    if (const KitPtr<IElementGroup> group = addGroup(builder, "Wheel", "Navigation", 1, -1)) {
        group->setGroupDefault("Default:trackSelectMode");
        group->bindParameter(kDefaultLayer, "Track Navigation", "wheel");
    }
}

void PlenaraDirixSurface::addFocusFollow(ISurfaceBuilder* builder) {
    // The bank has to exist before the group, which is tied to it by number; onBankText and
    // focusFollowText use the same number later.
    m_focusBank = createBank(256, 2, 128, 0, 1, -1);
    if (const KitPtr<IElementGroup> group = addGroup(builder, "Encoder", "Focus Follow", 1, m_focusBank)) {
        group->bindParameter(kDefaultLayer, "Focus Follow Text 1", parameterText(1, "name").c_str());
        group->bindParameter(kDefaultLayer, "Focus Follow Text 2", parameterText(1, "display").c_str());
        group->setGroupDefault("Default:QuickControls");
    }
}

void PlenaraDirixSurface::bindUserFunctionGroup(ISurfaceBuilder* builder, const std::vector<const char*>& shiftLayer) {
    // The same nine names as in addUserFunctions. Each is passed both as element and as command,
    // so a rename has to be made in both places.
    static constexpr const char* kDefaultLayerFunctions[] = {"Playhead Left", "Playhead Right", "Loop Left",
                                                             "Loop Right",    "Region Left",    "Region Right",
                                                             "Quantize",      "Undo",           "Redo"};
    if (const KitPtr<IElementGroup> group = addGroup(builder, "Function", "User Function", 0, -1)) {
        for (const char* function : kDefaultLayerFunctions) {
            group->bindGroupCommand(kDefaultLayer, function, function, 0);
        }
        for (const char* function : shiftLayer) {
            group->bindGroupCommand("Shift Layer", function, function, 0);
        }
    }
}

void PlenaraDirixSurface::bindMixerValues(ISurfaceBuilder* builder) {
    if (builder == nullptr) {
        return;
    }
    static constexpr const char* kRows[][2] = {{"Mute", "mute"},     {"Solo", "solo"},     {"Auto", "writeEnable"},
                                               {"Mute LED", "mute"}, {"Solo LED", "solo"}, {"Auto LED", "writeEnable"}};
    for (const auto& [element, value] : kRows) {
        builder->bindValue(kDefaultLayer, element, "Mixer", -2, value, 768);
    }
}

void PlenaraDirixSurface::bindTransport(ISurfaceBuilder* builder, const std::vector<TransportRow>& controls,
                                        const std::vector<TransportRow>& leds) {
    if (builder == nullptr) {
        return;
    }
    for (const TransportRow& row : controls) {
        builder->bindValue(row.layer, row.element, "Transport", -1, row.value, row.flags);
    }
    builder->bindCommand(kDefaultLayer, "Restart", "Transport", "Restart", 1);
    for (const TransportRow& row : leds) {
        builder->bindValue(row.layer, row.element, "Transport", -1, row.value, row.flags);
    }
}

void PlenaraDirixSurface::addChannelStates(const char* baseName, uint16_t& first,
                                           std::function<void(int channel, int32_t value)> send) {
    // The callback captures first by reference, because addChannelElements assigns it only after
    // the callback has been built; a copy would keep the old value. The variable must therefore
    // live as long as the registry's callbacks, as a member of the surface does.
    m_registry.addChannelElements(
        channelNames(baseName),
        [this, &first, send = std::move(send)](int32 handle, int32 value) {
            if (const int k = channelOfElement(handle, first); k >= 0) {
                send(k, value);
            }
        },
        first);
}

void PlenaraDirixSurface::addTextElements() {
    m_registry.addTextElement("Focus Follow Text 1");
    m_registry.addTextElement("Focus Follow Text 2");
    m_registry.addTrackNames(channelNames("Track Name"));
}

void PlenaraDirixSurface::declareElements() {
    // declaration() points into the definition's name, which the registry keeps alive during the
    // call.
    m_registry.declareAll([this](const ElementDefinition& definition) { declareElement(definition.declaration()); });
}

void PlenaraDirixSurface::dispatchRegistered(int32 handle, int32 value) {
    ElementBinding known;
    if (getElementBinding(handle, known)) {
        m_registry.dispatch(known.number, handle, value);
    }
}

void PlenaraDirixSurface::onBankText(const char* text, int32 number, int32 bank,
                                     const std::function<void(int channel, const std::string& name)>& send) {
    if (isFocusBank(bank)) {
        // Only a mark, since the result depends on both texts of the bank and not just on the one
        // that changed.
        m_focusTextPending = true;
    } else if (isMixerBank(bank)) {
        if (const int k = mixerChannelOfText(number); k >= 0) {
            // A null text is sent as an empty name, not skipped.
            send(k, trimText(text != nullptr ? text : ""));
        }
    }
}

std::string PlenaraDirixSurface::focusFollowText(int32_t bufferSize) {
    const std::string name = getBankText(m_focusBank, 0, bufferSize);
    const std::string page = getBankText(m_focusBank, 1, bufferSize);
    // With " Bass " as the first text and "- Instr Page:1/3" as the second, the result is "Bass";
    // any other kind of page gives an empty string.
    return matchesPagePattern(page) ? trimText(name) : std::string();
}

int PlenaraDirixSurface::mixerChannelOfText(int32_t number) {
    // Each channel owns 128 consecutive numbers: 896 to 1023 give 7 - 7 = 0, 1024 gives 1, and
    // 1919 gives 14 - 7 = 7.
    return number >= 896 && number < 1920 ? int(number / 128 - 7) : -1;
}

int PlenaraDirixSurface::channelOfElement(int32 handle, uint16_t base) {
    ElementBinding binding;
    // The binding is read only once getElementBinding has succeeded, so the order of these tests
    // matters. With base 513, number 516 gives channel 3, while 521 lies past the eight and gives
    // -1.
    if (base == 0 || !getElementBinding(handle, binding) || binding.number < base ||
        binding.number >= base + kChannelCount) {
        return -1;
    }
    return int(binding.number - base);
}

} // namespace OV::DawRemote
