// The Brakka Studio model: its links and control groups, its four page sets as the template switches them, the
// footswitch contacts' action names, the knob columns' colours and gates, its MCU queries and the preference rows'
// device values.

#include "OV/Editor/BrakkaModels.h"

#include "OV/Editor/GrooveBoxColumnRules.h"
#include "OV/Editor/GrooveBoxDeviceValues.h"
#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/GP/FormatText.h"
#include "OV/QHL2/Assignment.h"

#include <cmath>
#include <string>
#include <vector>

namespace OV {

// The unit argument is ignored and the base always gets 0, unlike the Rove, which passes its unit
// on.
BrakkaStudioModelBase::BrakkaStudioModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

namespace Studio = ControlNames::BrakkaStudio;

// Named apart from the other families' helpers: the units of a library are batched together.
namespace StudioModel {

// Clears the top four bits of a control id before it is compared, so 0x10000005 and 0x00000005
// count as the same control. Ids compared this way must have those bits clear themselves, or they
// could not match.
constexpr uint32_t kControlNumberMask = 0x0FFFFFFF;
// Set 0 has no constant: it takes the default branches below, which give it the shared name and no
// page limit.
constexpr uint32_t kPadPages = 1;
constexpr uint32_t kIoPages = 2;
constexpr uint32_t kJogWheelPages = 3;
constexpr int64_t kMaxGroupPages = 8;
constexpr int64_t kMaxJogWheelPages = 6;
// Together 0x84. Either bit alone is enough to rule an assignment out in getSelectedKnobMcuState.
constexpr uint32_t kLedFlagsOfKnobMcu = 0x80 | 0x04;
// The valid actions are 0 to 2. The selection queries check against this before they index an
// entry's actions.
constexpr uint8_t kActions = 3;

// Numbers run from 1 to count inclusive: "Button%1%" with 8 gives Button1 to Button8. A count of 0
// or less gives an empty list.
std::vector<std::string> numbered(const char* pattern, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n)
        names.push_back(formatOneArgument(pattern, std::to_string(n)));
    return names;
}

std::vector<std::string> groupOf(std::initializer_list<std::string_view> names) {
    return {names.begin(), names.end()};
}

// getActionName lists the same four contacts to tell tip from ring, so a contact added here needs
// a name there too.
bool isFootswitchContact(uint32_t controlId) {
    switch (controlId & kControlNumberMask) {
    case BrakkaStudioModelBase::kFootswitch2Tip:
    case BrakkaStudioModelBase::kFootswitch1Ring:
    case BrakkaStudioModelBase::kFootswitch1Tip:
    case BrakkaStudioModelBase::kFootswitch2Ring:
        return true;
    default:
        return false;
    }
}

} // namespace StudioModel

bool BrakkaStudioModelBase::registerLinkedControls() {
    // Registering again (a second attach) starts from nothing, so that no link or group is there twice.
    clearLinkedControls();
    controlGroups.clear();
    // The callback holds a bare this, so it must not run after the model is gone.
    getMapHandler().setAnyTouchChangedCallback([this](bool touched) { notifyAnyCapacitiveTouchChange(touched); });
    // The names built here must agree with those of the knob and pad groups below, since links and
    // groups find a control by its name.
    for (int n = 1; n <= 8; ++n)
        addLinkedControl(formatOneArgument("EncoderKnob%1%", std::to_string(n)),
                         formatOneArgument("ButtonKnobCap%1%", std::to_string(n)));
    for (int n = 1; n <= 16; ++n)
        addLinkedControl(formatOneArgument("Pad%1%_TRIGGER", std::to_string(n)),
                         formatOneArgument("Pad%1%_PRESSURE", std::to_string(n)));
    addLinkedControl(std::string(Studio::DialJogwheelTurn), std::string(Studio::ButtonJogwheelPush));
    addLinkedControl(std::string(Studio::FSw1), std::string(Studio::FSw1Ring));
    addLinkedControl(std::string(Studio::FSw2), std::string(Studio::FSw2Ring));

    // The pads by their hits' names, which are the pads' control names: a range runs along them.
    addControlGroup(StudioModel::numbered("Pad%1%_TRIGGER", 16));
    addControlGroup(
        StudioModel::groupOf({Studio::ButtonGroupA, Studio::ButtonGroupB, Studio::ButtonGroupC, Studio::ButtonGroupD,
                              Studio::ButtonGroupE, Studio::ButtonGroupF, Studio::ButtonGroupG, Studio::ButtonGroupH}));
    addControlGroup(StudioModel::numbered("EncoderKnob%1%", 8));
    addControlGroup(StudioModel::numbered("Button%1%", 8));
    addControlGroup(
        StudioModel::groupOf({Studio::ButtonScene, Studio::ButtonPattern, Studio::ButtonPadmode, Studio::ButtonNavigate,
                              Studio::ButtonDuplicate, Studio::ButtonSelect, Studio::ButtonSolo, Studio::ButtonMute}));
    addControlGroup(StudioModel::groupOf({Studio::ButtonTrnsperase, Studio::ButtonTrnspgrid, Studio::ButtonTrnsploop,
                                          Studio::ButtonTrnspmetro, Studio::ButtonTrnspplay, Studio::ButtonTrnsprec,
                                          Studio::ButtonTrnspselect}));
    addControlGroup(StudioModel::groupOf({Studio::ButtonChannel, Studio::ButtonPlugin, Studio::ButtonArrange,
                                          Studio::ButtonMix, Studio::ButtonBrowse, Studio::ButtonSampling,
                                          Studio::ButtonAll, Studio::ButtonAutowrite}));
    return true;
}

