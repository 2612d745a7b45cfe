// Family classes of the groove boxes: the Brakka controllers, Quills, Studio and Rove.

#include "OV/Editor/BrakkaModels.h"

#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/QHL2/ControlNames.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace OV {

// One instantiation for each family here, pairing the controller with the map handler of the same
// namespace. A new family needs its own line.
template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller, QHL2::BrakkaQuillMK1::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller, QHL2::BrakkaQuillMK2::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller, QHL2::BrakkaQuillMK3::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1>;

// The incoming argument is ignored; the class's own family index goes to the base.
BrakkaModelBase::BrakkaModelBase(uint32_t) : PageSets(kFamilyIndex, 0) {}

BrakkaMK2ModelBase::BrakkaMK2ModelBase(uint32_t) : PageSets(kFamilyIndex, 0) {}

namespace {

namespace MK1 = ControlNames::Brakka;
namespace MK2 = ControlNames::BrakkaMK2;

// Copies the views into strings, so the group does not depend on the views' storage.
std::vector<std::string> groupOf(std::initializer_list<std::string_view> names) {
    return {names.begin(), names.end()};
}

// Takes the map's arrays of any size. A braced list of names still goes to the overload above,
// because N cannot be deduced from braces.
template <size_t N> std::vector<std::string> groupOf(const std::array<std::string_view, N>& names) {
    return {names.begin(), names.end()};
}

} // namespace

// Links each pad to its pressure control, sets the three master knobs apart, builds the groups and
// finally selects the first pad.
bool BrakkaModelBase::registerLinkedControls() {
    namespace Map = QHL2::BrakkaMK1;
    // Registering again (a second attach) starts from nothing, so that no link or group is there twice.
    clearLinkedControls();
    controlGroups.clear();
    // One index serves both arrays, so each pressure must stand at the position of its pad.
    for (size_t pad = 0; pad < Map::Pads.size(); ++pad)
        addLinkedControl(std::string(Map::Pads[pad]), std::string(Map::Pressures[pad]));
    // Volume, swing and tempo are entered as excluded knobs, yet they still belong to the knob
    // group built below.
    for (std::string_view master : {MK1::Volume, MK1::Swing, MK1::Tempo})
        excludedKnobNames.insert(std::string(master));

    addControlGroup(groupOf(Map::Pads));
    addControlGroup(groupOf(Map::GroupButtons));
    // The three master knobs come first, followed by the knobs of the map, so all of them form a
    // single group.
    std::vector<std::string> knobs = groupOf({MK1::Volume, MK1::Tempo, MK1::Swing});
    knobs.insert(knobs.end(), Map::Knobs.begin(), Map::Knobs.end());
    addControlGroup(std::move(knobs));
    addControlGroup(groupOf(Map::Buttons));
    addControlGroup(groupOf(
        {MK1::Scene, MK1::Pattern, MK1::Keyboard, MK1::Navigate, MK1::Duplicate, MK1::Select, MK1::Solo, MK1::Mute}));
    addControlGroup(groupOf({MK1::Loop, MK1::Prev, MK1::Next, MK1::Grid, MK1::Play, MK1::Record, MK1::Erase}));
    addControlGroup(groupOf({MK1::Control, MK1::Step, MK1::Browse, MK1::Sample, MK1::F1, MK1::F2}));
    // Comes last, when the links and groups are in place. The MK2 registration below selects no
    // control.
    selectControl(std::string(MK1::Pad1));
    return true;
}

// Each page set is handed to the pad page code without a look at its number. The last argument is
// ignored.
void BrakkaModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, QHL2::BrakkaMK1::GroupButtons, MK1::Pad1);
}

void BrakkaModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

// Scales the percentage to the range 0 to 127 and drops the fraction: a product of 63.9 gives 63,
// and one of 130 gives 127. The clamp must come before the cast, because converting a negative
// float to an unsigned type is undefined.
void BrakkaModelBase::setDisplayBrightness(int percent) {
    const auto value =
        static_cast<uint32_t>(std::clamp(static_cast<float>(percent) * kBrightnessPerPercent, 0.0f, 127.0f));
    GrooveBoxDeviceValues::setScreenBrightness(*this, value);
}

void BrakkaModelBase::setDisplayContrast(float fraction, int screen) {
    GrooveBoxDeviceValues::setScreenContrast(*this, fraction, screen);
}

// ---- Brakka Controller MK2 ----

bool BrakkaMK2ModelBase::registerLinkedControls() {
    namespace Map = QHL2::BrakkaMK2;
    // Registering again (a second attach) starts from nothing, so that no link or group is there twice.
    clearLinkedControls();
    // Emptied together with the links, since the calls below append the full set of groups again.
    controlGroups.clear();
    // Ties the dial to its push, so the two count as linked controls just as a pad and its
    // pressure do.
    addLinkedControl(std::string(MK2::Dial), std::string(MK2::Push));
    for (size_t pad = 0; pad < Map::Pads.size(); ++pad)
        addLinkedControl(std::string(Map::Pads[pad]), std::string(Map::Pressures[pad]));

    // Pads, group buttons, knobs and buttons come straight from the map's arrays, so a change
    // there changes these groups too; the three groups after them are listed by hand.
    addControlGroup(groupOf(Map::Pads));
    addControlGroup(groupOf(Map::Groups));
    addControlGroup(groupOf(Map::Knobs));
    addControlGroup(groupOf(Map::Buttons));
    addControlGroup(groupOf(
        {MK2::Scene, MK2::Pattern, MK2::PadMode, MK2::Navigate, MK2::Duplicate, MK2::Select, MK2::Solo, MK2::Mute}));
    addControlGroup(groupOf({MK2::Restart, MK2::StepL, MK2::StepR, MK2::Grid, MK2::Play, MK2::Rec, MK2::Erase}));
    addControlGroup(groupOf({MK2::Control, MK2::Step, MK2::Browse, MK2::Sampling, MK2::All, MK2::AutoWrite}));
    return true;
}

// Works as on the first model, but with the MK2 group buttons and first pad; the two maps must not
// be mixed.
void BrakkaMK2ModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, QHL2::BrakkaMK2::Groups, MK2::Pad1);
}

// Needs the model as well as the map handler, whereas reading the colour back needs the map
// handler alone.
void BrakkaMK2ModelBase::setCurrentGroupColor(uint32_t colour) {
    GrooveBoxModelOperations::setCurrentGroupColor(*this, getMapHandler(), colour);
}

uint32_t BrakkaMK2ModelBase::getCurrentGroupColor() const {
    return GrooveBoxModelOperations::getCurrentGroupColor(getMapHandler());
}

void BrakkaMK2ModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

void BrakkaMK2ModelBase::setDisplayBrightness(int value) {
    // The unit takes 0 to 100 as the slider shows it; a negative value (none comes from the slider) counts as 0.
    GrooveBoxDeviceValues::setScreenBrightness(*this, static_cast<uint32_t>(std::max(value, 0)));
}

// Passes the fraction and the screen number on unchanged; no range is checked here.
void BrakkaMK2ModelBase::setDisplayContrast(float fraction, int screen) {
    GrooveBoxDeviceValues::setScreenContrast(*this, fraction, screen);
}

} // namespace OV
