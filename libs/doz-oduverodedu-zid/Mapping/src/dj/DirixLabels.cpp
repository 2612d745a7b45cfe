// The short labels the editor and the device screens show for the controls of the DJ templates: kind prefixes and
// section suffixes dropped, a few names replaced.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/GP/StringUtils.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string_view>

namespace OV::QHL2::Spindra {

namespace {

// Code points of a UTF-8 text (bytes that do not continue a sequence).
size_t characterCount(std::string_view text) {
    // Continuation bytes have the bit pattern 10xxxxxx, so masking with 0xC0 gives 0x80 and they
    // are not counted. "é" is stored as 0xC3 0xA9: the first byte counts, the second does not,
    // giving 1.
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return count;
}

// Case-sensitive, code point by code point; a name that is not valid UTF-8 matches nothing.
bool startsWith(std::string_view name, std::string_view prefix) {
    try {
        return name.size() >= prefix.size() && GP::compareUtf8(name, prefix, 0, true) == prefix.size();
    } catch (const std::out_of_range&) {
        return false;
    }
}

bool endsWith(std::string_view name, std::string_view suffix) {
    // Must come before the offset below is worked out: the sizes are unsigned, so a name shorter
    // than the suffix would wrap round to a huge offset.
    if (name.size() < suffix.size())
        return false;
    try {
        // The compare starts where the suffix would have to begin: for "FilterLeft" and "Left" at
        // byte 10 - 4 = 6.
        return GP::compareUtf8(name, suffix, name.size() - suffix.size(), true) == suffix.size();
    } catch (const std::out_of_range&) {
        return false;
    }
}

struct Prefix {
    std::string_view text;
    size_t minimumLength; // characters the whole name must have
};

// Each minimum is one or two above the length of its prefix, so stripping cannot empty a name:
// "Button1" has 7 characters and stays, "Button12" has 8 and becomes "12".
constexpr std::array<Prefix, 7> kKindPrefixes = {
    {{"Button", 8}, {"Dial", 6}, {"Poti", 6}, {"Encoder", 8}, {"Ledchain", 9}, {"Levelmeter", 11}, {"Jogwheel", 10}}};

// The first prefix that the name starts with and is long enough for is removed.
bool stripKindPrefix(std::string& name) {
    const size_t length = characterCount(name);
    for (const Prefix& prefix : kKindPrefixes)
        if (length >= prefix.minimumLength && startsWith(name, prefix.text)) {
            // The minimum was checked in characters, but this drops bytes. The two agree for the
            // part removed because the prefixes are plain ASCII.
            GP::dropFront(name, prefix.text.size());
            return true;
        }
    return false;
}

// Compares whole names, not beginnings. The result tells the caller whether a label was put in, so
// that another rule can be tried after a false.
bool replaceName(std::string& name, std::span<const std::array<std::string_view, 2>> labels) {
    for (const auto& [from, to] : labels)
        if (name == from) {
            name = to;
            return true;
        }
    return false;
}

constexpr std::array<std::array<std::string_view, 2>, 1> kF1Labels = {{{"DialTurn", "Dial"}}};
constexpr std::array<std::array<std::string_view, 2>, 2> kS4MK1Labels = {
    {{"JogMode_AC", "Load_AC"}, {"JogMode_BD", "Load_BD"}}};
constexpr std::array<std::array<std::string_view, 2>, 6> kS4MK2Labels = {{{"ButtonJogmodeAc", "LoadAc"},
                                                                          {"ButtonJogmodeBd", "LoadBd"},
                                                                          {"ButtonPitchdnAc", "FluxAc"},
                                                                          {"ButtonPitchdnBd", "FluxBd"},
                                                                          {"ButtonPitchupAc", "ResetAc"},
                                                                          {"ButtonPitchupBd", "ResetBd"}}};

// Takes off at most one prefix and then at most one suffix: "BtnLoopLeft" becomes "LoopLeft" and
// then "Loop".
bool stripS8(std::string& name) {
    static constexpr std::array<std::string_view, 8> kPrefixes = {"Btn", "Enc", "Fad", "Knb",
                                                                  "Xfd", "Mtr", "End", "Cap"};
    static constexpr std::array<std::string_view, 3> kSuffixes = {"Left", "Mixer", "Right"};
    // A name of three characters could be a bare prefix such as "Btn", which would be stripped to
    // nothing.
    if (characterCount(name) <= 3)
        return false;
    bool changed = false;
    for (const std::string_view prefix : kPrefixes)
        if (startsWith(name, prefix)) {
            GP::dropFront(name, prefix.size());
            changed = true;
            break;
        }
    // Measured again after the prefix is gone. Six characters are needed because the longest
    // suffixes have five: "BtnMixer" becomes "Mixer" and stops here instead of ending up empty.
    if (characterCount(name) <= 5)
        return changed;
    for (const std::string_view suffix : kSuffixes)
        if (endsWith(name, suffix)) {
            GP::dropBack(name, suffix.size());
            return true;
        }
    return changed;
}

// The length test together with both ends means the name is exactly a stem plus a side. Only the
// last letter goes, so "GainAC" becomes "GainA" and "GainBD" becomes "GainB".
bool stripZ2(std::string& name) {
    static constexpr std::array<std::string_view, 9> kStems = {"FX1", "FX2", "Loop",   "Gain", "Hi",
                                                               "Mid", "Low", "Filter", "Fader"};
    for (const std::string_view side : {std::string_view("AC"), std::string_view("BD")})
        for (const std::string_view stem : kStems)
            if (name.size() == stem.size() + side.size() && name.starts_with(stem) && name.ends_with(side)) {
                GP::dropBack(name, 1);
                return true;
            }
    return false;
}

} // namespace

bool DirixMap::stripControlNamePrefix(std::string& controlName) const {
    switch (m_info.model) {
    case DirixModel::F1:
        return replaceName(controlName, kF1Labels);
    case DirixModel::S4MK1:
        return replaceName(controlName, kS4MK1Labels);
    case DirixModel::S2MK2:
        return stripKindPrefix(controlName);
    case DirixModel::S4MK2:
        // The table has to be tried first: "ButtonJogmodeAc" becomes "LoadAc" there, whereas the
        // prefix rule would make it "JogmodeAc", which the table no longer matches.
        return replaceName(controlName, kS4MK2Labels) || stripKindPrefix(controlName);
    case DirixModel::S8:
        return stripS8(controlName);
    case DirixModel::Z2:
        return stripZ2(controlName);
    default:
        return ControllerMap::stripControlNamePrefix(controlName);
    }
}

} // namespace OV::QHL2::Spindra
