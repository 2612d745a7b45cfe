// Family class of the first keyboard generation: its controls, footswitch rules, device properties and template push.

#include "OV/Editor/PlenaraDirixModels.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <array>

namespace OV {

template class IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                          QHL2::Plenara::DirixMK1::MapHandler, 1>;

namespace {

namespace Names = ControlNames::PlenaraDirix;
using Base =
    IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller, QHL2::Plenara::DirixMK1::MapHandler, 1>;

constexpr const char* kLogChannel = "PlenaraDirix";

constexpr std::array<uint32_t, 13> kDeviceProperties = {
    PlenaraDirixModelBase::kScreenBrightness,
    PlenaraDirixModelBase::kETSn,
    PlenaraDirixModelBase::kSustainInvert,
    PlenaraDirixModelBase::kPedalMode,
    PlenaraDirixModelBase::kSustainSwap,
    PlenaraDirixModelBase::kUnitNumber,
    PlenaraDirixModelBase::kKeys,
    PlenaraDirixModelBase::kOffBrightness,
    PlenaraDirixModelBase::kOnBrightness,
    PlenaraDirixModelBase::kExpressionInvert,
    PlenaraDirixModelBase::kExpressionSwap,
    PlenaraDirixModelBase::kRootKey,
    PlenaraDirixModelBase::kTSSn,
};

// The firmware that reads the pedal settings, on the hardware revision that has them.
constexpr int32_t kPedalSettingsFirmware = 71;
constexpr int32_t kPedalSettingsRevision = 3;
// From this firmware on, only a keyboard of this many keys has the continuous pedal mode.
constexpr int32_t kLargeKeyboardOnlyFirmware = 73;
constexpr uint32_t kLargeKeyboardKeys = 88;

// A one-word request with a one-word answer at 16.
bool sendWordRequest(QHL2::Controller& proxy, uint32_t code, std::optional<uint32_t> subject) {
    QHL2::Message message(code);
    if (subject)
        message.setWord(QHL2::WordFrame::kSubjectOffset, *subject);
    message.setRequestSize(subject ? QHL2::WordFrame::kSubjectSize : QHL2::WordFrame::kIdOnlySize);
    message.setReply(QHL2::WordFrame::kStatusOffset, QHL2::WordFrame::kWordSize);
    return proxy.send(message);
}

} // namespace

PlenaraDirixModelBase::PlenaraDirixModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {
    m_templateChanged = templateChanged.connect([this](bool fromDevice) { onTemplateChanged(fromDevice); });
}

PlenaraDirixModelBase::~PlenaraDirixModelBase() {
    m_templateChanged = {};
    m_connectedChanged = {};
    m_mapHandlerChanged = {};
    static_cast<void>(deviceWorker.setRunning(false)); // the worker never destroys its model
    selectedKeyZones.clear();
}

bool PlenaraDirixModelBase::initLinkedControls() {
    addLinkedControl(std::string(Names::FSwTip), std::string(Names::FSwRing), std::string(Names::FSwPedal));
    for (const std::string_view name :
         {Names::TouchstripTstLeft, Names::TouchstripTstRight, Names::EndlessKnob1, Names::EndlessKnob2,
          Names::EndlessKnob3, Names::EndlessKnob4, Names::EndlessKnob5, Names::EndlessKnob6, Names::EndlessKnob7,
          Names::EndlessKnob8})
        excludedControlNames.emplace(name);
    addControlGroup({std::string(Names::ButtonArp), std::string(Names::ButtonKeys)});
    addControlGroup({std::string(Names::EndlessKnob1), std::string(Names::EndlessKnob2),
                     std::string(Names::EndlessKnob3), std::string(Names::EndlessKnob4),
                     std::string(Names::EndlessKnob5), std::string(Names::EndlessKnob6),
                     std::string(Names::EndlessKnob7), std::string(Names::EndlessKnob8)});
    addControlGroup({std::string(Names::TouchstripTstLeft), std::string(Names::TouchstripTstRight)});
    m_mapHandlerChanged = Base::getMapHandler().mapChangedSignal().connect([this] { onMapHandlerChanged(); });
    m_connectedChanged = connectedSignal.connect([this](Model*, bool on) { onConnectedChanged(on); });
    return true;
}

bool PlenaraDirixModelBase::handlesFamilyProduct(uint32_t productId) {
    namespace Product = DeviceIds::Product;
    return productId == Product::kPlenaraDirixS25MK1 || productId == Product::kPlenaraDirixS49MK1 ||
           productId == Product::kPlenaraDirixS61MK1 || productId == Product::kPlenaraDirixS88MK1;
}

// ---- assignments ----

const QHL2::Assignment* PlenaraDirixModelBase::jackAssignment(uint8_t action) const {
    const QHL2::Assignment* assignment = getCurrentSelectedAssignment(action);
    if (assignment == nullptr || (assignment->kind != QHL2::KindPedal && assignment->kind != QHL2::KindFootswitch))
        return nullptr;
    return assignment;
}

bool PlenaraDirixModelBase::isActionEditable(uint8_t action) const {
    const QHL2::Assignment* assignment = jackAssignment(action);
    if (assignment == nullptr)
        return true;
    switch (assignment->controlId & kControlNumberMask) {
    case kContinuousPedalNumber:
        return isJackContinuous();
    case kRingSwitchNumber:
    case kTipSwitchNumber:
        return !isJackContinuous();
    default:
        return true;
    }
}

bool PlenaraDirixModelBase::isActionAvailable(uint8_t action) const {
    const QHL2::Assignment* assignment = getCurrentSelectedAssignment(action);
    if (assignment == nullptr || assignment->kind != QHL2::KindPedal ||
        (assignment->controlId & kControlNumberMask) != kContinuousPedalNumber)
        return true;
    return isConnectedHere() && firmwareVersion.load() >= kPedalSettingsFirmware &&
           hardwareRevision.load() >= kPedalSettingsRevision;
}

bool PlenaraDirixModelBase::getActionHint(uint8_t action, std::string& hint) const {
    // Only the jack's actions are ever disabled, so only they explain why.
    const QHL2::Assignment* assignment = jackAssignment(action);
    if (assignment == nullptr)
        return false;
    switch (assignment->controlId & kControlNumberMask) {
    case kContinuousPedalNumber:
        hint = kContinuousModeHint;
        return true;
    case kRingSwitchNumber:
    case kTipSwitchNumber:
        hint = kSwitchModeHint;
        return true;
    default:
        return false;
    }
}

std::string PlenaraDirixModelBase::getActionName(uint8_t action) const {
    if (const QHL2::Assignment* assignment = jackAssignment(action)) {
        switch (assignment->controlId & kControlNumberMask) {
        case kContinuousPedalNumber:
            return "Cont.";
        case kRingSwitchNumber:
            return "Ring";
        case kTipSwitchNumber:
            return "Tip";
        default:
            break;
        }
    }
    return Model::getActionName(action);
}

void PlenaraDirixModelBase::clearKeyZoneFocus() {
    keyZonesSelected = false;
    selectedKeyZones.clear();
}

void PlenaraDirixModelBase::selectControlMode(const std::string& id, AssignmentSelectionMode mode) {
    clearKeyZoneFocus();
    Model::selectControlMode(id, mode);
}

bool PlenaraDirixModelBase::selectControls(const std::vector<std::string>& ids) {
    if (ids.empty())
        return true;
    clearKeyZoneFocus();
    return Model::selectControls(ids);
}

void PlenaraDirixModelBase::selectDefaultControl() {
    selectControl(std::string(Names::EndlessKnob1));
}

SelectionState<int32_t> PlenaraDirixModelBase::commonSelectedKeyZoneValue(
    const std::function<int32_t(const QHL2::Plenara::DirixMK1::KeyZone&)>& getter) const {
    SelectionState<int32_t> common;
    for (const auto& [index, zone] : selectedKeyZones)
        if (!common.accumulate(getter(zone)))
            break;
    return common;
}

// ---- key zones ----

void PlenaraDirixModelBase::setSelectedKeyZones(const std::set<int>& indices) {
    keyZonesSelected = true;
    clearSelection();
    selectedKeyZones.clear();
    if (indices.empty())
        return;
    const QHL2::Plenara::DirixMK1::KeyZones zones = Base::getMapHandler().getKeyZones();
    for (const int index : indices)
        if (index >= 0 && static_cast<size_t>(index) < zones.size())
            selectedKeyZones.emplace(index, zones[static_cast<size_t>(index)]);
    selectionChanged();
}

void PlenaraDirixModelBase::selectKeyZone(int index) {
    setSelectedKeyZones({index});
}

void PlenaraDirixModelBase::onTemplateChanged(bool) {
    if (keyZonesSelected)
        selectKeyZone(0);
}

std::set<int> PlenaraDirixModelBase::selectedKeyZoneIndices() const {
    std::set<int> indices;
    for (const auto& [index, zone] : selectedKeyZones)
        indices.insert(index);
    return indices;
}

SelectionState<std::string> PlenaraDirixModelBase::selectedKeyZonesName() const {
    SelectionState<std::string> common;
    for (const auto& [index, zone] : selectedKeyZones)
        if (!common.accumulate(zone.listText()))
            break;
    return common;
}

SelectionState<int32_t> PlenaraDirixModelBase::selectedKeyZonesTranspose() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.transpose()}; });
}

