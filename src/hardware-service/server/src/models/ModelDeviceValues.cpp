#include "models/ModelDeviceValues.h"

#include "OV/QHL2/MessageCodes.h"
#include "input/InputLayouts.h"
#include "input/InputState.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t id(const char (&k)[5]) {
    return makeFourCC(k[0], k[1], k[2], k[3]);
}

// The S4 MK1's phono/line switches: buttons 86 and 87 (bits 22 and 23 of its third button word).
constexpr uint32_t kS4PhonoButtons[] = {86, 87};
constexpr uint8_t kNoMarker = 255;

uint8_t mask(uint8_t width) {
    return uint8_t((1u << width) - 1u);
}

} // namespace

ModelDeviceValues::ModelDeviceValues(std::string_view className) {
    const std::string_view name = className;
    // The switches and detectors of the input reports, where the decoders keep them.
    if (const ModelInputLayout* layout = findInputLayout(name)) {
        for (const ReportLayout& report : layout->reports) {
            for (const FieldStep& step : report.steps) {
                if (step.decoder != FieldDecoder::Switches)
                    continue;
                for (const SwitchField& field : step.switches)
                    m_entries.push_back({field.key, Kind::Bits, step.switchSlot, field.shift, field.width});
            }
        }
        for (const ButtonSwitch& button : layout->buttonSwitches)
            m_entries.push_back({button.field.key, Kind::ButtonBit, 0, 0, 1, 0, button.bit});
    }
    auto entry = [this](uint32_t valueId) -> Entry* {
        for (Entry& e : m_entries) {
            if (e.valueId == valueId)
                return &e;
        }
        return nullptr;
    };
    auto ignore = [&](std::initializer_list<uint32_t> ids) {
        for (uint32_t valueId : ids) {
            if (Entry* e = entry(valueId))
                e->kind = Kind::Ignored;
        }
    };
    if (name == "SpindraDirixS2MK2") {
        ignore({id("BPwr")});
    } else if (name == "SpindraDirixS4MK2") {
        ignore({id("BPwr"), id("FS  "), id("PhnA"), id("PhnB")});
    } else if (name == "SpindraDirixS5") {
        if (Entry* aux = entry(id("AUXm"))) {
            aux->kind = Kind::AlwaysSent;
            aux->command = 0x22;
        }
    } else if (name == "SpindraDirixS8") {
        ignore({id("MIC1"), id("MIC2"), id("McA1"), id("McA2"), id("InpA"), id("PhnA"), id("PhnB"), id("PhnC"),
                id("PhnD"), id("XFAA"), id("XFAB"), id("XFAC"), id("XFAD")});
        // Spindra mode, filter and cue: four bits each, one per deck.
        const std::array<std::pair<std::array<uint32_t, 4>, uint8_t>, 3> groups{{
            {{id("SpdA"), id("SpdB"), id("SpdC"), id("SpdD")}, 0x24},
            {{id("FltA"), id("FltB"), id("FltC"), id("FltD")}, 0x25},
            {{id("CueA"), id("CueB"), id("CueC"), id("CueD")}, 0x26},
        }};
        for (const auto& [ids, command] : groups) {
            for (uint32_t deck = 0; deck < 4; ++deck) {
                if (Entry* e = entry(ids[deck])) {
                    e->kind = Kind::ModeGroup;
                    e->command = command;
                    e->bit = deck;
                    e->shift = uint8_t(e->shift & 0x04); // the group's first bit
                }
            }
        }
        m_entries.push_back({id("MICT"), Kind::Report, 0, 0, 4, 0x27});
    } else if (name == "SpindraDirixZ2") {
        for (const auto& [valueId, bit] : {std::pair{id("SpdA"), 0u}, std::pair{id("SpDB"), 1u}}) {
            if (Entry* e = entry(valueId)) {
                e->kind = Kind::DeckMode;
                e->bit = bit;
            }
        }
    }
    if (name == "SpindraDirixS4MK1") {
        // The control event's detector byte (switch slot 0) and its phono/line buttons.
        m_entries.push_back({id("DCIn"), Kind::Ignored, 0, 0});
        m_entries.push_back({id("FS  "), Kind::Ignored, 0, 3});
        m_entries.push_back({id("MIC "), Kind::Ignored, 0, 4});
        m_entries.push_back({id("PhnA"), Kind::ButtonBit, 0, 0, 1, 0, kS4PhonoButtons[0]});
        m_entries.push_back({id("PhnB"), Kind::ButtonBit, 0, 0, 1, 0, kS4PhonoButtons[1]});
    } else if (name == "SpindraDirixS2MK1") {
        m_entries.push_back({id("DCIn"), Kind::Unreported});
    }
    if (name == "SpindraDirixS2MK1" || name == "SpindraDirixS4MK1") {
        m_entries.push_back({id("JWLM"), Kind::JogMarker, 0, 0, 1, 0, 0});
        m_entries.push_back({id("JWRM"), Kind::JogMarker, 0, 0, 1, 0, 1});
    }
    if (name == "BrakkaStudio") {
        Entry first{id("FSM1"), Kind::Kept, 0, 0, 1, 0, 1, Settings::SettingKind::FootSwitch1, 0};
        Entry second{id("FSM2"), Kind::Kept, 0, 0, 1, 0, 1, Settings::SettingKind::FootSwitch2, 1};
        m_entries.push_back(first);
        m_entries.push_back(second);
    } else if (name == "SpindraDirixS4MK1" || name == "SpindraDirixS4MK2") {
        m_entries.push_back({id("FSMd"), Kind::Kept, 0, 0, 1, 0, 0, Settings::SettingKind::FootSwitchWord, 0});
    }
    if (name == "SpindraDirixD2" || name == "SpindraDirixS5" || name == "SpindraDirixS8")
        m_entries.push_back({id("Spd@"), Kind::AppMode, 0, 0, 1, 0x28});
}

