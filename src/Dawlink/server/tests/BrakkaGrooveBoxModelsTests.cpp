// The agent's groove-box server models: their in-process clients and start mode, the modifier shortcuts and the
// transport routing of their buttons (also on messages that claim more than they hold), the transport LEDs, the
// instance page's LEDs, the MK3's MIDI port index, the Plus's standalone command, and the sleep screens on
// simulated units.

#include "OV/HWS2/BrakkaGrooveBoxModels.h"

#include "../../devices/tests/GrooveBoxTestSupport.h"

#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/clients/MappingClient.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"
#include "OV/QHL2/SERVER/models/DeviceButtons.h"
#include "OV/TestSupport/ColourScreenFrames.h"
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/PictureResources.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

namespace Product = DeviceIds::Product;
using QHL2::Testing::ColourScreenFrames;
using QHL2::Testing::rgb565Of;
using Testing::RecordingClients;
using Entries = std::vector<std::pair<uint32_t, bool>>;
using Routed = std::vector<std::pair<uint64_t, std::vector<uint32_t>>>;

// A client table that also keeps the in-process clients' names and types in the order they were attached.
class AttachingClients : public RecordingClients {
public:
    // Only records the call and does not pass it to the base class, so the models' own clients
    // never enter the table in tests that use it.
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties& properties,
                           const std::shared_ptr<Connection>&) override {
        attached.emplace_back(properties.name, properties.type);
    }
    std::vector<std::pair<std::string, uint32_t>> attached;
};

// A MIDI device that keeps what it is handed.
class RecordingMIDIDevice : public MIDIDevice {
public:
    // Open from the start, since sendToMIDIPort refuses to send through a closed device.
    RecordingMIDIDevice() { setOpen(true); }
    bool open(const USBDeviceInfo&) override { return true; }
    void close() override {}
    std::wstring portName() const override { return L"recording"; }
    // Copies the packet, because the span may point to a temporary buffer of the sender that is
    // gone after the call.
    void send(uint8_t port, std::span<const uint8_t> packet) override {
        sent.emplace_back(port, std::vector<uint8_t>(packet.begin(), packet.end()));
    }
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> sent;
};

template <class Model> class WithMIDI : public Model {
public:
    // Puts the recording device in place of the one the model's constructor has just set. The
    // explicit this-> is needed because the base class depends on the template parameter.
    explicit WithMIDI(std::shared_ptr<RecordingMIDIDevice> midi) { this->setMIDIDevice(std::move(midi)); }
};

Message buttonMessage(const Entries& entries) {
    return ButtonEventList::make(7, entries);
}

// The buttons of each 'sN' sent, with the client it went to.
Routed buttonMessages(RecordingClients& clients) {
    // Messages with other codes are skipped, so whatever else a mode switch sends does not disturb
    // the comparisons.
    Routed result;
    for (auto& [onlyId, message] : clients.takeMessages()) {
        if (message.code() != Codes::ButtonEvents) {
            continue;
        }
        ButtonEventList events(message);
        std::vector<uint32_t> indexes;
        // Only the button numbers are kept, not whether they were pressed; the tests compare
        // grouping, order and receiver.
        for (size_t i = 0; i < events.count(); ++i) {
            indexes.push_back(events.index(i));
        }
        result.emplace_back(onlyId, indexes);
    }
    return result;
}

