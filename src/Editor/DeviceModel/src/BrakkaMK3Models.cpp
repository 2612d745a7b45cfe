// The Brakka Controller MK3 and Brakka Plus models: the pedal's actions by the unit's pedal mode, the two page sets
// as the template switches them, the colours and MCU mode of the knob columns, the links and groups of the controls,
// and the preference rows' device values.

#include "OV/Editor/BrakkaModels.h"

#include "OV/Editor/GrooveBoxColumnRules.h"
#include "OV/Editor/GrooveBoxDeviceValues.h"
#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/GP/FormatText.h"
#include "OV/GP/Localizer.h"
#include "OV/GP/MessageBox.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/Models/ModelController.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace OV {

// The two families differ in controller and map handler type, though both handlers come from the
// BrakkaMK3 namespace. The pairs must match those instantiated at the end of the file.
template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus, 1>;

// The argument is unnamed and ignored: the family index handed to the base is the class's own
// constant.
BrakkaMK3StandardModelBase::BrakkaMK3StandardModelBase(uint32_t) : BrakkaMK3ModelBase(kFamilyIndex) {}

BrakkaMK3PlusModelBase::BrakkaMK3PlusModelBase(uint32_t) : BrakkaMK3ModelBase(kFamilyIndex) {}

namespace {

namespace Names = ControlNames::BrakkaMK3;
using QHL2::Assignment;

// Keeps the lower 28 bits of a control id and clears the top four, so 0x30000005 and 0x00000005
// both give number 5.
constexpr uint32_t kControlNumberMask = 0x0FFFFFFF;

// Handed out by getActionHint as they stand, without passing through the translation.
const char* const kTipAndRingHint =
    "To enable Tip and Ring control, go to AX Preferences and change 'Pedal Mode' to 'Switch'.";
const char* const kContinuousHint =
    "To enable Continuous mode, go to AX Preferences and change 'Pedal Mode' to 'Continuous'.";

// These texts are also what confirmed looks up in the string table, so a change of wording changes
// the lookup.
const char* const kPedalDownText = "Please move the pedal all the way down, then click \"OK\".";
const char* const kPedalUpText = "Please move the pedal all the way up, then click \"OK\".";

// Shows the localised text with OK and Cancel; true for OK.
bool confirmed(const char* english) {
    // The English text serves as the key for the translation. Any result other than OK counts as a
    // refusal.
    const std::string& text = GP::applicationStrings().translate(english);
    return GP::showMessageBox(text.c_str(), text.size(), GP::kMessageBoxButtonsOkCancel, GP::kMessageBoxResultOk, 0,
                              nullptr) == GP::kMessageBoxResultOk;
}

// Tip, ring and continuous actions may be of either kind, so the callers test for both before
// looking at the control number.
bool isPedalKind(const Assignment& a) {
    return a.kind == QHL2::KindPedal || a.kind == QHL2::KindFootswitch;
}

// The iterator pair builds a std::string from each view, so the group owns its names.
std::vector<std::string> groupOf(std::initializer_list<std::string_view> names) {
    return {names.begin(), names.end()};
}

// Numbers run from 1 up to and including count: "Knob%1%" with 8 gives Knob1 to Knob8, and a count
// of 0 gives an empty group.
std::vector<std::string> numberedGroup(const char* format, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n)
        names.push_back(formatOneArgument(format, std::to_string(n)));
    return names;
}

} // namespace

// An empty result means the mode is unknown, because there is no controller, no connection or the
// read failed. Callers must keep that apart from a mode whose value is 0. The local shared pointer
// keeps the controller alive during the read.
template <class C, class M> std::optional<uint32_t> BrakkaMK3ModelBase<C, M>::readPedalMode() const {
    const std::shared_ptr<QHL2::Controller> proxy = this->getControllerShared();
    if (proxy == nullptr || !proxy->isConnected())
        return std::nullopt;
    uint32_t mode = 0;
    if (!proxy->getValueU(kPedalModeCode, mode))
        return std::nullopt;
    return mode;
}

// Actions that are not pedal actions are available whatever the mode. For the others the unit's
// current mode decides: in switch mode tip and ring are available and the continuous pedal is not,
// and in any other mode it is the reverse. When the mode cannot be read, everything stays
// available, so a disconnected unit blocks no assignment.
template <class C, class M> bool BrakkaMK3ModelBase<C, M>::isActionAvailable(uint8_t action) const {
    const Assignment* a = this->getCurrentSelectedAssignment(action);
    if (a == nullptr || !isPedalKind(*a))
        return true;
    const std::optional<uint32_t> mode = readPedalMode();
    if (!mode)
        return true;
    switch (a->controlId & kControlNumberMask) {
    case kTipSwitchNumber:
    case kRingSwitchNumber:
        return *mode == kPedalSwitchMode;
    case kContinuousPedalNumber:
        return *mode != kPedalSwitchMode;
    default:
        return true;
    }
}

