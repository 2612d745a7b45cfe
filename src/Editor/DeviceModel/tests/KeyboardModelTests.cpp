// The first keyboard generation's model over the recording test server: the footswitch rules of the action hooks,
// the device properties and their firmware gates, the cached key count and root key, the pedal mode that also goes
// into the template, the old hardware's settings store, and the controller's family facts.

#include "KeyboardTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
using K = OV::PlenaraDirixModelBase;

namespace {

// Adds to the keyboard unit a connection made before each test, the values for the next
// connection, and counters for sent properties and editing signals.
class KeyboardModel : public KeyboardUnit {
protected:
    void SetUp() override {
        KeyboardUnit::SetUp();
        // A skip inside the base SetUp returns only from that function, so it is checked here
        // before connecting to a server that may not be running.
        if (!IsSkipped())
            connect();
    }
    // The keyboard the model reads on its next connection.
    void keyboardWith(int64_t firmwareVersion, int64_t hardwareRevision, uint32_t keys, uint32_t pedalMode) {
        // These are only the server's answers. The model takes them up when it connects, so a test
        // must disconnect and connect again after calling this.
        firmware = firmwareVersion;
        revision = hardwareRevision;
        // The map of property values is changed under its mutex, since the test server answers
        // reads from it.
        std::lock_guard lock(valuesMutex);
        values[K::kKeys] = keys;
        values[K::kPedalMode] = pedalMode;
    }
    std::vector<uint32_t> setValueCodes() const {
        std::vector<uint32_t> codes;
        // Only unsigned property writes count. The word at the subject offset is the property's
        // code, so the result lists which properties were sent, in order, without their values.
        for (const auto& message : server.received())
            if (message.code() == Codes::SetValueU)
                codes.push_back(message.record().word(QHL2::WordFrame::kSubjectOffset));
        return codes;
    }
    int editingSignals() const { return m_editing; }

