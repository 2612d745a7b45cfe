// The V-OZ2's in-process clients under the agent's own client table: the MIDI-mapping and instance-mode clients
// that the controller attaches, their pages and LEDs, the settings they apply at creation, the template transfer
// into the keyboard's mapping, the instance list, the events they hand to the page manager, the MIDI-control page
// on both displays after the unit arrives, and their teardown before the controller.

#include "KeyboardControllerFixture.h"
#include "KeyboardTestHelpers.h"

#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing {
namespace {

using namespace std::chrono_literals;
namespace cmm = plenara_dirix::mk2::cmm;
using plenara_dirix::mk2::DeviceTemplate;
using plenara_dirix::mk2::InstanceModeClient;
using plenara_dirix::mk2::MidiMappingClient;
using QHL2::makeFourCC;
using QHL2::SERVER::ClientProperties;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

// This value serves both as the type the instance client is found by and as the mode given to
// applyMode, so switching the keyboard to this mode hands the focus to the client of the same
// type.
constexpr uint32_t kInstanceClientType = makeFourCC('I', 'n', 's', 't');

// Runs the controller against a real IPCServer instead of the recording table that the base
// fixture gives it. Clients may therefore be released, and events delivered, on another thread,
// which is why several checks poll with eventually.
class KeyboardClientsTest : public KeyboardControllerFixture {
protected:
    // The teardown has to run here and not in the base: server is a member of this class and is
    // destroyed before the base destructor runs. Afterwards keyboard is null, so the base has only
    // the simulated units left to unplug.
    ~KeyboardClientsTest() override { endClients(); }

    // The controller as the device manager makes it: its clients first, attached to the agent's client table.
    void makeWithClients(KeyboardSetup setup = {}) {
        makeKeyboard(std::move(setup));
        // makeKeyboard has already set the recording table as the client manager. The server must
        // replace it before createInternalClients, or the clients would be attached to the
        // recording table.
        keyboard->setClientManager(&server);
        keyboard->createInternalClients(keyboard);
    }

    // Plugs the unit (and its bulk screens) and runs its arrival.
    void plugUnit(const std::string& serial = "KB-1") {
        // The screens are plugged before the unit and with the same serial, so that they are
        // already on the bus when the arrival below runs.
        plugBulkScreens(serial);
        unit = plugModel(QHL2::Testing::modelDevice(DeviceIds::Product::kPlenaraDirixS49MK2,
                                                    QHL2::Testing::dirixMK2Descriptor(), serial));
        // The user data has to be in place before onDeviceAdded, since the arrival runs inside
        // that call. The empty wait set next keeps the controller's pauses from costing real time.
        unit->setFeatureReport(userDataWithDeviceId(0));
        keyboard->setDeviceWait([](std::chrono::milliseconds) {});
        ASSERT_TRUE(keyboard->connectDeviceCallbacks());
        ASSERT_TRUE(keyboard->onDeviceAdded(unit->description().path));
    }

    // An unknown id is recorded as a failure but does not stop the test; the caller then gets
    // default properties, and its own comparisons fail as well.
    ClientProperties propertiesOf(uint64_t clientId) {
        ClientProperties properties;
        EXPECT_TRUE(server.getClientProperties(keyboard.get(), clientId, properties));
        return properties;
    }
    // Looks only among this keyboard's clients and returns the id of one that matches. The tests
    // take 0 to mean that none was found.
    uint64_t clientOfType(uint32_t type) {
        return server.findClient(keyboard.get(), [type](const ClientProperties& p) { return p.type == type; });
    }

    // The server lets go of the keyboard's clients (their pages go, LEDs 39 and 38 off), then of the keyboard.
    void endClients() {
        // A test that has ended the keyboard itself leaves the pointer null, so the teardown does
        // nothing a second time.
        if (keyboard == nullptr)
            return;
        if (keyboard->isDevicePresent())
            keyboard->onDeviceRemoved();
        // The keyboard must still be alive here: the clients' pages reach it as they go, and their
        // LEDs are read from it on the next line. Only after both LEDs read 0 are the manager and
        // the test's share dropped.
        server.removeClientsOfDevice(keyboard.get());
        EXPECT_TRUE(eventually([&] { return keyboard->layerValue(39, 0) == 0 && keyboard->layerValue(38, 0) == 0; }))
            << "the clients' pages went";
        keyboard->setClientManager(nullptr);
        keyboard.reset();
    }

