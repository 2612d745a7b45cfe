// The deck families (S2, S4) and the section families (S2 MK2, S4 MK2, S5, S8) of the DJ controllers: the default
// control of each section, the linked controls, the page rule, and the device settings as the recording test server
// receives them.

#include "SelectionTestSupport.h"

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;
using QHL2::makeFourCC;

namespace {

using Ids = std::vector<std::string>;

constexpr uint32_t code(const char (&text)[5]) {
    return makeFourCC(text[0], text[1], text[2], text[3]);
}

// A four-character code as its text.
std::string text(uint32_t fourCC) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((fourCC >> shift) & 0xFF);
        out += c >= 0x20 && c < 0x7F ? c : '.';
    }
    return out;
}

template <class F>
using InstanceOf = ISingleControllerInstanceModel<F, typename F::ControllerType, typename F::MapHandlerType>;

struct DeckFamily {
    const char* name;
    std::function<std::unique_ptr<Model>()> makeInstance;
    std::function<std::unique_ptr<Model>()> makeFamily;
    std::array<std::string, 3> defaults;
    std::vector<Ids> links; // group, linked[, second linked], in registration order
    bool pagesOnDecks;      // page set 0 in sections 0 and 2; else never
    std::set<uint32_t> deviceProperties;
};

template <class F>
DeckFamily family(const char* name, std::array<std::string, 3> defaults, std::vector<Ids> links, bool pagesOnDecks,
                  std::set<uint32_t> deviceProperties) {
    return {name,
            [] { return std::make_unique<InstanceOf<F>>(0); },
            [] { return std::make_unique<F>(); },
            std::move(defaults),
            std::move(links),
            pagesOnDecks,
            std::move(deviceProperties)};
}

// The S8's right side repeats its left side's links.
std::vector<Ids> s8Links() {
    const std::vector<Ids> left = {
        {"KnbFx1KnobLeft", "CapFx1KnobLeft"},
        {"KnbFx2KnobLeft", "CapFx2KnobLeft"},
        {"KnbFx3KnobLeft", "CapFx3KnobLeft"},
        {"KnbFx4KnobLeft", "CapFx4KnobLeft"},
        {"EncBrowseKnobLeft", "BtnBrowseKnobLeft", "CapBrowseKnobLeft"},
        {"EncLoopKnobLeft", "BtnLoopKnobLeft", "CapLoopKnobLeft"},
        {"EndKnob1Left", "CapKnob1Left"},
        {"EndKnob2Left", "CapKnob2Left"},
        {"EndKnob3Left", "CapKnob3Left"},
        {"EndKnob4Left", "CapKnob4Left"},
        {"FadFader1Left", "CapFader1Left"},
        {"FadFader2Left", "CapFader2Left"},
        {"FadFader3Left", "CapFader3Left"},
        {"FadFader4Left", "CapFader4Left"},
        {"TstTouchstripLeft", "BtnTouchstripLeft"},
    };
    std::vector<Ids> all = left;
    all.push_back({"EncTempoMixer", "BtnTempoMixer"});
    for (Ids row : left) {
        for (std::string& name : row)
            name.replace(name.find("Left"), 4, "Right");
        all.push_back(row);
    }
    return all;
}

