/*
 * Builds the three sections in the constructor from tables of base names, each joined with a deck
 * side or a channel letter, and adds the page menu after them. All controls go into the one fixed
 * group, so relabelling walks the whole current section and does not pick a group. The section is
 * shown again once its labels are new.
 */
#include "SpindraDirixS5/SpindraDirixS5Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/ControlNames.h"

#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixS5;

constexpr std::uint32_t kLeftDeck = 0;
constexpr std::uint32_t kMixer = 1;
constexpr std::uint32_t kRightDeck = 2;
constexpr QWL::Size kMainPanelSize{890, 800};

// A deck's controls: each base name followed by the deck's side, "Left" or "Right".
constexpr std::string_view kDeckBases[] = {
    "KnbFX1",        "KnbFX2",  "KnbFX3",    "KnbFX4",    "BtnFX1",   "BtnFX2",  "BtnFX3",  "BtnFX4",  "EncBrowse",
    "BtnBrowseLeft", "EncLoop", "BtnHotcue", "BtnFreeze", "BtnRemix", "BtnFlux", "BtnPad1", "BtnPad2", "BtnPad3",
    "BtnPad4",       "BtnPad5", "BtnPad6",   "BtnPad7",   "BtnPad8",  "TstTS",   "BtnSync", "BtnCue",  "BtnPlay",
};
// A channel strip: each base name followed by the channel's letter.
constexpr std::string_view kChannelBases[] = {"KnbGain", "BtnArrowLeft", "BtnArrowRight", "Mtr",    "KnbHi", "KnbMid",
                                              "KnbLow",  "KnbFilter",    "BtnFilter",     "BtnCue", "Fad"};
// These controls exist once, so their names are complete and take no letter.
constexpr std::string_view kMixerCentre[] = {Names::BtnS, Names::BtnQ, Names::EncTempo, Names::FadXFader};

} // namespace

SpindraDirixS5Widget::SpindraDirixS5Widget(Model& model) : SectionStripPicture(model, StripPlacement::aboveMainPanel) {
    buildPicture();
    finishConstruction();
}

void SpindraDirixS5Widget::updateLabels(std::int32_t /*group*/) {
    // The deck buttons share group 8 with the mixer's, so the page set's own group would hold none of them.
    for (auto& [group, widgets] : widgetMap[currentSection])
        for (auto& [name, widget] : widgets)
            widget->setLabelText(getAssignmentLabel(name));
    // Follows the loop so that the section is shown again with its new labels; the loop itself
    // leaves the buttons of the other sections alone.
    refreshSection(true, false);
}

void SpindraDirixS5Widget::buildPicture() {
    styleMainPanelBelowStrip(kMainPanelSize);
    buildLeftDeckSection();
    buildMixerSection();
    buildRightDeckSection();
    addPageSelectionMenu();
}

void SpindraDirixS5Widget::buildLeftDeckSection() {
    buildDeckSection(kLeftDeck, "Left");
}

void SpindraDirixS5Widget::buildMixerSection() {
    const auto channelStrip = [this](std::string_view letter) {
        // For "C" this gives "KnbGainC" to "FadC", 11 controls; the four strips and the four
        // centre controls make 48 in the mixer.
        for (const std::string_view base : kChannelBases)
            addControl(kMixer, kFixedGroup, std::string(base) + std::string(letter));
    };
    channelStrip("C");
    channelStrip("A");
    addControls(kMixer, kFixedGroup, kMixerCentre);
    channelStrip("B");
    channelStrip("D");
}

void SpindraDirixS5Widget::buildRightDeckSection() {
    buildDeckSection(kRightDeck, "Right");
}

void SpindraDirixS5Widget::buildDeckSection(std::uint32_t section, std::string_view side) {
    // The side is added even where the base already ends in one: "BtnBrowseLeft" becomes
    // "BtnBrowseLeftLeft" on the left deck and "BtnBrowseLeftRight" on the right. Each deck gets
    // 27 controls.
    for (const std::string_view base : kDeckBases)
        addControl(section, kFixedGroup, std::string(base) + std::string(side));
}

} // namespace OV