    // The keyboard's client table; no device request reaches its device manager here.
    QHL2::SERVER::IPCServer server{nullptr};
};

TEST_F(KeyboardClientsTest, BothClientsAreAttachedWithTheirPropertiesAndTheMappingClientTakesTheFocus) {
    makeWithClients();
    const uint64_t mapping = clientOfType(makeFourCC('S', 'M', 'a', 'p'));
    const uint64_t instance = clientOfType(kInstanceClientType);
    ASSERT_NE(mapping, 0u);
    ASSERT_NE(instance, 0u);
    struct Expected {
        uint64_t id;
        uint32_t serial;
        uint32_t flags;
        const char* name;
    };
    // The mapping client's serial differs from the type it is found by ('MapH' against 'SMap'),
    // while the instance client uses 'Inst' for both. A lookup by type therefore cannot stand in
    // for the check of the serial.
    for (const Expected& c : {Expected{mapping, makeFourCC('M', 'a', 'p', 'H'), 2, "MIDI Mapping"},
                              Expected{instance, makeFourCC('I', 'n', 's', 't'), 4, "Instance Mode"}}) {
        SCOPED_TRACE(c.name);
        const ClientProperties properties = propertiesOf(c.id);
        EXPECT_EQ(properties.owner, makeFourCC('S', 'r', 'v', 'c'));
        EXPECT_EQ(properties.serial, c.serial);
        EXPECT_EQ(properties.transport, 0u);
        EXPECT_EQ(properties.flags, c.flags);
        EXPECT_EQ(properties.name, c.name);
    }
    uint64_t first = 0;
    // The predicate accepts whichever client it is asked about first, so the search ends there and
    // first keeps the serial of the client at the head of the table.
    server.findClient(keyboard.get(), [&](const ClientProperties& p) {
        first = p.serial;
        return true;
    });
    EXPECT_EQ(first, makeFourCC('M', 'a', 'p', 'H')) << "the mapping client is attached first";
    // No unit is plugged in this test, so the mode and the focus come from creating the clients
    // alone, not from the unit's arrival.
    EXPECT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
    EXPECT_EQ(keyboard->focusControl().focusClient(), mapping);

    EXPECT_TRUE(keyboard->hardwarePageManager().hasPage(kPageMidiControl));
    EXPECT_TRUE(keyboard->hardwarePageManager().hasPage(kPageInstanceSelection));
    EXPECT_EQ(keyboard->hardwarePageManager().defaultPageId(), kPageMidiControl);
    // 124 is the value of a page's LED while the page exists but is not the current one; the
    // current page's LED reads 126 and an LED without its page 0. The default page is thus
    // registered here but not yet shown.
    EXPECT_EQ(keyboard->layerValue(39, 0), 124) << "the MIDI-control page's LED";
    EXPECT_EQ(keyboard->layerValue(38, 0), 124) << "the instance-selection page's LED";
}

// Without stored settings the mapping client sends the built-in template once more after the start's own transfer
// and writes no settings.
TEST_F(KeyboardClientsTest, WithoutSettingsTheClientSendsTheBuiltInTemplateAgainAndWritesNothing) {
    // The unit starts before the clients exist, the reverse of makeWithClients. That way the
    // reports of the start and those caused by creating the mapping client can be counted apart.
    makeKeyboard();
    plugUnit();
    // Counts the reports of each id written so far. The second argument only cuts the returned
    // copies and filters nothing, so the counts do not depend on it.
    const auto countsOf = [&] {
        return std::vector<std::size_t>{reports(0xA1, 204).size(), reports(0xA2, 45).size(), reports(0xA3, 73).size(),
                                        reports(0xA4, 129).size(), reports(0xAF, 3).size()};
    };
    const std::vector<std::size_t> atStart = countsOf();
    EXPECT_EQ(atStart[0], 4u) << "the start's transfer";
    keyboard->setClientManager(&server);
    keyboard->createInternalClients(keyboard);
    const std::vector<std::size_t> after = countsOf();
    EXPECT_EQ(after[0], atStart[0] + 4) << "0xA1 for each of the four pages";
    EXPECT_EQ(after[1], atStart[1] + 1);
    EXPECT_EQ(after[2], atStart[2] + 1);
    // The other ids are counted exactly; for 0xA4 the test asks only for at least one more report.
    EXPECT_GE(after[3], atStart[3] + 1);
    EXPECT_EQ(after[4], atStart[4] + 1);
    EXPECT_EQ(reports(0xAF, 3).back(), (std::vector<uint8_t>{0xAF, 0, 4}));
    EXPECT_TRUE(saved.empty()) << "no settings file is written";
}

TEST_F(KeyboardClientsTest, TheStoredActiveTemplateIsAppliedSavedOnceAndSent) {
    cmm::Settings stored;
    stored.templates = {namedTemplate("One", 20), namedTemplate("Two", 40), namedTemplate("Three", 60)};
    // The index counts from zero, so 2 picks "Three", whose knobs are numbered from 60. The pedal
    // and touch strip values are stored beside the templates, not inside one.
    stored.activeTemplateIndex = 2;
    stored.pedalA.number = 77;
    stored.touchStrip.number = 42;
    makeKeyboard({stored, {}});
    plugUnit();
    // The unit's start has already written its own pages, so this count marks where the reports of
    // the stored template begin.
    const std::size_t pagesAtStart = reports(0xA1, 204).size();
    keyboard->setClientManager(&server);
    keyboard->createInternalClients(keyboard);

    ASSERT_EQ(saved.size(), 1u) << "written once";
    EXPECT_EQ(saved[0].activeTemplateIndex, 2u);
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name), "Three");
    EXPECT_EQ(keyboard->deviceTemplate().pedalA.number, 77) << "the stored pedals go into the mapping";
    EXPECT_EQ(keyboard->deviceTemplate().touchStrip.number, 42);
    const auto pages = reports(0xA1, 204);
    ASSERT_EQ(pages.size(), pagesAtStart + 4);
    const auto& page0 = pages[pagesAtStart];
    // The offset skips the report id and eight entries of 12 bytes, then takes byte 1 of the next
    // entry: 1 + 96 + 1 = 98. The second knob lies 12 bytes further, at 110. Knob numbers rise by
    // one per slot from 60, hence 60 and 61.
    EXPECT_EQ(page0[1 + 8 * 12 + 1], 60) << "page 0 carries the third template's first knob";
    EXPECT_EQ(page0[1 + 8 * 12 + 12 + 1], 61);
}

