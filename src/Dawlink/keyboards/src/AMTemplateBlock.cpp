#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMTemplateBlock.h"

#include "OV/Dawlink/Settings/AMSettingsEncoding.h"

#include <algorithm>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

// The UTF-16 units of a UTF-8 text; a byte that does not start a valid sequence is one unit that is not ASCII.
std::vector<char16_t> utf16Units(std::string_view text) {
    std::vector<char16_t> units;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = uint8_t(text[at]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i)
            valid = (uint8_t(text[at + i]) & 0xC0) == 0x80;
        if (!valid) {
            units.push_back(u'\uFFFD');
            ++at;
            continue;
        }
        if (length == 4)
            units.insert(units.end(),
                         {char16_t(0xD800), char16_t(0xDC00)}); // a surrogate pair: two units, neither printable
        else
            units.push_back(length == 1 ? char16_t(lead) : u'\uFFFD');
        at += length;
    }
    return units;
}

void putName(TemplateBlock& block, std::size_t at, std::string_view name) {
    const auto field = nameField(name);
    std::copy(field.begin(), field.end(), block.begin() + std::ptrdiff_t(at));
}

void putVersion(TemplateBlock& block, std::size_t at, uint32_t version) {
    block[at] = uint8_t(version & 0xFF);
    block[at + 1] = uint8_t((version >> 8) & 0xFF);
}

} // namespace

std::array<uint8_t, kNameFieldSize> nameField(std::string_view name) {
    std::vector<char16_t> units = utf16Units(name);
    if (units.size() > kNameFieldSize) {
        std::vector<char16_t> shortened(units.begin(), units.begin() + 4);
        shortened.push_back(u'.');
        shortened.push_back(u'.');
        shortened.insert(shortened.end(), units.end() - 4, units.end());
        units = std::move(shortened);
    }
    std::array<uint8_t, kNameFieldSize> field;
    field.fill(' ');
    for (std::size_t i = 0; i < units.size(); ++i)
        field[i] = units[i] >= 0x20 && units[i] <= 0x7E ? uint8_t(units[i]) : uint8_t('_');
    return field;
}

TemplateBlock templateBlock(const cmm::Template& active, const cmm::Globals& globals, uint32_t firmwareVersion,
                            uint8_t option) {
    TemplateBlock block{};
    putVersion(block, 0, firmwareVersion);
    constexpr std::array<uint8_t, 7> kFirstHeader{0x4D, 0x43, 0x01, 0x00, 0x01, 0x0A, 0x04};
    std::copy(kFirstHeader.begin(), kFirstHeader.end(), block.begin() + 2);
    putName(block, 9, active.name);
    for (std::size_t page = 0; page < cmm::Template::kPageCount; ++page) {
        for (std::size_t knob = 0; knob < cmm::Page::kKnobCount; ++knob) {
            const cmm::Knob& assigned = active.pages[page].knobs[knob];
            const cmm::KnobEncoding code = cmm::encodeKnob(assigned.kind);
            std::copy(code.bytes.begin(), code.bytes.end(), block.begin() + std::ptrdiff_t(19 + 48 * page + 6 * knob));
            putName(block, 211 + 40 * knob + 10 * page, assigned.name);
        }
    }
    putVersion(block, 531, firmwareVersion);
    constexpr std::array<uint8_t, 7> kSecondHeader{0x4D, 0x43, 0x01, 0x00, 0x03, 0x18, 0x00};
    std::copy(kSecondHeader.begin(), kSecondHeader.end(), block.begin() + 533);
    const std::array<uint8_t, 18> pedal = cmm::encodePedal(globals.pedal);
    std::copy(pedal.begin(), pedal.begin() + 17, block.begin() + 540);
    block[557] = active.midiChannel;
    block[558] = active.midiChannel;
    block[559] = 1;
    block[560] = active.midiChannel;
    block[561] = std::min<uint8_t>(globals.velocityCurve, 7);
    block[562] = std::min<uint8_t>(option, 3);
    block[563] = 1;
    block[564] = pedal[cmm::kPedalModeByte];
    return block;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