// Each model is built without a device, so it makes its own. The Quill row has no instance client,
// and the order of the pairs is part of the check.
TEST(GrooveBoxModelsTest, EachModelAttachesItsClientsInOrderAndStartsInTheApplicationMode) {
    struct Row {
        std::function<std::shared_ptr<GrooveBoxModel>()> make;
        const char* name;
        std::vector<std::pair<std::string, uint32_t>> clients;
    };
    const std::pair<std::string, uint32_t> instance{"Instance", InstanceModeClient::kType};
    const std::pair<std::string, uint32_t> mapping{"MIDI Mapping", MappingClient::kType};
    const std::pair<std::string, uint32_t> sleep{"Sleep Mode", SleepModeClient::kType};
    const Row rows[] = {
        {[] { return std::make_shared<BrakkaMK3>(); }, "Brakka MK3", {instance, mapping, sleep}},
        {[] { return std::make_shared<BrakkaQuillMK3>(); }, "Brakka Quill MK3", {mapping, sleep}},
        {[] { return std::make_shared<BrakkaPlus>(); }, "Brakka Plus", {instance, mapping, sleep}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AttachingClients clients;
        const std::shared_ptr<GrooveBoxModel> model = row.make();
        EXPECT_EQ(model->name(), row.name);
        model->setClientManager(&clients);
        model->createInternalClients(model);
        EXPECT_EQ(clients.attached, row.clients);
        EXPECT_EQ(model->focusControl().mode(), kModeApp);
        // The table is a local of this round, so the model lets go of it before either of them is
        // destroyed.
        model->setClientManager(nullptr);
    }
}

// The LED numbers are written out here instead of being read from the model's table, so a changed
// table shows up as a failure.
TEST(GrooveBoxModelsTest, TransportLEDsOfEachModel) {
    const BrakkaMK3 mk3;
    const BrakkaQuillMK3 quill;
    const BrakkaPlus plus;
    for (const uint32_t led : {37u, 38u, 39u, 41u, 43u}) {
        EXPECT_TRUE(mk3.isTransportLED(led)) << led;
        EXPECT_TRUE(plus.isTransportLED(led)) << led;
    }
    for (const uint32_t led : {18u, 19u, 20u, 22u, 24u}) {
        EXPECT_TRUE(quill.isTransportLED(led)) << led;
    }
    EXPECT_FALSE(mk3.isTransportLED(44));
    // 42 is a transport button of the full-size models but none of their transport LEDs, which
    // catches a lookup in the wrong list. Likewise 37 below belongs to the full-size models and
    // not to the Quill.
    EXPECT_FALSE(mk3.isTransportLED(42));
    EXPECT_FALSE(quill.isTransportLED(21));
    EXPECT_FALSE(quill.isTransportLED(37));
}

// The buttons of a model whose focus client is an application that may take the transport, beside the mapping and
// instance clients.
template <class Model> class GrooveBoxButtonsTest : public ::testing::Test {
protected:
    GrooveBoxButtonsTest() {
        m_model->setClientManager(&m_clients);
        m_app = m_clients.add(kClientPrimary, 1, 1);
        m_mapping = m_clients.add(MappingClient::kType, 2);
        m_instance = m_clients.add(InstanceModeClient::kType, 3);
        // The application starts with the focus, so buttons that are not taken out should arrive
        // at m_app.
        m_model->changeFocus(m_app, false);
    }
    // Members are destroyed in reverse order, so m_clients goes before m_model. The pointer has to
    // be cleared here, or the model would be left with a dangling one.
    ~GrooveBoxButtonsTest() override { m_model->setClientManager(nullptr); }

    // Hands the event straight to handleButtons with no device involved, and returns the button
    // messages the clients received for it. Modifier and mode carry over from one call to the next
    // within a test.
    Routed press(const Entries& entries) {
        Message event = buttonMessage(entries);
        m_model->handleButtons(event);
        return buttonMessages(m_clients);
    }
    // The application is both transport client and focus client here. Routed buttons are therefore
    // told apart by their grouping: each comes in a message of its own, while ordinary ones share
    // one.
    void routeTransport() {
        m_model->focusControl().setTransportClient(m_app);
        m_model->focusControl().setTransportEnabled(true);
    }
    uint32_t mode() const { return m_model->focusControl().mode(); }

    std::shared_ptr<Model> m_model = std::make_shared<Model>();
    RecordingClients m_clients;
    uint64_t m_app = 0;
    uint64_t m_mapping = 0;
    uint64_t m_instance = 0;
};

using FullSizeButtonsTest = GrooveBoxButtonsTest<BrakkaMK3>;
using QuillButtonsTest = GrooveBoxButtonsTest<BrakkaQuillMK3>;

// Runs as one story on a single model: each step relies on the modifier state and the mode left by
// the step before.
TEST_F(FullSizeButtonsTest, TheModifierStaysAndItsShortcutsSwitchTheModeOnPressOnly) {
    EXPECT_EQ(press({{6, true}}), (Routed{{m_app, {6}}})) << "the modifier alone, unchanged";
    EXPECT_TRUE(m_model->isModifierHeld());
    // The modifier is still held from the step above, so only the missing press keeps 56 from
    // acting as a shortcut.
    EXPECT_EQ(press({{56, false}}), (Routed{{m_app, {56}}})) << "a release is no shortcut";
    EXPECT_EQ(press({{6, false}}), (Routed{{m_app, {6}}}));

    // 53 switches to instance mode during the walk and the remaining 6 is sent afterwards, so it
    // arrives at the instance client and not at the application.
    EXPECT_EQ(press({{6, true}, {53, true}}), (Routed{{m_instance, {6}}})) << "53 taken out, 6 to the new focus";
    EXPECT_EQ(mode(), kModeInstance);
    // The modifier was pressed in the message before and is still held. 56 was the only entry, so
    // nothing remains to be sent.
    EXPECT_TRUE(press({{56, true}}).empty()) << "an emptied message is not sent";
    EXPECT_EQ(mode(), kModeMIDI) << "56 leaves instance mode for mapping";
    // From MIDI mode into instance mode, so that the second press below has MIDI as the mode to
    // return to.
    press({{53, true}});
    EXPECT_EQ(mode(), kModeInstance);
    press({{53, true}});
    EXPECT_EQ(mode(), kModeMIDI) << "53 in instance mode goes back to the mode before it";
    press({{6, false}});
    // The mode is still MIDI, which is why the two buttons reach the mapping client in one
    // message.
    EXPECT_EQ(press({{53, true}, {56, true}}), (Routed{{m_mapping, {53, 56}}})) << "without the modifier: buttons";
}

TEST_F(FullSizeButtonsTest, TransportButtonsGoOneByOneToTheTransportClientWhileItIsActive) {
    // With no transport client set, the transport buttons are ordinary ones and stay together in
    // one message.
    EXPECT_EQ(press({{41, true}, {42, true}}), (Routed{{m_app, {41, 42}}})) << "no transport client yet";
    routeTransport();
    // 43 is a release and is routed like the presses. The list is emptied completely, so no sixth
    // message follows.
    EXPECT_EQ(press({{41, true}, {42, true}, {43, false}, {45, true}, {47, true}}),
              (Routed{{m_app, {41}}, {m_app, {42}}, {m_app, {43}}, {m_app, {45}}, {m_app, {47}}}))
        << "nothing for the focus client";
    // 41 is sent during the walk and the rest after it, so its message comes first although 6
    // stood before it in the event.
    EXPECT_EQ(press({{6, true}, {41, true}, {10, true}}), (Routed{{m_app, {41}}, {m_app, {6, 10}}}))
        << "also with the modifier held";
    // The transport client stays set; switching the transport off is enough to end the routing.
    // The modifier is still held, but 41 is no shortcut.
    m_model->focusControl().setTransportEnabled(false);
    EXPECT_EQ(press({{41, true}}), (Routed{{m_app, {41}}})) << "transport off: an ordinary button";
}

// The transport is switched on for the application, yet 41 is expected to reach nobody while the
// sleep client has the focus. 6 and 10 are dropped as well.
TEST_F(FullSizeButtonsTest, NothingPassesTheSleepClientButTheShortcutsStillAct) {
    const uint64_t sleeper = m_clients.add(SleepModeClient::kType, 9);
    m_model->changeFocus(sleeper, false);
    routeTransport();
    EXPECT_EQ(press({{6, true}, {41, true}, {10, true}}), Routed{});
    // 6 is still held from the step above, although its message was never delivered: the modifier
    // state is kept apart from the sending.
    EXPECT_EQ(press({{53, true}}), Routed{});
    EXPECT_EQ(mode(), kModeInstance);
}

TEST_F(FullSizeButtonsTest, OnlyTheEntriesTheMessageHoldsAreLookedAt) {
    Message event = buttonMessage({{6, true}, {53, true}});
    // The entry count is raised to 100 while the buffer holds two entries. Exactly those two must
    // be handled: 53 as the shortcut and 6 as the button left over.
    event.setWord(EventFrame::kCountOffset, 100); // claims more than its size holds
    m_model->handleButtons(event);
    EXPECT_EQ(buttonMessages(m_clients), (Routed{{m_instance, {6}}}));
    EXPECT_EQ(mode(), kModeInstance);

    // The extreme case: no entry at all and a claim of 128. Nothing may be read as a button and
    // nothing sent.
    Message empty = buttonMessage({});
    empty.setWord(EventFrame::kCountOffset, 128);
    m_model->handleButtons(empty);
    EXPECT_TRUE(buttonMessages(m_clients).empty());
}

TEST_F(QuillButtonsTest, ItsModifierWithZeroSwitchesAndItsTransportButtonsAreRouted) {
    // 25 is this model's modifier and 0 its shortcut. The focus moves to the mapping client before
    // the remaining 25 is sent.
    EXPECT_EQ(press({{25, true}, {0, true}}), (Routed{{m_mapping, {25}}}));
    EXPECT_EQ(mode(), kModeMIDI);
    // 25 is still held. The mode is MIDI this time and not instance, so the shortcut lets the
    // focus control switch back to application mode.
    EXPECT_EQ(press({{0, true}}), Routed{});
    EXPECT_EQ(mode(), kModeApp);
    m_model->changeFocus(m_app, false);
    // The release of 25 stands first in the message and ends the modifier before 0 is looked at,
    // so 0 is an ordinary button.
    EXPECT_EQ(press({{25, false}, {0, true}}), (Routed{{m_app, {25, 0}}}));
    EXPECT_EQ(press({{6, true}, {53, true}}), (Routed{{m_app, {6, 53}}})) << "the full-size shortcuts are buttons";
    routeTransport();
    // 21 lies between the transport numbers without being one of them; it is sent last because the
    // focus client gets its message after the walk.
    EXPECT_EQ(press({{18, true}, {21, true}, {24, false}}), (Routed{{m_app, {18}}, {m_app, {24}}, {m_app, {21}}}))
        << "each transport button alone, then the rest";
}

// The two packets differ in their first byte: 0 must be changed to 1, and 1 must pass unchanged.
// The port, 1 or 2, is kept in both cases.
TEST(GrooveBoxModelsTest, TheMK3SendsItsMIDIOnPortIndexOneTheOthersUnchanged) {
    const auto midi = std::make_shared<RecordingMIDIDevice>();
    WithMIDI<BrakkaMK3> mk3(midi);
    const std::vector<uint8_t> named0{0, 3, 0x90, 0x3C, 0x7F};
    const std::vector<uint8_t> named1{1, 3, 0x80, 0x3C, 0x00};
    EXPECT_TRUE(mk3.sendToMIDIPort(1, named0));
    EXPECT_TRUE(mk3.sendToMIDIPort(2, named1));
    EXPECT_FALSE(mk3.sendToMIDIPort(1, {})) << "an empty buffer is not sent";
    using Sent = std::vector<std::pair<uint8_t, std::vector<uint8_t>>>;
    EXPECT_EQ(midi->sent, (Sent{{1, {1, 3, 0x90, 0x3C, 0x7F}}, {2, {1, 3, 0x80, 0x3C, 0x00}}}));

    const auto plusMidi = std::make_shared<RecordingMIDIDevice>();
    WithMIDI<BrakkaPlus> plus(plusMidi);
    // The Plus has no rewriting of its own, so the leading 0 arrives as it was given.
    EXPECT_TRUE(plus.sendToMIDIPort(1, named0));
    EXPECT_EQ(plusMidi->sent, (Sent{{1, named0}}));
}

// The models over simulated units, as the agent opens them.
class GrooveBoxUnitsTest : public QHL2::Testing::GrooveBoxFixture {
protected:
    // The settings folder is a member and exists before this body runs, so the registry is used
    // only with the test folder in place.
    GrooveBoxUnitsTest() { GP::setRegistryRoot("Dawlink"); }
    // Units still present are removed first, then the models let go of their client tables. The
    // registry is shut down while the settings folder still exists, as members are destroyed after
    // this body.
    ~GrooveBoxUnitsTest() override {
        for (const auto& model : m_models) {
            if (model->isDevicePresent()) {
                model->onDeviceRemoved();
            }
            model->setClientManager(nullptr);
        }
        GP::shutdownRegistry();
    }
    // Builds the device itself and passes it to the model, so that the waits can be replaced
    // before the unit is opened. The plugged unit is kept in the fixture's unit, which the next
    // call overwrites.
    template <class Model> std::shared_ptr<Model> open(uint16_t product, const std::string& serial) {
        auto device = std::make_shared<typename DeviceOf<Model>::Type>();
        // Only the full-size devices have a bulk display. The compile-time branch keeps the call
        // from being compiled for the Quill, and the empty functions stop the tests from really
        // waiting.
        if constexpr (!std::is_same_v<Model, BrakkaQuillMK3>) {
            device->bulkDisplay().setWait([](std::chrono::milliseconds) {});
        }
        auto model = std::make_shared<Model>(device);
        model->setDeviceWait([](std::chrono::milliseconds) {});
        unit = plugKeyboard(product,
                            product == Product::kBrakkaQuillMK3 ? QHL2::Testing::quillDescriptor()
                                                                : QHL2::Testing::fullSizeDescriptor(),
                            serial);
        EXPECT_TRUE(model->onDeviceAdded(unit->description().path));
        // Kept so that the fixture's destructor can close the unit even if the test ends early.
        m_models.push_back(model);
        return model;
    }
    // Names the device class that belongs to a model; open() does not compile for a model without
    // a specialization below.
    template <class Model> struct DeviceOf;

    Platform::Testing::SettingsTestFolder m_settings;
    std::vector<std::shared_ptr<GrooveBoxModel>> m_models;
};

template <> struct GrooveBoxUnitsTest::DeviceOf<BrakkaMK3> { using Type = QHL2::BrakkaMK3::Device; };
template <> struct GrooveBoxUnitsTest::DeviceOf<BrakkaPlus> { using Type = QHL2::BrakkaPlus::Device; };
template <> struct GrooveBoxUnitsTest::DeviceOf<BrakkaQuillMK3> { using Type = QHL2::BrakkaQuillMK3::Device; };

// Builds the notice a client gets about its device or its focus: the status word holds the true
// code or 0. The request size is set to cover that word, and no reply buffer is given.
Message stateMessage(uint32_t code, bool on) {
    Message message(code, WordFrame::kStatusOffset + 4);
    message.setWord(WordFrame::kStatusOffset, on ? FourCC::True : 0u);
    message.setRequestSize(RecordFrame::requestSizeTo(WordFrame::kStatusOffset + 4));
    message.setReply(0, 0);
    return message;
}

// The buffer holds the mode word whatever the claimed size is, so a test can claim less than is
// there and check that the model goes by the claim.
Message deviceModeRequest(uint32_t mode, uint32_t requestSize) {
    Message request(Codes::DeviceMode, WordFrame::kValueOffset + 4);
    request.setWord(WordFrame::kSubjectOffset, 0);
    request.setWord(WordFrame::kValueOffset, mode);
    request.setRequestSize(requestSize);
    request.setReply(0, 0);
    return request;
}

TEST_F(GrooveBoxUnitsTest, ThePlusTakesTheStandaloneModeAndLeavesTheOtherModesToTheProxy) {
    const auto plus = open<BrakkaPlus>(Product::kBrakkaPlus, "GB-PLUS");
    const uint32_t full = RecordFrame::requestSizeTo(WordFrame::kValueOffset + 4);
    Message standalone = deviceModeRequest(makeFourCC('S', 'T', 'A', ' '), full);
    EXPECT_TRUE(plus->handleClientMessage(0, standalone));
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33),
              (std::vector<std::vector<uint8_t>>{QHL2::Testing::commandReport({0xF4, 0x01, 0x40, 0x02})}));

    // 3 bytes is one less than a message code needs, so the model refuses the request before
    // reading its code.
    Message tooShort = deviceModeRequest(makeFourCC('S', 'T', 'A', ' '), 3);
    EXPECT_FALSE(plus->handleClientMessage(0, tooShort));
    // The mode word is in the buffer, but the claimed size ends just before it, so the request
    // must not be taken for a standalone request. What the proxy answers is left open here; the
    // count at the end shows that no command was sent.
    Message noValue =
        deviceModeRequest(makeFourCC('S', 'T', 'A', ' '), RecordFrame::requestSizeTo(WordFrame::kValueOffset));
    plus->handleClientMessage(0, noValue);
    // A full-length request with another mode passes the size check, fails the comparison and is
    // answered by the proxy.
    Message midi = deviceModeRequest(kModeMIDI, full);
    EXPECT_TRUE(plus->handleClientMessage(0, midi));
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33).size(), 1u) << "only the whole \"STA \" request sends the command";
}

