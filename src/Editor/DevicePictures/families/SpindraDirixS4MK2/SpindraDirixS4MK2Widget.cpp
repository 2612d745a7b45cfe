/*
 * Builds the whole picture once, in the constructor, by entering each control under a section, a
 * group and a name. Most names come straight from the tables below, while those of the channel
 * strips are put together from a stem and a letter. The left and right sections are filled in two
 * passes, first the effect unit and side controls in the fixed group, then the deck controls in
 * the deck group. The mixer's controls are all in the fixed group.
 */
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/Editor/ControlNames.h"

#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixS4MK2;

constexpr std::uint32_t kLeft = 0;
constexpr std::uint32_t kMiddle = 1;
constexpr std::uint32_t kRight = 2;
constexpr QWL::Size kMainPanelSize{999, 642};

// A channel strip's names are a stem and the channel's letter.
constexpr std::string_view kChannelStems[] = {
    "DialGaint", "ButtonFx1",         "ButtonFx2", "PotiEqhi",           "PotiEqmid",    "PotiEqlow",   "PotiEqfilt",
    "ButtonCue", "LedchainStatusLed", "PotiFader", "LedchainLevelmeter", "LedchainLLed", "LedchainRLed"};

// Kept apart from kLeftDeck, although both fill section 0, because a table goes to addControls
// with a single group.
constexpr std::string_view kLeftSection[] = {
    Names::Footswitch,    Names::PotiFx1dw,   Names::PotiFx1k1,   Names::PotiFx1k2,   Names::PotiFx1k3,
    Names::ButtonFx1mode, Names::ButtonFx1on, Names::ButtonFx1b1, Names::ButtonFx1b2, Names::ButtonFx1b3,
};
constexpr std::string_view kMiddleControls[] = {
    Names::DialTempot,  Names::ButtonMsnap,   Names::ButtonMmaster, Names::ButtonMquant,
    Names::PotiMdw,     Names::ButtonMsize,   Names::ButtonMdelete, Names::ButtonMrec,
    Names::ButtonMplay, Names::ButtonMbrowse, Names::PotiXfader,
};
constexpr std::string_view kRightSection[] = {
    Names::PotiFx2dw,     Names::PotiFx2k1,   Names::PotiFx2k2,   Names::PotiFx2k3,
    Names::ButtonFx2mode, Names::ButtonFx2on, Names::ButtonFx2b1, Names::ButtonFx2b2,
    Names::ButtonFx2b3,   Names::PotiHpmix,   Names::PotiMicVol,
};
// The left deck side: jog, pitch, lights, loop, pads and transport.
constexpr std::string_view kLeftDeck[] = {
    Names::ButtonJogmodeAc,     Names::JogwheelJogturnAc,  Names::ButtonPitchdnAc,      Names::ButtonPitchupAc,
    Names::PotiPitchfAc,        Names::LedchainOnairLedAc, Names::LedchainKeylockLedAc, Names::LedchainRemixLedAc,
    Names::LedchainMasterLedAc, Names::DialLoopmtAc,       Names::ButtonLoopinAc,       Names::ButtonLoopoutAc,
    Names::DialLoopstAc,        Names::ButtonPlay1Ac,      Names::ButtonPlay2Ac,        Names::ButtonPlay3Ac,
    Names::ButtonPlay4Ac,       Names::ButtonCue1Ac,       Names::ButtonCue2Ac,         Names::ButtonCue3Ac,
    Names::ButtonCue4Ac,        Names::ButtonSyncAc,       Names::ButtonCueAc,          Names::ButtonPlayAc,
};
// The right deck side: jog, lights, loop, pads and transport, pitch.
constexpr std::string_view kRightDeck[] = {
    Names::ButtonJogmodeBd,    Names::JogwheelJogturnBd,   Names::LedchainOnairLedBd, Names::LedchainKeylockLedBd,
    Names::LedchainRemixLedBd, Names::LedchainMasterLedBd, Names::DialLoopmtBd,       Names::ButtonLoopinBd,
    Names::ButtonLoopoutBd,    Names::DialLoopstBd,        Names::ButtonPlay1Bd,      Names::ButtonPlay2Bd,
    Names::ButtonPlay3Bd,      Names::ButtonPlay4Bd,       Names::ButtonCue1Bd,       Names::ButtonCue2Bd,
    Names::ButtonCue3Bd,       Names::ButtonCue4Bd,        Names::ButtonSyncBd,       Names::ButtonCueBd,
    Names::ButtonPlayBd,       Names::ButtonPitchdnBd,     Names::ButtonPitchupBd,    Names::PotiPitchfBd,
};

} // namespace

SpindraDirixS4MK2Widget::SpindraDirixS4MK2Widget(Model& model) : SectionStripPicture(model) {
    styleMainPanel(kMainPanelSize);
    buildNavigation();
    buildLeftSectionControls();
    buildMiddleSectionControls();
    buildRightSectionControls();
    buildDeckControls();
    // Comes after the last builder, so the controls of all three sections and the page menu have
    // been added by then.
    finishConstruction();
}

void SpindraDirixS4MK2Widget::buildLeftSectionControls() {
    addControls(kLeft, kFixedGroup, kLeftSection);
}

void SpindraDirixS4MK2Widget::buildMiddleSectionControls() {
    // Entry order is C, A, the centre controls, B, D, which is why the strips are built by two
    // calls and not in one loop over the letters.
    buildChannelStripsCA();
    addControls(kMiddle, kFixedGroup, kMiddleControls);
    buildChannelStripsBD();
}

void SpindraDirixS4MK2Widget::buildChannelStripsCA() {
    buildChannelStrips("C", "A");
}

void SpindraDirixS4MK2Widget::buildChannelStripsBD() {
    buildChannelStrips("B", "D");
}

void SpindraDirixS4MK2Widget::buildChannelStrips(std::string_view first, std::string_view second) {
    // With "C" and "A" the first name is "DialGaintC", the last "LedchainRLedA": 13 stems give 26
    // controls a call and 52 for the mixer. A stem edited in the table therefore renames that
    // control on all four channels, and each result has to match the name the control is known by
    // elsewhere.
    for (const std::string_view letter : {first, second})
        for (const std::string_view stem : kChannelStems)
            addControl(kMiddle, kFixedGroup, std::string(stem) + std::string(letter));
}

void SpindraDirixS4MK2Widget::buildRightSectionControls() {
    addControls(kRight, kFixedGroup, kRightSection);
}

void SpindraDirixS4MK2Widget::buildDeckControls() {
    addPageSelectionMenu();
    addControls(kLeft, kDeckGroup, kLeftDeck);
    // Both sides hold the same 24 kinds of control, but the pitch controls follow the jog wheel on
    // the left and come last on the right.
    addControls(kRight, kDeckGroup, kRightDeck);
}

} // namespace OV
