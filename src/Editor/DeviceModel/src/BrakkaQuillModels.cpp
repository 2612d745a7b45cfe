// The Brakka Quill, Quill MK2 and Quill MK3 models: the links and groups of their controls, the pad pages as the
// template switches them, the group colour of the current pad page, and the preference rows' device values.

#include "OV/Editor/BrakkaModels.h"

#include "OV/Editor/GrooveBoxDeviceValues.h"
#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/GP/FormatText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

namespace {

namespace Q1 = ControlNames::BrakkaQuill;
namespace Q2 = ControlNames::BrakkaQuillMK2;
namespace Q3 = ControlNames::BrakkaQuillMK3;

// The upper pads, which show the current pad page on the MK1's and MK2's pictures while the pad pages are on.
constexpr std::array<std::string_view, 8> kUpperPads = {Q1::Pad9,  Q1::Pad10, Q1::Pad11, Q1::Pad12,
                                                        Q1::Pad13, Q1::Pad14, Q1::Pad15, Q1::Pad16};

std::vector<std::string> quillGroupOf(std::initializer_list<std::string_view> names) {
    return {names.begin(), names.end()};
}

std::vector<std::string> quillNumbered(const char* pattern, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n)
        names.push_back(formatOneArgument(pattern, std::to_string(n)));
    return names;
}

// The dial with its push, each pad with its pressure, and the six groups of the MK1 and MK2, whose second group is
// the family's pair of screen buttons.
template <class FamilyModel>
void registerFirstGenerationControls(FamilyModel& model, std::vector<std::string> screenButtons) {
    // Registering again (a second attach) starts from nothing, so that no link or group is there twice.
    model.clearLinkedControls();
    model.controlGroups.clear();
    model.addLinkedControl(std::string(Q1::Dial), std::string(Q1::Push));
    const std::vector<std::string> pads = quillNumbered("Pad%1%", 16);
    const std::vector<std::string> pressures = quillNumbered("Pressure%1%", 16);
    for (size_t pad = 0; pad < pads.size(); ++pad)
        model.addLinkedControl(pads[pad], pressures[pad]);

    model.addControlGroup(quillGroupOf({Q1::F1, Q1::F2, Q1::F3}));
    model.addControlGroup(std::move(screenButtons));
    model.addControlGroup(quillGroupOf({Q1::Browse, Q1::Sampling, Q1::Group, Q1::Repeat}));
    model.addControlGroup(quillGroupOf({Q1::Restart, Q1::Prev, Q1::Next, Q1::Grid, Q1::Play, Q1::Rec, Q1::Erase}));
    model.addControlGroup(quillGroupOf(
        {Q1::Scene, Q1::Pattern, Q1::PadMode, Q1::Navigate, Q1::Duplicate, Q1::Select, Q1::Solo, Q1::Mute}));
    model.addControlGroup(std::vector<std::string>(pads));
}

} // namespace

BrakkaQuillModelBase::BrakkaQuillModelBase(uint32_t) : PageSets(kFamilyIndex, 0) {}

BrakkaQuillMK2ModelBase::BrakkaQuillMK2ModelBase(uint32_t) : PageSets(kFamilyIndex, 0) {}

BrakkaQuillMK3ModelBase::BrakkaQuillMK3ModelBase(uint32_t) : PageSets(kFamilyIndex, 0) {}

// ---- Brakka Quill ----

bool BrakkaQuillModelBase::registerLinkedControls() {
    registerFirstGenerationControls(*this, quillGroupOf({Q1::Main, Q1::Enter}));
    return true;
}

void BrakkaQuillModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, kUpperPads, Q1::Pad1);
}

void BrakkaQuillModelBase::setCurrentGroupColor(uint32_t) {
    notifyAssignmentChange();
}

void BrakkaQuillModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

void BrakkaQuillModelBase::setDisplayBrightness(int value) {
    // The unit takes 0 to 100 as the slider shows it; a negative value (none comes from the slider) counts as 0.
    GrooveBoxDeviceValues::setScreenBrightness(*this, static_cast<uint32_t>(std::max(value, 0)));
}

void BrakkaQuillModelBase::setDisplayContrast(float fraction, int display) {
    GrooveBoxDeviceValues::setScreenContrast(*this, fraction, display);
}