const std::vector<DeckFamily>& deckFamilies() {
    const std::set<uint32_t> common = {code("LED0"), code("LED1"), code("StMM")};
    auto with = [&common](std::initializer_list<uint32_t> more) {
        std::set<uint32_t> all = common;
        all.insert(more);
        return all;
    };
    static const std::vector<DeckFamily> table = {
        family<SpindraDirixS2ModelBase>("S2", {"FX1D/W", "GainT_A", "FX2D/W"},
                                        {{"BrowseT", "BrowseP"},
                                         {"GainT_A", "GainP_A"},
                                         {"GainT_B", "GainP_B"},
                                         {"JogTurn_A", "JogPush_A"},
                                         {"JogTurn_B", "JogPush_B"},
                                         {"LoopMT_A", "LoopMP_A"},
                                         {"LoopMT_B", "LoopMP_B"},
                                         {"LoopST_A", "LoopSP_A"},
                                         {"LoopST_B", "LoopSP_B"}},
                                        false, {}),
        family<SpindraDirixS4ModelBase>("S4", {"FX1D/W", "GainT_C", "FX2D/W"},
                                        {{"TempoT", "TempoP"},
                                         {"GainT_A", "GainP_A"},
                                         {"GainT_B", "GainP_B"},
                                         {"GainT_C", "GainP_C"},
                                         {"GainT_D", "GainP_D"},
                                         {"JogTurn_AC", "JogPush_AC"},
                                         {"JogTurn_BD", "JogPush_BD"},
                                         {"LoopMT_AC", "LoopMP_AC"},
                                         {"LoopMT_BD", "LoopMP_BD"},
                                         {"LoopST_AC", "LoopSP_AC"},
                                         {"LoopST_BD", "LoopSP_BD"}},
                                        true, {}),
        family<SpindraDirixS2MK2ModelBase>("S2MK2", {"PotiFx1Dw", "PotiVolume", "PotiFx2Dw"},
                                           {{"JogwheelJogturnA", "ButtonJogpushA"},
                                            {"DialLoopmtA", "ButtonLoopmpA"},
                                            {"DialLoopstA", "ButtonLoopspA"},
                                            {"DialGaintA", "ButtonGainpA"},
                                            {"DialBrowset", "ButtonBrowsep"},
                                            {"DialGaintB", "ButtonGainpB"},
                                            {"JogwheelJogturnB", "ButtonJogpushB"},
                                            {"DialLoopmtB", "ButtonLoopmpB"},
                                            {"DialLoopstB", "ButtonLoopspB"}},
                                           true, common),
        family<SpindraDirixS4MK2ModelBase>("S4MK2", {"PotiFx1dw", "ButtonMbrowse", "PotiFx2dw"},
                                           {{"DialLoopmtAc", "ButtonLoopmpAc"},
                                            {"DialLoopstAc", "ButtonLoopspAc"},
                                            {"DialGaintC", "ButtonGainpC"},
                                            {"DialGaintA", "ButtonGainpA"},
                                            {"DialTempot", "ButtonTempop"},
                                            {"DialGaintB", "ButtonGainpB"},
                                            {"DialGaintD", "ButtonGainpD"},
                                            {"DialLoopmtBd", "ButtonLoopmpBd"},
                                            {"DialLoopstBd", "ButtonLoopspBd"},
                                            {"JogwheelJogturnAc", "ButtonJogpushAc"},
                                            {"JogwheelJogturnBd", "ButtonJogpushBd"}},
                                           true, with({code("FSM1")})),
        family<SpindraDirixS5ModelBase>("S5", {"KnbFX1Left", "KnbGainC", "KnbFX1Right"},
                                        {{"KnbFX1Left", "CapFX1Left"},
                                         {"KnbFX2Left", "CapFX2Left"},
                                         {"KnbFX3Left", "CapFX3Left"},
                                         {"KnbFX4Left", "CapFX4Left"},
                                         {"EncBrowseLeft", "PshBrowseLeft", "CapBrowseLeft"},
                                         {"EncLoopLeft", "PshLoopLeft", "CapLoopLeft"},
                                         {"EncTempo", "PshTempo"},
                                         {"TstTSLeft", "BtnTSLeft"},
                                         {"KnbFX1Right", "CapFX1Right"},
                                         {"KnbFX2Right", "CapFX2Right"},
                                         {"KnbFX3Right", "CapFX3Right"},
                                         {"KnbFX4Right", "CapFX4Right"},
                                         {"EncBrowseRight", "PshBrowseRight", "CapBrowseRight"},
                                         {"EncLoopRight", "PshLoopRight", "CapLoopRight"},
                                         {"TstTSRight", "BtnTSRight"}},
                                        true, with({code("DisB")})),
        family<SpindraDirixS8ModelBase>("S8", {"BtnSelectButtonLeft", "KnbGainCMixer", "BtnSelectButtonRight"},
                                        s8Links(), true,
                                        with({code("DisB"), code("ET0l"), code("ET0r"), code("FT0l"), code("FT0r"),
                                              code("NT0l"), code("NT0r"), code("PT0l"), code("PT0r")})),
    };
    return table;
}

std::vector<Ids> selectionsOfAllSections(const Model& model) {
    std::vector<Ids> sections;
    for (const SelectionList& list : model.currentSelection) {
        Ids ids;
        for (const SelectionEntry& entry : list)
            ids.push_back(entry.actions[0].id);
        sections.push_back(ids);
    }
    return sections;
}

std::vector<Ids> defaultsOf(const DeckFamily& f) {
    return {{f.defaults[0]}, {f.defaults[1]}, {f.defaults[2]}};
}

// The editor's attach of an instance model: its links, then its map handler.
void attachToEditor(Model& instance) {
    ASSERT_TRUE(instance.initLinkedControls());
    instance.attachMapHandler();
}

const std::vector<std::function<std::vector<Ids>()>>& linkRecorders() {
    static const std::vector<std::function<std::vector<Ids>()>> recorders = {
        registeredLinks<SpindraDirixS2ModelBase>,    registeredLinks<SpindraDirixS4ModelBase>,
        registeredLinks<SpindraDirixS2MK2ModelBase>, registeredLinks<SpindraDirixS4MK2ModelBase>,
        registeredLinks<SpindraDirixS5ModelBase>,    registeredLinks<SpindraDirixS8ModelBase>,
    };
    return recorders;
}

TEST(DeckFamilies, AttachingTheMapHandlerSelectsTheDefaultControlOfEachSectionAndAnEmptiedSectionSelectsThemAgain) {
    for (const DeckFamily& f : deckFamilies()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<Model> instance = f.makeInstance();
        ASSERT_NO_FATAL_FAILURE(attachToEditor(*instance));
        EXPECT_EQ(selectionsOfAllSections(*instance), defaultsOf(f));
        for (uint32_t section = 0; section < 3; ++section)
            EXPECT_EQ(instance->currentEntryIndex[section], 0) << "section " << section;

        // Another control in section 0, then the last control of section 1 removed: every section starts over.
        const std::string other = f.links.front().front();
        instance->selectControlInSection(0, other);
        ASSERT_EQ(selectionsOfAllSections(*instance)[0], Ids{other});
        instance->setCurrentSection(1);
        ASSERT_TRUE(instance->removeFromSelection(f.defaults[1]));
        EXPECT_EQ(selectionsOfAllSections(*instance), defaultsOf(f));
        instance->shutdown();
    }
}

