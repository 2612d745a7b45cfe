// The deck families (S2, S4) and the section families (S2 MK2, S4 MK2, S5, S8) of the DJ controllers: their default
// controls, linked controls, page rule and device settings.

#include "DirixDeviceSettings.h"

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QHL2/ControlNames.h"

#include <initializer_list>
#include <string>

namespace OV {

using DirixDeviceSettings::DeviceProperties;
using DirixDeviceSettings::Link;
using DirixDeviceSettings::PairReport;
using DirixDeviceSettings::PropertyRoute;
using DirixDeviceSettings::Route;

namespace {

constexpr uint32_t kOffStateBrightness = QHL2::makeFourCC('L', 'E', 'D', '0');
constexpr uint32_t kOnStateBrightness = QHL2::makeFourCC('L', 'E', 'D', '1');
constexpr uint32_t kStartInMidiMode = QHL2::makeFourCC('S', 't', 'M', 'M');
constexpr uint32_t kDisplayBrightness = QHL2::makeFourCC('D', 'i', 's', 'B');

// The deck families name a channel's or a deck side's control by its stem and the channel or side letters.
std::string deckControl(std::string_view stem, std::string_view letters) {
    return QHL2::Spindra::formatTwoArguments(QHL2::Spindra::DirixS2MK1::IdPattern, stem, letters);
}

// Links each turn stem to its push stem on every channel or side of the letters, stem pair by stem pair.
void addDeckLinks(IAssignmentSupport& model, std::initializer_list<std::pair<std::string_view, std::string_view>> stems,
                  std::initializer_list<std::string_view> letters) {
    for (const auto& [turn, push] : stems)
        for (std::string_view side : letters)
            model.addLinkedControl(deckControl(turn, side), deckControl(push, side));
}

// The routes the section families share; each family table lists its keys in the order of their codes.
constexpr PropertyRoute kOffStateRoute{kOffStateBrightness, Route::Value, kOffStateBrightness};
constexpr PropertyRoute kOnStateRoute{kOnStateBrightness, Route::Value, kOnStateBrightness};
constexpr PropertyRoute kStartModeRoute{kStartInMidiMode, Route::StartMode};
constexpr PropertyRoute kDisplayRoute{kDisplayBrightness, Route::DisplayBrightness, kDisplayBrightness};

constexpr std::array kS2MK2Properties{kOffStateRoute, kOnStateRoute, kStartModeRoute};
// The footswitch mode (0 tip, 1 ring) is the device value 'FSMd'.
constexpr std::array kS4MK2Properties{PropertyRoute{SpindraDirixS4MK2ModelBase::kFootswitchModeProperty, Route::Value,
                                                    QHL2::makeFourCC('F', 'S', 'M', 'd')},
                                      kOffStateRoute, kOnStateRoute, kStartModeRoute};
constexpr std::array kS5Properties{kDisplayRoute, kOffStateRoute, kOnStateRoute, kStartModeRoute};

// One of the S8's four settings, kept in a left and a right copy: either code writes both and reads the left one.
constexpr PropertyRoute pairRoute(char setting, char side) {
    return {QHL2::makeFourCC(setting, 'T', '0', side), Route::Pair, QHL2::makeFourCC(setting, 'T', '0', 'l'),
            QHL2::makeFourCC(setting, 'T', '0', 'r')};
}
constexpr std::array kS8Properties{
    kDisplayRoute, pairRoute('E', 'l'), pairRoute('E', 'r'), pairRoute('F', 'l'), pairRoute('F', 'r'), kOffStateRoute,
    kOnStateRoute, pairRoute('N', 'l'), pairRoute('N', 'r'), pairRoute('P', 'l'), pairRoute('P', 'r'), kStartModeRoute,
};

template <class F>
DeviceProperties<typename F::ControllerType> propertiesOf(F& model, std::span<const PropertyRoute> table) {
    return DeviceProperties<typename F::ControllerType>(model, model.getMapHandler(), table);
}

} // namespace

// --- Spindra Dirix S2 ---

void SpindraDirixS2ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS2;
    DirixDeviceSettings::selectSectionDefaults(*this, {N::FX1DW, deckControl(N::GainT, "A"), N::FX2DW});
}

bool SpindraDirixS2ModelBase::initLinkedControls() {
    namespace N = ControlNames::SpindraDirixS2;
    addLinkedControl(std::string(N::BrowseT), std::string(N::BrowseP));
    addDeckLinks(*this,
                 {{N::GainT, N::GainP}, {N::JogTurn, N::JogPush}, {N::LoopMT, N::LoopMP}, {N::LoopST, N::LoopSP}},
                 {"A", "B"});
    return true;
}

void SpindraDirixS2ModelBase::setOffStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kOffStateBrightness, value);
}

void SpindraDirixS2ModelBase::setOnStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kOnStateBrightness, value);
}

void SpindraDirixS2ModelBase::setStartInMidiMode(int on) {
    DirixDeviceSettings::writeStartMode<ControllerType>(*this, on != 0);
}

// --- Spindra Dirix S4 ---