    void watchEditing() {
        // The handler also checks the flag of every signal, so an editing signal that does not
        // concern the templates fails the test wherever it is sent.
        m_editingConnection = unit().editingChanged.connect([this](const Model*, bool templates) {
            EXPECT_TRUE(templates);
            ++m_editing;
        });
    }

private:
    int m_editing = 0;
    // Kept as a member so that the counting lasts for the whole test and ends before the base
    // class takes the unit down.
    GP::ScopedConnection m_editingConnection;
};

// What the four action hooks answer for action 0 of one selected control.
struct ActionCase {
    const char* control;
    bool connected;
    int64_t firmware;
    int64_t revision;
    uint32_t keys;
    // 1 is the continuous pedal, 0 the two switches; it counts only where connection, firmware and
    // hardware allow the continuous mode.
    uint32_t pedalMode;
    // Editable and available are separate answers: a control ruled out by the current mode stays
    // visible but locked, while an unsupported pedal is neither.
    bool editable;
    bool available;
    const char* hint; // null: none
    const char* name; // null: the framework's
};

TEST_F(KeyboardModel, TheActionHooksFollowTheJacksControlAndModeTheConnectionAndTheFirmware) {
    const char* const continuous = K::kContinuousModeHint.data();
    const char* const switches = K::kSwitchModeHint.data();
    // Continuous mode needs a connection, firmware 71 or later and hardware revision 3 or later,
    // and from firmware 73 also 88 keys. So firmware 73 with 61 keys leaves the tip editable
    // although the mode is 1, and with 88 keys it locks it.
    const ActionCase cases[] = {
        // A disconnected keyboard: the jack reads as two switches, the continuous pedal is hidden.
        {"FSwTip", false, 71, 3, 61, 1, true, true, switches, "Tip"},
        {"FSwRing", false, 71, 3, 61, 1, true, true, switches, "Ring"},
        {"FSwPedal", false, 71, 3, 61, 1, false, false, continuous, "Cont."},
        // Continuous mode: the pedal is editable, tip and ring are not.
        {"FSwPedal", true, 71, 3, 61, 1, true, true, continuous, "Cont."},
        {"FSwTip", true, 71, 3, 61, 1, false, true, switches, "Tip"},
        {"FSwRing", true, 71, 3, 61, 1, false, true, switches, "Ring"},
        // Switch mode: the other way round.
        {"FSwPedal", true, 71, 3, 61, 0, false, true, continuous, "Cont."},
        {"FSwTip", true, 71, 3, 61, 0, true, true, switches, "Tip"},
        // Too old a firmware or hardware: never continuous, and the pedal is hidden.
        {"FSwPedal", true, 70, 3, 61, 1, false, false, continuous, "Cont."},
        {"FSwPedal", true, 71, 2, 61, 1, false, false, continuous, "Cont."},
        {"FSwTip", true, -1, -1, 61, 1, true, true, switches, "Tip"},
        // Firmware 73 has the continuous mode on 88 keys only.
        {"FSwTip", true, 73, 3, 61, 1, true, true, switches, "Tip"},
        {"FSwTip", true, 73, 3, 88, 1, false, true, switches, "Tip"},
        {"FSwPedal", true, 72, 4, 49, 1, true, true, continuous, "Cont."},
        // Controls outside the jack, although of number 0 or 1 too: the framework's answers.
        {"Pedal", true, 71, 3, 61, 1, true, true, nullptr, nullptr},
        {"EndlessKnob2", true, 71, 3, 61, 1, true, true, nullptr, nullptr},
        {"TouchstripTstRight", true, 71, 3, 61, 1, true, true, nullptr, nullptr},
    };
    PlenaraDirixInstanceModel& model = unit();
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(std::string(c.control) + (c.connected ? " connected" : " disconnected") + " firmware " +
                     std::to_string(c.firmware) + " revision " + std::to_string(c.revision) + " keys " +
                     std::to_string(c.keys) + " mode " + std::to_string(c.pedalMode));
        keyboardWith(c.firmware, c.revision, c.keys, c.pedalMode);
        // Firmware, revision and key count are read on connection, so the model is disconnected
        // even if the next case is connected too; otherwise it would keep the values of the case
        // before.
        model.setConnected(false);
        if (c.connected)
            model.setConnected(true);
        model.selectControl(c.control);
        EXPECT_EQ(model.isActionEditable(0), c.editable);
        EXPECT_EQ(model.isActionAvailable(0), c.available);
        // The marker text shows that a hook without a hint leaves the caller's string alone
        // instead of clearing it.
        std::string hint = "untouched";
        EXPECT_EQ(model.getActionHint(0, hint), c.hint != nullptr);
        EXPECT_EQ(hint, c.hint != nullptr ? c.hint : "untouched");
        // The qualified call bypasses the family's override, which gives the framework's own name
        // to compare with.
        EXPECT_EQ(model.getActionName(0), c.name != nullptr ? c.name : model.Model::getActionName(0));
    }
}

TEST_F(KeyboardModel, SelectingFSwTipLinksRingAndPedalAsItsSecondAndThirdActions) {
    PlenaraDirixInstanceModel& model = unit();
    model.selectControl("FSwTip");
    // The selected control is action 0, and its linked controls follow in the order of their list,
    // which makes the ring action 1 and the pedal action 2.
    EXPECT_EQ(model.getActionName(0), "Tip");
    EXPECT_EQ(model.getActionName(1), "Ring");
    EXPECT_EQ(model.getActionName(2), "Cont.");
    EXPECT_TRUE(model.isActionEditable(2)) << "continuous mode on firmware 71, revision 3";
}