// Chooses the hint by control number alone and does not read the pedal mode, so a hint also comes
// back for an action that is available now. When the result is false, the caller's string is left
// untouched.
template <class C, class M> bool BrakkaMK3ModelBase<C, M>::getActionHint(uint8_t action, std::string& hint) const {
    const Assignment* a = this->getCurrentSelectedAssignment(action);
    if (a == nullptr || !isPedalKind(*a))
        return false;
    switch (a->controlId & kControlNumberMask) {
    case kTipSwitchNumber:
    case kRingSwitchNumber:
        hint = kTipAndRingHint;
        return true;
    case kContinuousPedalNumber:
        hint = kContinuousHint;
        return true;
    default:
        return false;
    }
}

// Compares the whole control id, unlike the two methods above, which mask it. An id with the same
// number but other top bits therefore gets the general name from Model.
template <class C, class M> std::string BrakkaMK3ModelBase<C, M>::getActionName(uint8_t action) const {
    if (const Assignment* a = this->getCurrentSelectedAssignment(action)) {
        switch (a->controlId) {
        case kTipSwitchId:
            return "Tip";
        case kRingSwitchId:
            return "Ring";
        case kContinuousPedalId:
            return "Cont.";
        default:
            break;
        }
    }
    return Model::getActionName(action);
}

template <class C, class M> bool BrakkaMK3ModelBase<C, M>::isPageSetEnabled(uint32_t pageSet) const {
    return GrooveBoxModelOperations::isPageSetEnabled(*this, pageSet);
}

// The pad page set goes through the shared pad page code, which also receives the group buttons
// and the first pad. Any other set is a template option: it is switched first and announced
// afterwards, so that whoever reacts to the change already finds the new state. The last argument
// is ignored.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    if (pageSet == GrooveBoxPages::kPadPageSet) {
        GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, QHL2::BrakkaMK3::Groups, Names::Pad1);
        return;
    }
    this->getMapHandler().setTemplateOptionEnabled(pageSet, enabled);
    this->pageSetEnabledChanged(pageSet, enabled);
}

template <class C, class M> void BrakkaMK3ModelBase<C, M>::setSelectedColorValue(int32_t colour) {
    GrooveBoxColumnRules::setSelectedColumnColor(*this, this->getMapHandler(), colour);
}

template <class C, class M> SelectionState<int32_t> BrakkaMK3ModelBase<C, M>::getSelectedColorValueState() const {
    return GrooveBoxColumnRules::getSelectedColumnColor(*this, this->getMapHandler());
}

template <class C, class M> bool BrakkaMK3ModelBase<C, M>::supportsColorValue(uint8_t action) const {
    return GrooveBoxColumnRules::isColumnColorEditable(*this, action);
}

// The screens show the knobs' displays only while the template's knob mode is on.
template <class C, class M> bool BrakkaMK3ModelBase<C, M>::supportsDisplayDirection(uint8_t action) const {
    // The last argument is the inverse of the knob mode: it is true while the knob values are not
    // shown.
    return GrooveBoxColumnRules::isDirectionEditable(*this, action, !this->getMapHandler().showsKnobValues());
}

// Both the general rule and the column rule must agree; the column rule is not asked once Model
// has refused.
template <class C, class M> bool BrakkaMK3ModelBase<C, M>::canEditSelectedKnobDisplay(uint8_t action) const {
    return Model::canEditSelectedKnobDisplay(action) &&
           GrooveBoxColumnRules::isBipolarEditable(*this, action, !this->getMapHandler().showsKnobValues());
}

template <class C, class M> bool BrakkaMK3ModelBase<C, M>::getPageMcuMode() const {
    return GrooveBoxModelOperations::isKnobPageMcuMode(this->getMapHandler());
}

template <class C, class M> void BrakkaMK3ModelBase<C, M>::setPageMcuMode(bool on) {
    GrooveBoxModelOperations::setKnobPageMcuMode(this->getMapHandler(), on);
}

template <class C, class M> void BrakkaMK3ModelBase<C, M>::setCurrentGroupColor(uint32_t colour) {
    GrooveBoxModelOperations::setCurrentGroupColor(*this, this->getMapHandler(), colour);
}

template <class C, class M> uint32_t BrakkaMK3ModelBase<C, M>::getCurrentGroupColor() const {
    return GrooveBoxModelOperations::getCurrentGroupColor(this->getMapHandler());
}