std::string BrakkaStudioModelBase::getActionName(uint8_t action) const {
    // With no current assignment for the action, or one on a control that is not a footswitch
    // contact, the name comes from the base model.
    if (const QHL2::Assignment* a = getCurrentSelectedAssignment(action)) {
        switch (a->controlId & StudioModel::kControlNumberMask) {
        case kFootswitch2Tip:
        case kFootswitch1Tip:
            return "Tip";
        case kFootswitch1Ring:
        case kFootswitch2Ring:
            return "Ring";
        default:
            break;
        }
    }
    return Model::getActionName(action);
}

std::string BrakkaStudioModelBase::getPageSetName(uint32_t pageSet) const {
    switch (pageSet) {
    case StudioModel::kIoPages:
        return "I/O and Level Page";
    case StudioModel::kJogWheelPages:
        return "Jog Wheel Page";
    // Sets 0 and 1 are named by the rules shared with the other groove boxes; only the two sets
    // above have names of their own here.
    default:
        return GrooveBoxPages::pageSetName(pageSet);
    }
}

std::string BrakkaStudioModelBase::getPageName(uint32_t pageSet, uint32_t index) const {
    return GrooveBoxPages::pageName(*this, pageSet, index);
}

bool BrakkaStudioModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return GrooveBoxModelOperations::isPageSetEnabled(*this, pageSet);
}

void BrakkaStudioModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxModelOperations::setPageSetEnabled(*this, pageSet, enabled);
}

// Pad and I/O sets hold up to 8 pages and the jog wheel set up to 6. Set 0, like an unknown
// number, is unlimited.
int64_t BrakkaStudioModelBase::getMaxPageCount(uint32_t pageSet) const {
    switch (pageSet) {
    case StudioModel::kPadPages:
    case StudioModel::kIoPages:
        return StudioModel::kMaxGroupPages;
    case StudioModel::kJogWheelPages:
        return StudioModel::kMaxJogWheelPages;
    default:
        return kUnlimitedPages;
    }
}

void BrakkaStudioModelBase::setSelectedColorValue(int32_t colour) {
    GrooveBoxColumnRules::setSelectedColumnColor(*this, *this, colour);
}

SelectionState<int32_t> BrakkaStudioModelBase::getSelectedColorValueState() const {
    return GrooveBoxColumnRules::getSelectedColumnColor(*this, *this);
}

bool BrakkaStudioModelBase::supportsColorValue(uint8_t action) const {
    return GrooveBoxColumnRules::isColumnColorEditable(*this, action);
}

bool BrakkaStudioModelBase::supportsDisplayDirection(uint8_t action) const {
    // The last argument is true while the map does not show knob values, so the answer can change
    // with that map setting as well as with the selection.
    return GrooveBoxColumnRules::isDirectionEditable(*this, action, !getMapHandler().showsKnobValues());
}

bool BrakkaStudioModelBase::canEditSelectedKnobDisplay(uint8_t action) const {
    // Both the base model and the column rule must agree. The column rule is not asked once the
    // base has said no.
    return Model::canEditSelectedKnobDisplay(action) &&
           GrooveBoxColumnRules::isBipolarEditable(*this, action, !getMapHandler().showsKnobValues());
}

bool BrakkaStudioModelBase::getPageMcuMode() const {
    // The mode lives in the map handler and the model keeps no copy, so a change made directly in
    // the map is seen here at once.
    return getMapHandler().getExplicitMcu();
}

void BrakkaStudioModelBase::setPageMcuMode(bool on) {
    getMapHandler().setExplicitMcu(on);
}