TEST_F(KeyboardModel, ThePedalSettingsAnswerOnlyOnTheFirmwareAndHardwareThatHaveThem) {
    constexpr std::array<uint32_t, 13> codes = {
        K::kScreenBrightness, K::kETSn,    K::kSustainInvert, K::kPedalMode,    K::kSustainSwap,
        K::kUnitNumber,       K::kKeys,    K::kOffBrightness, K::kOnBrightness, K::kExpressionInvert,
        K::kExpressionSwap,   K::kRootKey, K::kTSSn};
    PlenaraDirixInstanceModel& model = unit();
    // Whether the family has a property does not depend on the firmware; only reading it does, as
    // the loops below show.
    for (const uint32_t code : codes)
        EXPECT_TRUE(model.hasDeviceProperty(code));
    EXPECT_FALSE(model.hasDeviceProperty(QHL2::makeFourCC('P', 'a', 'd', 'S')));
    for (const int32_t firmwareVersion : {-1, 67, 68, 69, 70, 71, 72, 73}) {
        for (const int32_t hardwareRevision : {2, 3, 4}) {
            for (const uint32_t keys : {49u, 61u, 88u}) {
                // The cached fields are set directly, which tries all 72 combinations without
                // reconnecting for each.
                model.firmwareVersion = firmwareVersion;
                model.hardwareRevision = hardwareRevision;
                model.keyCount = keys;
                // An unanswered read is -1 and fails both comparisons, so unknown firmware counts
                // as too old.
                const bool pedalSettings = firmwareVersion >= 71 && hardwareRevision >= 3;
                for (const uint32_t code : codes) {
                    bool expected = true;
                    // The expression pedal's inversion is not in this group although its swap is:
                    // it answers on every firmware and revision.
                    if (code == K::kSustainInvert || code == K::kSustainSwap || code == K::kExpressionSwap)
                        expected = pedalSettings;
                    else if (code == K::kPedalMode)
                        expected = pedalSettings && (firmwareVersion < 73 || keys >= 88);
                    // The starting value does not matter, as only the success of the read is
                    // compared.
                    PropertyRecord record = PropertyRecord::ofUnsigned(code, 12345);
                    EXPECT_EQ(model.getDeviceProperty(record), expected)
                        << "code " << code << " firmware " << firmwareVersion << " revision " << hardwareRevision
                        << " keys " << keys;
                }
            }
        }
    }
}

TEST_F(KeyboardModel, AReadStoresIntoIntegerRecordsOnlyAndADisconnectedKeyboardAnswersNothing) {
    PlenaraDirixInstanceModel& model = unit();
    {
        std::lock_guard lock(valuesMutex);
        values[K::kOffBrightness] = 42;
    }
    PropertyRecord integer = PropertyRecord::ofUnsigned(K::kOffBrightness, 0);
    ASSERT_TRUE(model.getDeviceProperty(integer));
    EXPECT_EQ(integer.value, 42u);
    PropertyRecord other = PropertyRecord::ofFloat(K::kOffBrightness, 0.5f);
    // The read still succeeds, because the keyboard answered; only the storing is skipped for a
    // record that is not an integer.
    ASSERT_TRUE(model.getDeviceProperty(other));
    EXPECT_EQ(other.floatValue(), 0.5f) << "a record of another type keeps its value";

    model.setConnected(false);
    // The 7 shows that a failed read leaves the record as the caller passed it.
    PropertyRecord off = PropertyRecord::ofUnsigned(K::kOffBrightness, 7);
    EXPECT_FALSE(model.getDeviceProperty(off));
    EXPECT_EQ(off.value, 7u);
    // The count is taken after disconnecting, so anything sent while connecting does not hide a
    // write that slipped through.
    const size_t sent = setValueCodes().size();
    model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kOnBrightness, 3));
    EXPECT_EQ(setValueCodes().size(), sent) << "a write to a disconnected keyboard is dropped";
}