SelectionState<int32_t> PlenaraDirixModelBase::selectedKeyZonesVelocityCurve() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.velocityCurve()}; });
}

SelectionState<int32_t> PlenaraDirixModelBase::selectedKeyZonesEnabledState() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return zone.off() ? 1 : 0; });
}

SelectionState<int32_t> PlenaraDirixModelBase::getSelectedKeyZonesChannelState() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.midiChannel()}; });
}

SelectionState<int32_t> PlenaraDirixModelBase::getSelectedKeyZonesColorState() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.colorIndex()}; });
}

SelectionState<int32_t> PlenaraDirixModelBase::getSelectedKeyZonesLowKeyState() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.lowerKey()}; });
}

SelectionState<int32_t> PlenaraDirixModelBase::getSelectedKeyZonesHighKeyState() const {
    return commonSelectedKeyZoneValue([](const KeyZone& zone) { return int32_t{zone.upperKey()}; });
}

void PlenaraDirixModelBase::commitSelectedKeyZones(const std::function<void(KeyZone&)>& edit) {
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    for (const auto& [index, copy] : selectedKeyZones) {
        KeyZone current;
        if (!handler.getKeyZone(static_cast<size_t>(index), current))
            continue;
        edit(current);
        handler.setKeyZone(static_cast<size_t>(index), current);
    }
    refreshSelectedKeyZones();
}

