/*
 * Holds the calibration wizard's texts for each family and binds the controller classes to the
 * shared run templates, each with its own proxy class, family and reach. A start call passes the
 * controller's model and main window to the run, which takes the proxy, fills the wizard's steps
 * and opens the dialog. The steps fetch their texts through potCalibrationText, which looks them
 * up by family, group and key. The same tables give skipsCentre the number of groups, so a group's
 * place in its table must match the group number sent to the proxy. The tables are constant, and
 * nothing here keeps state between calls.
 */
#include "DeckCalibration.h"

#include "OV/Editor/SpindraDirixControllers.h"

#include <array>
#include <span>
#include <string_view>

namespace OV {

namespace DeckCalibration {

namespace {

// Title, instruction, first and second direction of one pot group.
using GroupTexts = std::array<std::string_view, 4>;

// The dialog key indexes these four strings directly, so their order must follow kDialogTitle,
// kDialogInstruction, kDialogFirstDirection and kDialogSecondDirection.
constexpr GroupTexts kEffectKnobs = {"Effect Knobs Calibration", "Turn ALL 8 effect knobs", "to the LEFT",
                                     "to the RIGHT"};
constexpr GroupTexts kS2EqKnobs = {"EQ Knobs and Sample Vol Calibration", "Turn ALL 6 eq and the sample vol knob",
                                   "to the LEFT", "to the RIGHT"};
constexpr GroupTexts kS4EqKnobs = {"EQs & Filters Calibration", "Turn ALL 16 eq and filter knobs", "to the LEFT",
                                   "to the RIGHT"};
constexpr GroupTexts kMixerKnobs = {"EQs & Filters Calibration", "Turn ALL mixer knobs", "to the LEFT", "to the RIGHT"};
constexpr GroupTexts kVerticalFaders = {"Vertical Faders Calibration", "Move ALL vertical faders", "DOWN", "UP"};
constexpr GroupTexts kMixerFaders = {"Mixer Faders Calibration", "Move ALL mixer faders", "DOWN", "UP"};
constexpr GroupTexts kShortFaders = {"Short Faders Calibration", "Move ALL short faders", "DOWN", "UP"};
constexpr GroupTexts kChannelFaders = {"Channel Faders Calibration", "Move ALL channel faders", "DOWN", "UP"};
constexpr GroupTexts kCrossfader = {"Crossfader Calibration", "Move the cross fader", "to the LEFT", "to the RIGHT"};
constexpr GroupTexts kD2EffectKnobs = {"Effect Knobs Calibration", "Turn ALL 4 effect knobs", "to the LEFT",
                                       "to the RIGHT"};
constexpr GroupTexts kD2Faders = {"Faders Calibration", "Move ALL faders", "DOWN", "UP"};
constexpr GroupTexts kF1Knobs = {"Knobs Calibration", "Turn ALL 4 knobs", "to the LEFT", "to the RIGHT"};
constexpr GroupTexts kF1Faders = {"Faders Calibration", "Move ALL 4 faders", "DOWN", "UP"};
// The X1 MK2's one group and the mixers' knob group: every knob of the unit.
constexpr GroupTexts kAllKnobs = {"Knobs Calibration", "Turn ALL knobs", "to the LEFT", "to the RIGHT"};

// Each family's groups from group 0 on.
constexpr std::array<const GroupTexts*, 4> kS2Groups = {&kEffectKnobs, &kS2EqKnobs, &kVerticalFaders, &kCrossfader};
constexpr std::array<const GroupTexts*, 4> kS4Groups = {&kEffectKnobs, &kS4EqKnobs, &kVerticalFaders, &kCrossfader};
constexpr std::array<const GroupTexts*, 4> kS5Groups = {&kEffectKnobs, &kMixerKnobs, &kMixerFaders, &kCrossfader};
// The two fader groups move the crossfader to group 4; on the S2, S4 and S5 it is group 3.
// Reordering the entries would show texts for other pots than the ones the steps address, since
// the same number goes to the proxy.
constexpr std::array<const GroupTexts*, 5> kS8Groups = {&kEffectKnobs, &kMixerKnobs, &kShortFaders, &kChannelFaders,
                                                        &kCrossfader};
constexpr std::array<const GroupTexts*, 2> kD2Groups = {&kD2EffectKnobs, &kD2Faders};
constexpr std::array<const GroupTexts*, 2> kF1Groups = {&kF1Knobs, &kF1Faders};
constexpr std::array<const GroupTexts*, 1> kX1Groups = {&kEffectKnobs};
constexpr std::array<const GroupTexts*, 1> kX1MK2Groups = {&kAllKnobs};
constexpr std::array<const GroupTexts*, 3> kMixerGroups = {&kAllKnobs, &kVerticalFaders, &kCrossfader};

// The span points into the constant tables, which live as long as the program, so a caller may
// keep it. Its size is the upper bound for group numbers in both the text lookup and skipsCentre.
std::span<const GroupTexts* const> groupsOf(Family family) {
    switch (family) {
    case Family::S2:
        return kS2Groups;
    case Family::S4:
        return kS4Groups;
    case Family::S5:
        return kS5Groups;
    case Family::S8:
        return kS8Groups;
    case Family::D2:
        return kD2Groups;
    case Family::F1:
        return kF1Groups;
    case Family::X1:
        return kX1Groups;
    case Family::X1MK2:
        return kX1MK2Groups;
    case Family::Mixer:
        return kMixerGroups;
    }
    // Reached only with a value outside the enumerators. The empty span puts every group out of
    // range, so no text is written and no centre is skipped.
    return {};
}

// The first fader group; every group from it on is a fader group or the crossfader. The D2's, the F1's and the
// mixers' faders are group 1.
constexpr std::uint32_t kFirstFaderGroup = 2;
constexpr std::uint32_t kTwoGroupFaders = 1;

} // namespace

// Leaves text as it was when the group or the key is out of range. For example, S4 with group 1
// and key 1 gives "Turn ALL 16 eq and filter knobs", while S4 with group 4 writes nothing.
void potCalibrationText(Family family, std::uint8_t key, std::int32_t group, std::string& text) {
    const std::span<const GroupTexts* const> groups = groupsOf(family);
    // runPotCalibration holds the group unsigned and casts it to a signed number for this call, so
    // 0xFFFFFFFF arrives as -1 and stops at the first test.
    if (group < 0 || std::size_t(group) >= groups.size())
        return;
    const GroupTexts& texts = *groups[std::size_t(group)];
    if (key < texts.size())
        text = texts[key];
}

bool skipsCentre(Family family, std::uint32_t group) {
    if (family == Family::X1 || family == Family::X1MK2)
        return false;
    // These families have a single knob group ahead of their faders; the S2, S4, S5 and S8 have
    // two, the effect knobs and then the EQ or mixer knobs.
    const bool oneKnobGroup = family == Family::D2 || family == Family::F1 || family == Family::Mixer;
    // The upper bound keeps a number past the last group from counting as a fader group. The S8's
    // group 4 passes with 4 >= 2 and 4 < 5, while the S2's group 4 fails 4 < 4.
    return group >= (oneKnobGroup ? kTwoGroupFaders : kFirstFaderGroup) && group < groupsOf(family).size();
}

// Only the title key is answered; for another key text stays as it was. The jog-wheel run passes
// jogwheel != 0 as rightSide, so wheel 0 reads "Jog Wheel ( Left ) Calibration".
void jogwheelCalibrationText(std::uint8_t key, bool rightSide, std::string& text) {
    if (key == kDialogTitle)
        text = std::string("Jog Wheel ( ") + (rightSide ? "Right" : "Left") + " ) Calibration";
}

} // namespace DeckCalibration

using DeckCalibration::Family;

// No dialog opens when the model is disconnected, its proxy is of another class or there is no
// main window. The steps share ownership of the proxy but keep only a reference to the model, so
// *instance must outlive them.
void SpindraDirixS2Controller::startPotiCalibration(uint32_t group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS2MK1::Controller>(*instance, mainWindow(), Family::S2,
                                                                              group);
}

void SpindraDirixS2Controller::startJogwheelCalibration(uint32_t jogwheel) const {
    DeckCalibration::runJogwheelCalibration<QHL2::Spindra::DirixS2MK1::Controller>(*instance, mainWindow(), jogwheel);
}

// False covers a disconnected model, a proxy of another class, a failed read and an answer of 255,
// the unknown state.
bool SpindraDirixS2Controller::hasJogwheelCalibrationState(uint32_t jogwheel) const {
    const auto proxy = DeckCalibration::connectedProxy<QHL2::Spindra::DirixS2MK1::Controller>(*instance);
    return proxy != nullptr && DeckCalibration::hasJogwheelState(*proxy, jogwheel);
}

void SpindraDirixS2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S2, key, group, text);
}