TEST(DeckFamilies, EachFamilyLinksItsTurnControlsInTableOrder) {
    ASSERT_EQ(linkRecorders().size(), deckFamilies().size());
    for (size_t i = 0; i < deckFamilies().size(); ++i) {
        const DeckFamily& f = deckFamilies()[i];
        SCOPED_TRACE(f.name);
        const std::vector<Ids> rows = linkRecorders()[i]();
        EXPECT_EQ(rows, f.links);
        std::unique_ptr<Model> model = f.makeFamily();
        ASSERT_TRUE(model->initLinkedControls());
        EXPECT_EQ(model->linkedControls.size(), f.links.size()) << "one group per link";
        model->shutdown();
        EXPECT_TRUE(model->linkedControls.empty()) << "shutting down clears the links";
    }
}

TEST(DeckFamilies, TheInspectorFindsAPushAndATouchThroughTheirTurnControl) {
    SpindraDirixS2ModelBase s2;
    ASSERT_TRUE(s2.initLinkedControls());
    std::string group = "untouched";
    EXPECT_EQ(s2.findLinkedGroup("JogPush_A", group), 1);
    EXPECT_EQ(group, "JogTurn_A");
    group = "untouched";
    EXPECT_EQ(s2.findLinkedGroup("JogTurn_A", group), 0) << "a group belongs to no group";
    EXPECT_EQ(group, "untouched");
    std::vector<QHL2::Assignment> linked;
    ASSERT_TRUE(s2.getLinkedAssignments("JogTurn_A", linked));
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].id, "JogPush_A");

    SpindraDirixS5ModelBase s5;
    ASSERT_TRUE(s5.initLinkedControls());
    EXPECT_EQ(s5.findLinkedGroup("CapBrowseLeft", group), 2);
    EXPECT_EQ(group, "EncBrowseLeft");
    linked.clear();
    ASSERT_TRUE(s5.getLinkedAssignments("EncBrowseLeft", linked));
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0].id, "PshBrowseLeft");
    EXPECT_EQ(linked[1].id, "CapBrowseLeft");

    // Selecting the encoder hands the inspector its push and its touch as the actions 1 and 2.
    s5.selectControl("EncBrowseLeft");
    ASSERT_EQ(s5.currentSelection[0].size(), 1u);
    const SelectionEntry& entry = s5.currentSelection[0].front();
    EXPECT_EQ(entry.actions[1].id, "PshBrowseLeft");
    EXPECT_EQ(entry.actions[2].id, "CapBrowseLeft");
}

TEST(DeckFamilies, PagesAreEditedOnTheDecksOnlyAndNeverOnTheS2) {
    for (const DeckFamily& f : deckFamilies()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<Model> model = f.makeFamily();
        for (uint32_t section = 0; section < 3; ++section) {
            model->setCurrentSection(section);
            ASSERT_EQ(model->getCurrentSection(), section);
            for (uint32_t pageSet : {0u, 1u}) {
                const bool expected = f.pagesOnDecks && pageSet == 0 && section != 1;
                EXPECT_EQ(model->isPageSetEnabled(pageSet), expected)
                    << "section " << section << " page set " << pageSet;
            }
        }
    }
}

TEST(DeckFamilies, OnlyTheSectionFamiliesTableKeysAreDeviceProperties) {
    std::set<uint32_t> candidates = {code("FSMd"), code("DisC"), code("Keys"), code("ET0t"), 0u};
    for (const DeckFamily& f : deckFamilies())
        candidates.insert(f.deviceProperties.begin(), f.deviceProperties.end());
    for (const DeckFamily& f : deckFamilies()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<Model> model = f.makeFamily();
        std::set<uint32_t> supported;
        for (uint32_t key : candidates)
            if (model->hasDeviceProperty(key))
                supported.insert(key);
        EXPECT_EQ(supported, f.deviceProperties);
    }
}

// ---- device settings as the recording test server receives them ----

struct Frame {
    uint32_t code;
    uint32_t subject;
    uint32_t value;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& frame) {
    return out << text(frame.code) << "(" << text(frame.subject) << ", " << text(frame.value) << " = " << frame.value
               << ")";
}

// The device-setting requests of a proxy: values, start mode and screen brightness.
bool isSettingRequest(uint32_t requestCode) {
    return requestCode == Codes::SetValueU || requestCode == Codes::GetValueU || requestCode == Codes::SetStartMode ||
           requestCode == Codes::GetStartMode || requestCode == Codes::GetDisplayBrightness ||
           requestCode == Codes::SetDisplayBrightness || requestCode == Codes::SetUnitNumber;
}