TEST_F(GrooveBoxUnitsTest, TheInstancePageLightsItsSelectLEDOnlyWithInstancesAndTheModifierItsShortcutLEDs) {
    const auto mk3 = open<BrakkaMK3>(Product::kBrakkaMK3, "GB-INST");
    // The client has no controller behind it and the page is driven by direct calls. Presence and
    // focus come only from the messages handed in here.
    InstanceModeClient client(std::weak_ptr<InServiceController>{});
    BrakkaMK3::InstanceModeHandler page(client, mk3->wrappedDevice());
    Interfaces::LEDs& leds = *mk3->wrappedDevice()->getLEDs();
    Message present = stateMessage(Codes::DeviceState, true);
    client.handleMessage(present);

    // Without the focus the LEDs belong to another client (the sleep client keeps them dark): a new instance list
    // leaves them as they are.
    leds.setBrightness(3, 1);
    leds.clearLED(15);
    page.resetList({{11, "Arranger"}}, 0);
    EXPECT_EQ(leds.ledByte(15), 0) << "not lit without the focus";
    EXPECT_NE(leds.ledByte(3), 0) << "not switched off without the focus";

    Message focus = stateMessage(Codes::FocusState, true);
    client.handleMessage(focus);
    // Lit first, so that the empty list has something to switch off.
    leds.setBrightness(15, 3);
    page.resetList({}, 0);
    EXPECT_EQ(leds.ledByte(15), 0) << "an empty list: the select LED off";
    page.resetList({{11, "Arranger"}}, 0);
    EXPECT_NE(leds.ledByte(15), 0);
    // The low two bits of an LED byte are its level.
    EXPECT_EQ(leds.ledByte(15) & 0x03, 2) << "level 2";
    // This includes LED 3, lit before the focus came: the page clears the LEDs it does not use.
    for (uint32_t led = 0; led < leds.ledCount(); ++led) {
        if (led != 15) {
            ASSERT_EQ(leds.ledByte(led), 0) << led;
        }
    }
    // Both shortcut LEDs are dark at this point, so the press has no colour to dim and falls back
    // to white at its lowest level, which is still not zero.
    EXPECT_TRUE(page.onButton(6, true));
    EXPECT_NE(leds.ledByte(0), 0);
    EXPECT_NE(leds.ledByte(1), 0);
    EXPECT_TRUE(page.onButton(6, false));
    EXPECT_EQ(leds.ledByte(0), 0);
    EXPECT_EQ(leds.ledByte(1), 0);
    // 30 has no meaning on this page, but is reported as handled so that it goes no further.
    EXPECT_TRUE(page.onButton(30, true)) << "every other button is taken too";
}

