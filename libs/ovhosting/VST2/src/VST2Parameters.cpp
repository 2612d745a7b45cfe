#include "OV/GP/CodePage.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace OV::HOSTING {

using namespace VST2;

namespace {

// An effect's text in a buffer of the interface, converted from the system code page.
std::string ansiText(const char* buffer, std::size_t capacity) {
    return OV::GP::toUtf8FromCodePage(std::string_view(buffer, ::strnlen(buffer, capacity)), OV::GP::kCodePageAnsi);
}

// The first characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t characters) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < characters; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

struct Properties {
    VstParameterProperties record{};
    std::intptr_t answer = 0;
    std::string label;
    std::string shortLabel;
};

Properties properties(const VST2Plugin& plugin, std::int32_t index) {
    Properties result;
    result.answer = plugin.dispatch(effGetParameterProperties, index, 0, &result.record);
    result.label = ansiText(result.record.label, sizeof result.record.label);
    result.shortLabel = ansiText(result.record.shortLabel, sizeof result.record.shortLabel);
    return result;
}

} // namespace

std::int32_t VST2Parameters::count() const {
    const AEffect* effect = m_plugin->effect();
    return effect != nullptr && effect->numParams > 0 ? effect->numParams : 0;
}

double VST2Parameters::value(std::int32_t index) const {
    AEffect* effect = m_plugin->effect();
    if (!inRange(index) || effect->getParameter == nullptr)
        return 0.0;
    return effect->getParameter(effect, index);
}

void VST2Parameters::setValue(std::int32_t index, double value) {
    AEffect* effect = m_plugin->effect();
    if (inRange(index) && effect->setParameter != nullptr)
        effect->setParameter(effect, index, static_cast<float>(value));
}

void VST2Parameters::setValueAt(std::int32_t index, double value, std::int32_t) {
    setValue(index, value);
}

void VST2Parameters::displayText(std::int32_t index, std::string& text) const {
    if (!inRange(index))
        return;
    std::array<char, 200> buffer{};
    m_plugin->dispatch(effGetParamDisplay, index, 0, buffer.data());
    text = ansiText(buffer.data(), buffer.size());
    if (text.empty()) {
        char number[64];
        std::snprintf(number, sizeof number, "%f", value(index));
        text = number;
    }
    buffer.fill('\0');
    m_plugin->dispatch(effGetParamLabel, index, 0, buffer.data());
    const std::string label = ansiText(buffer.data(), buffer.size());
    if (!label.empty())
        text += " " + label;
}

bool VST2Parameters::nameText(std::int32_t index, std::string& text, std::int32_t maximumLength) const {
    if (!inRange(index))
        return false;
    const Properties props = properties(*m_plugin, index);
    const bool propertiesCount = props.answer >= 1 && (!props.label.empty() || !props.shortLabel.empty());
    std::array<char, 65> buffer{};
    const bool nameCounts = m_plugin->dispatch(effGetParamName, index, 0, buffer.data()) == 0 && buffer[0] != '\0';
    if (!propertiesCount && !nameCounts)
        return false;
    const std::string name = nameCounts ? ansiText(buffer.data(), buffer.size()) : std::string();
    const std::string label = propertiesCount ? props.label : std::string();
    const std::string shortLabel = propertiesCount ? props.shortLabel : std::string();
    const auto length = static_cast<std::size_t>(std::clamp(maximumLength, 0, 63));
    if (length < 8 && !shortLabel.empty()) {
        text = firstCharacters(shortLabel, length);
        return true;
    }
    if (name.empty() && label.empty())
        return false;
    text = firstCharacters(!name.empty() ? name : label, length);
    return true;
}

bool VST2Parameters::info(std::int32_t index, ParameterInfo& info) const {
    if (!inRange(index))
        return false;
    const Properties props = properties(*m_plugin, index);
    if (props.answer < 1)
        return false;
    const VstParameterProperties& record = props.record;
    const std::int32_t n = info.textLength;
    if (n < 0) {
        info.name = props.label;
    } else if (n > 0) {
        const auto characters = std::size_t(n) + 1;
        if (characters < 8 && !props.shortLabel.empty())
            info.name = firstCharacters(props.shortLabel, characters);
        else if (!props.label.empty())
            info.name = firstCharacters(props.label, characters);
    }
    info.automatable = true;
    if (record.flags & kVstParameterUsesIntegerMinMax) {
        info.minimum = static_cast<float>(record.minInteger);
        info.maximum = static_cast<float>(record.maxInteger);
    } else {
        info.minimum = 0.0f;
        info.maximum = 1.0f;
    }
    if (record.flags & kVstParameterIsSwitch) {
        info.stepCount =
            record.stepInteger < 1
                ? 1
                : static_cast<std::int32_t>((std::int64_t(record.maxInteger) - record.minInteger) / record.stepInteger);
    }
    info.defaultValue = info.minimum + (info.maximum - info.minimum) * 0.5f;
    if (m_plugin->isODSPlugin() && static_cast<std::uint16_t>(record.reserved) == 0x0AA0)
        info.extraFlags = kParameterODSFlagged;
    return true;
}

} // namespace OV::HOSTING