class DeckFamilySettings : public ::testing::Test {
protected:
    static constexpr uint32_t kScreenBrightness = 55;
    static constexpr uint32_t kBarrier = makeFourCC('S', 'y', 'n', 'c');

    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        server.setRequestHandler([](QHL2::Message& message) {
            if (message.code() == Codes::GetStartMode) {
                message.setWord(20, FourCC::MIDI);
                message.setReply(20, 4);
                return true;
            }
            if (message.code() == Codes::GetDisplayBrightness && message.word(16) == 0) {
                message.setWord(20, kScreenBrightness);
                message.setReply(20, 4);
                return true;
            }
            return false;
        });
        ASSERT_TRUE(server.start());
    }

    // A model of the family with a proxy of its own attached to the server and reporting the device on.
    template <class F> std::unique_ptr<F> attached() {
        auto model = std::make_unique<F>();
        auto proxy = std::make_unique<typename F::ControllerType>();
        EXPECT_TRUE(proxy->attach(std::string(F::kDisplayName) + " #1", FourCC::EditorApplication, FourCC::MidiClient,
                                  &model->getMapHandler()));
        EXPECT_TRUE(waitUntil([&] { return model->getMapHandler().getDeviceState(); }));
        model->setController(std::move(proxy));
        return model;
    }

    // Writes are sent without waiting for the service: a read on the same connection returns once the service has
    // taken every request sent before it.
    static void settle(Model& model) {
        uint32_t ignored = 0;
        ASSERT_NE(model.getController(), nullptr);
        ASSERT_TRUE(model.getController()->getValueU(kBarrier, ignored));
    }

    // The setting requests the server received since the mark, in order, once the model's connection settled.
    std::vector<Frame> framesSince(size_t mark, Model& model) const {
        settle(model);
        std::vector<Frame> frames;
        const auto received = server.received();
        for (size_t i = mark; i < received.size(); ++i) {
            const QHL2::Message record = received[i].record();
            if (isSettingRequest(received[i].code()) && record.word(16) != kBarrier)
                frames.push_back({received[i].code(), record.word(16), record.word(20)});
        }
        return frames;
    }
    size_t mark() const { return server.received().size(); }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
};

Frame setValue(const char (&key)[5], uint32_t value) {
    return {Codes::SetValueU, code(key), value};
}
Frame getValue(const char (&key)[5]) {
    return {Codes::GetValueU, code(key), 0};
}

TEST_F(DeckFamilySettings, WritesReachTheUnitAsTheFamilyRoutesThem) {
    auto s2mk2 = attached<SpindraDirixS2MK2ModelBase>();
    auto s4mk2 = attached<SpindraDirixS4MK2ModelBase>();
    auto s5 = attached<SpindraDirixS5ModelBase>();
    auto s8 = attached<SpindraDirixS8ModelBase>();
    const uint32_t s5Product = s5->getProductId();
    struct Case {
        const char* name;
        Model* model;
        PropertyRecord property;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {"off-state brightness", s2mk2.get(), PropertyRecord::ofUnsigned(code("LED0"), 7), {setValue("LED0", 7)}},
        {"on-state brightness", s8.get(), PropertyRecord::ofUnsigned(code("LED1"), 70), {setValue("LED1", 70)}},
        {"start in MIDI mode",
         s5.get(),
         PropertyRecord::ofUnsigned(code("StMM"), 2),
         {{Codes::SetStartMode, s5Product, FourCC::MIDI}}},
        {"start in application mode",
         s5.get(),
         PropertyRecord::ofUnsigned(code("StMM"), 0),
         {{Codes::SetStartMode, s5Product, FourCC::App}}},
        {"footswitch mode", s4mk2.get(), PropertyRecord::ofUnsigned(code("FSM1"), 1), {setValue("FSMd", 1)}},
        {"display brightness", s5.get(), PropertyRecord::ofUnsigned(code("DisB"), 60), {setValue("DisB", 60)}},
        {"a pair by its right code",
         s8.get(),
         PropertyRecord::ofUnsigned(code("ET0r"), 40),
         {setValue("ET0l", 40), setValue("ET0r", 40)}},
        {"a pair by its left code",
         s8.get(),
         PropertyRecord::ofUnsigned(code("PT0l"), 3),
         {setValue("PT0l", 3), setValue("PT0r", 3)}},
        {"a float record's bits as they are",
         s8.get(),
         PropertyRecord::ofFloat(code("LED0"), 1.0f),
         {setValue("LED0", 0x3F800000u)}},
        {"display brightness on a family without screens",
         s2mk2.get(),
         PropertyRecord::ofUnsigned(code("DisB"), 60),
         {}},
        {"footswitch mode on another family", s8.get(), PropertyRecord::ofUnsigned(code("FSM1"), 1), {}},
        {"a pair code on another family", s5.get(), PropertyRecord::ofUnsigned(code("ET0l"), 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = mark();
        c.model->setDeviceProperty(c.property);
        EXPECT_EQ(framesSince(before, *c.model), c.frames);
    }
    // The integer setter of the preference rows writes the same way.
    const size_t before = mark();
    s4mk2->setIntDeviceProperty(code("LED1"), 9);
    EXPECT_EQ(framesSince(before, *s4mk2), std::vector<Frame>{setValue("LED1", 9)});
}

TEST_F(DeckFamilySettings, APairWrittenFromTheEditorIsReportedToTheMapHandlerAfterBothCopiesButAUnitReportIsNot) {
    auto s8 = attached<SpindraDirixS8ModelBase>();
    std::vector<std::pair<PropertyRecord, std::vector<Frame>>> reports;
    size_t before = mark();
    s8->getMapHandler().setPropertyChangedCallback(
        [&](const QHL2::TemplateProperty& property) { reports.emplace_back(property, framesSince(before, *s8)); });

    s8->setDeviceProperty(PropertyRecord::ofUnsigned(code("ET0r"), 40));
    // The first report is the model's; the handler's screen thread then reports the touch level it keeps (0 to 2).
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].first.key, code("ET0l"));
    EXPECT_EQ(reports[0].first.value, 40u);
    EXPECT_EQ(reports[0].second, (std::vector<Frame>{setValue("ET0l", 40), setValue("ET0r", 40)}))
        << "reported once both copies were sent";

    // The application hands the unit's own reports back through updateDeviceProperty: the copies are kept equal, and
    // the value is not reported again (which would hand it back once more, and so on at every tick).
    reports.clear();
    before = mark();
    s8->updateDeviceProperty(PropertyRecord::ofUnsigned(code("NT0l"), 12));
    EXPECT_EQ(framesSince(before, *s8), (std::vector<Frame>{setValue("NT0l", 12), setValue("NT0r", 12)}));
    before = mark();
    s8->updateDeviceProperty(PropertyRecord::ofUnsigned(code("LED1"), 5));
    s8->updateDeviceProperty(PropertyRecord::ofUnsigned(code("FSM1"), 5));
    EXPECT_EQ(framesSince(before, *s8), std::vector<Frame>{setValue("LED1", 5)});
    EXPECT_TRUE(reports.empty());
    s8->getMapHandler().setPropertyChangedCallback({});
}