void SpindraDirixS2Controller::getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) {
    DeckCalibration::jogwheelCalibrationText(key, rightSide, text);
}

void SpindraDirixS4Controller::startPotiCalibration(uint32_t group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS4MK1::Controller>(*instance, mainWindow(), Family::S4,
                                                                              group);
}

void SpindraDirixS4Controller::startJogwheelCalibration(uint32_t jogwheel) const {
    DeckCalibration::runJogwheelCalibration<QHL2::Spindra::DirixS4MK1::Controller>(*instance, mainWindow(), jogwheel);
}

bool SpindraDirixS4Controller::hasJogwheelCalibrationState(uint32_t jogwheel) const {
    const auto proxy = DeckCalibration::connectedProxy<QHL2::Spindra::DirixS4MK1::Controller>(*instance);
    return proxy != nullptr && DeckCalibration::hasJogwheelState(*proxy, jogwheel);
}

void SpindraDirixS4Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S4, key, group, text);
}

void SpindraDirixS4Controller::getJogCalibrationText(uint8_t key, bool rightSide, std::string& text) {
    DeckCalibration::jogwheelCalibrationText(key, rightSide, text);
}

// Texts and group layout come from the S2, but the proxy class must be the MK2's own: the run
// casts the model's proxy to it and gives up on null.
void SpindraDirixS2MK2Controller::showCalibrationDialog(uint32_t group) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS2MK2::Controller>(*instance, mainWindow(), Family::S2,
                                                                              group);
}