// ---- Brakka Quill MK2 ----

bool BrakkaQuillMK2ModelBase::registerLinkedControls() {
    registerFirstGenerationControls(*this, quillGroupOf({Q2::Control, Q2::Main}));
    return true;
}

void BrakkaQuillMK2ModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, kUpperPads, Q2::Pad1);
}

void BrakkaQuillMK2ModelBase::setCurrentGroupColor(uint32_t colour) {
    GrooveBoxModelOperations::setCurrentGroupColor(*this, getMapHandler(), colour);
}

uint32_t BrakkaQuillMK2ModelBase::getCurrentGroupColor() const {
    return GrooveBoxModelOperations::getCurrentGroupColor(getMapHandler());
}

void BrakkaQuillMK2ModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

void BrakkaQuillMK2ModelBase::setDisplayBrightness(int value) {
    GrooveBoxDeviceValues::setScreenBrightness(*this, static_cast<uint32_t>(std::max(value, 0)));
}

void BrakkaQuillMK2ModelBase::setDisplayContrast(float fraction, int display) {
    GrooveBoxDeviceValues::setScreenContrast(*this, fraction, display);
}

// ---- Brakka Quill MK3 ----

bool BrakkaQuillMK3ModelBase::registerLinkedControls() {
    clearLinkedControls();
    controlGroups.clear();
    getMapHandler().setAnyTouchChangedCallback([this](bool touched) { notifyAnyCapacitiveTouchChange(touched); });
    addLinkedControl(std::string(Q3::Navigation), std::string(Q3::NavigationPush), std::string(Q3::NavigationTouch));
    addLinkedControl(std::string(Q3::Touchstrip), std::string(Q3::TouchstripCap));
    const std::vector<std::string> pads = quillNumbered("Pad%1%", 16);
    const std::vector<std::string> pressures = quillNumbered("Pressure%1%", 16);
    for (size_t pad = 0; pad < pads.size(); ++pad)
        addLinkedControl(pads[pad], pressures[pad]);

    addControlGroup(std::vector<std::string>(pads));
    addControlGroup(quillGroupOf({Q3::Brakka, Q3::Star, Q3::Browser}));
    addControlGroup(quillGroupOf({Q3::Volume, Q3::Swing, Q3::Tempo, Q3::Plugin, Q3::Sampling}));
    addControlGroup(quillGroupOf({Q3::Pitch, Q3::Mod, Q3::Perform, Q3::Notes}));
    addControlGroup(quillGroupOf({Q3::Group, Q3::Auto, Q3::Lock, Q3::NoteRep}));
    addControlGroup(quillGroupOf({Q3::Restart, Q3::Erase, Q3::Tap, Q3::Follow, Q3::Play, Q3::Rec, Q3::Stop}));
    addControlGroup(quillGroupOf({Q3::FixedVel, Q3::PadMode, Q3::Keyboard, Q3::Chords, Q3::Step}));
    addControlGroup(quillGroupOf(
        {Q3::Scene, Q3::Pattern, Q3::Events, Q3::Variation, Q3::Duplicate, Q3::Select, Q3::Solo, Q3::Mute}));
    return true;
}

void BrakkaQuillMK3ModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxPages::setPadPagesEnabled(*this, pageSet, enabled, kUpperPads, Q3::Pad1);
}

void BrakkaQuillMK3ModelBase::setCurrentGroupColor(uint32_t colour) {
    GrooveBoxModelOperations::setCurrentGroupColor(*this, getMapHandler(), colour);
}

uint32_t BrakkaQuillMK3ModelBase::getCurrentGroupColor() const {
    return GrooveBoxModelOperations::getCurrentGroupColor(getMapHandler());
}

void BrakkaQuillMK3ModelBase::setPadSensitivity(float fraction) {
    GrooveBoxDeviceValues::setPadSensitivity(*this, fraction);
}

void BrakkaQuillMK3ModelBase::setLedBrightness(int position) {
    GrooveBoxDeviceValues::setUnsignedValue(*this, kLedBrightnessCode, static_cast<uint32_t>(std::max(position, 0)));
}

} // namespace OV