const ModelDeviceValues::Entry* ModelDeviceValues::find(uint32_t valueId) const {
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [valueId](const Entry& e) { return e.valueId == valueId; });
    return found == m_entries.end() ? nullptr : &*found;
}

bool ModelDeviceValues::has(uint32_t valueId) const {
    return find(valueId) != nullptr;
}

bool ModelDeviceValues::get(uint32_t valueId, InputState& input, uint32_t& value) const {
    const Entry* e = find(valueId);
    if (e == nullptr)
        return false;
    switch (e->kind) {
    case Kind::Bits:
    case Kind::Ignored:
    case Kind::AlwaysSent:
        value = (input.switchByte(e->slot) >> e->shift) & mask(e->width);
        return true;
    case Kind::ModeGroup:
        value = (input.switchByte(e->slot) >> (e->shift + e->bit)) & 1u;
        return true;
    case Kind::ButtonBit:
        value = input.button(e->bit) ? 1 : 0;
        return true;
    case Kind::Report:
        return false; // written only
    case Kind::AppMode:
        value = m_applicationMode.load() ? 1 : 0;
        return true;
    case Kind::DeckMode:
        value = (input.deckModeFlags() >> e->bit) & 1u;
        return true;
    case Kind::Kept:
        value = m_kept[e->keptIndex].load();
        return true;
    case Kind::JogMarker:
        value = e->bit < input.jogTops().size() ? input.jogTops()[e->bit].marker() : kNoMarker;
        return true;
    case Kind::Unreported:
        value = 0;
        return true;
    }
    return false;
}

void ModelDeviceValues::applySettings(const Settings::SettingValues& values) {
    for (const Entry& e : m_entries) {
        if (e.kind != Kind::Kept)
            continue;
        if (const auto& stored = values[e.setting]) {
            const uint32_t value = uint32_t(*stored);
            m_kept[e.keptIndex].store(e.bit != 0 ? (value != 0 ? 1u : 0u) : value); // non-zero = on
        }
    }
}

void ModelDeviceValues::captureSettings(Settings::SettingValues& values) const {
    for (const Entry& e : m_entries) {
        if (e.kind == Kind::Kept)
            values[e.setting] = int32_t(m_kept[e.keptIndex].load());
    }
}

std::optional<uint32_t> ModelDeviceValues::kept(uint32_t valueId) const {
    const Entry* e = find(valueId);
    if (e == nullptr || e->kind != Kind::Kept)
        return std::nullopt;
    return m_kept[e->keptIndex].load();
}

bool ModelDeviceValues::sendSetting(Outputs::OutputPort& port, uint8_t command, uint8_t value) {
    std::array<uint8_t, kSettingsReportSize> report{};
    report[0] = kSettingsReportId;
    report[1] = command;
    report[2] = value;
    return port.setFeatureReport(report);
}

ModelDeviceValues::SetResult ModelDeviceValues::set(uint32_t valueId, uint32_t value, InputState& input,
                                                    Outputs::OutputPort& port) {
    const Entry* e = find(valueId);
    if (e == nullptr)
        return {};
    switch (e->kind) {
    case Kind::Bits:
    case Kind::ButtonBit:
    case Kind::JogMarker:
        return {};
    case Kind::Ignored:
    case Kind::Unreported:
        return {true, false};
    case Kind::ModeGroup: {
        const uint8_t slot = input.switchByte(e->slot);
        const uint8_t before = uint8_t((slot >> e->shift) & 0x0F);
        const uint8_t after = value != 0 ? uint8_t(before | 1u << e->bit) : uint8_t(before & ~(1u << e->bit));
        if (after != before) {
            input.setSwitchByte(e->slot, uint8_t((slot & ~(0x0F << e->shift)) | after << e->shift));
            sendSetting(port, e->command, after);
        }
        return {true, false};
    }
    case Kind::Report: {
        const uint8_t byte = uint8_t(value & 0x0F);
        if (m_lastReportValue.exchange(byte) != byte)
            sendSetting(port, e->command, byte);
        return {true, false};
    }
    case Kind::AlwaysSent: {
        const uint8_t slot = input.switchByte(e->slot);
        const uint8_t bit = uint8_t(value & 1u);
        const bool changed = ((slot >> e->shift) & 1u) != bit;
        input.setSwitchByte(e->slot, uint8_t((slot & ~(1u << e->shift)) | bit << e->shift));
        if (changed)
            sendSetting(port, e->command, bit);
        else
            sendSetting(port, 0, 0);
        return {true, false};
    }
    case Kind::AppMode: {
        const bool flag = value != 0;
        if (m_applicationMode.exchange(flag) != flag)
            sendSetting(port, e->command, flag ? 1 : 0);
        else
            sendSetting(port, 0, 0);
        return {true, false};
    }
    case Kind::DeckMode: {
        if (!port.isOpen())
            return {true, false};
        uint32_t& flags = input.deckModeFlags();
        const uint32_t after = value != 0 ? flags | 1u << e->bit : flags & ~(1u << e->bit);
        const bool changed = after != flags;
        flags = after;
        return {true, changed};
    }
    case Kind::Kept:
        return {setKept(valueId, value), false};
    }
    return {};
}

bool ModelDeviceValues::setKept(uint32_t valueId, uint32_t value) {
    const Entry* e = find(valueId);
    if (e == nullptr || e->kind != Kind::Kept)
        return false;
    if (e->bit == 0 || value <= e->bit)
        m_kept[e->keptIndex].store(value);
    return true;
}

} // namespace OV::QHL2::SERVER