TEST_F(KeyboardModel, KeysAndRootKeyAreCachedOnlyWithOneEditingSignalEach) {
    PlenaraDirixInstanceModel& model = unit();
    EXPECT_EQ(model.keyCount.load(), 61u) << "read on connection";
    // Watching starts only after the connection, whose own reads must not count as edits.
    watchEditing();
    model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kKeys, 88));
    EXPECT_EQ(model.keyCount.load(), 88u);
    EXPECT_EQ(editingSignals(), 1);
    model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kRootKey, 36));
    EXPECT_EQ(model.rKey.load(), 36u);
    EXPECT_EQ(editingSignals(), 2);
    model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kOffBrightness, 2));
    EXPECT_EQ(editingSignals(), 2) << "a device setting is no edit";
    EXPECT_TRUE(flushRequests(*model.getController()));
    // All three writes are flushed before the comparison, so the absence of the key count and the
    // root key means they were never sent.
    EXPECT_EQ(setValueCodes(), (std::vector<uint32_t>{K::kOffBrightness}));
}

TEST_F(KeyboardModel, ThePedalModeGoesToTheDeviceThenIntoTheTemplateWithTheLockFlag) {
    PlenaraDirixInstanceModel& model = unit();
    watchEditing();
    // Both modes are written in turn, so the template has to follow a change in either direction
    // and cannot match by its default.
    for (const uint32_t mode : {0u, 1u}) {
        model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kPedalMode, mode));
        // The property is read back with the same lock flag it was written with.
        EXPECT_EQ(
            model.getMapHandler().getIntProperty(QHL2::PropertyKey::FootswitchContinuous, QHL2::PropertyFlagLocked),
            mode);
    }
    EXPECT_TRUE(flushRequests(*model.getController()));
    EXPECT_EQ(setValueCodes(), (std::vector<uint32_t>{K::kPedalMode, K::kPedalMode}));
    // One signal for each write: the pedal mode counts as an edit because it also changes the
    // template, unlike the brightness.
    EXPECT_EQ(editingSignals(), 2);
}

TEST_F(KeyboardModel, TheExpressionPedalsInversionIsStoredOnOldHardwareOfTheFocusedKeyboardOnly) {
    // Each of the two later cases changes one condition of the first: revision 2 without the
    // focus, then revision 3 with it. Neither may store.
    const struct {
        int64_t revision;
        bool focused;
        size_t stores;
    } cases[] = {{2, true, 1}, {2, false, 0}, {3, true, 0}};
    PlenaraDirixInstanceModel& model = unit();
    for (const auto& c : cases) {
        SCOPED_TRACE("revision " + std::to_string(c.revision) + (c.focused ? " focused" : " not focused"));
        revision = c.revision;
        // The revision is cached on connection, so the new one takes effect only after connecting
        // again.
        reconnect();
        model.setFocused(c.focused);
        // The server's record grows over the cases, so each case compares the difference.
        const size_t before = countOf(Codes::StoreDeviceSettings);
        model.setDeviceProperty(PropertyRecord::ofUnsigned(K::kExpressionInvert, 1));
        EXPECT_TRUE(flushRequests(*model.getController()));
        EXPECT_EQ(countOf(Codes::StoreDeviceSettings) - before, c.stores);
    }
}

TEST_F(KeyboardModel, AnUnansweredFirmwareReadFailsEveryGateAndTheStandaloneDefault) {
    // The unit is already connected, so these values stay unseen until the next connection; the
    // first check still answers from firmware 71.
    firmware = -1;
    revision = -1;
    PlenaraDirixInstanceModel& model = unit();
    EXPECT_TRUE(model.supportsStandaloneDefault()) << "firmware 71 before";
    // Disconnecting must drop the cached versions, or the next keyboard on this unit could pass a
    // gate with its predecessor's firmware.
    model.setConnected(false);
    EXPECT_FALSE(model.supportsStandaloneDefault()) << "forgotten with the connection";
    model.setConnected(true);
    // The connection itself succeeds although the reads fail. The model keeps -1 and closes the
    // gates instead of assuming a version.
    EXPECT_EQ(model.firmwareVersion.load(), -1);
    EXPECT_EQ(model.hardwareRevision.load(), -1);
    EXPECT_FALSE(model.supportsStandaloneDefault());
    PropertyRecord mode = PropertyRecord::ofUnsigned(K::kPedalMode, 0);
    EXPECT_FALSE(model.getDeviceProperty(mode));
}