void SpindraDirixS4ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS4;
    DirixDeviceSettings::selectSectionDefaults(*this, {N::FX1DW, deckControl(N::GainT, "C"), N::FX2DW});
}

bool SpindraDirixS4ModelBase::initLinkedControls() {
    namespace N = ControlNames::SpindraDirixS4;
    addLinkedControl(std::string(N::TempoT), std::string(N::TempoP));
    addDeckLinks(*this, {{N::GainT, N::GainP}}, {"A", "B", "C", "D"});
    addDeckLinks(*this, {{N::JogTurn, N::JogPush}, {N::LoopMT, N::LoopMP}, {N::LoopST, N::LoopSP}}, {"AC", "BD"});
    return true;
}

bool SpindraDirixS4ModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return DirixDeviceSettings::isPageSetEnabledIn(pageSet, getCurrentSection());
}

void SpindraDirixS4ModelBase::setOffStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kOffStateBrightness, value);
}

void SpindraDirixS4ModelBase::setOnStateBrightness(uint32_t value) {
    DirixDeviceSettings::writeDeviceValue<ControllerType>(*this, kOnStateBrightness, value);
}

void SpindraDirixS4ModelBase::setStartInMidiMode(int on) {
    DirixDeviceSettings::writeStartMode<ControllerType>(*this, on != 0);
}

// --- Spindra Dirix S2 MK2 ---

void SpindraDirixS2MK2ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS2MK2;
    DirixDeviceSettings::selectSectionDefaults(*this, {N::PotiFx1Dw, N::PotiVolume, N::PotiFx2Dw});
}

bool SpindraDirixS2MK2ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixS2MK2;
    static constexpr std::array<Link, 9> kLinks{{
        {JogwheelJogturnA, ButtonJogpushA},
        {DialLoopmtA, ButtonLoopmpA},
        {DialLoopstA, ButtonLoopspA},
        {DialGaintA, ButtonGainpA},
        {DialBrowset, ButtonBrowsep},
        {DialGaintB, ButtonGainpB},
        {JogwheelJogturnB, ButtonJogpushB},
        {DialLoopmtB, ButtonLoopmpB},
        {DialLoopstB, ButtonLoopspB},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    return true;
}

bool SpindraDirixS2MK2ModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return DirixDeviceSettings::isPageSetEnabledIn(pageSet, getCurrentSection());
}

void SpindraDirixS2MK2ModelBase::setDeviceProperty(const PropertyRecord& property) {
    propertiesOf(*this, kS2MK2Properties).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixS2MK2ModelBase::getDeviceProperty(PropertyRecord& property) {
    return propertiesOf(*this, kS2MK2Properties).read(property);
}

bool SpindraDirixS2MK2ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kS2MK2Properties, key) != nullptr;
}

// --- Spindra Dirix S4 MK2 ---

void SpindraDirixS4MK2ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS4MK2;
    DirixDeviceSettings::selectSectionDefaults(*this, {N::PotiFx1dw, N::ButtonMbrowse, N::PotiFx2dw});
}

bool SpindraDirixS4MK2ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixS4MK2;
    static constexpr std::array<Link, 11> kLinks{{
        {DialLoopmtAc, ButtonLoopmpAc},
        {DialLoopstAc, ButtonLoopspAc},
        {DialGaintC, ButtonGainpC},
        {DialGaintA, ButtonGainpA},
        {DialTempot, ButtonTempop},
        {DialGaintB, ButtonGainpB},
        {DialGaintD, ButtonGainpD},
        {DialLoopmtBd, ButtonLoopmpBd},
        {DialLoopstBd, ButtonLoopspBd},
        {JogwheelJogturnAc, ButtonJogpushAc},
        {JogwheelJogturnBd, ButtonJogpushBd},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    return true;
}

bool SpindraDirixS4MK2ModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return DirixDeviceSettings::isPageSetEnabledIn(pageSet, getCurrentSection());
}

void SpindraDirixS4MK2ModelBase::setDeviceProperty(const PropertyRecord& property) {
    propertiesOf(*this, kS4MK2Properties).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixS4MK2ModelBase::getDeviceProperty(PropertyRecord& property) {
    return propertiesOf(*this, kS4MK2Properties).read(property);
}

bool SpindraDirixS4MK2ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kS4MK2Properties, key) != nullptr;
}

// --- Spindra Dirix S5 ---

void SpindraDirixS5ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS5;
    DirixDeviceSettings::selectSectionDefaults(*this, {N::KnbFX1Left, N::KnbGainC, N::KnbFX1Right});
}

bool SpindraDirixS5ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixS5;
    static constexpr std::array<Link, 15> kLinks{{
        {KnbFX1Left, CapFX1Left},
        {KnbFX2Left, CapFX2Left},
        {KnbFX3Left, CapFX3Left},
        {KnbFX4Left, CapFX4Left},
        {EncBrowseLeft, PshBrowseLeft, CapBrowseLeft},
        {EncLoopLeft, PshLoopLeft, CapLoopLeft},
        {EncTempo, PshTempo},
        {TstTSLeft, BtnTSLeft},
        {KnbFX1Right, CapFX1Right},
        {KnbFX2Right, CapFX2Right},
        {KnbFX3Right, CapFX3Right},
        {KnbFX4Right, CapFX4Right},
        {EncBrowseRight, PshBrowseRight, CapBrowseRight},
        {EncLoopRight, PshLoopRight, CapLoopRight},
        {TstTSRight, BtnTSRight},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    return true;
}

bool SpindraDirixS5ModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return DirixDeviceSettings::isPageSetEnabledIn(pageSet, getCurrentSection());
}

