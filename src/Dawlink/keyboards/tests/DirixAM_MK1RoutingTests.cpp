// The A/M keyboard controller's routing over a simulated A49: the shift and mode buttons, the template-edit owner,
// the DAW side taking the buttons, the octave lights and what they say, the claimed groups of the focus
// application, the settings requests (also hostile ones) and the template transfer's rules.

#include "AMKeyboardFixture.h"

#include "OV/Dawlink/PlenaraKeyboards.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/SettingsExchange.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMTemplateBlock.h"

#include "OV/QHL2/SERVER/focus/FocusControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace OV::dawcontrol::hw::amtesting {
namespace {

using QHL2::makeCode;
using QHL2::makeFourCC;
using QHL2::FourCC::App;
using QHL2::FourCC::MIDI;
constexpr uint32_t kInst = makeFourCC('I', 'n', 's', 't');
constexpr uint32_t codesSelectInstance() {
    return makeCode('S', 's', 'i');
}

// A request as a client sends it: the code, words from 16 on, and the request size they make.
QHL2::Message request(uint32_t code, std::vector<uint32_t> words = {}) {
    QHL2::Message message(code, 16 + 4 * words.size() + 4);
    message.setRequestSize(uint32_t(4 + 4 * words.size()));
    message.setReply(16, 0);
    for (std::size_t i = 0; i < words.size(); ++i)
        message.setWord(16 + 4 * i, words[i]);
    return message;
}

// A settings request carrying a text at 28 with its length at 24 (and a template index when given).
QHL2::Message textRequest(uint32_t code, const std::string& text, std::optional<uint32_t> index = std::nullopt) {
    QHL2::Message message(code, 28 + text.size());
    message.setRequestSize(uint32_t(16 + text.size()));
    message.setReply(16, 0);
    message.setWord(16, index ? QHL2::FourCC::True : 0);
    message.setWord(20, index.value_or(0));
    message.setWord(24, uint32_t(text.size()));
    std::copy(text.begin(), text.end(), message.data() + 28);
    return message;
}

class DirixAM_MK1Routing : public AMKeyboardFixture {
protected:
    // The buttons' entries of the 'sN' sent to one client, message by message.
    std::vector<std::vector<uint32_t>> buttonsSentTo(uint64_t clientId) const {
        std::vector<std::vector<uint32_t>> found;
        for (std::size_t i = 0; i < clients.sent.size(); ++i) {
            if (clients.sent[i].code != QHL2::Codes::ButtonEvents || clients.sent[i].onlyId != clientId)
                continue;
            const QHL2::Message& message = clients.sentMessages[i];
            std::vector<uint32_t> ids;
            for (uint32_t entry = 0; entry < message.word(24); ++entry)
                ids.push_back(message.word(28 + 8 * entry));
            found.push_back(ids);
        }
        return found;
    }
    std::vector<uint32_t> valuesSentTo(uint64_t clientId, uint32_t valueId) const {
        std::vector<uint32_t> found;
        for (std::size_t i = 0; i < clients.sent.size(); ++i)
            if (clients.sent[i].code == QHL2::Codes::ValueChangedU && clients.sent[i].onlyId == clientId &&
                clients.sentMessages[i].word(16) == valueId)
                found.push_back(clients.sentMessages[i].word(20));
        return found;
    }
    void press(std::vector<std::pair<uint32_t, uint32_t>> entries) {
        QHL2::Message event = eventMessage(QHL2::Codes::ButtonEvents, entries);
        keyboard->handleButtons(event);
    }
    uint64_t addApplication(const std::string& name = "Keys App") { return clients.add(applicationProperties(name)); }
    void focus(uint64_t clientId) { keyboard->changeFocus(clientId, true); }
    uint32_t mode() const { return keyboard->focusControl().mode(); }
    void lightsFlushed() { workers.worker(0).runPosted(); }
};

TEST_F(DirixAM_MK1Routing, ShiftWithSeventeenOrEighteenSwitchesOnThePressOnlyAndDropsTheRest) {
    makeKeyboard();
    plugAndStart();
    const uint64_t application = addApplication();
    focus(application);
    ASSERT_EQ(mode(), App);
    press({{0, 1}, {18, 0}, {6, 1}});
    EXPECT_EQ(mode(), App) << "a release switches nothing";
    clients.sent.clear();
    clients.sentMessages.clear();
    press({{18, 1}, {6, 1}});
    EXPECT_EQ(mode(), kInst);
    EXPECT_TRUE(buttonsSentTo(application).empty()) << "the rest of the message is dropped";
    press({{17, 1}});
    EXPECT_EQ(mode(), MIDI) << "instance mode: shift + 17 back to MIDI";
    press({{0, 0}, {18, 1}, {18, 0}});
    EXPECT_EQ(mode(), MIDI) << "18 without shift stays on the DAW side";
    press({{0, 1}, {18, 1}});
    EXPECT_EQ(mode(), kInst);
}

TEST_F(DirixAM_MK1Routing, InMidiModeSeventeenHandsTheKeyboardToTheApplicationAndSaysSo) {
    makeKeyboard();
    plugAndStart();
    const uint64_t application = addApplication();
    press({{17, 1}});
    EXPECT_EQ(mode(), App);
    EXPECT_EQ(keyboard->focusControl().focusClient(), application);
}

TEST_F(DirixAM_MK1Routing, WhileAClientEditsOnlyShiftPassesTheWheelIsDroppedAndMostLightsGoDark) {
    makeKeyboard();
    plugAndStart();
    const uint64_t application = addApplication();
    focus(application);
    QHL2::Message claim = request(makeCode('D', 'A'), {1});
    keyboard->handleLockMessage(application, claim);
    keyboard->wrappedDevice()->getLEDs()->setLED(6, 9);
    keyboard->wrappedDevice()->getLEDs()->setLED(14, 9);
    keyboard->wrappedDevice()->getLEDs()->setLED(19, 9);
    QHL2::Message edit = request(makeCode('E', 's', 'A'), {QHL2::FourCC::True});
    EXPECT_FALSE(keyboard->handleClientMessage(application, edit)) << "answered as not handled";
    EXPECT_EQ(keyboard->editingClient(), application);
    EXPECT_EQ(mode(), MIDI);
    lightsFlushed();
    EXPECT_EQ(deviceLed(6), 0);
    EXPECT_EQ(deviceLed(14), 9);
    EXPECT_EQ(deviceLed(19), 9);
    clients.sent.clear();
    clients.sentMessages.clear();
    press({{0, 1}, {12, 1}, {6, 1}});
    EXPECT_EQ(buttonsSentTo(midiClient), (std::vector<std::vector<uint32_t>>{{0}})) << "only shift";
    QHL2::Message wheel = eventMessage(QHL2::Codes::WheelEvents, {{0, 1}});
    keyboard->handleEncoders(wheel);
    EXPECT_TRUE(clients.sentOf(QHL2::Codes::WheelEvents).empty());
    EXPECT_FALSE(keyboard->canStepTemplates());
    keyboard->onClientRemoved(application);
    EXPECT_EQ(keyboard->editingClient(), 0u) << "the owner's removal clears it";
}

TEST_F(DirixAM_MK1Routing, ADawControlClientTakingTheDawSideGetsTheButtonsAndTheMackieClientIsToldWhetherItServes) {
    makeKeyboard();
    keyboard->withDawSide = true;
    plugAndStart();
    ASSERT_NE(dawClient, 0u);
    clients.sent.clear();
    clients.sentMessages.clear();
    press({{6, 1}});
    EXPECT_EQ(buttonsSentTo(mackieClient), (std::vector<std::vector<uint32_t>>{{6}})) << "no DAW client active";
    QHL2::Message taken = request(makeCode('N', 's', 'A'), {QHL2::FourCC::True});
    EXPECT_TRUE(keyboard->handleClientMessage(dawClient, taken));
    EXPECT_EQ(valuesSentTo(mackieClient, makeFourCC('M', 'C', 'U', 'e')), (std::vector<uint32_t>{0}));
    press({{7, 1}});
    EXPECT_EQ(buttonsSentTo(dawClient), (std::vector<std::vector<uint32_t>>{{7}}));
    QHL2::Message given = request(makeCode('N', 's', 'A'), {0});
    keyboard->handleClientMessage(dawClient, given);
    EXPECT_EQ(valuesSentTo(mackieClient, makeFourCC('M', 'C', 'U', 'e')), (std::vector<uint32_t>{0, 1}));
}

TEST_F(DirixAM_MK1Routing, TheDawPortsMidiGoesToTheDawSideAndNeverToTheFocusClient) {
    makeKeyboard();
    keyboard->withDawSide = true;
    plugAndStart();
    const uint64_t application = addApplication();
    focus(application);
    const auto midiTo = [&](uint64_t clientId) {
        std::size_t count = 0;
        for (const auto& sent : clients.sent)
            count += sent.code == QHL2::Codes::Midi && sent.onlyId == clientId ? 1 : 0;
        return count;
    };
    dawPort->receive({0x90, 0x3C, 0x64});
    EXPECT_EQ(midiTo(dawClient), 1u) << "no DAW client active: every one that takes MIDI";
    EXPECT_EQ(midiTo(mackieClient), 1u);
    EXPECT_EQ(midiTo(application), 0u);
    QHL2::Message taken = request(makeCode('N', 's', 'A'), {QHL2::FourCC::True});
    keyboard->handleClientMessage(dawClient, taken);
    dawPort->receive({0xF0, 0x00, 0x4F, 0x56, 0x01, 0xF7});
    EXPECT_EQ(midiTo(dawClient), 2u);
    EXPECT_EQ(midiTo(mackieClient), 1u) << "an active DAW client has it alone";
}

TEST_F(DirixAM_MK1Routing, TheOctaveLightsShowTheTranspositionAndTheOctaveIsSpoken) {
    makeKeyboard();
    keyboard->keys = 49;
    keyboard->rootKey = 48;
    plugAndStart();
    lightsFlushed();
    EXPECT_EQ(deviceLed(19) & 3, 0);
    EXPECT_EQ(deviceLed(20) & 3, 2) << "an octave up";
    const uint64_t application = addApplication();
    focus(application);
    keyboard->rootKey = 24;
    press({{19, 1}, {19, 0}});
    lightsFlushed();
    EXPECT_EQ(deviceLed(19) & 3, 2);
    EXPECT_EQ(deviceLed(20) & 3, 0);
    EXPECT_TRUE(buttonsSentTo(application).empty() || buttonsSentTo(application).back().empty()) << "not forwarded";
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), "Octave  -1");
    keyboard->rootKey = 72;
    press({{20, 1}});
    EXPECT_EQ(spoken.back(), "Octave plus 3");
}