// Rebuilds two things: the links, which tie a control to its push, touch or pressure partners, and
// the groups, which list controls that belong together. The names must match those of the map.
template <class C, class M> bool BrakkaMK3ModelBase<C, M>::registerLinkedControls() {
    namespace Map = QHL2::BrakkaMK3;
    // Registering again (a second attach) starts from nothing, so that no link or group is there twice.
    this->clearLinkedControls();
    this->controlGroups.clear();
    // The lambda holds a bare this pointer, so it must not be called once this model is gone.
    this->getMapHandler().setAnyTouchChangedCallback(
        [this](bool touched) { this->notifyAnyCapacitiveTouchChange(touched); });
    // Ties each knob to its touch sensor, from Knob1 with KnobCap1 to Knob8 with KnobCap8.
    for (int n = 1; n <= 8; ++n)
        this->addLinkedControl(formatOneArgument("Knob%1%", std::to_string(n)),
                               formatOneArgument("KnobCap%1%", std::to_string(n)));
    this->addLinkedControl(std::string(Names::Encoder), std::string(Names::EncoderPush),
                           std::string(Names::EncoderCap));
    this->addLinkedControl(std::string(Names::Touchstrip), std::string(Names::TouchstripCap));
    // Pads and Pressures are read with one index, so Pressures needs at least as many entries as
    // Pads, in the same order.
    for (size_t pad = 0; pad < Map::Pads.size(); ++pad)
        this->addLinkedControl(std::string(Map::Pads[pad]), std::string(Map::Pressures[pad]));
    this->addLinkedControl(std::string(Names::FSwTip), std::string(Names::FSwRing), std::string(Names::Pedal));

    this->addControlGroup(numberedGroup("Pad%1%", 16));
    this->addControlGroup(std::vector<std::string>(Map::Groups.begin(), Map::Groups.end()));
    this->addControlGroup(numberedGroup("Knob%1%", 8));
    this->addControlGroup(numberedGroup("Button%1%", 8));
    this->addControlGroup(groupOf({Names::Scene, Names::Pattern, Names::Events, Names::Variation, Names::Duplicate,
                                   Names::Select, Names::Solo, Names::Mute}));
    this->addControlGroup(
        groupOf({Names::Restart, Names::Erase, Names::Tap, Names::Follow, Names::Play, Names::Rec, Names::Stop}));
    // The arranger's name comes from a function, while the other names in this group are
    // constants.
    this->addControlGroup(
        groupOf({Names::Channel, Names::Plugin, arrangerControl(), Names::Mixer, Names::Browser, Names::Sampling,
                 Names::Left, Names::Right, Names::File, Names::Setting, Names::Auto, Names::Macro}));
    this->addControlGroup(groupOf({Names::EncoderUp, Names::EncoderDown, Names::EncoderLeft, Names::EncoderRight}));
    this->addControlGroup(groupOf({Names::FixedVel, Names::PadMode, Names::Keyboard, Names::Chords, Names::Step}));
    return true;
}

template <class C, class M> void BrakkaMK3ModelBase<C, M>::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

// The lower bound is applied before the cast, because -1 as an unsigned value would become
// 4294967295. There is no upper bound here.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::setLedBrightness(int position) {
    GrooveBoxDeviceValues::setUnsignedValue(*this, kLedBrightnessCode, static_cast<uint32_t>(std::max(position, 0)));
}

// As with the LEDs, a negative position is sent as 0.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::setDisplayBrightness(int position) {
    GrooveBoxDeviceValues::setScreenBrightness(*this, static_cast<uint32_t>(std::max(position, 0)));
}

// The mode is written before the update is announced, because isActionAvailable reads it back from
// the controller. In the reverse order, the template list could still be judged by the old mode.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::setPedalMode(uint32_t mode) {
    GrooveBoxDeviceValues::setUnsignedValue(*this, kPedalModeCode, mode);
    this->selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

// The cast of a null pointer gives null, so without a controller, or with one that is not a
// ModelController, nothing is sent.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::sendPedalCalibration(uint32_t code) {
    const std::shared_ptr<QHL2::Controller> proxy = this->getControllerShared();
    if (auto* device = dynamic_cast<QHL2::ModelController*>(proxy.get()))
        static_cast<void>(device->setPedalCalibrationDefault(code)); // dropped while the connection is down
}

// Walks through two steps, each waiting for the user. With OK twice the unit receives pedal down,
// pedal up and done, in that order. Cancel in the first box sends only the cancel code; Cancel in
// the second sends it after pedal down.
template <class C, class M> void BrakkaMK3ModelBase<C, M>::runPedalCalibration() {
    if (!confirmed(kPedalDownText)) {
        sendPedalCalibration(kCalibrationCancelled);
        return;
    }
    // Sent only after OK, when the user has confirmed that the pedal is at its lower end.
    sendPedalCalibration(kCalibrationPedalDown);
    if (!confirmed(kPedalUpText)) {
        sendPedalCalibration(kCalibrationCancelled);
        return;
    }
    sendPedalCalibration(kCalibrationPedalUp);
    // Closes the sequence, and is reached only when both positions were confirmed.
    sendPedalCalibration(kCalibrationDone);
}

// The member bodies are in this file, so other units link against these two instantiations. They
// must stay below the definitions, since a member defined later would not be included.
template class BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard>;
template class BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus>;

} // namespace OV