void SpindraDirixS5ModelBase::setDeviceProperty(const PropertyRecord& property) {
    propertiesOf(*this, kS5Properties).write(property, PairReport::ToMapHandler);
}

bool SpindraDirixS5ModelBase::getDeviceProperty(PropertyRecord& property) {
    return propertiesOf(*this, kS5Properties).read(property);
}

bool SpindraDirixS5ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kS5Properties, key) != nullptr;
}

// --- Spindra Dirix S8 ---

void SpindraDirixS8ModelBase::selectDefaultControl() {
    namespace N = ControlNames::SpindraDirixS8;
    DirixDeviceSettings::selectSectionDefaults(*this,
                                               {N::BtnSelectButtonLeft, N::KnbGainCMixer, N::BtnSelectButtonRight});
}

bool SpindraDirixS8ModelBase::initLinkedControls() {
    using namespace ControlNames::SpindraDirixS8;
    static constexpr std::array<Link, 31> kLinks{{
        {KnbFx1KnobLeft, CapFx1KnobLeft},
        {KnbFx2KnobLeft, CapFx2KnobLeft},
        {KnbFx3KnobLeft, CapFx3KnobLeft},
        {KnbFx4KnobLeft, CapFx4KnobLeft},
        {EncBrowseKnobLeft, BtnBrowseKnobLeft, CapBrowseKnobLeft},
        {EncLoopKnobLeft, BtnLoopKnobLeft, CapLoopKnobLeft},
        {EndKnob1Left, CapKnob1Left},
        {EndKnob2Left, CapKnob2Left},
        {EndKnob3Left, CapKnob3Left},
        {EndKnob4Left, CapKnob4Left},
        {FadFader1Left, CapFader1Left},
        {FadFader2Left, CapFader2Left},
        {FadFader3Left, CapFader3Left},
        {FadFader4Left, CapFader4Left},
        {TstTouchstripLeft, BtnTouchstripLeft},
        {EncTempoMixer, BtnTempoMixer},
        {KnbFx1KnobRight, CapFx1KnobRight},
        {KnbFx2KnobRight, CapFx2KnobRight},
        {KnbFx3KnobRight, CapFx3KnobRight},
        {KnbFx4KnobRight, CapFx4KnobRight},
        {EncBrowseKnobRight, BtnBrowseKnobRight, CapBrowseKnobRight},
        {EncLoopKnobRight, BtnLoopKnobRight, CapLoopKnobRight},
        {EndKnob1Right, CapKnob1Right},
        {EndKnob2Right, CapKnob2Right},
        {EndKnob3Right, CapKnob3Right},
        {EndKnob4Right, CapKnob4Right},
        {FadFader1Right, CapFader1Right},
        {FadFader2Right, CapFader2Right},
        {FadFader3Right, CapFader3Right},
        {FadFader4Right, CapFader4Right},
        {TstTouchstripRight, BtnTouchstripRight},
    }};
    DirixDeviceSettings::addLinks(*this, kLinks);
    return true;
}

bool SpindraDirixS8ModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return DirixDeviceSettings::isPageSetEnabledIn(pageSet, getCurrentSection());
}

void SpindraDirixS8ModelBase::setDeviceProperty(const PropertyRecord& property) {
    propertiesOf(*this, kS8Properties).write(property, PairReport::ToMapHandler);
}

void SpindraDirixS8ModelBase::updateDeviceProperty(const PropertyRecord& property) {
    propertiesOf(*this, kS8Properties).write(property, PairReport::None);
}

bool SpindraDirixS8ModelBase::getDeviceProperty(PropertyRecord& property) {
    return propertiesOf(*this, kS8Properties).read(property);
}

bool SpindraDirixS8ModelBase::hasDeviceProperty(uint32_t key) const {
    return DirixDeviceSettings::findRoute(kS8Properties, key) != nullptr;
}

// --- shared ---

void DirixDeviceSettings::selectSectionDefaults(Model& model, const std::array<std::string_view, 3>& controls) {
    for (uint32_t section = 0; section < controls.size(); ++section)
        model.selectControlInSection(section, std::string(controls[section]));
}

void DirixDeviceSettings::addLinks(IAssignmentSupport& model, std::span<const Link> links) {
    for (const Link& link : links)
        model.addLinkedControl(std::string(link.group), std::string(link.linked), std::string(link.secondLinked));
}

const PropertyRoute* DirixDeviceSettings::findRoute(std::span<const PropertyRoute> table, uint32_t key) {
    for (const PropertyRoute& route : table)
        if (route.key == key)
            return &route;
    return nullptr;
}

} // namespace OV