TEST_F(GrooveBoxUnitsTest, AsleepTheFullSizeUnitIsDarkAndDimmedWithItsPicturesAndWakesToItsBrightness) {
    const auto plus = open<BrakkaPlus>(Product::kBrakkaPlus, "GB-SLEEP");
    const std::shared_ptr<ControllerDevice> device = plus->wrappedDevice();
    Interfaces::LCDDisplay& screens = *device->getLCDDisplay();
    const uint32_t awake = screens.getBrightness(0);
    // Makes sure the dimming can be seen at all: with equal values the brightness checks below
    // would prove nothing.
    ASSERT_NE(awake, BrakkaPlus::SleepModeClient::kSleepBrightness);
    // One LED near the start and one further up are lit and sent, so that going dark changes real
    // bytes.
    device->getLEDs()->setBrightness(3, 2);
    device->getLEDs()->setBrightness(80, 2);
    device->getLEDs()->flush(false);

    BrakkaPlus::SleepModeClient sleep(device, BrakkaPlus::kSleepLeft, BrakkaPlus::kSleepRight);
    for (size_t screen = 0; screen < 2; ++screen) {
        // Asking for the pictures loads them ahead of the first draw, which must work without the
        // focus or a present unit.
        EXPECT_EQ(sleep.picture(screen).width(), 480) << screen;
        EXPECT_EQ(sleep.picture(screen).height(), 272) << screen;
    }
    Message focus = stateMessage(Codes::FocusState, true);
    // The focus comes before the presence on purpose: draw() has to give up without recording or
    // changing a brightness.
    sleep.handleMessage(focus);
    EXPECT_EQ(screens.getBrightness(0), awake) << "nothing while the unit is not known as there";
    Message present = stateMessage(Codes::DeviceState, true);
    sleep.handleMessage(present);
    // The two LED reports by id and length. Only the last one of each is judged, and its first
    // byte is left out because it is the report id.
    for (const auto& [id, length] : {std::pair<uint8_t, size_t>{0x80, 63}, {0x81, 42}}) {
        const std::vector<std::vector<uint8_t>> sent = outputsOf(*unit, id, length);
        ASSERT_FALSE(sent.empty()) << int(id);
        EXPECT_TRUE(std::all_of(sent.back().begin() + 1, sent.back().end(), [](uint8_t b) { return b == 0; }))
            << "report " << int(id) << " all dark";
    }
    for (uint32_t screen = 0; screen < screens.getDisplayCount(); ++screen) {
        EXPECT_EQ(screens.getBrightness(screen), BrakkaPlus::SleepModeClient::kSleepBrightness) << screen;
    }
    // This draws a second time while the screens are already dimmed. If draw() recorded the
    // brightness again, the wake below would restore the dimmed value.
    sleep.handleMessage(focus); // told of the focus again: still the brightness from before
    Message unfocused = stateMessage(Codes::FocusState, false);
    sleep.handleMessage(unfocused);
    for (uint32_t screen = 0; screen < screens.getDisplayCount(); ++screen) {
        EXPECT_EQ(screens.getBrightness(screen), awake) << screen;
    }
}