TEST_F(KeyboardModel, TheFamilysFacts) {
    PlenaraDirixInstanceModel& model = unit();
    EXPECT_EQ(model.getMaxPageCount(0), 16);
    EXPECT_FALSE(model.supportsMcu());
    EXPECT_FALSE(model.showsValueEditWidget());
    EXPECT_EQ(model.getEditingTarget(), 0u);
    // The editing target follows this flag alone: 0 for the controls, 1 for the key zones.
    model.keyZonesSelected = true;
    EXPECT_EQ(model.getEditingTarget(), 1u);
    // Only a list that names a control moves the focus back, so clearing the controls does not
    // take it from the key zones.
    model.selectControls({});
    EXPECT_TRUE(model.keyZonesSelected) << "an empty list changes nothing";
    model.selectControls({"EndlessKnob3"});
    EXPECT_FALSE(model.keyZonesSelected) << "selecting controls takes the selection back from the key zones";
    // The order matters: it decides that the ring is the second action and the pedal the third.
    EXPECT_EQ(model.linkedControls.at("FSwTip"), (std::vector<std::string>{"FSwRing", "FSwPedal"}));
    EXPECT_TRUE(model.excludedControlNames.contains("EndlessKnob8"));
    EXPECT_TRUE(model.excludedControlNames.contains("TouchstripTstLeft"));
    ASSERT_EQ(model.controlGroups.size(), 3u);
    EXPECT_EQ(model.controlGroups[1].front(), "EndlessKnob1");
    EXPECT_EQ(model.controlGroups[1].back(), "EndlessKnob8");
}

} // namespace