void BrakkaStudioModelBase::setCurrentGroupColor(uint32_t colour) {
    GrooveBoxModelOperations::setCurrentGroupColor(*this, getMapHandler(), colour);
}

uint32_t BrakkaStudioModelBase::getCurrentGroupColor() const {
    return GrooveBoxModelOperations::getCurrentGroupColor(getMapHandler());
}

// Folds the shown selection into one state. An entry can add up to three answers, and the loop
// stops as soon as accumulate returns false, because later entries are then no longer needed.
SelectionState<bool> BrakkaStudioModelBase::getSelectedMcuTransportState(uint8_t action) const {
    SelectionState<bool> state;
    // An action out of range returns the untouched state, the same as an empty selection.
    if (action >= StudioModel::kActions)
        return state;
    for (const SelectionEntry& entry : GrooveBoxColumnRules::shownSelection(*this)) {
        const QHL2::Assignment& a = entry.actions[action];
        // A disabled action adds a no before its own answer is added further down.
        if (!a.enabled && !state.accumulate(false))
            break;
        // Pad pressure as the second action adds a no while the first action of the same entry is
        // enabled.
        if (action == 1 && a.kind == QHL2::KindPadPressure && entry.actions[0].enabled && !state.accumulate(false))
            break;
        // Footswitch contacts count as a no even when their assignment is MCU or transport.
        if (!state.accumulate(!StudioModel::isFootswitchContact(a.controlId) && a.isMcuOrTransport()))
            break;
    }
    return state;
}

SelectionState<bool> BrakkaStudioModelBase::getSelectedKnobMcuState(uint8_t action) const {
    SelectionState<bool> state;
    if (action >= StudioModel::kActions)
        return state;
    for (const SelectionEntry& entry : GrooveBoxColumnRules::shownSelection(*this)) {
        const QHL2::Assignment& a = entry.actions[action];
        // One entry of a kind past KindPedal discards everything gathered so far and returns an
        // empty state. The test relies on the order of the kinds, so a kind inserted before
        // KindPedal would be let through.
        if (a.kind > QHL2::KindPedal)
            return {};
        // Flags of 0x02 pass, since 0x02 & 0x84 is 0, while 0x80 or 0x06 do not. The excluded id
        // is compared whole, without the control number mask used for footswitches.
        const bool mcu = a.isMcuOrTransport() && (a.controlFlags & StudioModel::kLedFlagsOfKnobMcu) == 0 &&
                         a.controlId != kKnobMcuExcludedId;
        if (!state.accumulate(mcu))
            break;
    }
    return state;
}

// Each column has two colours, this one and the B colour below, both kept in the map handler. The
// column number is passed on unchecked.
void BrakkaStudioModelBase::setKnobColumnColor(uint32_t column, int32_t colour) {
    getMapHandler().setKnobColumnColor(column, colour);
}

int32_t BrakkaStudioModelBase::getKnobColumnColor(uint32_t column) const {
    return getMapHandler().getKnobColumnColor(column);
}

void BrakkaStudioModelBase::setKnobColumnColorB(uint32_t column, int32_t colour) {
    getMapHandler().setKnobColumnColorB(column, colour);
}

int32_t BrakkaStudioModelBase::getKnobColumnColorB(uint32_t column) const {
    return getMapHandler().getKnobColumnColorB(column);
}

void BrakkaStudioModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

void BrakkaStudioModelBase::setTouchSensitivity(uint32_t level) {
    // The level is sent as given, without scaling, unlike the pad sensitivity above, which is a
    // fraction.
    GrooveBoxDeviceValues::setUnsignedValue(*this, kTouchSensitivityCode, level);
}

// Turns 0 to 1 into 1 to 100: 0 gives 1, 0.5 gives -49.5, cut to -49, so 50, and 1 gives 100.
// There is no upper cap, so 2 would give 199.
uint32_t BrakkaStudioModelBase::brightnessOfFraction(float fraction) {
    // 1 - trunc(-99 x fraction) in single precision, and at least 1.
    const float product = std::trunc(-99.0f * fraction);
    const float brightness = 1.0f - product;
    // The comparison is made before the cast because converting a negative float to unsigned is
    // undefined: a fraction of -0.5 gives -48 here and returns 1.
    return brightness < 1.0f ? 1u : static_cast<uint32_t>(brightness);
}

void BrakkaStudioModelBase::setDisplayBrightness(float fraction) {
    GrooveBoxDeviceValues::setScreenBrightness(*this, brightnessOfFraction(fraction));
}

} // namespace OV