TEST_F(KeyboardClientsTest, AnActiveIndexPastTheTemplatesSendsNothingAtCreation) {
    cmm::Settings stored;
    stored.templates = {namedTemplate("One", 20)};
    // With one template only index 0 is valid. Unlike the case without settings, where the
    // built-in template is sent again, an index out of range causes no transfer and no write, and
    // the mapping keeps the default template.
    stored.activeTemplateIndex = 5;
    makeKeyboard({stored, {}});
    plugUnit();
    const std::size_t pages = reports(0xA1, 204).size();
    const std::size_t pedals = reports(0xA3, 73).size();
    keyboard->setClientManager(&server);
    keyboard->createInternalClients(keyboard);
    EXPECT_EQ(reports(0xA1, 204).size(), pages);
    EXPECT_EQ(reports(0xA3, 73).size(), pedals);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name), "Default template");
}

// Calls applyTemplate directly on plain data, without a keyboard or a unit. Each button and knob
// set below stands for one rule of the transfer.
TEST(ApplyTemplate, TheTemplateGoesIntoTheMappingByItsRules) {
    cmm::Template source = namedTemplate("Rules", 30, 6);
    cmm::Page& first = source.pages[0];
    first.buttons[0].messageType = 1; // note off value dropped
    // Buttons 0 and 1 carry the same off value and differ only in message type: type 1 ends with
    // 0, type 3 keeps the 9.
    first.buttons[0].offValue = 9;
    first.buttons[1].messageType = 3;
    first.buttons[1].offValue = 9;
    first.buttons[2].flags = 0x41; // bit 6 cleared, bits 4-5 set
    struct Knob {
        uint8_t type, mode;
        int16_t minimum, maximum;
        int16_t wantMinimum, wantMaximum;
        uint8_t wantMode;
    };
    const Knob knobs[] = {
        {3, 0, 10, 20, 10, 20, 0}, // mode 0 keeps the range
        {3, 2, 10, 20, 0, 127, 2}, // another mode: the full range
        {4, 2, 10, 20, 10, 20, 0}, // type 4 keeps the range and drops the mode
    };
    for (std::size_t k = 0; k < std::size(knobs); ++k) {
        first.knobs[k].messageType = knobs[k].type;
        // Replaces the default knob's flags altogether, so the mode given in the table is the only
        // thing set in them before the transfer.
        first.knobs[k].flags = knobs[k].mode;
        first.knobs[k].minimum = knobs[k].minimum;
        first.knobs[k].maximum = knobs[k].maximum;
    }
    cmm::setName(first.knobNames[0], "Cutoff");
    // Eighteen zones reach past index 15, the highest one compared below. They start at 40 and
    // rise by one, so a zone copied to the wrong place would not match.
    for (uint8_t zone = 0; zone < 18; ++zone)
        source.keyZones.push_back({uint8_t(40 + zone), 0, zone, false, 3});

    DeviceTemplate mapping = plenara_dirix::mk2::defaultDeviceTemplate();
    plenara_dirix::mk2::applyTemplate(mapping, source, 5);

    EXPECT_EQ(cmm::nameText(mapping.name), "Rules");
    EXPECT_EQ(mapping.pageCount, 4) << "six pages give the four the mapping holds";
    EXPECT_EQ(mapping.currentPage, 0);
    const cmm::Page& page = mapping.pages[0];
    EXPECT_EQ(page.buttons[0].offValue, 0);
    EXPECT_EQ(page.buttons[1].offValue, 9);
    // Worked through: 0x41 with bits 4 and 5 set gives 0x71, and clearing bit 6 leaves 0x31. Bit 0
    // passes through unchanged.
    EXPECT_EQ(page.buttons[2].flags, 0x31);
    // This button was left at its defaults, which shows that the flag rule applies without any
    // special setting in the template.
    EXPECT_EQ(page.buttons[3].flags, (cmm::defaultButton().flags | 0x30) & ~0x40);
    for (std::size_t k = 0; k < std::size(knobs); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(page.knobs[k].minimum, knobs[k].wantMinimum);
        EXPECT_EQ(page.knobs[k].maximum, knobs[k].wantMaximum);
        // Only the mode bits are compared, so other flags that the transfer may leave in a knob do
        // not matter here.
        EXPECT_EQ(page.knobs[k].flags & cmm::kModeBits, knobs[k].wantMode);
    }
    EXPECT_EQ(cmm::nameText(page.knobNames[0]), "Cutoff");
    for (std::size_t position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(mapping.pages[position].pageNumber, position);
        EXPECT_EQ(mapping.pages[position].pageWord, 0);
        EXPECT_EQ(mapping.pages[position].slotBytes, (std::array<uint8_t, 8>{31, 31, 31, 31, 31, 31, 31, 31}));
    }
    EXPECT_EQ(mapping.keyZones[15], cmm::toDeviceKeyZone(source.keyZones[15], 5));
    // The low four bits of byte 3 hold the 5 passed to applyTemplate as its last argument, not the
    // 3 stored in the source zone.
    EXPECT_EQ(mapping.keyZones[0][3] & 0x0F, 5) << "the zones carry the curve";

    // The same mapping is used again on purpose: it still holds four pages and many zones, so
    // anything the shorter template failed to replace would show. With one zone given, entry 1 has
    // to fall back to an empty zone.
    cmm::Template shorter = namedTemplate("Short", 10, 1);
    shorter.keyZones.push_back({60, 0, 0, false, 2});
    plenara_dirix::mk2::applyTemplate(mapping, shorter, 3);
    EXPECT_EQ(mapping.pageCount, 1);
    EXPECT_EQ(mapping.keyZones[1], cmm::DeviceKeyZone{}) << "no zone is left from the template before";
}