void PlenaraDirixModelBase::refreshSelectedKeyZones() {
    const QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    for (auto& [index, copy] : selectedKeyZones)
        static_cast<void>(handler.getKeyZone(static_cast<size_t>(index), copy)); // a zone gone keeps its copy
}

void PlenaraDirixModelBase::setSelectedKeyZonesChannel(int32_t channel) {
    commitSelectedKeyZones(
        [channel](KeyZone& zone) { zone.setMidiChannel(static_cast<uint32_t>(std::max(0, channel))); });
    notifyKeyZones(SelectionContentUpdateScope::Assignments);
}

void PlenaraDirixModelBase::setSelectedKeyZonesColour(int32_t colour) {
    commitSelectedKeyZones([colour](KeyZone& zone) { zone.setColorIndex(static_cast<uint32_t>(std::max(0, colour))); });
    notifyKeyZones(SelectionContentUpdateScope::Assignments);
}

void PlenaraDirixModelBase::setSelectedKeyZonesTranspose(int32_t transpose) {
    commitSelectedKeyZones([transpose](KeyZone& zone) { zone.setTranspose(transpose); });
    notifyKeyZones(SelectionContentUpdateScope::Assignments);
}

void PlenaraDirixModelBase::setSelectedKeyZonesVelocityCurve(int32_t curve) {
    commitSelectedKeyZones([curve](KeyZone& zone) { zone.setVelocityCurve(curve); });
    notifyKeyZones(SelectionContentUpdateScope::Assignments);
}

void PlenaraDirixModelBase::renameSelectedKeyZones(const std::string& name) {
    if (name.empty())
        return;
    commitSelectedKeyZones([&name](KeyZone& zone) { zone.setLabel(name); });
    notifyKeyZones(SelectionContentUpdateScope::Assignments);
}

void PlenaraDirixModelBase::switchOffSelectedKeyZones() {
    commitSelectedKeyZones([](KeyZone& zone) { zone.setOff(true); });
    notifyKeyZones(SelectionContentUpdateScope::Templates);
}