TEST_F(DeckFamilySettings, ReadsFillIntegerRecordsFromTheUnit) {
    auto s4mk2 = attached<SpindraDirixS4MK2ModelBase>();
    auto s8 = attached<SpindraDirixS8ModelBase>();
    const uint32_t s8Product = s8->getProductId();
    constexpr uint32_t kUntouched = 0xC0FFEEu;
    struct Case {
        const char* name;
        Model* model;
        uint32_t key;
        uint32_t type;
        bool answer;
        uint32_t value;
        std::vector<Frame> frames;
    };
    // The test server answers a device value with its code + 1.
    const std::vector<Case> cases = {
        {"on-state brightness", s8.get(), code("LED1"), 1, true, code("LED1") + 1, {getValue("LED1")}},
        {"footswitch mode", s4mk2.get(), code("FSM1"), 1, true, code("FSMd") + 1, {getValue("FSMd")}},
        {"a pair's right code reads the left", s8.get(), code("ET0r"), 1, true, code("ET0l") + 1, {getValue("ET0l")}},
        {"start mode", s8.get(), code("StMM"), 1, true, 1, {{Codes::GetStartMode, s8Product, 0}}},
        {"display brightness",
         s8.get(),
         code("DisB"),
         1,
         true,
         kScreenBrightness,
         {{Codes::GetDisplayBrightness, 0, 0}}},
        {"a float record is not filled", s8.get(), code("LED0"), 2, true, kUntouched, {getValue("LED0")}},
        {"an unknown code", s8.get(), code("FSM1"), 1, false, kUntouched, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = mark();
        PropertyRecord property{kUntouched, c.key, c.type, 0};
        EXPECT_EQ(c.model->getDeviceProperty(property), c.answer);
        EXPECT_EQ(property.value, c.value);
        EXPECT_EQ(property.key, c.key);
        EXPECT_EQ(framesSince(before, *c.model), c.frames);
    }
}

// A proxy that reaches no service, and no proxy at all, read as unanswered requests: each code's preset, shown.
TEST(DeckFamilySettingsUnanswered, ReadsAnswerThePresetsAndWritesSendNothingWithoutAProxy) {
    SpindraDirixS8ModelBase s8;
    SpindraDirixS4MK2ModelBase s4mk2;
    struct Case {
        Model* model;
        uint32_t key;
        uint32_t preset;
    };
    const std::vector<Case> cases = {{&s8, code("LED1"), 0},   {&s8, code("PT0r"), 1}, {&s8, code("ET0l"), 1},
                                     {&s8, code("StMM"), 0},   {&s8, code("DisB"), 0}, {&s4mk2, code("FSM1"), 0},
                                     {&s4mk2, code("LED0"), 0}};
    for (bool released : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(text(c.key) + (released ? " without a proxy" : " unattached"));
            PropertyRecord property = PropertyRecord::ofUnsigned(c.key, 777);
            EXPECT_TRUE(c.model->getDeviceProperty(property));
            EXPECT_EQ(property.value, c.preset);
        }
        s8.releaseController();
        s4mk2.releaseController();
    }
    std::vector<PropertyRecord> reports;
    s8.getMapHandler().setPropertyChangedCallback([&](const QHL2::TemplateProperty& p) { reports.push_back(p); });
    s8.setDeviceProperty(PropertyRecord::ofUnsigned(code("ET0l"), 4)); // nothing to send and nothing to report
    EXPECT_TRUE(reports.empty());
    s8.getMapHandler().setPropertyChangedCallback({});
}