TEST(InstanceList, ListedClientsAreTheMakersApplicationsByTheirNumber) {
    struct Case {
        uint32_t owner;
        uint32_t serial;
        uint32_t transport;
        bool listed;
        int32_t kind;
        int32_t state;
    };
    // A client is listed when its owner is one of the four application codes and its serial equals
    // the number passed, here 7. The kind follows the owner: 2 for the codes ending in PD, 1 for
    // those ending in B2, 0 otherwise. The state follows the transport: 0 gives 1, 1 gives 2, 2
    // gives 0. The last two rows are not listed, yet an entry can still be built from them.
    const Case cases[] = {
        {makeFourCC('O', 'v', 'P', 'D'), 7, 0, true, 2, 1},  {makeFourCC('O', 'D', 'P', 'D'), 7, 1, true, 2, 2},
        {makeFourCC('O', 'v', 'B', '2'), 7, 2, true, 1, 0},  {makeFourCC('O', 'D', 'B', '2'), 7, 0, true, 1, 1},
        {makeFourCC('O', 'v', 'P', 'D'), 8, 0, false, 2, 1}, {makeFourCC('S', 'r', 'v', 'c'), 7, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        ClientProperties properties;
        properties.owner = c.owner;
        properties.serial = c.serial;
        properties.transport = c.transport;
        properties.name = "Piano";
        EXPECT_EQ(plenara_dirix::mk2::isListedInstance(properties, 7), c.listed);
        const ClientInstance entry = plenara_dirix::mk2::instanceEntry(properties, 7);
        // The id comes from the argument, not from the properties: the row with serial 8 also
        // gives 7.
        EXPECT_EQ(entry.clientId, 7);
        EXPECT_EQ(entry.name, "Piano");
        EXPECT_EQ(entry.secondText, "Piano");
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.state, c.state);
    }
}

