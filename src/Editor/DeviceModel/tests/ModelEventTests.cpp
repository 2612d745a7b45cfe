// The model's events, signals, editing notification, factory template listing and property forwarding.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

// Drives a model without any device and checks what comes out of it: events at a listener,
// signals, editing reports, collected template files and calls on the handler. A table pairs each
// notify call with the type and payload expected; one test runs it with a listener for the
// contents, another without one to count allocations. The fixture gives each test a new model
// whose listener is not set, so a test that wants events sets it first. Tests that need another
// family or unit build their own model.
constexpr uint32_t kKey = QHL2::makeFourCC('M', 'p', 'P', 'v');

// One notify call and what the listener must receive from it.
struct EventCase {
    const char* name;
    std::function<void(Model&)> post;
    // Written as plain numbers in the table, so that a renumbered event type fails here instead of
    // changing along with its constant.
    uint8_t type; // 0: nothing is posted
    // Left empty in the rows that post nothing. Calling an empty function would throw, so the test
    // must leave such a row before it gets here.
    std::function<void(const AsynchronousEvent&)> checkPayload;
};

// Checks the real class of the event as well as its number, so that a right number on a wrong
// record is noticed.
template <class Event> const Event& as(const AsynchronousEvent& event) {
    const auto* typed = dynamic_cast<const Event*>(&event);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// Built once, at the first call. The allocation test relies on this: it calls here before
// counting, so that the table's own memory is not counted.
const std::vector<EventCase>& eventCases() {
    static const std::vector<EventCase> cases = {
        {"device connected", [](Model& m) { m.notifyDeviceChange(true); }, 1,
         [](const AsynchronousEvent& e) { EXPECT_TRUE(as<DeviceChangeEvent>(e).connected); }},
        {"device gone", [](Model& m) { m.notifyDeviceChange(false); }, 1,
         [](const AsynchronousEvent& e) { EXPECT_FALSE(as<DeviceChangeEvent>(e).connected); }},
        {"conflict", [](Model& m) { m.notifyDeviceConflict(); }, 2, [](const AsynchronousEvent&) {}},
        {"focus", [](Model& m) { m.notifyFocusChange(true); }, 3,
         [](const AsynchronousEvent& e) { EXPECT_TRUE(as<FocusChangeEvent>(e).focused); }},
        {"page set 3", [](Model& m) { m.notifyPageChange(3, true); }, 4,
         [](const AsynchronousEvent& e) { EXPECT_EQ(as<PageChangeEvent>(e).pageSet, 3u); }},
        {"page without notify", [](Model& m) { m.notifyPageChange(3, false); }, 0, {}},
        {"template", [](Model& m) { m.notifyTemplateChange(true); }, 5, [](const AsynchronousEvent&) {}},
        {"template without notify", [](Model& m) { m.notifyTemplateChange(false); }, 0, {}},
        {"control touched", [](Model& m) { m.notifyControlTouched(0x10000007); }, 6,
         [](const AsynchronousEvent& e) { EXPECT_EQ(as<ControlTouchedEvent>(e).controlId, 0x10000007u); }},
        {"MIDI out", [](Model& m) { m.notifyMidiActivity(0, 64); }, 7,
         [](const AsynchronousEvent& e) {
             // The two directions get different values, so that swapped arguments would show.
             EXPECT_EQ(as<MidiActivityEvent>(e).midiIn, 0u);
             EXPECT_EQ(as<MidiActivityEvent>(e).midiOut, 64u);
         }},
        {"device property", [](Model& m) { m.notifyPropertyChange(PropertyRecord::ofFloat(kKey, 0.5f, 2)); }, 8,
         [](const AsynchronousEvent& e) {
             const PropertyRecord& p = as<PropertyChangeEvent>(e).property;
             EXPECT_EQ(p.key, kKey);
             // The type is filled in by ofFloat(), while the flags are its third argument passed
             // on; that both are 2 is a coincidence of this row.
             EXPECT_EQ(p.type, 2u);
             EXPECT_EQ(p.flags, 2u);
             // 0.5 has an exact binary form, so comparing with equality is sound.
             EXPECT_EQ(p.floatValue(), 0.5f);
         }},
        {"any touch", [](Model& m) { m.notifyAnyCapacitiveTouchChange(true); }, 9,
         [](const AsynchronousEvent& e) { EXPECT_TRUE(as<AnyCapacitiveTouchChangeEvent>(e).touched); }},
        {"assignment edited", [](Model& m) { m.notifyAssignmentChange(); }, 10, [](const AsynchronousEvent&) {}},
    };
    return cases;
}

class ModelEvents : public ::testing::Test {
protected:
    RecordingModel model;
    RecordingListener listener;
};

TEST_F(ModelEvents, EachNotifyPostsItsTypeAndPayloadFromTheModel) {
    model.setEventListener(&listener);
    for (const EventCase& c : eventCases()) {
        // Each case starts from an empty list, so that the count below belongs to this call alone.
        listener.clear();
        c.post(model);
        const auto events = listener.events();
        if (c.type == 0) {
            EXPECT_TRUE(events.empty()) << c.name;
            continue;
        }
        // Stops the test when there is no event, because the next lines index the list.
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0]->type, c.type) << c.name;
        // The listener learns from the source which model an event came from, so it must be the
        // model itself.
        EXPECT_EQ(events[0]->source, &model) << c.name;
        EXPECT_EQ(events[0].use_count(), 2) << c.name << ": the listener's and this copy; the model keeps none";
        c.checkPayload(*events[0]);
    }
}