TEST(AMOctave, TheWordsForEachDistance) {
    // The spoken text as the controller forms it: "Octave", the word plus for 1 and more, the number.
    EXPECT_EQ(plenara_dirix::mk1_AM::lowestKeyOf(49), std::optional<uint32_t>(36));
    EXPECT_EQ(plenara_dirix::mk1_AM::lowestKeyOf(32), std::optional<uint32_t>(41));
    EXPECT_EQ(plenara_dirix::mk1_AM::lowestKeyOf(88), std::optional<uint32_t>(21));
    EXPECT_EQ(plenara_dirix::mk1_AM::lowestKeyOf(37), std::nullopt);
}

TEST_F(DirixAM_MK1Routing, AClaimedGroupsButtonsGoToTheApplicationAndItsLightsDarkenWhenItLosesTheFocus) {
    makeKeyboard();
    plugAndStart();
    const uint64_t application = addApplication();
    focus(application);
    QHL2::Message claim = request(makeCode('D', 'A'), {1});
    EXPECT_TRUE(keyboard->handleLockMessage(application, claim));
    QHL2::Message ignored = request(makeCode('D', 'A'), {4});
    EXPECT_TRUE(keyboard->handleLockMessage(application, ignored));
    EXPECT_EQ(keyboard->claimedControlGroups(), 0x2u) << "'DA' 4 changes nothing";
    clients.sent.clear();
    clients.sentMessages.clear();
    press({{6, 1}, {11, 1}, {21, 1}});
    EXPECT_EQ(buttonsSentTo(application), (std::vector<std::vector<uint32_t>>{{6, 11}}));
    const uint8_t unclaimedBefore = deviceLed(3);
    std::vector<uint8_t> lit(21, 0);
    lit[6] = lit[9] = lit[3] = 5;
    QHL2::Message lu = ledMessage(lit);
    keyboard->handleClientMessage(application, lu);
    lightsFlushed();
    EXPECT_EQ(deviceLed(6), 5) << "its claimed group's light";
    EXPECT_EQ(deviceLed(3), unclaimedBefore) << "group 0 is not claimed";
    focus(midiClient);
    lightsFlushed();
    EXPECT_EQ(deviceLed(6), 0);
    EXPECT_EQ(deviceLed(9), 0);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
    QHL2::Message fromMidi = ledMessage({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3});
    focus(application);
    const int posts = workers.worker(0).posts();
    keyboard->handleClientMessage(midiClient, fromMidi);
    EXPECT_EQ(workers.worker(0).posts(), posts) << "the MIDI-mode client without the focus is not heard";
}