TEST_F(KeyboardClientsTest, TheInstanceListHoldsTheApplicationsAndSelectsTheOneThatHasTheKeyboard) {
    makeKeyboard();
    keyboard->setClientManager(&server);
    // The instance client is attached by itself, without createInternalClients, so the mapping
    // client is absent and the table holds just what the test puts there.
    const auto instance = std::make_shared<InstanceModeClient>(*keyboard);
    keyboard->addInternalClient(keyboard, instance, 0);

    instance->refreshInstances();
    EXPECT_EQ(instance->instanceCount(), 0u) << "only the instance client itself";
    EXPECT_EQ(instance->selectedInstanceId(), -1) << "an empty list keeps the selection";

    // "Keys" is attached before "Beat" but listed after it, which tells ordering by name from
    // ordering by arrival. The third client has an owner that is no application code and must stay
    // out.
    keyboard->addInternalClient(keyboard, std::make_shared<Application>(makeFourCC('O', 'v', 'P', 'D'), 0, "Keys"), 0);
    keyboard->addInternalClient(keyboard, std::make_shared<Application>(makeFourCC('O', 'v', 'B', '2'), 1, "Beat"), 0);
    keyboard->addInternalClient(keyboard, std::make_shared<Application>(makeFourCC('T', 'e', 's', 't'), 0, "Else"), 0);
    instance->refreshInstances();
    const std::vector<ClientInstance> listed = instance->instances();
    ASSERT_EQ(listed.size(), 2u) << "the keyboard and groove-box software only, ordered by name";
    EXPECT_EQ(listed[0].name, "Beat");
    EXPECT_EQ(listed[0].kind, 1);
    EXPECT_EQ(listed[0].state, 2);
    EXPECT_EQ(listed[1].name, "Keys");
    EXPECT_EQ(listed[1].kind, 2);
    EXPECT_EQ(listed[1].state, 1);
    EXPECT_EQ(instance->selectedInstanceId(), listed[0].clientId) << "no application holds the keyboard: the first";

    // The groove-box software takes the keyboard in the application mode.
    const uint64_t beat = server.findClient(keyboard.get(), [](const ClientProperties& p) { return p.name == "Beat"; });
    keyboard->changeFocus(beat, false);
    ASSERT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::App);
    instance->refreshInstances();
    EXPECT_EQ(instance->selectedInstanceId(), listed[0].clientId);
    EXPECT_EQ(instance->instanceList().selectedId, listed[0].clientId) << "the application that has the keyboard";
}