namespace {

TEST(KeyboardController, TheFourUnitsShareOneMasterThatGoesWithTheLastAndTheNextControllerBuildsAnew) {
    // The master and its count are static, so the test depends on every earlier controller being
    // gone.
    ASSERT_EQ(PlenaraDirixController::sharedMaster, nullptr);
    std::vector<std::unique_ptr<PlenaraDirixController>> controllers;
    for (uint32_t unit = 0; unit < 4; ++unit)
        controllers.push_back(std::make_unique<PlenaraDirixController>(unit));
    // Only a plain pointer is taken, so that the test does not itself keep the master alive.
    PlenaraDirixMasterModel* shared = PlenaraDirixController::sharedMaster.get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(PlenaraDirixController::masterRefCount, 4);
    for (uint32_t unit = 0; unit < 4; ++unit) {
        EXPECT_EQ(controllers[unit]->getModel()->getMaster(), shared);
        EXPECT_EQ(controllers[unit]->getModel()->getUnitIndex(), unit);
    }
    // Unit 0 goes first to show that no unit owns the master: the count drops from 4 to 3 and the
    // other three keep the same object.
    controllers.erase(controllers.begin());
    EXPECT_EQ(PlenaraDirixController::sharedMaster.get(), shared) << "three controllers still hold it";
    controllers.clear();
    EXPECT_EQ(PlenaraDirixController::sharedMaster, nullptr);
    EXPECT_EQ(PlenaraDirixController::masterRefCount, 0);

    // After the count has fallen to 0 the next controller must build a master again and start
    // counting at 1.
    PlenaraDirixController fifth(0);
    ASSERT_NE(PlenaraDirixController::sharedMaster, nullptr);
    EXPECT_EQ(PlenaraDirixController::masterRefCount, 1);
    EXPECT_EQ(fifth.getModel()->getMaster(), PlenaraDirixController::sharedMaster.get());
}

TEST(KeyboardController, AFreshUnitsModelKnowsNothingOfItsKeyboardYet) {
    PlenaraDirixController controller(1);
    auto& model = static_cast<PlenaraDirixInstanceModel&>(*controller.getModel());
    // 49 is the key count assumed before any keyboard has been read, while both versions stay at
    // -1, so the gates remain closed.
    EXPECT_EQ(model.keyCount.load(), 49u);
    EXPECT_EQ(model.firmwareVersion.load(), -1);
    EXPECT_EQ(model.hardwareRevision.load(), -1);
    EXPECT_EQ(model.rKey.load(), 0u);
    EXPECT_FALSE(model.keyZonesSelected);
    EXPECT_TRUE(model.selectedKeyZones.empty());
    EXPECT_FALSE(model.deviceWorker.isRunning());
}

TEST(KeyboardController, TheSelectedKeyZonesCommonValueIsNoneOneOrMixed) {
    using QHL2::Plenara::DirixMK1::KeyZone;
    struct Case {
        std::vector<uint32_t> channels;
        uint8_t state;
        // The mixed and empty cases leave the value open, so it is compared only when all zones
        // agree.
        int32_t value; // read only for state 1
    };
    const Case cases[] = {{{}, SelectionState<int32_t>::kNone, 0},
                          {{1, 1, 2}, SelectionState<int32_t>::kMixed, 0},
                          {{1, 1, 1}, SelectionState<int32_t>::kOne, 1},
                          {{5}, SelectionState<int32_t>::kOne, 5}};
    PlenaraDirixController controller(0);
    auto& model = static_cast<PlenaraDirixInstanceModel&>(*controller.getModel());
    for (const Case& c : cases) {
        // All cases share one model, so the zones of the case before must be removed; emplace
        // would otherwise keep an old zone at the same index.
        model.selectedKeyZones.clear();
        for (size_t index = 0; index < c.channels.size(); ++index) {
            KeyZone zone;
            zone.setMidiChannel(c.channels[index]);
            model.selectedKeyZones.emplace(int(index), zone);
        }
        // Counting the calls shows that each zone's value is read once at most. An empty selection
        // reads none, and 1, 1, 2 reads three because the difference is in the last zone.
        int reads = 0;
        const SelectionState<int32_t> common = model.commonSelectedKeyZoneValue([&reads](const KeyZone& zone) {
            ++reads;
            return int32_t(zone.midiChannel());
        });
        EXPECT_EQ(common.state, c.state) << c.channels.size() << " zones";
        if (c.state == SelectionState<int32_t>::kOne) {
            EXPECT_EQ(common.value, c.value);
        }
        EXPECT_EQ(reads, int(c.channels.size())) << "the walk ends at the zone that differs, here the last";
    }
}

TEST(KeyboardController, TheHeaderActionStaysHiddenAndAnswersTheUnitsPendingChange) {
    PlenaraDirixController controller(3);
    // Names count units from 1, so unit index 3 appears as 4.
    EXPECT_EQ(controller.getName(), "Plenara Dirix S - 4");
    EXPECT_EQ(controller.getPanelName(), "PlenaraDirixSPanel");
    EXPECT_FALSE(controller.hasHeaderAction());
    auto& model = static_cast<PlenaraDirixInstanceModel&>(*controller.getModel());
    ASSERT_TRUE(model.initLinkedControls());
    // The new name leaves a change pending in the map handler, although no keyboard is connected
    // to receive it.
    model.setTemplateName(0, "Changed");
    EXPECT_FALSE(controller.isHeaderActionEnabled()) << "a change of a disconnected keyboard is not pending";
    // Running the action must be harmless while it is disabled: the handler's change is still
    // pending afterwards and has not been dropped.
    controller.runHeaderAction(); // nothing to push, and no proxy to push through
    EXPECT_TRUE(model.getMapHandler().hasPendingChanges());
}

} // namespace