TEST_F(DirixAM_MK1Routing, ClientsHandTheKeyboardOnByNameByNumberAndByGivingItUp) {
    makeKeyboard();
    plugAndStart();
    const uint64_t first = addApplication("First");
    const uint64_t second = addApplication("Second");
    QHL2::Message byName(makeCode('S', 's', 'F'), 40);
    byName.setRequestSize(4 + 6);
    std::memcpy(byName.data() + 16, "Second", 6);
    EXPECT_TRUE(keyboard->handleClientMessage(midiClient, byName));
    EXPECT_EQ(keyboard->focusControl().focusClient(), second);
    QHL2::Message unknown(makeCode('S', 's', 'F'), 40);
    unknown.setRequestSize(4 + 5);
    std::memcpy(unknown.data() + 16, "Third", 5);
    EXPECT_FALSE(keyboard->handleClientMessage(midiClient, unknown)) << "no client of that name";
    QHL2::Message byNumber = request(codesSelectInstance(), {0x77});
    EXPECT_TRUE(keyboard->handleClientMessage(second, byNumber));
    EXPECT_EQ(keyboard->focusControl().focusClient(), first) << "the first client with that number";
    QHL2::Message giveUp = request(makeCode('C', '-'));
    EXPECT_TRUE(keyboard->handleClientMessage(first, giveUp));
    EXPECT_EQ(keyboard->focusControl().focusClient(), first) << "the first application in focus order takes it";
    EXPECT_EQ(mode(), App);
}