TEST_F(KeyboardClientsTest, AClientCountTheServerDoesNotGiveIsTracedAndChangesNothing) {
    makeKeyboard();
    // The capture has to exist before the call that traces. The client below is never attached to
    // a table, which is what makes its count unavailable.
    QHL2::Testing::TraceCapture trace({"Dlnk.pds2"});
    InstanceModeClient unattached(*keyboard);
    EXPECT_FALSE(unattached.numberOfClients().has_value());
    unattached.refreshInstances();
    EXPECT_EQ(unattached.selectedInstanceId(), -1);
    EXPECT_NE(trace.text().find("InstanceModeClient::numberOfClients(): Could not retrieve the number of clients"),
              std::string::npos)
        << trace.text();
}

// Page buttons select their pages; the entries the page manager used leave the message before the rest goes on.
// An event that reaches the mapping client after the keyboard went to another client reaches no page.
TEST_F(KeyboardClientsTest, PageButtonEntriesThePageManagerUsesAreTakenOutOfTheMessage) {
    makeKeyboard();
    keyboard->setClientManager(&server);
    const auto held = std::make_shared<MidiMappingClient>(*keyboard);
    keyboard->addInternalClient(keyboard, held, 0);
    MidiMappingClient& mapping = *held;
    // Each entry is a pair of button number and value, with 1 for a press and 0 for a release. The
    // message goes straight into handleMessage on this thread, so its outcome can be checked at
    // once without polling.
    QHL2::Message late = eventMessage(QHL2::Codes::ButtonEvents, {{35, 1}});
    mapping.handleMessage(late);
    EXPECT_NE(keyboard->hardwarePageManager().currentPageId(), kPageSetup) << "no client holds the keyboard yet";
    EXPECT_EQ(late.word(QHL2::EventFrame::kCountOffset), 1u) << "and the entry stays";
    keyboard->applyMode(QHL2::FourCC::MIDI, false);
    ASSERT_EQ(keyboard->focusControl().focusClientType(), MidiMappingClient::kType);

    // In order: the press of 35 selects the set-up page and is taken out, that page then uses 5,
    // while 20 and the release of 35 are left. Two of the four entries remain, moved together at
    // the front in their old order.
    QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, {{35, 1}, {5, 1}, {20, 1}, {35, 0}});
    mapping.handleMessage(message);
    EXPECT_EQ(keyboard->hardwarePageManager().currentPageId(), kPageSetup);
    ASSERT_EQ(message.word(QHL2::EventFrame::kCountOffset), 2u) << "the set-up page takes button 5";
    EXPECT_EQ(message.word(QHL2::EventFrame::kEntriesOffset), 20u) << "a button the page leaves stays";
    EXPECT_EQ(message.word(QHL2::EventFrame::kEntriesOffset + 8), 35u) << "the release went to the page, which left it";
    // The size shrinks with the entries: 16 bytes ahead of them plus two entries of 8 bytes give
    // 32. With no entry left, as in the next message, it is 16.
    EXPECT_EQ(message.requestSize(), 32u);

    QHL2::Message both = eventMessage(QHL2::Codes::ButtonEvents, {{33, 1}, {37, 1}});
    mapping.handleMessage(both);
    EXPECT_EQ(keyboard->hardwarePageManager().currentPageId(), kPageMidiControl);
    EXPECT_EQ(both.word(QHL2::EventFrame::kCountOffset), 0u);
    EXPECT_EQ(both.requestSize(), 16u);

    QHL2::Message wheels = eventMessage(QHL2::Codes::WheelEvents, {{0, 1}});
    mapping.handleMessage(wheels);
    EXPECT_EQ(wheels.word(QHL2::EventFrame::kCountOffset), 1u) << "the page leaves the wheel alone";
}