void PlenaraDirixModelBase::switchOnSelectedKeyZones() {
    commitSelectedKeyZones([](KeyZone& zone) { zone.setOff(false); });
    notifyKeyZones(SelectionContentUpdateScope::Templates);
}

void PlenaraDirixModelBase::addKeyZone() {
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    handler.addKeyZone();
    notifyKeyZones(SelectionContentUpdateScope::Templates);
    selectKeyZone(static_cast<int>(handler.getKeyZones().size()) - 1);
}

void PlenaraDirixModelBase::splitKeyZone(int32_t key) {
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    handler.splitKeyZone(key);
    notifyKeyZones(SelectionContentUpdateScope::Templates);
    const QHL2::Plenara::DirixMK1::KeyZones zones = handler.getKeyZones();
    for (size_t index = 0; index < zones.size(); ++index)
        if (zones[index].lowerKey() <= key && key <= zones[index].upperKey()) {
            selectKeyZone(static_cast<int>(index));
            return;
        }
}

void PlenaraDirixModelBase::deleteKeyZone(int index) {
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    // A menu opened before the zone went away changes nothing.
    if (index < 0 || static_cast<size_t>(index) >= handler.getKeyZones().size())
        return;
    handler.removeKeyZone(static_cast<size_t>(index));
    notifyKeyZones(SelectionContentUpdateScope::Templates);
    selectKeyZone(index > 0 ? index - 1 : 0);
}

void PlenaraDirixModelBase::setKeyZoneOff(int index, bool off) {
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    KeyZone zone;
    if (index < 0 || !handler.getKeyZone(static_cast<size_t>(index), zone))
        return;
    zone.setOff(off);
    handler.setKeyZone(static_cast<size_t>(index), zone);
    refreshSelectedKeyZones();
    notifyKeyZones(SelectionContentUpdateScope::Templates);
}

void PlenaraDirixModelBase::disableKeyZone(int index) {
    setKeyZoneOff(index, true);
}

void PlenaraDirixModelBase::enableKeyZone(int index) {
    setKeyZoneOff(index, false);
}

// ---- device properties ----

bool PlenaraDirixModelBase::hasDeviceProperty(uint32_t code) const {
    return std::find(kDeviceProperties.begin(), kDeviceProperties.end(), code) != kDeviceProperties.end();
}

bool PlenaraDirixModelBase::passesGate(uint32_t code) const {
    const int32_t firmware = firmwareVersion.load();
    const bool pedalSettings = firmware >= kPedalSettingsFirmware && hardwareRevision.load() >= kPedalSettingsRevision;
    switch (code) {
    case kSustainInvert:
    case kSustainSwap:
    case kExpressionSwap:
        return pedalSettings;
    case kPedalMode:
        return pedalSettings && (firmware < kLargeKeyboardOnlyFirmware || keyCount.load() >= kLargeKeyboardKeys);
    default:
        return true;
    }
}

std::optional<uint32_t> PlenaraDirixModelBase::readDeviceProperty(uint32_t code) const {
    if (!isConnectedHere() || !hasDeviceProperty(code) || !passesGate(code))
        return std::nullopt;
    const auto device = proxy();
    uint32_t value = 0;
    if (device == nullptr)
        return value;
    if (code == kScreenBrightness) {
        if (QHL2::Interfaces::LCDDisplay* screens = device->getLCDDisplay())
            static_cast<void>(screens->readBrightness(0, value)); // unanswered: 0
    } else if (code == kUnitNumber) {
        uint8_t unit = 0;
        if (device->getUnitNumber(unit))
            value = unit;
    } else {
        static_cast<void>(device->getValueU(code, value)); // unanswered: 0
    }
    return value;
}

bool PlenaraDirixModelBase::getDeviceProperty(PropertyRecord& property) {
    const std::optional<uint32_t> value = readDeviceProperty(property.key);
    if (!value)
        return false;
    if (property.type == QHL2::PropertyUnsigned)
        property.value = *value;
    return true;
}

