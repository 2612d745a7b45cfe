#pragma once

// Settings that use every alternative of every variant, for the tests of the documents and the encodings.

#include "OV/Dawlink/Settings/AMSettings.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

namespace OV::hw::plenara_dirix::mk1_am::cmm::samples {

// A template whose first page holds one knob of each kind and mode, with names that need escapes.
inline Template richTemplate(std::string name = "Lead / \"Bass\"") {
    Template result;
    result.name = std::move(name);
    result.midiChannel = 9;
    auto& knobs = result.pages[0].knobs;
    knobs[0] = {"Cutoff", Knob::ControlChange{Knob::Absolute{10, 120}, 1, 74}};
    knobs[1] = {"Pan", Knob::ControlChange{Knob::Relative{-5}, 2, 10}};
    knobs[2] = {"Tempo", Knob::ControlChange{Knob::RelativeOffset{-5}, 3, 11}};
    knobs[3] = {"Sounds", Knob::ProgramChange{4, 5, 99}};
    knobs[4] = {"Gr\xC3\xBC\xC3\x9F"
                "e \xE2\x99\xAA",
                Knob::Off{}};
    result.pages[3].knobs[7] = {"Back\\slash", Knob::ControlChange{Knob::Absolute{0, 127}, 15, 127}};
    return result;
}

inline Globals switchGlobals() {
    Globals globals;
    globals.velocityCurve = 5;
    globals.pedal = SwitchPedal{SwitchPedal::ProgramChange{SwitchPedal::Trigger{5}, 3},
                                SwitchPedal::ControlChange{SwitchPedal::Gate{0, 127}, 0, 64}};
    return globals;
}

inline Settings richSettings() {
    Settings settings;
    settings.templates.push_back(richTemplate());
    Template second;
    second.name = "Second";
    second.pages[1].knobs[2] = {"Mod", Knob::ControlChange{Knob::Absolute{0, 127}, 0, 1}};
    settings.templates.push_back(second);
    settings.activeTemplateIndex = 1;
    settings.globals = switchGlobals();
    return settings;
}

// readAMSettings of a text.
inline boost::optional<Settings> readSettingsText(const std::string& text) {
    std::istringstream stream(text);
    return readAMSettings(stream);
}

// The text with its one occurrence of `from` replaced; the test fails on a text without exactly one.
inline std::string replacedOnce(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        ADD_FAILURE() << "not exactly one \"" << from << "\" in the text";
        return text;
    }
    return text.replace(at, from.size(), to);
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm::samples