TEST_F(ModelEvents, WithoutAListenerNothingIsAllocatedAndAListenerGetsOneAllocationPerEvent) {
    const std::vector<EventCase>& cases = eventCases(); // made before counting
    {
        // Runs every case, including those that would post: the check for a listener has to come
        // before the event is made.
        TestSupport::AllocationCounter counter;
        for (const EventCase& c : cases)
            c.post(model);
        EXPECT_EQ(counter.count(), 0u);
    }
    model.setEventListener(&listener);
    listener.onAsynchronousEvent(nullptr); // the listener's own list has room before counting
    listener.clear();
    {
        TestSupport::AllocationCounter counter;
        model.notifyControlTouched(5);
        EXPECT_EQ(counter.count(), 1u) << "the record and its reference count are one allocation";
    }
    // Taking the listener away must stop the events at once, with no event sent to the old one.
    model.setEventListener(nullptr);
    listener.clear();
    model.notifyDeviceChange(true);
    EXPECT_TRUE(listener.events().empty());
}

TEST_F(ModelEvents, EditingIsReportedOncePerScopeUntilArmedAgainAndNotWhileSuspended) {
    std::vector<std::pair<const Model*, bool>> reports;
    // Declared after the list it writes to, so it disconnects before the list is destroyed.
    GP::ScopedConnection connection =
        model.editingChanged.connect([&](const Model* m, bool templates) { reports.emplace_back(m, templates); });

    model.editingSuspended = true;
    model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    EXPECT_TRUE(reports.empty());
    // Were the suspended edit counted, the first real edit after it would be taken for a repeat
    // and never reported.
    EXPECT_EQ(model.editingCountdown[1], 0u) << "a suspended edit is not counted";
    model.editingSuspended = false;

    model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(static_cast<const Model*>(&model), true));

    // Each scope has its own count, so the first assignment edit is reported although a template
    // edit was reported before. The flag false tells the two apart.
    model.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    model.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(static_cast<const Model*>(&model), false));

    model.editingCountdown = {0, 0}; // armed again, as the application does at start-up
    model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    EXPECT_EQ(reports.size(), 3u);
}

