#pragma once

// The family class of the first keyboard generation.
//
// Beside what every family states (family index, display name, product id, sections, units), the keyboard adds the
// rules of its footswitch jack (one continuous pedal or two switches, tip and ring), its device properties gated by
// firmware version, hardware revision and key count, the key-zone focus that the key-zone editor shares with the
// assignment selection, and the worker that pushes every template change to the keyboard for its standalone mode,
// at most once every two seconds.
//
// Key zones: the model keeps a selection of the template's key zones (copies by index) that the key-bed keyboard
// makes and the inspector edits. The map handler's zone list stays the reference: every edit reads the zone from it,
// changes the one field the edit is about and writes it back, so a copy that fell behind the template (another
// unit, a reloaded template) never writes old ranges back. Edits of values notify with scope 0, changes of the zone
// list, a range or the on/off state with scope 1.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/DeviceUpdateWorker.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/Editor/KeyZoneEditing.h"
#include "OV/Editor/Selection.h"
#include "OV/GP/Signal.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Plenara.h"
#include "OV/QHL2/PlenaraDirix.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class PlenaraDirixModelBase : public IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                                                QHL2::Plenara::DirixMK1::MapHandler, 1>,
                              public IKeyZoneEditing,
                              private DeviceUpdateTarget {
public:
    using KeyZone = QHL2::Plenara::DirixMK1::KeyZone;

    static constexpr uint32_t kFamilyIndex = 1;
    static constexpr std::string_view kDisplayName = "Plenara Dirix S";
    static constexpr uint32_t kMaxUnitCount = 4;
    static constexpr int64_t kMaxPageCount = 16;

    // The footswitch jack's three assignments: kind and control number (the low 28 bits of the control id).
    static constexpr uint32_t kContinuousPedalNumber = 1; // "FSwPedal", pedal kind
    static constexpr uint32_t kRingSwitchNumber = 33;     // "FSwRing", footswitch kind
    static constexpr uint32_t kTipSwitchNumber = 34;      // "FSwTip", footswitch kind
    static constexpr uint32_t kControlNumberMask = 0x0FFFFFFF;

    // The keyboard's device properties.
    static constexpr uint32_t kScreenBrightness = QHL2::makeFourCC('D', 'i', 's', 'B'); // screen 0's brightness
    static constexpr uint32_t kETSn = QHL2::makeFourCC('E', 'T', 'S', 'n');             // passed through
    static constexpr uint32_t kSustainInvert = QHL2::makeFourCC('F', 'S', '0', '2');
    static constexpr uint32_t kPedalMode = QHL2::makeFourCC('F', 'S', '0', 'C'); // non-zero continuous, 0 switch
    static constexpr uint32_t kSustainSwap = QHL2::makeFourCC('F', 'S', '0', 'P');
    static constexpr uint32_t kUnitNumber = QHL2::makeFourCC('I', 'n', 'I', 'D'); // the proxy's unit number
    static constexpr uint32_t kKeys = QHL2::makeFourCC('K', 'e', 'y', 's');       // cached only
    static constexpr uint32_t kOffBrightness = QHL2::makeFourCC('L', 'E', 'D', '0');
    static constexpr uint32_t kOnBrightness = QHL2::makeFourCC('L', 'E', 'D', '1');
    static constexpr uint32_t kExpressionInvert = QHL2::makeFourCC('P', 'd', 'l', '2'); // "Ds@" after it, old hardware
    static constexpr uint32_t kExpressionSwap = QHL2::makeFourCC('P', 'd', 'l', 'P');
    static constexpr uint32_t kRootKey = QHL2::makeFourCC('R', 'K', 'e', 'y'); // cached only
    static constexpr uint32_t kTSSn = QHL2::makeFourCC('T', 'S', 'S', 'n');    // passed through

    // The hint under an action that the pedal mode disables.
    static constexpr std::string_view kContinuousModeHint =
        "To enable Continuous mode, go to AX Preferences and change 'Pedal Mode' to 'Continuous'.";
    static constexpr std::string_view kSwitchModeHint =
        "To enable Tip and Ring control, go to AX Preferences and change 'Pedal Mode' to 'Switch'.";

    // The unit is handed to the map handler.
    explicit PlenaraDirixModelBase(uint32_t unit);
    // Stops the worker before anything it uses goes.
    ~PlenaraDirixModelBase() override;

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    // The jack's linked group, the resolution-exempt knobs and strips, the control groups, and the model's slots
    // of the map handler's change signal and of its own connected signal. Once per model.
    bool initLinkedControls() override;
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    // The generation's four sizes, 25 to 88 keys, are one family.
    bool handlesProduct(uint32_t productId) const override { return handlesFamilyProduct(productId); }
    static bool handlesFamilyProduct(uint32_t productId);
    // The keyboard answers for itself, whatever its map handler says.
    bool getMapUpdateMode() const override { return false; }
    // The keyboards' MIDI is not shown as activity.
    bool showsMidiActivity() const override { return false; }

    // ---- assignments: the footswitch rules ----
    bool isActionEditable(uint8_t action) const override;
    bool isActionAvailable(uint8_t action) const override;
    bool getActionHint(uint8_t action, std::string& hint) const override;
    std::string getActionName(uint8_t action) const override;
    // A click or a list of controls takes the selection back from the key zones.
    void selectControlMode(const std::string& id, AssignmentSelectionMode mode) override;
    bool selectControls(const std::vector<std::string>& ids) override;
    void selectDefaultControl() override;
    int64_t getMaxPageCount(uint32_t) const override { return kMaxPageCount; }
    // Key zones (1) while the key-zone focus is set, else assignments (0).
    uint32_t getEditingTarget() const override { return keyZonesSelected ? 1 : 0; }
    bool supportsMcu() const override { return false; }
    bool showsValueEditWidget() const override { return false; }

    // The value that the getter reads from every selected key zone, walked in index order: state 0 with no zone
    // selected, 1 with the value when all zones agree, 2 from the first zone that differs (the walk stops there).
    SelectionState<int32_t>
    commonSelectedKeyZoneValue(const std::function<int32_t(const QHL2::Plenara::DirixMK1::KeyZone&)>& getter) const;

    // ---- key zones ----
    // Sets the key-zone focus, clears the control selection, and selects the zones of the given indices that the
    // template has (copies read once); the selection-changed notification follows unless the set is empty.
    void setSelectedKeyZones(const std::set<int>& indices);
    // A new or reloaded template starts with its first zone selected while the key zones hold the focus.
    void onTemplateChanged(bool fromDevice);
    std::set<int> selectedKeyZoneIndices() const;
    uint64_t selectedKeyZoneCount() const override { return selectedKeyZones.size(); }
    // Over KeyZone::listText: the label, or the range text without one.
    SelectionState<std::string> selectedKeyZonesName() const override;
    SelectionState<int32_t> selectedKeyZonesTranspose() const override;
    SelectionState<int32_t> selectedKeyZonesVelocityCurve() const override;
    // The off flag: 1 for zones that are switched off.
    SelectionState<int32_t> selectedKeyZonesEnabledState() const override;
    SelectionState<int32_t> getSelectedKeyZonesChannelState() const override;
    SelectionState<int32_t> getSelectedKeyZonesColorState() const override;
    SelectionState<int32_t> getSelectedKeyZonesLowKeyState() const override;
    SelectionState<int32_t> getSelectedKeyZonesHighKeyState() const override;

    // Value edits of every selected zone, scope 0.
    void setSelectedKeyZonesChannel(int32_t channel) override;
    void setSelectedKeyZonesColour(int32_t colour) override;
    void setSelectedKeyZonesTranspose(int32_t transpose) override;
    void setSelectedKeyZonesVelocityCurve(int32_t curve) override;
    // Nothing for an empty name.
    void renameSelectedKeyZones(const std::string& name) override;
    // The on/off state of every selected zone, scope 1.
    void switchOffSelectedKeyZones() override;
    void switchOnSelectedKeyZones() override;

    // Zone-list edits through the map handler, scope 1, each followed by a new selection of one zone: the last
    // zone; the first zone that holds the key; the zone before the deleted one (zone 0 for index 0).
    void addKeyZone();
    void splitKeyZone(int32_t key);
    void deleteKeyZone(int index);
    // The zone's on/off state, scope 1; the selection stays (its copies are refreshed). Nothing for an index the
    // template does not have.
    void disableKeyZone(int index);
    void enableKeyZone(int index);
    // Replaces every selected copy by the template's zone at its index.
    void refreshSelectedKeyZones();
    // Applies the edit to the template's current zone at each selected index and writes it back, then refreshes
    // the copies. Indices the template no longer has are passed over.
    void commitSelectedKeyZones(const std::function<void(KeyZone&)>& edit);

    // ---- pedal calibration ----
    // The steps of a pedal's calibration (pedal 0 the expression pedal input, 1 the footswitch jack as a continuous
    // pedal): the lowest position, the highest, then store; or abort.
    static constexpr uint32_t kCalibrateLowest = 0;
    static constexpr uint32_t kCalibrateHighest = 1;
    static constexpr uint32_t kCalibrateStore = 2;
    static constexpr uint32_t kCalibrateAbort = 3;
    // One step ('psO': the pedal, then the step) through the unit's proxy; false without one.
    bool sendPedalCalibration(uint32_t pedal, uint32_t step) const;

    // ---- the standalone default ----
    bool supportsStandaloneDefault() const override { return firmwareVersion.load() >= 50; }
    void storeStandaloneDefault() override { deviceWorker.requestStandaloneDefault(); }

    // ---- device properties ----
    // Exactly the thirteen codes above, whatever the connection.
    bool hasDeviceProperty(uint32_t code) const override;
    // False while disconnected, for another code and when the code's firmware gate fails; otherwise asks the device
    // (an unanswered read gives 0) and answers true.
    bool getDeviceProperty(PropertyRecord& property) override;
    // Dropped while disconnected and for another code.
    void setDeviceProperty(const PropertyRecord& property) override;

    // ---- the template push, also for the controller's header action on the UI thread ----
    // Connected and the map handler's changed flag set.
    bool hasPendingDeviceUpdate() override;
    // Takes the change, saves the templates and tells the hardware service ('MY' 'MMap'), which reloads them for the
    // keyboard's standalone mode. A save that fails gives the change back and sends nothing.
    void pushDeviceUpdate() override;

    // True while the key-zone editor holds the selection. UI thread.
    bool keyZonesSelected = false;
    // The selected key zones by index, kept by the key-zone editor. UI thread.
    std::map<int, QHL2::Plenara::DirixMK1::KeyZone> selectedKeyZones;
    DeviceUpdateWorker deviceWorker{*this};
    // Read from the keyboard on connection; -1 until read, and when the keyboard did not answer.
    std::atomic<int32_t> firmwareVersion{-1};
    std::atomic<int32_t> hardwareRevision{-1};
    // Caches of 'Keys' and 'RKey'.
    std::atomic<uint32_t> keyCount{49};
    std::atomic<uint32_t> rKey{0};

protected:
    // Slots: the map handler changed (views refresh the pending-update state through the focused signal), and the
    // model connected or disconnected (the worker runs exactly while it is connected; the firmware facts are read).
    void onMapHandlerChanged();
    void onConnectedChanged(bool on);

private:
    void sendStandaloneDefault() override;
    // Connected, through calls that bind to this class: the worker calls it while a derived model may be going.
    bool isConnectedHere() const;
    // The proxy, copied under the model mutex.
    std::shared_ptr<QHL2::Plenara::DirixMK1::Controller> proxy() const;
    // The code's gate of firmware version, hardware revision and key count.
    bool passesGate(uint32_t code) const;
    // Reads a code from the device as getDeviceProperty does; nullopt when getDeviceProperty answers false.
    std::optional<uint32_t> readDeviceProperty(uint32_t code) const;
    // The pedal mode reads continuous (a disconnected or too old keyboard: not).
    bool isJackContinuous() const;
    // The current entry's assignment of the action when it is of pedal or footswitch kind.
    const QHL2::Assignment* jackAssignment(uint8_t action) const;
    void clearKeyZoneFocus();
    // Selects the one zone alone (setSelectedKeyZones).
    void selectKeyZone(int index);
    // The zone's off flag, scope 1.
    void setKeyZoneOff(int index, bool off);
    void notifyKeyZones(SelectionContentUpdateScope scope) { selectionContentUpdated(scope); }

    GP::ScopedConnection m_mapHandlerChanged;
    GP::ScopedConnection m_connectedChanged;
    GP::ScopedConnection m_templateChanged;
};

extern template class IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                                 QHL2::Plenara::DirixMK1::MapHandler, 1>;

} // namespace OV