TEST_F(DeckFamilySettings, TheDeckFamiliesSettersSendTheirSettingsAndNothingOnceTheProxyIsReleased) {
    auto s2 = attached<SpindraDirixS2ModelBase>();
    auto s4 = attached<SpindraDirixS4ModelBase>();
    const uint32_t s2Product = s2->getProductId();
    const uint32_t s4Product = s4->getProductId();
    size_t before = mark();
    s2->setOnStateBrightness(70);
    s2->setOffStateBrightness(3);
    s2->setStartInMidiMode(0);
    EXPECT_EQ(
        framesSince(before, *s2),
        (std::vector<Frame>{setValue("LED1", 70), setValue("LED0", 3), {Codes::SetStartMode, s2Product, FourCC::App}}));
    before = mark();
    s4->setStartInMidiMode(-1);
    s4->setOffStateBrightness(0);
    EXPECT_EQ(framesSince(before, *s4),
              (std::vector<Frame>{{Codes::SetStartMode, s4Product, FourCC::MIDI}, setValue("LED0", 0)}));

    s2->releaseController();
    before = mark();
    s2->setOnStateBrightness(70);
    s2->setStartInMidiMode(1);
    s4->releaseController();
    s4->setOffStateBrightness(1);
    EXPECT_EQ(mark(), before) << "no proxy is left to send them";
}

} // namespace

namespace {

// The D2: one unit of two, with a screen, a unit number and four settings of its own that its map handler follows.
TEST_F(DeckFamilySettings, TheD2sNinePropertiesReachTheUnitAndItsOwnSettingsAreReportedAfterTheWrite) {
    auto d2 = attached<SpindraDirixD2ModelBase>();
    const uint32_t product = d2->getProductId();
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    d2->getMapHandler().setPropertyChangedCallback(
        [&](const QHL2::TemplateProperty& property) { reports.emplace_back(property.key, property.value); });
    struct Case {
        PropertyRecord property;
        std::vector<Frame> frames;
        bool reported;
    };
    const std::vector<Case> cases = {
        {PropertyRecord::ofUnsigned(code("DisB"), 60), {{Codes::SetDisplayBrightness, 0, 60}}, false},
        {PropertyRecord::ofUnsigned(code("LED0"), 30), {setValue("LED0", 30)}, false},
        {PropertyRecord::ofUnsigned(code("LED1"), 80), {setValue("LED1", 80)}, false},
        {PropertyRecord::ofUnsigned(code("InID"), 0x101), {{Codes::SetUnitNumber, 1, 0}}, false},
        {PropertyRecord::ofUnsigned(code("StMM"), 1), {{Codes::SetStartMode, product, FourCC::MIDI}}, false},
        {PropertyRecord::ofUnsigned(code("StMM"), 0), {{Codes::SetStartMode, product, FourCC::App}}, false},
        {PropertyRecord::ofUnsigned(code("ET0t"), 2), {setValue("ET0t", 2)}, true},
        {PropertyRecord::ofUnsigned(code("FT0t"), 0), {setValue("FT0t", 0)}, true},
        {PropertyRecord::ofUnsigned(code("NT0t"), 1), {setValue("NT0t", 1)}, true},
        {PropertyRecord::ofUnsigned(code("PT0t"), 2), {setValue("PT0t", 2)}, true},
        {PropertyRecord::ofUnsigned(code("ET0l"), 2), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.property.key));
        reports.clear();
        const size_t before = mark();
        d2->setDeviceProperty(c.property);
        EXPECT_EQ(framesSince(before, *d2), c.frames);
        EXPECT_EQ(d2->hasDeviceProperty(c.property.key), !c.frames.empty());
        if (c.reported) {
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.front(), std::make_pair(c.property.key, c.property.value));
        }
    }

    // The screen slider: 1 plus 99 times the fraction, at least 1, sent to screen 0 and reported as 'DisB'.
    for (const auto& [fraction, value] : {std::pair{0.0f, 1u}, {0.5f, 50u}, {1.0f, 100u}, {-3.0f, 1u}}) {
        SCOPED_TRACE(fraction);
        reports.clear();
        const size_t before = mark();
        d2->setDisplayBrightness(fraction);
        EXPECT_EQ(framesSince(before, *d2), (std::vector<Frame>{{Codes::SetDisplayBrightness, 0, value}}));
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), std::make_pair(code("DisB"), value));
    }
    d2->getMapHandler().setPropertyChangedCallback({});
}

// The F1: a unit number, the LED brightness of both states and the start mode.
TEST_F(DeckFamilySettings, TheF1sFourPropertiesReachTheUnitAndOthersAreNotTheF1s) {
    auto f1 = attached<SpindraDirixF1ModelBase>();
    const uint32_t product = f1->getProductId();
    struct Case {
        PropertyRecord property;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {PropertyRecord::ofUnsigned(code("InID"), 3), {{Codes::SetUnitNumber, 3, 0}}},
        {PropertyRecord::ofUnsigned(code("LED0"), 20), {setValue("LED0", 20)}},
        {PropertyRecord::ofUnsigned(code("LED1"), 90), {setValue("LED1", 90)}},
        {PropertyRecord::ofUnsigned(code("StMM"), 1), {{Codes::SetStartMode, product, FourCC::MIDI}}},
        {PropertyRecord::ofUnsigned(code("DisB"), 50), {}},
        {PropertyRecord::ofUnsigned(code("ET0t"), 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.property.key));
        const size_t before = mark();
        f1->setDeviceProperty(c.property);
        EXPECT_EQ(framesSince(before, *f1), c.frames);
        EXPECT_EQ(f1->hasDeviceProperty(c.property.key), !c.frames.empty());
        PropertyRecord read = PropertyRecord::ofUnsigned(c.property.key, 777);
        EXPECT_EQ(f1->getDeviceProperty(read), !c.frames.empty());
    }
}