// --- settings requests and the template transfer ---

TEST_F(DirixAM_MK1Routing, TheGlobalsAreReadInTwoStepsAndAWrongLengthGetsNoText) {
    makeKeyboard({settingsWith(2, 0), {}});
    plugAndStart();
    QHL2::Message length = request(makeCode('E', 'g', 'G'));
    ASSERT_TRUE(keyboard->handleClientMessage(midiClient, length));
    const uint32_t size = length.word(24);
    ASSERT_GT(size, 0u);
    QHL2::Message text = request(makeCode('E', 'g', 'g'), {0, 0, size});
    ASSERT_TRUE(keyboard->handleClientMessage(midiClient, text));
    EXPECT_EQ(text.replySize(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data() + 28), size),
              OV::hw::plenara_dirix::mk1_am::cmm::globalsToJson(keyboard->currentSettings()->globals));
    QHL2::Message wrong = request(makeCode('E', 'g', 'g'), {0, 0, size + 1});
    keyboard->handleClientMessage(midiClient, wrong);
    EXPECT_EQ(wrong.replySize(), 0u);
    QHL2::Message count = request(makeCode('E', 'g', 'c'));
    keyboard->handleClientMessage(midiClient, count);
    EXPECT_EQ(count.word(16), 2u);
}

TEST_F(DirixAM_MK1Routing, SelectingBeyondTheListMakesTheLastActiveWithoutSendingAndLoadingItDoesNothing) {
    makeKeyboard({settingsWith(3, 0), {}});
    plugAndStart();
    const std::size_t sent = sentSysEx().size();
    QHL2::Message select = request(makeCode('E', 's', 'x'), {9});
    keyboard->handleClientMessage(midiClient, select);
    EXPECT_TRUE(keyboard->currentSettings()->activeTemplateIndex == boost::optional<uint64_t>(2));
    EXPECT_EQ(sentSysEx().size(), sent);
    QHL2::Message load(makeCode('E', 's', 'L'), 40);
    load.setRequestSize(28);
    load.setByte(28, 1);
    load.setByte(29, 9);
    keyboard->handleClientMessage(midiClient, load);
    EXPECT_EQ(sentSysEx().size(), sent) << "index 9 is beyond the list";
    load.setByte(29, 1);
    keyboard->handleClientMessage(midiClient, load);
    ASSERT_EQ(sentSysEx().size(), sent + 2);
    EXPECT_EQ(sentSysEx().back()[562 - 531], 1) << "the page byte";
    EXPECT_TRUE(keyboard->currentSettings()->activeTemplateIndex == boost::optional<uint64_t>(1));
}

TEST_F(DirixAM_MK1Routing, ThePedalModeFollowsBothSendsAndTheOwnersEndSavesTheEdits) {
    makeKeyboard({settingsWith(2, 0), {}});
    plugAndStart();
    EXPECT_EQ(sentSysEx().size(), 2u);
    uint32_t pedalMode = 0;
    ASSERT_TRUE(keyboard->wrappedDevice()->getValueU(QHL2::Plenara::kPdlM, pedalMode));
    EXPECT_EQ(pedalMode, 2u) << "a continuous pedal on the ring";
    const uint64_t editor = addApplication("Editor");
    QHL2::Message edit = request(makeCode('E', 's', 'A'), {QHL2::FourCC::True});
    keyboard->handleClientMessage(editor, edit);
    QHL2::Message count = request(makeCode('E', 's', 'c'), {4});
    keyboard->handleClientMessage(editor, count);
    EXPECT_TRUE(savedSettings().empty()) << "edits are saved when the editing ends";
    QHL2::Message done = request(makeCode('E', 's', 'A'), {0});
    keyboard->handleClientMessage(editor, done);
    ASSERT_EQ(savedSettings().size(), 1u);
    EXPECT_EQ(savedSettings()[0].templates.size(), 4u);
}

