#pragma once

// V-OZ2 settings for the tests of the settings file and the byte layout: every field of the file set to a value of
// its own, names that need escapes, and two templates with their zones and pages.

#include "AMSettingsSamples.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"

#include <sstream>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm::samples {

using OV::hw::plenara_dirix::mk1_am::cmm::samples::replacedOnce;

inline Page richPage(int seed) {
    Page page;
    for (std::size_t slot = 0; slot < Page::kSlotCount; ++slot) {
        const auto s = int16_t(seed * 16 + int(slot));
        page.knobs[slot] = {
            uint8_t(1 + slot), uint8_t(20 + s), uint8_t(slot), uint8_t(slot % 4), int16_t(-s), int16_t(1000 + s), 0,
            int16_t(slot + 1)};
        page.buttons[slot] = {
            uint8_t(4), uint8_t(60 + s), uint8_t(15 - slot), uint8_t(3 - slot % 4), int16_t(s), int16_t(16383),
            0,          int16_t(-1)};
        setName(page.knobNames[slot], "Knob " + std::to_string(s));
        setName(page.buttonNames[slot], "Button " + std::to_string(s));
    }
    return page;
}

// Only what the file holds is set (no flag bits 2-7, no current values), so the record reads back equal.
inline Settings richSettings() {
    Settings settings;
    settings.activeTemplateIndex = 1;
    settings.velocityCurve = 5;
    Template first;
    setName(first.name, "Lead / \"Bass\" \\ split");
    first.keyZones = {{47, -12, 1, false, 4}, {127, 12, 2, true, 16}};
    first.pages = {richPage(0), richPage(1)};
    setName(first.pages[0].knobNames[0], "Cut/off");
    first.pages[0].knobs[0].increment = 42;
    Template second;
    setName(second.name, "Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x99\xAA");
    second.keyZones = {{100, 1, 3, false, 7}};
    second.pages = {richPage(2), richPage(3), richPage(4), richPage(5), richPage(6)};
    settings.templates = {first, second};
    settings.pedalA = {3, 4, 5, 0, -300, 200, 0};
    settings.pedalB = {6, 0, 15, 0, 0, 16383, 0};
    settings.fsTipA = {3, 64, 1, 2, 0, 127, 0, 1};
    settings.fsRingA = {3, 65, 2, 1, 10, 20, 0, -3};
    settings.fsTipB = {1, 36, 3, 0, 0, 100, 0, 0};
    settings.fsRingB = {4, 7, 4, 3, 1, 2, 0, 3};
    settings.pedalConfigA = {true, false, true};
    settings.pedalConfigB = {false, true, false};
    settings.touchStrip = {.messageType = 6,
                           .number = 2,
                           .channel = 9,
                           .minimum = -8192,
                           .maximum = 8191,
                           .physicsModel = 2,
                           .parameter = 7,
                           .centreValue = 65535};
    return settings;
}

// readMK2Settings of a text into a default record; nothing when it raises.
inline boost::optional<Settings> readText(const std::string& text) {
    std::istringstream stream(text);
    Settings settings;
    try {
        readMK2Settings(stream, settings);
    } catch (const std::exception&) {
        return boost::none;
    }
    return settings;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm::samples