// The focus notice shows the instance-selection page while the instance client holds the keyboard; one that
// reaches it later, once another client holds the keyboard, shows nothing.
TEST_F(KeyboardClientsTest, TheFocusShowsTheInstanceSelectionPage) {
    makeKeyboard();
    keyboard->setClientManager(&server);
    const auto instance = std::make_shared<InstanceModeClient>(*keyboard);
    keyboard->addInternalClient(keyboard, instance, 0);
    // The message has room for the status word but does not set it to true, so it stands for
    // losing the focus. The copy below differs only in that word.
    QHL2::Message unfocused(QHL2::Codes::FocusState, QHL2::WordFrame::kStatusOffset + 4);
    unfocused.setRequestSize(8);
    QHL2::Message focused = unfocused;
    focused.setWord(QHL2::WordFrame::kStatusOffset, QHL2::FourCC::True);
    // No client has the focus yet, so the status word alone is not enough: the client shows its
    // page only if it also holds the keyboard.
    instance->handleMessage(focused);
    EXPECT_NE(keyboard->hardwarePageManager().currentPageId(), kPageInstanceSelection) << "a notice that came late";

    keyboard->applyMode(kInstanceClientType, false); // the notice reaches the client on this thread
    EXPECT_EQ(keyboard->hardwarePageManager().currentPageId(), kPageInstanceSelection);
    // Another page has to be shown first, or the instance-selection page would still be current
    // and the check after the loss notice could not tell whether it had been shown again. The
    // instance client still holds the keyboard at that point.
    ASSERT_TRUE(keyboard->hardwarePageManager().showPage(kPageSetup));
    instance->handleMessage(unfocused);
    EXPECT_NE(keyboard->hardwarePageManager().currentPageId(), kPageInstanceSelection) << "the loss shows nothing";
}

// Through the server: in 'MIDI' the keyboard's events reach the mapping client, whose page manager takes the page
// buttons; the mode 'Inst' gives the instance client the focus, and with it its page.
TEST_F(KeyboardClientsTest, TheFocusClientOfEachModeHandsTheKeyboardsPageButtonsToThePageManager) {
    makeWithClients();
    plugUnit();
    QHL2::Message press = eventMessage(QHL2::Codes::ButtonEvents, {{35, 1}, {35, 0}});
    // The event takes the whole way through the server to the focus client, so the page may change
    // after this call returns and is polled for.
    keyboard->handleButtons(press);
    EXPECT_TRUE(eventually([&] { return keyboard->hardwarePageManager().currentPageId() == kPageSetup; }));
    keyboard->applyMode(kInstanceClientType, false);
    // The focus is checked directly because it has changed by the time applyMode returns; the page
    // follows with the notice and is polled for.
    EXPECT_EQ(keyboard->focusControl().focusClient(), clientOfType(kInstanceClientType));
    EXPECT_TRUE(eventually([&] { return keyboard->hardwarePageManager().currentPageId() == kPageInstanceSelection; }))
        << "'CN' 'true' shows the instance-selection page";
}

// The device manager's order: the controller with its clients, then the unit. Its start shows the MIDI-control page
// on both displays.
TEST_F(KeyboardClientsTest, AfterTheUnitArrivesBothDisplaysShowTheMidiControlPage) {
    makeWithClients();
    plugUnit();
    EXPECT_EQ(keyboard->hardwarePageManager().currentPageId(), kPageMidiControl);
    // Waits for the first frames with a long limit, because expectScreensShow takes one second
    // without a frame as the end of drawing and could otherwise compare the screens before
    // anything was drawn.
    ASSERT_TRUE(displays.waitForHanded(2, 20s));
    expectScreensShow("voz2-midi-control");
}

TEST_F(KeyboardClientsTest, UnpluggedWithBothClientsAttachedTheServerReleasesThemBeforeTheController) {
    makeWithClients();
    plugUnit();
    // Lets drawing get under way before the unit is removed, so that the removal meets a keyboard
    // whose displays are in use.
    ASSERT_TRUE(displays.waitForHanded(2, 20s));
    keyboard->onDeviceRemoved();
    EXPECT_FALSE(keyboard->isDevicePresent());
    EXPECT_EQ(keyboard->layerValue(39, 0), 126)
        << "the clients stay while the unit is away (the current page lit bright)";
    // The server lets go of the clients before the controller, also when the server holds the controller's last
    // share: the test drops its own at once, and the clients' pages still reach the controller as they go.
    const std::weak_ptr<TestedKeyboard> watched = keyboard;
    server.removeClientsOfDevice(keyboard.get());
    keyboard->setClientManager(nullptr);
    // Leaves keyboard null, so endClients has nothing to do in the destructor. The controller may
    // live on in a share held by the server, which is why its end is polled for through the weak
    // pointer.
    keyboard.reset();
    EXPECT_TRUE(eventually([&] { return watched.expired(); })) << "the controller went after its clients";
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