// Six calls give four signals: a call that repeats the current value is silent. The two states are
// independent, so setting one does not signal the other.
TEST_F(ModelEvents, ConnectedAndFocusedSignalOncePerChange) {
    std::vector<std::string> seen;
    GP::ScopedConnection c1 = model.connectedSignal.connect(
        [&](Model* m, bool on) { seen.push_back((m == &model ? "connected " : "? ") + std::to_string(on)); });
    GP::ScopedConnection c2 =
        model.focusedSignal.connect([&](Model*, bool on) { seen.push_back("focused " + std::to_string(on)); });
    model.setConnected(true);
    model.setConnected(true);
    model.setFocused(true);
    model.setFocused(true);
    model.setConnected(false);
    model.setFocused(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"connected 1", "focused 1", "connected 0", "focused 0"}));
    EXPECT_FALSE(model.isConnected());
}

TEST_F(ModelEvents, PropertyWritesReachTheHandlerUnderItsLockAndCountAsTemplateEdits) {
    int edits = 0;
    GP::ScopedConnection counting = model.editingChanged.connect([&](const Model*, bool) { ++edits; });
    RecordingHandler& handler = model.getMapHandler();

    // Written on the model itself, a property goes to all templates; written through
    // templateProperties() below, it goes to the handler's single-property calls.
    model.setIntProperty(kKey, 3, 0);
    model.setFloatProperty(kKey, 0.25f, 0);
    model.templateProperties().setIntProperty(kKey, 2, 0);
    model.templateProperties().setFloatProperty(kKey, 0.5f, 1);
    // The results do not matter here; the three reads are made so that their flags are recorded.
    model.templateProperties().getIntProperty(kKey, 0);
    model.templateProperties().getFloatProperty(kKey, 0);
    model.templateProperties().hasProperty(kKey, false);

    std::vector<std::string> seen;
    // Keeps only the calls for this test's key, so that others the handler may have recorded do
    // not disturb the comparison.
    for (const RecordingHandler::Call& call : handler.calls()) {
        if (call.key == kKey)
            seen.push_back(call.what + " " + std::to_string(call.flags));
    }
    // Each call reaches the handler with 2 added to its flags: 0 becomes 2, and the float write's
    // 1 becomes 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"all templates 2", "all templates 2", "set int 2", "set float 3",
                                              "get int 2", "get float 2", "has 2"}));
    EXPECT_EQ(edits, 1) << "the first template edit is reported, the others are counted as the same";
    // The last write wins over the 0.25 written first. This read comes after the calls were
    // collected, so it is not in the list above.
    EXPECT_EQ(model.templateProperties().getFloatProperty(kKey, 0), 0.5f) << "the handler's current template keeps it";
}

TEST_F(ModelEvents, UnitTemplatesAreListedForTheirUnitOnly) {
    struct Case {
        uint32_t units;
        // Counted from 0, while the file names count from 1: unit 0 gets "Pads Unit 1" and not
        // "Pads Unit 2".
        uint32_t unit;
        std::vector<std::string> listed;
        bool unitTemplatesFound;
    };
    // Given out of order, while the expected names are sorted, because the model keeps them by
    // name. With two units "Pads Unit 12" is listed for both, and "Unit 3" for neither.
    const std::vector<std::string> files = {"Pads Unit 1.qfm", "Pads Unit 2.qfm", "Pads.qfm", "Pads Unit 12.qfm",
                                            "Unit 3"};
    const Case cases[] = {
        {2, 0, {"Pads", "Pads Unit 1", "Pads Unit 12"}, true},
        {2, 1, {"Pads", "Pads Unit 12", "Pads Unit 2"}, true},
        {1, 0, {"Pads", "Pads Unit 1", "Pads Unit 12", "Pads Unit 2", "Unit 3"}, false},
    };
    for (const Case& c : cases) {
        TestFamilyModel<RecordingHandler> unitModel(c.units);
        // Set before the files are collected, because each file is accepted or dropped for the
        // current unit as it comes in.
        unitModel.setUnitIndex(c.unit);
        for (const std::string& file : files)
            unitModel.collectTemplateFile(std::filesystem::path("/templates") / file);
        std::vector<std::string> listed;
        for (const auto& [name, path] : unitModel.templateFiles)
            listed.push_back(name);
        EXPECT_EQ(listed, c.listed) << c.units << " units, unit " << c.unit;
        EXPECT_EQ(unitModel.unitTemplatesFound, c.unitTemplatesFound) << c.units << " units, unit " << c.unit;
        if (c.units == 2) {
            // The key is the name without its extension; the value keeps the whole path.
            EXPECT_EQ(unitModel.templateFiles.at("Pads"), "/templates/Pads.qfm");
        }
        // Loading drops what was collected before and resets the flag, so old entries cannot stay
        // in the list.
        unitModel.loadTemplates();
        EXPECT_TRUE(unitModel.templateFiles.empty());
        EXPECT_FALSE(unitModel.unitTemplatesFound);
    }
}

