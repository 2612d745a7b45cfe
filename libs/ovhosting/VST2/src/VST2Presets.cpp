/*
 * Reads, switches and renames an effect's programs by sending opcodes through the owning plugin.
 * Requested indices are clamped to the range the effect reports, and select, presetName and
 * setProgramName send nothing to an effect without programs. Where an opcode works only on the
 * current program, the wanted one is selected, used, and the previous one selected again.
 */
#include "OV/GP/CodePage.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::HOSTING {

using namespace VST2;

std::int32_t VST2Presets::count() const {
    const AEffect* effect = m_plugin->effect();
    return effect != nullptr && effect->numPrograms > 0 ? effect->numPrograms : 0;
}

// With 5 programs, 9 becomes 4 and -1 becomes 0. Without programs the result is still 0, so
// callers check count() first.
std::int32_t VST2Presets::clamped(std::int32_t index) const {
    return std::clamp(index, 0, std::max(0, count() - 1));
}

PresetLocation VST2Presets::current() const {
    return {0, static_cast<std::int32_t>(m_plugin->dispatch(effGetProgram))};
}

bool VST2Presets::select(const PresetLocation& location) {
    if (count() == 0)
        return false;
    m_plugin->dispatch(effSetProgram, 0, clamped(location.index));
    return true;
}

std::string VST2Presets::presetName(const PresetLocation& location) const {
    if (count() == 0)
        return {};
    const std::int32_t index = clamped(location.index);
    std::array<char, 208> buffer{};
    // A result of 0 or less means no indexed name was given. The buffer is cleared in case the
    // call wrote part of one, and the name is read from the program itself.
    if (m_plugin->dispatch(effGetProgramNameIndexed, index, -1, buffer.data()) <= 0) {
        buffer.fill('\0');
        const auto previous = static_cast<std::int32_t>(m_plugin->dispatch(effGetProgram));
        if (index != previous) {
            m_plugin->dispatch(effSetProgram, 0, index);
            m_plugin->dispatch(effGetProgramName, 0, 0, buffer.data());
            m_plugin->dispatch(effSetProgram, 0, previous);
        } else {
            m_plugin->dispatch(effGetProgramName, 0, 0, buffer.data());
        }
    }
    // strnlen ends the name at the buffer's 208 bytes when the effect wrote no terminator.
    return OV::GP::toUtf8FromCodePage(std::string_view(buffer.data(), ::strnlen(buffer.data(), buffer.size())),
                                      OV::GP::kCodePageWindows1252);
}

void VST2Presets::setProgramName(std::int32_t index, const std::string& text) {
    if (count() == 0)
        return;
    std::string name = OV::GP::fromUtf8ToCodePage(text, OV::GP::kCodePageWindows1252);
    index = clamped(index);
    const auto previous = static_cast<std::int32_t>(m_plugin->dispatch(effGetProgram));
    // effSetProgramName takes no index and names the current program, hence the detour.
    if (index != previous) {
        m_plugin->dispatch(effSetProgram, 0, index);
        m_plugin->dispatch(effSetProgramName, 0, 0, name.data());
        m_plugin->dispatch(effSetProgram, 0, previous);
    } else {
        m_plugin->dispatch(effSetProgramName, 0, 0, name.data());
    }
}

} // namespace OV::HOSTING