// What the two screens show asleep, put together from the colour frames their class interface received: the left
// screen the model's first sleep picture, the right one its second, as far as RGB565 keeps them; the pictures are
// decoded when the unit goes to sleep, not with the client.
TEST_F(GrooveBoxUnitsTest, AsleepBothScreensShowTheModelsSleepPicturesAsTheirBulkFramesCarryThem) {
    // One row per full-size model, each with its own serial so that the units of the two rounds
    // stay distinct.
    struct Case {
        const char* model;
        const char* serial;
        uint16_t product;
        std::function<std::shared_ptr<GrooveBoxModel>()> open;
        int32_t left, right;
    };
    const Case cases[] = {
        {"MK3", "GB-SEEN-1", Product::kBrakkaMK3, [this] { return open<BrakkaMK3>(Product::kBrakkaMK3, "GB-SEEN-1"); },
         BrakkaMK3::kSleepLeft, BrakkaMK3::kSleepRight},
        {"Plus", "GB-SEEN-2", Product::kBrakkaPlus,
         [this] { return open<BrakkaPlus>(Product::kBrakkaPlus, "GB-SEEN-2"); }, BrakkaPlus::kSleepLeft,
         BrakkaPlus::kSleepRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The screens' class interface: the catalogue's vendor interface, the bulk screens' own where that one is
        // the firmware updater's (the Plus).
        const InterfaceDescriptor* record = findCatalogRecord(DeviceIds::kVendorId, c.product, kVendorUSB);
        ASSERT_NE(record, nullptr);
        Platform::SimulatedDeviceDescription bulk =
            QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::ClassDriver, c.serial, c.product);
        bulk.interfaceClass = record->windowsId == ovdfuGuidMagic()
                                  ? std::string(DeviceIds::kOvbdInterfaceGuid)
                                  : std::string(record->windowsId.data(), record->windowsId.size());
        // The screens' unit is plugged in before the model is opened, so the device can find it
        // while opening; it shares serial and product with the HID unit.
        const auto screensUnit = plug(bulk);
        const std::shared_ptr<GrooveBoxModel> model = c.open();
        const std::shared_ptr<ControllerDevice> device = model->wrappedDevice();
        ASSERT_EQ(device->getLCDDisplay()->getPixelFormat(), uint32_t(ColourScreenFrames::kRunFormat));

        // The MK3's client class is used for both rows; the picture ids alone make the difference.
        BrakkaMK3::SleepModeClient sleep(device, c.left, c.right);
        Message present = stateMessage(Codes::DeviceState, true);
        Message focus = stateMessage(Codes::FocusState, true);
        // Presence without the focus draws nothing, so the pictures must not be loaded yet.
        sleep.handleMessage(present);
        EXPECT_FALSE(sleep.picturesLoaded()) << "the pictures decoded before the unit went to sleep";
        sleep.handleMessage(focus);
        EXPECT_TRUE(sleep.picturesLoaded());

        ColourScreenFrames screens;
        const auto frames = QHL2::Testing::writesOf(*screensUnit, Platform::SimulatedRequestOp::IoControl,
                                                    Platform::DriverCode::kBulkDisplayData);
        // Counted before decoding: a frame sent twice or a screen left out would show here.
        ASSERT_EQ(frames.size(), 2u) << "one whole frame for each screen";
        std::set<uint8_t> drawn;
        for (const auto& frame : frames) {
            ASSERT_TRUE(screens.apply(frame)) << "a whole run-encoded frame";
            // Collects the screen number of each frame, so that two frames for the same screen do
            // not pass for one each.
            drawn.insert(frame[ColourFrame::kScreenOffset]);
        }
        EXPECT_EQ(drawn, (std::set<uint8_t>{0, 1}));
        const int32_t resources[] = {c.left, c.right};
        for (size_t screen = 0; screen < 2; ++screen) {
            UIA::Picture resource;
            ASSERT_TRUE(loadPNGResource(resource, resources[screen])) << resources[screen];
            // The resource is decoded anew and reduced to RGB565 like the frames, so the
            // comparison is exact for each pixel and also notices swapped screens.
            EXPECT_EQ(screens.screen(screen), rgb565Of(resource)) << "screen " << screen;
            const std::set<uint16_t> colours(screens.screen(screen).begin(), screens.screen(screen).end());
            // Without this check, a resource that decodes to a single colour would match itself
            // and pass.
            EXPECT_GT(colours.size(), 8u) << "screen " << screen << " shows a picture, not a flat fill";
        }
        // The model lets go of the unit before it is unplugged, and both simulated units leave the
        // bus so that the next row starts without them. The fixture's destructor then finds the
        // model without a device and skips it.
        model->onDeviceRemoved();
        m_bus->unplug(unit->description().path);
        m_bus->unplug(screensUnit->description().path);
    }
}

} // namespace
} // namespace OV::QHL2::SERVER