void PlenaraDirixModelBase::setDeviceProperty(const PropertyRecord& property) {
    if (!isConnectedHere() || !hasDeviceProperty(property.key))
        return;
    const auto device = proxy();
    switch (property.key) {
    case kKeys:
        keyCount.store(property.value);
        break;
    case kRootKey:
        rKey.store(property.value);
        break;
    case kScreenBrightness:
        if (device != nullptr)
            if (QHL2::Interfaces::LCDDisplay* screens = device->getLCDDisplay())
                screens->setBrightness(0, property.value);
        break;
    case kUnitNumber:
        if (device != nullptr)
            device->setUnitNumber(static_cast<uint8_t>(property.value & 0xFF));
        break;
    case kPedalMode:
        if (device != nullptr)
            device->setValueU(property.key, property.value);
        Base::getMapHandler().setIntProperty(QHL2::PropertyKey::FootswitchContinuous, property.value,
                                             QHL2::PropertyFlagLocked);
        break;
    case kExpressionInvert:
        if (device != nullptr) {
            device->setValueU(property.key, property.value);
            // Older hardware keeps the setting only when told to store its settings.
            if (hardwareRevision.load() < kPedalSettingsRevision && isConnectedHere() && isFocused())
                device->sendDsAt();
        }
        break;
    default:
        if (device != nullptr)
            device->setValueU(property.key, property.value);
        break;
    }
    if (property.key == kPedalMode || property.key == kKeys || property.key == kRootKey)
        editingChanged(this, true);
}

bool PlenaraDirixModelBase::isJackContinuous() const {
    const std::optional<uint32_t> mode = readDeviceProperty(kPedalMode);
    return mode && *mode > 0;
}

// ---- connection and the template push ----

bool PlenaraDirixModelBase::isConnectedHere() const {
    return !Model::isDetaching() && connected.load();
}

std::shared_ptr<QHL2::Plenara::DirixMK1::Controller> PlenaraDirixModelBase::proxy() const {
    return std::static_pointer_cast<QHL2::Plenara::DirixMK1::Controller>(Base::getControllerShared());
}

void PlenaraDirixModelBase::onMapHandlerChanged() {
    // The focused flag stays; views re-read the pending-update state.
    focusedSignal(this, true);
}

void PlenaraDirixModelBase::onConnectedChanged(bool on) {
    firmwareVersion.store(-1);
    if (const GP::Status running = deviceWorker.setRunning(on); !running) {
        if (QHL2::isLogEnabled(QHL2::kLogError, kLogChannel))
            QHL2::logPrint(QHL2::kLogError, "%s: %s\n", kLogChannel, running.error().text().c_str());
    }
    const auto device = proxy();
    if (!on || device == nullptr)
        return;
    uint32_t version = 0;
    firmwareVersion.store(device->getFirmwareVersion(version) ? static_cast<int32_t>(version) : -1);
    uint32_t revision = 0;
    hardwareRevision.store(device->getHardwareRevision(revision) ? static_cast<int32_t>(revision) : -1);
    uint32_t value = 0;
    if (device->getValueU(kKeys, value))
        keyCount.store(value);
    if (device->getValueU(kRootKey, value))
        rKey.store(value);
}

bool PlenaraDirixModelBase::hasPendingDeviceUpdate() {
    return isConnectedHere() && Base::getMapHandler().hasPendingChanges();
}

void PlenaraDirixModelBase::pushDeviceUpdate() {
    if (!hasPendingDeviceUpdate())
        return;
    const auto device = proxy();
    if (device == nullptr)
        return;
    QHL2::Plenara::DirixMK1::MapHandler& handler = Base::getMapHandler();
    handler.clearChangedFlag();
    if (!handler.saveTemplates()) {
        // The change waits for the next push; the keyboard keeps the templates it had.
        handler.setChangedFlag();
        if (QHL2::isLogEnabled(QHL2::kLogError, kLogChannel))
            QHL2::logPrint(QHL2::kLogError, "%s: the templates of unit %u were not saved: not sent to the keyboard\n",
                           kLogChannel, getUnitIndex());
        return;
    }
    sendWordRequest(*device, QHL2::Codes::TemplatesSaved, QHL2::FourCC::MMap);
}

bool PlenaraDirixModelBase::sendPedalCalibration(uint32_t pedal, uint32_t step) const {
    const auto device = proxy();
    return device != nullptr && device->setPedalCalibration(step, pedal);
}

void PlenaraDirixModelBase::sendStandaloneDefault() {
    if (const auto device = proxy())
        sendWordRequest(*device, QHL2::Codes::StoreStandaloneDefault, std::nullopt);
}

} // namespace OV
