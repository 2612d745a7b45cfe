#include "dawremote/PlenaraDirixSurface.h"

#include "dawremote/HostText.h"

namespace OV::DawRemote {

using namespace Steinberg;

namespace {

// Holds a group the builder made for as long as its bindings take.
KitPtr<IElementGroup> addGroup(ISurfaceBuilder* builder, const char* kind, const char* name, int32 count,
                               int32 bank) {
    return builder != nullptr ? KitPtr<IElementGroup>::adopt(builder->addGroup(kind, name, count, bank, 0))
                              : KitPtr<IElementGroup>();
}

} // namespace

bool PlenaraDirixSurface::activate() {
    const bool activated = HWRemoteBase::activate();
    if (activated) {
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
    m_focusBank = createBank(256, 2, 128, 0, 1, -1);
    if (const KitPtr<IElementGroup> group = addGroup(builder, "Encoder", "Focus Follow", 1, m_focusBank)) {
        group->bindParameter(kDefaultLayer, "Focus Follow Text 1", parameterText(1, "name").c_str());
        group->bindParameter(kDefaultLayer, "Focus Follow Text 2", parameterText(1, "display").c_str());
        group->setGroupDefault("Default:QuickControls");
    }
}

void PlenaraDirixSurface::bindUserFunctionGroup(ISurfaceBuilder* builder, const std::vector<const char*>& defaultLayer,
                                                const std::vector<const char*>& shiftLayer) {
    if (const KitPtr<IElementGroup> group = addGroup(builder, "Function", "User Function", 0, -1)) {
        for (const char* function : defaultLayer) {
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
    static constexpr const char* kRows[][2] = {{"Mute", "mute"},         {"Solo", "solo"},
                                               {"Auto", "writeEnable"},  {"Mute LED", "mute"},
                                               {"Solo LED", "solo"},     {"Auto LED", "writeEnable"}};
    for (const auto& [element, value] : kRows) {
        builder->bindValue(kDefaultLayer, element, "Mixer", -2, value, 768);
    }
}

void PlenaraDirixSurface::bindTransport(ISurfaceBuilder* builder, const std::vector<TransportRow>& rows) {
    if (builder == nullptr) {
        return;
    }
    for (const TransportRow& row : rows) {
        builder->bindValue(row.layer, row.element, "Transport", -1, row.value, row.flags);
    }
}

void PlenaraDirixSurface::declareElements() {
    m_registry.declareAll([this](const ElementDefinition& definition) { declareElement(definition.declaration()); });
}

std::string PlenaraDirixSurface::focusFollowText(int32_t bufferSize) {
    const std::string name = getBankText(m_focusBank, 0, bufferSize);
    const std::string page = getBankText(m_focusBank, 1, bufferSize);
    return matchesPagePattern(page) ? trimText(name) : std::string();
}

int PlenaraDirixSurface::mixerChannelOfText(int32_t number) {
    return number >= 896 && number < 1920 ? int(number / 128 - 7) : -1;
}

int PlenaraDirixSurface::channelOfElement(int32 handle, uint16_t base) {
    ElementBinding binding;
    if (base == 0 || !getElementBinding(handle, binding) || binding.number < base ||
        binding.number >= base + kChannelCount) {
        return -1;
    }
    return int(binding.number - base);
}

} // namespace OV::DawRemote