void SpindraDirixS2MK2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S2, key, group, text);
}

void SpindraDirixS4MK2Controller::showCalibrationDialog(uint32_t group) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS4MK2::Controller>(*instance, mainWindow(), Family::S4,
                                                                              group);
}

void SpindraDirixS4MK2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S4, key, group, text);
}

void SpindraDirixS5Controller::showCalibrationDialog(uint32_t group) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS5::Controller>(*instance, mainWindow(), Family::S5, group);
}

void SpindraDirixS5Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S5, key, group, text);
}

void SpindraDirixS8Controller::showCalibrationDialog(uint32_t group) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixS8::Controller>(*instance, mainWindow(), Family::S8, group);
}

void SpindraDirixS8Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::S8, key, group, text);
}

void SpindraDirixD2Controller::showCalibrationDialog(uint32_t group) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixD2::Controller>(*instance, mainWindow(), Family::D2, group);
}

void SpindraDirixD2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::D2, key, group, text);
}

// Folds every non-zero group into the faders, so 5 runs as group 1 and the wizard shows that
// group's texts.
void SpindraDirixF1Controller::showCalibrationDialog(uint32_t group) {
    runCalibration(group != 0);
}

// AllPots sends modes 41, 42 and 0 to the whole unit and leaves 1, 2 and 3 to the group. With
// faders true, skipsCentre(F1, 1) holds and the run sets condition 1; for the knobs it stays
// unset.
void SpindraDirixF1Controller::runCalibration(bool faders) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixF1::Controller>(
        *instance, mainWindow(), Family::F1, faders ? 1 : 0, DeckCalibration::Reach::AllPots);
}

void SpindraDirixF1Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::F1, key, group, text);
}

// Group 0 matters only for the texts and the centre rule: under Unit each step calls
// setPotCalibration, which takes no group.
void SpindraDirixX1Controller::startCalibration() const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixX1MK1::Controller>(*instance, mainWindow(), Family::X1, 0,
                                                                              DeckCalibration::Reach::Unit);
}

void SpindraDirixX1Controller::getCalibrationText(uint8_t key, int32_t /*group*/, std::string& text) {
    DeckCalibration::potCalibrationText(Family::X1, key, 0, text);
}

void SpindraDirixX1MK2Controller::showCalibrationDialog(uint32_t /*group*/) {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixX1MK2::Controller>(*instance, mainWindow(), Family::X1MK2, 0,
                                                                              DeckCalibration::Reach::Unit);
}

// The group is ignored because there is just one; passing 0 gives the same texts whatever number
// the caller holds.
void SpindraDirixX1MK2Controller::getCalibrationText(uint8_t key, int32_t /*group*/, std::string& text) {
    DeckCalibration::potCalibrationText(Family::X1MK2, key, 0, text);
}

// The enumerator's number indexes kMixerGroups, so it must be 0 for the knobs, 1 for the vertical
// faders and 2 for the crossfader.
void SpindraDirixZ1Controller::runCalibration(eCalibrationGroup group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixZ1::Controller>(*instance, mainWindow(), Family::Mixer,
                                                                           group, DeckCalibration::Reach::AllPots);
}

void SpindraDirixZ1Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::Mixer, key, group, text);
}

// EndOnAllPots differs from the Z1's reach in modes 41 and 42, which stay with the group here;
// only mode 0 goes to every pot.
void SpindraDirixZ2Controller::runCalibration(eCalibrationGroup group) const {
    DeckCalibration::runPotCalibration<QHL2::Spindra::DirixZ2::Controller>(*instance, mainWindow(), Family::Mixer,
                                                                           group, DeckCalibration::Reach::EndOnAllPots);
}

void SpindraDirixZ2Controller::getCalibrationText(uint8_t key, int32_t group, std::string& text) {
    DeckCalibration::potCalibrationText(Family::Mixer, key, group, text);
}

} // namespace OV