// Files are kept by name without their folder, so the order of collection decides which one wins.
TEST_F(ModelEvents, ALaterFileOfTheSameNameReplacesTheEarlier) {
    model.collectTemplateFile("/a/Mixer.qfm");
    model.collectTemplateFile("/b/Mixer.qfm");
    ASSERT_EQ(model.templateFiles.size(), 1u);
    EXPECT_EQ(model.templateFiles.at("Mixer"), "/b/Mixer.qfm");
}

TEST_F(ModelEvents, TheDeviceDescriptionIsLookedUpOnceAndNotAtAllWithoutAName) {
    EXPECT_FALSE(model.isDeviceDescriptionInstalled());
    EXPECT_EQ(model.descriptionLookups, 0) << "an empty file name never reaches the disk";

    RecordingModel named;
    named.deviceFileName = "TestDevice";
    EXPECT_FALSE(named.isDeviceDescriptionInstalled());
    EXPECT_FALSE(named.isDeviceDescriptionInstalled());
    // A negative answer is remembered too: the second call does not look again.
    EXPECT_EQ(named.descriptionLookups, 1);
}

TEST_F(ModelEvents, ADevicePropertyOfAKeyTheFamilyDoesNotHandleChangesNothing) {
    struct PropertyModel : RecordingModel {
        std::vector<uint32_t> set;
        // The model asks this first and passes a property on to setDeviceProperty() only for a key
        // it accepts, so of the two updates below only the second arrives.
        bool hasDeviceProperty(uint32_t key) const override { return key == QHL2::makeFourCC('L', 'E', 'D', '0'); }
        void setDeviceProperty(const PropertyRecord& p) override { set.push_back(p.key); }
    } family;
    family.updateDeviceProperty(PropertyRecord::ofUnsigned(QHL2::makeFourCC('S', 't', 'M', 'M'), 1));
    family.updateDeviceProperty(PropertyRecord::ofUnsigned(QHL2::makeFourCC('L', 'E', 'D', '0'), 1));
    EXPECT_EQ(family.set, std::vector<uint32_t>{QHL2::makeFourCC('L', 'E', 'D', '0')});

    RecordingModel plain;
    PropertyRecord record = PropertyRecord::ofUnsigned(QHL2::makeFourCC('L', 'E', 'D', '0'), 1);
    // A plain model has no device properties and says so by returning false.
    EXPECT_FALSE(plain.getDeviceProperty(record));
}

TEST_F(ModelEvents, ControlGroupsAreMovedIn) {
    std::vector<std::string> group = {"Pad1", "Pad2"};
    model.addControlGroup(std::move(group));
    // An emptied source shows that the strings were moved; a copy would have left both names here.
    EXPECT_TRUE(group.empty());
    ASSERT_EQ(model.controlGroups.size(), 1u);
    EXPECT_EQ(model.controlGroups[0], (std::vector<std::string>{"Pad1", "Pad2"}));
}

} // namespace
