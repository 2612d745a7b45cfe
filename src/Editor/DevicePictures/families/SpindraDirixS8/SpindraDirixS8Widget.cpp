/*
 * Builds the S8 picture from tables of control names. The constructor gives the base class the
 * model and the strip's placement, buildPicture() sizes the main panel and fills the sections, and
 * finishConstruction() runs once the controls and the page menu have been added. The deck tables
 * hold names without a side, so one set serves both decks through addDeckBlock(), while the
 * mixer's table holds full names and goes to addControls() as it is. Each control is filed under a
 * section number and a group.
 */
#include "SpindraDirixS8/SpindraDirixS8Widget.h"

#include "OV/Editor/ControlNames.h"

#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixS8;

// Section numbers for addControl() and addControls(). The group is a separate argument, so one
// section can mix fixed controls with controls that follow the deck page.
constexpr std::uint32_t kLeftDeck = 0;
constexpr std::uint32_t kMixer = 1;
constexpr std::uint32_t kRightDeck = 2;
constexpr QWL::Size kMainPanelSize{889, 800};

// A deck's four blocks, each base name followed by the deck's side: the select button; the effect knobs and
// buttons; browse, loop and the performance mode buttons; the performance knobs, buttons and faders, the pads, the
// touch strip and the transport.
constexpr std::string_view kSelectBlock[] = {"BtnSelectButton"};
// The first base becomes "KnbFx1KnobLeft" or "KnbFx1KnobRight". Full deck names exist only at run
// time, so a misspelt base still compiles, whereas a wrong mixer name below does not.
constexpr std::string_view kFxBlock[] = {"KnbFx1Knob",   "KnbFx2Knob",   "KnbFx3Knob",   "KnbFx4Knob",
                                         "BtnFx1Button", "BtnFx2Button", "BtnFx3Button", "BtnFx4Button"};
constexpr std::string_view kBrowseBlock[] = {"EncBrowseKnob",  "BtnBackButton",   "BtnCaptureButton", "BtnEditButton",
                                             "EncLoopKnob",    "BtnHotcueButton", "BtnLoopButton",    "BtnSliceButton",
                                             "BtnRemixButton", "BtnFluxButton"};
constexpr std::string_view kPerformanceBlock[] = {
    "EndKnob1",     "EndKnob2",     "EndKnob3",      "EndKnob4",      "BtnOnButton1", "BtnOnButton2",
    "BtnOnButton3", "BtnOnButton4", "FadFader1",     "FadFader2",     "FadFader3",    "FadFader4",
    "BtnPad1",      "BtnPad2",      "BtnPad3",       "BtnPad4",       "BtnPad5",      "BtnPad6",
    "BtnPad7",      "BtnPad8",      "TstTouchstrip", "BtnSyncButton", "BtnCueButton", "BtnPlayButton"};

// The mixer in the order of its kinds of control.
constexpr std::string_view kMixerControls[] = {
    Names::KnbXfCurvef2,       Names::KnbGainCMixer,      Names::KnbGainAMixer,      Names::KnbGainBMixer,
    Names::KnbGainDMixer,      Names::BtnFxassLCMixer,    Names::BtnFxassRCMixer,    Names::BtnFxassLAMixer,
    Names::BtnFxassRAMixer,    Names::BtnSnapMixer,       Names::BtnQuantizeMixer,   Names::BtnFxassLBMixer,
    Names::BtnFxassRBMixer,    Names::BtnFxassLDMixer,    Names::BtnFxassRDMixer,    Names::KnbHiCMixer,
    Names::KnbMidCMixer,       Names::KnbLowCMixer,       Names::KnbFilterCMixer,    Names::KnbHiAMixer,
    Names::KnbMidAMixer,       Names::KnbLowAMixer,       Names::KnbFilterAMixer,    Names::EncTempoMixer,
    Names::KnbHiBMixer,        Names::KnbMidBMixer,       Names::KnbLowBMixer,       Names::KnbFilterBMixer,
    Names::KnbHiDMixer,        Names::KnbMidDMixer,       Names::KnbLowDMixer,       Names::KnbFilterDMixer,
    Names::FadLinefaderCMixer, Names::FadLinefaderAMixer, Names::FadLinefaderBMixer, Names::FadLinefaderDMixer,
    Names::XfdCrossfaderMixer,
};

} // namespace

SpindraDirixS8Widget::SpindraDirixS8Widget(Model& model) : SectionStripPicture(model, StripPlacement::aboveMainPanel) {
    buildPicture();
    finishConstruction();
}

void SpindraDirixS8Widget::buildPicture() {
    styleMainPanelBelowStrip(kMainPanelSize);
    buildLeftDeckSection();
    buildMixerSection();
    buildRightDeckSection();
    addPageSelectionMenu();
}

// Puts 9 controls in the fixed group (1 + 8) and 34 in the deck group (10 + 24).
void SpindraDirixS8Widget::buildLeftDeckSection() {
    addDeckBlock(kLeftDeck, kFixedGroup, kSelectBlock, "Left");
    addDeckBlock(kLeftDeck, kFixedGroup, kFxBlock, "Left");
    addDeckBlock(kLeftDeck, kDeckGroup, kBrowseBlock, "Left");
    addDeckBlock(kLeftDeck, kDeckGroup, kPerformanceBlock, "Left");
}

void SpindraDirixS8Widget::buildMixerSection() {
    addControls(kMixer, kFixedGroup, kMixerControls);
}

// Uses the same four tables as the left deck, but swaps the order within each group: effects
// before select, performance before browse.
void SpindraDirixS8Widget::buildRightDeckSection() {
    addDeckBlock(kRightDeck, kFixedGroup, kFxBlock, "Right");
    addDeckBlock(kRightDeck, kFixedGroup, kSelectBlock, "Right");
    addDeckBlock(kRightDeck, kDeckGroup, kPerformanceBlock, "Right");
    addDeckBlock(kRightDeck, kDeckGroup, kBrowseBlock, "Right");
}

void SpindraDirixS8Widget::addDeckBlock(std::uint32_t section, std::int32_t group,
                                        std::span<const std::string_view> bases, std::string_view side) {
    // Both halves are copied into strings because string views cannot be joined with +. The joined
    // name is a temporary that lasts until addControl() returns.
    for (const std::string_view base : bases)
        addControl(section, group, std::string(base) + std::string(side));
}

} // namespace OV