// The X1 and the X1 MK2: the F1's four properties, the unit number cut to its low byte and the start mode on for any
// value but 0; a read fills integer records only.
TEST_F(DeckFamilySettings, TheX1sAndTheX1MK2sFourPropertiesReachTheUnit) {
    const auto expectFourProperties = [this](auto& x1) {
        const uint32_t product = x1.getProductId();
        struct Case {
            PropertyRecord property;
            std::vector<Frame> frames;
        };
        const std::vector<Case> cases = {
            {PropertyRecord::ofUnsigned(code("InID"), 260), {{Codes::SetUnitNumber, 4, 0}}},
            {PropertyRecord::ofUnsigned(code("LED0"), 20), {setValue("LED0", 20)}},
            {PropertyRecord::ofUnsigned(code("LED1"), 90), {setValue("LED1", 90)}},
            {PropertyRecord::ofUnsigned(code("StMM"), 7), {{Codes::SetStartMode, product, FourCC::MIDI}}},
            {PropertyRecord::ofUnsigned(code("StMM"), 0), {{Codes::SetStartMode, product, FourCC::App}}},
            {PropertyRecord::ofUnsigned(code("DisB"), 50), {}},
            {PropertyRecord::ofUnsigned(code("ET0t"), 1), {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(text(c.property.key) + " " + std::to_string(c.property.value));
            const size_t before = mark();
            x1.setDeviceProperty(c.property);
            EXPECT_EQ(framesSince(before, x1), c.frames);
            EXPECT_EQ(x1.hasDeviceProperty(c.property.key), !c.frames.empty());
        }
        // An integer record takes the unit's answer (the server answers the start mode with MIDI, the unit number
        // not at all).
        for (const uint32_t key : {code("InID"), code("LED0"), code("LED1"), code("StMM")}) {
            SCOPED_TRACE(text(key));
            PropertyRecord integer = PropertyRecord::ofUnsigned(key, 777);
            EXPECT_TRUE(x1.getDeviceProperty(integer));
            EXPECT_NE(integer.value, 777u);
            if (key == code("StMM") || key == code("InID")) {
                EXPECT_EQ(integer.value, key == code("StMM") ? 1u : 0u);
            }
            PropertyRecord untyped = PropertyRecord::ofUnsigned(key, 777);
            untyped.type = 0;
            EXPECT_TRUE(x1.getDeviceProperty(untyped)) << "a handled code answers whatever the type";
            EXPECT_EQ(untyped.value, 777u) << "and leaves the value";
        }
        PropertyRecord other = PropertyRecord::ofUnsigned(code("DisB"), 777);
        EXPECT_FALSE(x1.getDeviceProperty(other));
        EXPECT_EQ(other.value, 777u);
    };
    {
        SCOPED_TRACE("X1");
        expectFourProperties(*attached<SpindraDirixX1ModelBase>());
    }
    {
        SCOPED_TRACE("X1 MK2");
        expectFourProperties(*attached<SpindraDirixX1MK2Model>());
    }
}

TEST(D2SettingsUnanswered, EachOfTheNineCodesReadsItsStartValueAndOthersAreNotTheD2s) {
    SpindraDirixD2ModelBase d2;
    for (const auto& [key, start] : std::initializer_list<std::pair<uint32_t, uint32_t>>{{code("DisB"), 0},
                                                                                         {code("LED0"), 0},
                                                                                         {code("LED1"), 0},
                                                                                         {code("InID"), 0},
                                                                                         {code("StMM"), 0},
                                                                                         {code("ET0t"), 1},
                                                                                         {code("FT0t"), 1},
                                                                                         {code("NT0t"), 1},
                                                                                         {code("PT0t"), 1}}) {
        SCOPED_TRACE(text(key));
        PropertyRecord property = PropertyRecord::ofUnsigned(key, 777);
        EXPECT_TRUE(d2.getDeviceProperty(property));
        EXPECT_EQ(property.value, start);
        EXPECT_TRUE(d2.hasDeviceProperty(key));
    }
    PropertyRecord other = PropertyRecord::ofUnsigned(code("FSM1"), 777);
    EXPECT_FALSE(d2.getDeviceProperty(other));
    EXPECT_EQ(other.value, 777u);
    EXPECT_FALSE(d2.hasDeviceProperty(code("ET0l")));
}

} // namespace

namespace {

// The mixers: the default control, also whenever the selection empties; the Z2's three encoder links; the Z1's three
// device properties and the Z2's brightness setters as the unit receives them.
TEST(MixerFamilies, EachMixerSelectsItsDefaultControlOnAttachingAndWhenTheSelectionEmpties) {
    struct Case {
        std::unique_ptr<Model> instance;
        std::string defaultControl;
        std::string other;
    };
    Case cases[] = {
        {std::make_unique<InstanceOf<SpindraDirixZ1ModelBase>>(0), "PotiGain1", "PotiXfader"},
        {std::make_unique<InstanceOf<SpindraDirixZ2ModelBase>>(0), "Browse", "FaderBD"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.defaultControl);
        Model& model = *c.instance;
        ASSERT_NO_FATAL_FAILURE(attachToEditor(model));
        EXPECT_EQ(selectionsOfAllSections(model), std::vector<Ids>{{c.defaultControl}});
        model.selectControl(c.other);
        ASSERT_EQ(selectionsOfAllSections(model), std::vector<Ids>{{c.other}});
        ASSERT_TRUE(model.removeFromSelection(c.other));
        EXPECT_EQ(selectionsOfAllSections(model), std::vector<Ids>{{c.defaultControl}}) << "an empty selection";
        model.shutdown();
    }
}

TEST(MixerFamilies, TheZ2LinksItsLoopAndBrowseEncodersPushesAndTheZ1LinksNothing) {
    EXPECT_EQ(registeredLinks<SpindraDirixZ2ModelBase>(),
              (std::vector<Ids>{{"LoopAC", "LoopPushAC"}, {"Browse", "BrowsePush"}, {"LoopBD", "LoopPushBD"}}));
    EXPECT_TRUE(registeredLinks<SpindraDirixZ1ModelBase>().empty());

    // Selecting the loop encoder hands the inspector its push as the further action.
    SpindraDirixZ2ModelBase z2;
    ASSERT_TRUE(z2.initLinkedControls());
    std::string group;
    EXPECT_EQ(z2.findLinkedGroup("BrowsePush", group), 1);
    EXPECT_EQ(group, "Browse");
    z2.selectControl("LoopAC");
    ASSERT_EQ(z2.currentSelection[0].size(), 1u);
    EXPECT_EQ(z2.currentSelection[0].front().actions[1].id, "LoopPushAC");
}

TEST_F(DeckFamilySettings, TheZ1sThreePropertiesReachTheUnitAndTheZ2ModelHandlesNone) {
    auto z1 = attached<SpindraDirixZ1ModelBase>();
    auto z2 = attached<SpindraDirixZ2ModelBase>();
    const uint32_t product = z1->getProductId();
    struct Case {
        PropertyRecord property;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {PropertyRecord::ofUnsigned(code("LED0"), 20), {setValue("LED0", 20)}},
        {PropertyRecord::ofUnsigned(code("LED1"), 100), {setValue("LED1", 100)}},
        {PropertyRecord::ofUnsigned(code("StMM"), 5), {{Codes::SetStartMode, product, FourCC::MIDI}}},
        {PropertyRecord::ofUnsigned(code("StMM"), 0), {{Codes::SetStartMode, product, FourCC::App}}},
        {PropertyRecord::ofUnsigned(code("InID"), 1), {}},
        {PropertyRecord::ofUnsigned(code("DisB"), 50), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.property.key));
        size_t before = mark();
        z1->setDeviceProperty(c.property);
        EXPECT_EQ(framesSince(before, *z1), c.frames);
        EXPECT_EQ(z1->hasDeviceProperty(c.property.key), !c.frames.empty());

        before = mark();
        z2->setDeviceProperty(c.property);
        z2->updateDeviceProperty(c.property);
        PropertyRecord read = PropertyRecord::ofUnsigned(c.property.key, 777);
        EXPECT_FALSE(z2->getDeviceProperty(read));
        EXPECT_EQ(read.value, 777u);
        EXPECT_FALSE(z2->hasDeviceProperty(c.property.key));
        EXPECT_TRUE(framesSince(before, *z2).empty()) << "the Z2 model sends no property";
    }

    // Reads: the test server answers a device value with its code + 1 and the start mode with MIDI.
    PropertyRecord on = PropertyRecord::ofUnsigned(code("LED1"), 777);
    size_t before = mark();
    EXPECT_TRUE(z1->getDeviceProperty(on));
    EXPECT_EQ(on.value, code("LED1") + 1);
    PropertyRecord start = PropertyRecord::ofUnsigned(code("StMM"), 777);
    EXPECT_TRUE(z1->getDeviceProperty(start));
    EXPECT_EQ(start.value, 1u);
    EXPECT_EQ(framesSince(before, *z1), (std::vector<Frame>{getValue("LED1"), {Codes::GetStartMode, product, 0}}));

    // The Z2's panel setters.
    before = mark();
    z2->setOnStateBrightness(100);
    z2->setOffStateBrightness(0);
    EXPECT_EQ(framesSince(before, *z2), (std::vector<Frame>{setValue("LED1", 100), setValue("LED0", 0)}));
    z2->releaseController();
    before = mark();
    z2->setOffStateBrightness(3);
    EXPECT_EQ(mark(), before) << "no proxy is left to send it";
}

TEST(MixerSettingsUnanswered, TheZ1ReadsZeroAndTrueFromASilentProxyAndFalseForAnotherCode) {
    SpindraDirixZ1ModelBase z1;
    for (const uint32_t key : {code("LED0"), code("LED1"), code("StMM")}) {
        SCOPED_TRACE(text(key));
        PropertyRecord property = PropertyRecord::ofUnsigned(key, 777);
        EXPECT_TRUE(z1.getDeviceProperty(property));
        EXPECT_EQ(property.value, 0u);
    }
    PropertyRecord other = PropertyRecord::ofUnsigned(code("LED2"), 777);
    EXPECT_FALSE(z1.getDeviceProperty(other));
    EXPECT_EQ(other.value, 777u);
    // A record that is not an integer one is answered without its value.
    PropertyRecord notAnInteger{777, code("LED0"), QHL2::PropertyFloat, 0};
    EXPECT_TRUE(z1.getDeviceProperty(notAnInteger));
    EXPECT_EQ(notAnInteger.value, 777u);
}

} // namespace