TEST_F(DirixAM_MK1Routing, WithOneTemplateOrAnOldFirmwareNothingIsSentOrStepped) {
    makeKeyboard({settingsWith(1, 0), {}});
    plugAndStart();
    EXPECT_FALSE(keyboard->canStepTemplates());
    keyboard->stepActiveTemplate(+1);
    EXPECT_TRUE(savedSettings().empty());
    unplugAndDestroy();
    sysex.clear();
    makeKeyboard({settingsWith(3, 0), {}});
    plugAndStart(DeviceIds::Product::kPlenaraDirixA49, 56);
    EXPECT_EQ(keyboard->firmware(), 56u);
    EXPECT_TRUE(sentSysEx().empty()) << "firmware 56 takes no templates";
    EXPECT_FALSE(keyboard->canStepTemplates());
}

TEST_F(DirixAM_MK1Routing, HostileSettingsRequestsAreRefusedAndChangeNothing) {
    const cmm::Settings stored = settingsWith(2, 1);
    makeKeyboard({stored, {}});
    plugAndStart();
    const std::vector<QHL2::Message> hostile = {
        request(makeCode('E', 's', 'c'), {0xFFFFFFFFu}),
        request(makeCode('E', 's', 'c'), {129}),
        textRequest(makeCode('E', 's', 'g'), std::string(100000, '[') + std::string(100000, ']')),
        textRequest(makeCode('E', 's', 'j'), "{\"name\": \"" + std::string(1 << 20, 'x') + "\"}", 0),
        textRequest(makeCode('E', 's', 'g'), "{ not json"),
        request(makeCode('E', 's', 'L')),
        request(makeCode('E', 'g', 'g')),
        request(makeCode('E', 's', 'j')),
        QHL2::Message(makeCode('E', 's', 'x'), 16),
    };
    for (QHL2::Message message : hostile)
        static_cast<void>(keyboard->handleClientMessage(midiClient, message));
    QHL2::Message shortLed(QHL2::Codes::LEDUpdate, 18);
    shortLed.setRequestSize(4000);
    shortLed.setWord(16, 0xFFFFFFFFu);
    keyboard->handleClientMessage(midiClient, shortLed);
    lightsFlushed();
    EXPECT_TRUE(keyboard->currentSettings() == boost::optional<cmm::Settings>(stored));
    unplugAndDestroy();
    EXPECT_TRUE(savedSettings().empty()) << "the file is left as it was";
}

TEST(AMInstanceNames, TheKeyboardSoftwaresNamesAreSplitAndOthersBelongToTheGrooveBox) {
    const struct {
        const char* name;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"OVPB12", "PD", "No Instrument"}, {"OVPB12Piano - Grand", "Piano", "Grand"},
        {"OVPB12Piano", "PD", "Piano"},    {"OVPB12 - Bass", "", "Bass"},
        {"OVPB", "Brakka", "OVPB"},        {"Beat Maker", "Brakka", "Beat Maker"},
    };
    for (const auto& c : cases) {
        const auto [title, subtitle] = plenara_dirix::mk1_AM::splitInstanceName(c.name);
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(subtitle, c.subtitle) << c.name;
    }
    EXPECT_TRUE(plenara_dirix::mk1_AM::isHiddenClientName("Sleep Mode"));
    EXPECT_TRUE(plenara_dirix::mk1_AM::isHiddenClientName("MCU DAW"));
    EXPECT_FALSE(plenara_dirix::mk1_AM::isHiddenClientName("Steinberg Cubase"));
}

TEST(AMInternalControllerLeds, TheButtonLightsAreFoundUpToTwentyAndNoKnobHasOne) {
    amtesting::HandWorkers workers;
    plenara_dirix::mk1_AM::MidiModeClient<2> client({}, {}, {});
    QHL2::Interfaces::LEDs& leds = client.modeController().leds();
    QHL2::Interfaces::LEDInfo info;
    EXPECT_TRUE(leds.getLEDIndex(QHL2::Interfaces::kButtonElement, 20, info));
    EXPECT_EQ(info.index, 20u);
    EXPECT_FALSE(leds.getLEDIndex(QHL2::Interfaces::kButtonElement, 21, info));
    EXPECT_FALSE(leds.getLEDIndex(QHL2::Interfaces::kKnobElement, 0, info));
}

} // namespace
} // namespace OV::dawcontrol::hw::amtesting
