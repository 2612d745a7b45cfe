// The groove-box default templates: fixed controls, pages and control groups, look-ups, options and labels.

#include "GrooveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;

struct ControlCase {
    const char* family;
    const char* id;
    const char* expected; // describe() of the assignment in the default template
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.family << " " << c.id;
}

std::unique_ptr<GrooveMap> makeFamily(const std::string& name) {
    for (const Family& family : families())
        if (name == family.name)
            return family.makeTemplate();
    return nullptr;
}

// --- fixed controls of the default templates ---

const ControlCase kFixedControls[] = {
    {"MK1", "Control", "Control 10000018 k2 t176 c0 n85"},
    {"MK1", "Volume", "Volume 20000000 k0 t176 c0 n7"},
    {"MK1", "Prev.", "Prev. 1000000E k2 t176 c0 n105"},
    {"MK1", "A", "A 10000017 k2 t176 c0 n80"},
    {"MK1", "Mute", "Mute 10000000 k2 t176 c0 n119"},
    {"MK2", "Dial", "Dial 40000000 k4 t176 c0 n101"},
    {"MK2", "GroupA", "GroupA 10000018 k2 t176 c0 n80 +H@F0000033 p4 c9/9 +S@F0000034 p4 c9/9 +B@F0000035 p4 c9/9"},
    {"MK2", "GroupH", "GroupH 1000001F k2 t176 c0 n94 +H@F000005D p4 c9/9 +S@F000005E p4 c9/9 +B@F000005F p4 c9/9"},
    {"MK2", "Mute", "Mute 1000002F k2 t176 c0 n119"},
    {"MK3", "Arranger", "Arranger 10000039 k2 t176 c0 n36"},
    {"MK3", "EncoderCap", "EncoderCap 10000047 k2 t176 c0 n9 off"},
    {"MK3", "EncoderUp", "EncoderUp 10000002 k2 t176 c0 n30 +IDX@F000003A p0 c2/1"},
    {"MK3", "EncoderRight", "EncoderRight 10000003 k2 t176 c0 n31 +IDX@F000003C p0 c2/1"},
    {"MK3", "EncoderDown", "EncoderDown 10000004 k2 t176 c0 n32 +IDX@F000003D p0 c2/1"},
    {"MK3", "EncoderLeft", "EncoderLeft 10000005 k2 t176 c0 n33 +IDX@F000003B p0 c2/1"},
    {"MK3", "Touchstrip", "Touchstrip 80000000 k0 t176 c0 n1 +IDX@F000003E p5 c2/1"},
    {"MK3", "TouchstripCap", "TouchstripCap 100003E8 k2 t160 c0 n2 off"},
    {"MK3", "GroupA", "GroupA 10000008 k2 t176 c0 n100 +IDX@F000001D p5 c2/1"},
    {"MK3", "GroupH", "GroupH 1000000F k2 t176 c0 n107 +IDX@F0000024 p5 c2/1"},
    {"MK3", "Pedal", "Pedal 30000000 k1 t176 c0 n11"},
    {"MK3", "FSwRing", "FSwRing 10000017 k3 t176 c0 n65"},
    {"Plus", "Ideas", "Ideas 10000039 k2 t176 c0 n36"},
    {"Plus", "Arranger", "missing Arranger"},
    {"Plus", "Chords", "Chords 1000001A k2 t176 c0 n84"},
    {"QuillMK1", "Main", "Main 10000014 k2 t176 c0 n92"},
    {"QuillMK1", "Group", "Group 1000000D k2 t176 c0 n86"},
    {"QuillMK1", "Pad Mode", "Pad Mode 1000001D k2 t176 c0 n114"},
    {"QuillMK2", "Control", "Control 10000014 k2 t176 c0 n92"},
    {"QuillMK2", "Main", "Main 10000010 k2 t176 c0 n93"},
    {"QuillMK2", "Group", "Group 1000000F k2 t176 c0 n86 +H@F0000008 p4 c9/9 +S@F0000009 p4 c9/9 +B@F000000A p4 c9/9"},
    {"QuillMK2", "Mute", "Mute 10000018 k2 t176 c0 n119"},
    {"QuillMK3", "Brakka", "Brakka 10000000 k2 t176 c0 n38"},
    {"QuillMK3", "Navigation", "Navigation 40000000 k4 t176 c0 n7"},
    {"QuillMK3", "Navigation Touch", "Navigation Touch 10000028 k2 t176 c0 n9 off"},
    {"QuillMK3", "Touchstrip", "Touchstrip 80000000 k0 t176 c0 n1 +IDX@F0000037 p5 c2/1"},
    {"QuillMK3", "Chords", "Chords 1000001D k2 t176 c0 n84"},
    {"QuillMK3", "Mute", "Mute 10000026 k2 t176 c0 n92"},
    {"Studio", "FSw1", "FSw1 1000003C k2 t176 c0 n64"},
    {"Studio", "ButtonCopy", "ButtonCopy 1000002B k2 t176 c0 n65"},
    {"Studio", "ButtonGroupA",
     "ButtonGroupA 10000010 k2 t176 c0 n81 +H@F000006A p5 c2/1 +S@F000006B p5 c2/1 +B@F000006C p5 c2/1"},
    {"Studio", "ButtonGroupB",
     "ButtonGroupB 10000013 k2 t176 c0 n82 +H@F000006D p5 c2/1 +S@F000006E p5 c2/1 +B@F000006F p5 c2/1"},
    {"Studio", "ButtonGroupH",
     "ButtonGroupH 10000016 k2 t176 c0 n96 +H@F000007F p5 c2/1 +S@F0000080 p5 c2/1 +B@F0000081 p5 c2/1"},
    {"Studio", "ButtonGroup", "ButtonGroup 1000004E k2 t176 c0 n11"},
    {"Studio", "ButtonEnter", "ButtonEnter 10000034 k2 t176 c0 n80"},
    {"Rove", "BtnScene1", "BtnScene1 10000001 k2 t176 c0 n0 +IDX@F0000035 p0 c2/1"},
    {"Rove", "BtnScene8", "BtnScene8 10000008 k2 t176 c0 n7 +IDX@F000003C p0 c2/1"},
    {"Rove", "BtnGroupA", "BtnGroupA 10000052 k2 t176 c0 n8 +IDX@F000007D p0 c2/1"},
    {"Rove", "BtnGroupH", "BtnGroupH 10000059 k2 t176 c0 n15 +IDX@F0000084 p0 c2/1"},
    {"Rove", "BtnArrange", "BtnArrange 10000000 k2 t176 c0 n16"},
    {"Rove", "BtnSelect", "BtnSelect 10000072 k2 t176 c0 n37 off"},
    {"Rove", "BtnPlay", "BtnPlay 1000006A k2 t16 c0 n94"},
    {"Rove", "BtnGrid", "BtnGrid 1000006F k2 t16 c0 n73 off"},
    {"Rove", "BtnSolo", "BtnSolo 10000070 k2 t16 c0 n16 off"},
    {"Rove", "BtnMute", "BtnMute 10000071 k2 t16 c0 n24 off"},
    {"Rove", "FswRing", "FswRing 10000076 k3 t176 c0 n65"},
};

class FixedControls : public testing::TestWithParam<ControlCase> {};

TEST_P(FixedControls, MatchTheFamilyTable) {
    const ControlCase& c = GetParam();
    const auto map = makeFamily(c.family);
    ASSERT_NE(map, nullptr);
    // Only the own store: the fixed controls never live on a page.
    const Assignment* a = map->IMapAssignmentStorage::findAssignmentById(c.id);
    EXPECT_EQ(a == nullptr ? std::string("missing ") + c.id : describe(*a), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GrooveTemplates, FixedControls, testing::ValuesIn(kFixedControls),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                             std::string name = std::string(info.param.family) + "_" + info.param.id;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(GrooveTemplates, ControlSettingsBesideTheTable) {
    const auto mk2 = makeFamily("MK2");
    EXPECT_NE(mk2->findAssignmentById("Push")->controlFlags & FlagPush, 0u);
    const auto mk3 = makeFamily("MK3");
    const Assignment* strip = mk3->findAssignmentById("Touchstrip");
    EXPECT_EQ(strip->knob.knobType, 0);
    EXPECT_EQ(strip->controlFlags & (FlagLed | FlagKnobLed), uint32_t(FlagLed | FlagKnobLed));
    EXPECT_EQ(strip->knob.knobLedFlags & 1, 1);
    EXPECT_EQ(mk3->findAssignmentById("EncoderUp")->behavior(), IButtonAssignment::BehaviorGate);
    EXPECT_NE(mk3->findAssignmentById("FSwTip")->button.noLed, 0);
    EXPECT_NE(mk3->findAssignmentById("EncoderCap")->controlFlags & FlagTouch, 0u);
    const auto studio = makeFamily("Studio");
    EXPECT_EQ(studio->findAssignmentById("ButtonMute")->behavior(), IButtonAssignment::BehaviorToggle);
    EXPECT_NE(studio->findAssignmentById("FSw2Ring")->button.noLed, 0);
    const auto rove = makeFamily("Rove");
    EXPECT_EQ(rove->findAssignmentById("BtnArrange")->behavior(), IButtonAssignment::BehaviorGate);
    EXPECT_TRUE(rove->findAssignmentById("BtnArrange")->onIfDownFlag());
    // An MK1 template's group buttons have no LED children.
    EXPECT_TRUE(makeFamily("MK1")->findAssignmentById("A")->ledChildren.empty());
}

TEST(GrooveTemplates, PlusDiffersFromMK3OnlyInTypeAndOneControl) {
    const BrakkaMK3::Map mk3(false);
    const BrakkaMK3::Map plus(true);
    EXPECT_EQ(mk3.typeName(), "BrakkaMK3");
    EXPECT_EQ(plus.typeName(), "BrakkaPlus");
    ASSERT_EQ(mk3.assignmentCount(), plus.assignmentCount());
    for (size_t i = 0; i < mk3.assignments().size(); ++i) {
        std::string line = describe(*mk3.assignments()[i]);
        if (line.starts_with("Arranger"))
            line.replace(0, 8, "Ideas");
        const Assignment* other =
            plus.IMapAssignmentStorage::findAssignmentByControlId(mk3.assignments()[i]->controlId);
        ASSERT_NE(other, nullptr) << line;
        EXPECT_EQ(describe(*other), line);
    }
}

TEST(GrooveTemplates, DefaultTemplateNamePropertiesAndPages) {
    const BrakkaMK1::Map mk1;
    EXPECT_EQ(mk1.templateName(), "Template 1");
    EXPECT_EQ(mk1.getIntProperty(PropertyKey::VelocityCurve, 0), 3u);
    EXPECT_EQ(mk1.getIntProperty(PropertyKey::HandleTransportApplied, 0), 0u);
    EXPECT_TRUE(mk1.hasProperty(PropertyKey::HandleTransport, 0));
    EXPECT_EQ(mk1.getIntProperty(PropertyKey::MidiPort, 0), 1u);
    EXPECT_EQ(BrakkaMK2::Map().getIntProperty(PropertyKey::HandleTransportApplied, 0), 1u);
    EXPECT_FALSE(BrakkaRove::Map(0).hasProperty(PropertyKey::VelocityCurve, 0));

    struct PageCase {
        const char* family;
        uint32_t collection;
        const char* names; // display names, the current one in brackets
    };
    const PageCase cases[] = {
        {"MK1", 0, "[Page 1] Page 2"},
        {"MK1", 1, "[Pad Page A] Pad Page B Pad Page C Pad Page D Pad Page E Pad Page F Pad Page G Pad Page H"},
        {"MK3", 0, "[Knob Page 1] Knob Page 2"},
        {"QuillMK3", 0, "[Knob Page]"},
        {"Studio", 2, "[Input 1] Input 2 Input 3 Input 4 Output 1 Output 2 Output 3 Output 4"},
        {"Studio", 3, "[Edit] Channel Browse Tune Swing Volume"},
        {"Rove", 1, "[Master] Group Input Cue"},
        {"Rove", 2,
         "[Touch Strip Page A] Touch Strip Page B Touch Strip Page C Touch Strip Page D Touch Strip Page E Touch "
         "Strip Page F Touch Strip Page G Touch Strip Page H"},
    };
    for (const PageCase& c : cases) {
        const auto map = makeFamily(c.family);
        const AssignmentMapCollBase* pages = map->getPageCollection(c.collection, 0);
        ASSERT_NE(pages, nullptr);
        std::string names;
        for (size_t i = 0; i < pages->pageCount(); ++i) {
            const AssignmentMap* page = pages->getPage(i);
            names += names.empty() ? "" : " ";
            names += page == pages->currentPage() ? "[" + page->displayName() + "]" : page->displayName();
        }
        EXPECT_EQ(names, c.names) << c.family << " " << c.collection;
    }
    EXPECT_EQ(makeFamily("Studio")->getPageCollection(0, 0)->name(), "knob");
    EXPECT_EQ(makeFamily("Rove")->getPageCollection(0, 0)->name(), "scenePages");
    EXPECT_EQ(makeFamily("Rove")->getPageCollectionCount(), 3u);
    EXPECT_EQ(makeFamily("Studio")->getPageCollectionCount(), 4u);
    EXPECT_EQ(makeFamily("Studio")->getPageCollection(4, 0), nullptr);
}

TEST(GrooveTemplates, RoveUnitSetsChannelsAndPageArguments) {
    const BrakkaRove::Map unit3(3);
    EXPECT_EQ(describeId(unit3, "BtnArrange"), "BtnArrange 10000000 k2 t176 c3 n16");
    EXPECT_EQ(describeId(unit3, "BtnScene1"), "BtnScene1 10000001 k2 t176 c3 n0 +IDX@F0000035 p0 c2/1");
    EXPECT_EQ(unit3.findAssignmentById("BtnScene1")->ledChildren.front()->midiChannel, 3);
    // Matrix pages 768 .. 775: channel 3, page k starting at note 12k.
    const AssignmentMapCollBase* matrix = unit3.getPageCollection(0, 0);
    for (uint32_t k = 0; k < 8; ++k) {
        const Assignment* a8 = matrix->getPage(k)->findAssignmentById("BtnA8");
        EXPECT_EQ(a8->midiChannel, 3);
        EXPECT_EQ(a8->midiNumber, 12 * k);
    }
    // Unit 20: fixed controls on channel 15; the page arguments start at 5120, whose channel bits say 4.
    const BrakkaRove::Map unit20(20);
    EXPECT_EQ(unit20.findAssignmentById("BtnArrange")->midiChannel, 15);
    EXPECT_EQ(unit20.getPageCollection(1, 0)->getPage(0)->findAssignmentById("MetLevel1")->midiChannel, 4);
}

// --- pages ---

struct PageCase {
    const char* name;
    std::function<std::unique_ptr<AssignmentMap>()> make;
    size_t count;
    std::vector<std::string> expected; // describe() lines of some of its assignments, by id
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

// The id of a describe() line: everything before " <8 hex digits> k" (ids may hold spaces).
std::string idOf(const std::string& line) {
    for (size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1)) {
        if (at + 11 > line.size() || line[at + 9] != ' ' || line[at + 10] != 'k')
            continue;
        if (line.find_first_not_of("0123456789ABCDEF", at + 1) == at + 9)
            return line.substr(0, at);
    }
    return line;
}

const std::vector<PageCase>& pageCases() {
    static const std::vector<PageCase> cases = {
        {"MK1PadGroupA",
         [] { return std::make_unique<BrakkaMK1::PadGroup>(0); },
         32,
         {"Pad1 5000000C k5 t144 c0 n12", "Pressure1 6000000C k6 t160 c0 n12", "Pad4 5000000F k5 t144 c0 n15",
          "Pad13 50000000 k5 t144 c0 n24", "Pad16 50000003 k5 t144 c0 n27"}},
        {"MK1PadGroupArgument9IsB",
         [] { return std::make_unique<BrakkaMK1::PadGroup>(9); },
         32,
         {"Pad1 5000000C k5 t144 c0 n24", "Pad16 50000003 k5 t144 c0 n39"}},
        {"MK1PadGroupArgument8IsA",
         [] { return std::make_unique<BrakkaMK1::PadGroup>(8); },
         32,
         {"Pad1 5000000C k5 t144 c0 n12"}},
        {"MK2PadGroupH",
         [] { return std::make_unique<BrakkaMK2::PadGroup>(7); },
         80,
         {"Pad1 5000000C k5 t144 c0 n96 +H@F0000024 p4 c2/1 +S@F0000025 p4 c2/1 +B@F0000026 p4 c2/1",
          "Pressure16 60000003 k6 t160 c0 n111"}},
        {"QuillMK2PadGroup",
         [] { return std::make_unique<BrakkaQuillMK2::PadGroup>(0); },
         80,
         {"Pad13 50000000 k5 t144 c0 n24 +H@F000001E p4 c2/1 +S@F000001F p4 c2/1 +B@F0000020 p4 c2/1"}},
        {"MK3PadGroup",
         [] { return std::make_unique<BrakkaMK3::PadGroup>(0); },
         48,
         {"Pad1 5000000C k5 t144 c0 n12 +IDX@F0000063 p0 c2/1"}},
        {"QuillMK3PadGroup",
         [] { return std::make_unique<BrakkaQuillMK3::PadGroup>(0); },
         48,
         {"Pad1 5000000C k5 t144 c0 n12 +IDX@F0000033 p0 c2/1"}},
        {"QuillMK1PadGroup",
         [] { return std::make_unique<BrakkaQuillMK1::PadGroup>(2); },
         32,
         {"Pad1 5000000C k5 t144 c0 n36"}},
        {"MK1SoundPage1",
         [] { return std::make_unique<BrakkaMK1::SoundPage>(0); },
         16,
         {"Knob1 20000003 k0 t176 c0 n14", "Knob8 2000000A k0 t176 c0 n21", "Button1 10000027 k2 t176 c0 n46",
          "Button8 10000020 k2 t176 c0 n53"}},
        {"MK1SoundPageArgument3IsPage2",
         [] { return std::make_unique<BrakkaMK1::SoundPage>(3); },
         16,
         {"Knob1 20000003 k0 t176 c0 n22", "Button8 10000020 k2 t176 c0 n61"}},
        {"MK1SoundPageArgument2IsPage1",
         [] { return std::make_unique<BrakkaMK1::SoundPage>(2); },
         16,
         {"Knob1 20000003 k0 t176 c0 n14"}},
        {"MK2SoundPage2",
         [] { return std::make_unique<BrakkaMK2::SoundPage>(1); },
         16,
         {"Button1 10000000 k2 t176 c0 n54", "Knob8 20000007 k0 t176 c0 n29"}},
        {"QuillSoundPage2",
         [] { return std::make_unique<BrakkaQuillMK1::SoundPage>(1); },
         5,
         {"Dial 40000000 k4 t176 c0 n22", "Push 1000000B k2 t176 c0 n23", "F1 10000017 k2 t176 c0 n89",
          "F3 10000015 k2 t176 c0 n91"}},
        {"MK3KnobPage1",
         [] { return std::make_unique<BrakkaMK3::KnobPage>(0); },
         24,
         {"Button1 10000040 k2 t176 c0 n22", "Button8 10000007 k2 t176 c0 n29", "Knob1 20000000 k0 t176 c0 n70",
          "KnobCap1 1000004F k2 t176 c0 n112 off", "KnobCap8 10000048 k2 t176 c0 n119 off"}},
        {"MK3KnobPage2",
         [] { return std::make_unique<BrakkaMK3::KnobPage>(1); },
         24,
         {"Button4 10000043 k2 t176 c0 n63", "Button5 10000044 k2 t176 c0 n66", "Knob8 20000007 k0 t176 c0 n115"}},
        {"QuillMK3KnobPage", [] { return std::make_unique<BrakkaQuillMK3::KnobPage>(1); }, 0, {}},
        {"StudioGroupA",
         [] { return std::make_unique<BrakkaStudio::Group>(0); },
         80,
         {"Pad13_TRIGGER 50000000 k5 t144 c0 n24 +H@F000004A p5 c2/1 +S@F000004B p5 c2/1 +B@F000004C p5 c2/1",
          "Pad1_TRIGGER 5000000C k5 t144 c0 n12 +H@F0000000 p5 c2/1 +S@F0000001 p5 c2/1 +B@F0000002 p5 c2/1",
          "Pad1_PRESSURE 6000000C k6 t160 c0 n12"}},
        {"StudioGroup0x100", [] { return std::make_unique<BrakkaStudio::Group>(0x100); }, 0, {}},
        {"StudioGroup0x203", [] { return std::make_unique<BrakkaStudio::Group>(0x203); }, 0, {}},
        {"StudioGroup8", [] { return std::make_unique<BrakkaStudio::Group>(8); }, 0, {}},
        {"StudioKnob1",
         [] { return std::make_unique<BrakkaStudio::Knob>(0); },
         24,
         {"Button2 10000047 k2 t176 c0 n47", "EncoderKnob1 20000000 k0 t176 c0 n14",
          "ButtonKnobCap1 10000058 k2 t176 c0 n15 off", "EncoderKnob8 20000007 k0 t176 c0 n28"}},
        {"StudioKnob2",
         [] { return std::make_unique<BrakkaStudio::Knob>(1); },
         24,
         {"Button1 10000040 k2 t176 c0 n54", "ButtonKnobCap8 1000005F k2 t176 c0 n45",
          "EncoderKnob8 20000007 k0 t176 c0 n44"}},
        {"StudioKnob2IsEmpty", [] { return std::make_unique<BrakkaStudio::Knob>(2); }, 0, {}},
        {"StudioKnob0x100IsEmpty", [] { return std::make_unique<BrakkaStudio::Knob>(0x100); }, 0, {}},
        {"StudioMaster3",
         [] { return std::make_unique<BrakkaStudio::Master>(3); },
         1,
         {"EncoderLevel 20000008 k0 t176 c3 n5"}},
        {"StudioMaster8IsEmpty", [] { return std::make_unique<BrakkaStudio::Master>(8); }, 0, {}},
        {"StudioJogwheel5",
         [] { return std::make_unique<BrakkaStudio::Jogwheel>(5); },
         3,
         {"LedchainJogwheelRing 200003EA k0 t176 c5 n76", "DialJogwheelTurn 40000000 k4 t176 c5 n74",
          "ButtonJogwheelPush 10000033 k2 t176 c5 n75"}},
        {"StudioJogwheel6IsEmpty", [] { return std::make_unique<BrakkaStudio::Jogwheel>(6); }, 0, {}},
        {"RoveMatrix0x0305",
         [] { return std::make_unique<BrakkaRove::MatrixButton>(0x0305); },
         128,
         {"BtnA8 1000004A k2 t144 c3 n60 +IDX@F0000075 p0 c2/1",
          "BtnH1 10000019 k2 t144 c3 n123 +IDX@F0000044 p0 c2/1"}},
        {"RoveMatrixPage7",
         [] { return std::make_unique<BrakkaRove::MatrixButton>(6); },
         128,
         {"BtnG2 10000020 k2 t144 c0 n126 +IDX@F000004B p0 c2/1",
          "BtnH2 10000021 k2 t144 c0 n127 off +IDX@F000004C p0 c2/1",
          "BtnA1 10000012 k2 t144 c0 n127 off +IDX@F000003D p0 c2/1"}},
        {"RoveMatrixPage8",
         [] { return std::make_unique<BrakkaRove::MatrixButton>(7); },
         128,
         {"BtnC3 10000024 k2 t144 c0 n126 +IDX@F000004F p0 c2/1",
          "BtnD3 10000025 k2 t144 c0 n127 off +IDX@F0000050 p0 c2/1"}},
        {"RoveLevel0x0302",
         [] { return std::make_unique<BrakkaRove::IOLevel>(0x0302); },
         5,
         {"MetLevel1 200003E8 k0 t176 c3 n44", "MetLevel2 200003E9 k0 t176 c3 n44", "EncBrowse 40000000 k4 t176 c3 n44",
          "PshBrowse 10000074 k2 t144 c3 n44", "CapBrowse 10000073 k2 t160 c3 n44 off"}},
        {"RoveTouchstripH",
         [] { return std::make_unique<BrakkaRove::Touchstrip>(7); },
         24,
         {"TstA 80000000 k0 t176 c0 n104 +IDX@F0000085 p0 c2/1", "TstH 80000007 k0 t176 c0 n111 +IDX@F00000D2 p0 c2/1",
          "CapTstH 100003EF k2 t160 c0 n111"}},
    };
    return cases;
}

class GroovePages : public testing::TestWithParam<PageCase> {};

TEST_P(GroovePages, HoldTheirSchema) {
    const PageCase& c = GetParam();
    const auto page = c.make();
    EXPECT_EQ(page->assignmentCount(), c.count);
    for (const std::string& line : c.expected)
        EXPECT_EQ(describeId(*page, idOf(line)), line);
}

INSTANTIATE_TEST_SUITE_P(GrooveTemplates, GroovePages, testing::ValuesIn(pageCases()),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(GroovePages, SettingsBesideTheSchema) {
    const BrakkaMK3::KnobPage knobs(0);
    EXPECT_EQ(knobs.findAssignmentById("Button3")->colorSource, std::optional<uint8_t>(2));
    EXPECT_NE(knobs.findAssignmentById("KnobCap1")->controlFlags & FlagTouch, 0u);
    EXPECT_EQ(knobs.findAssignmentById("KnobCap1")->behavior(), IButtonAssignment::BehaviorToggle);
    EXPECT_EQ(BrakkaStudio::Knob(1).findAssignmentById("Button1")->colorSource, std::nullopt);
    EXPECT_EQ(BrakkaStudio::Knob(0).findAssignmentById("Button1")->colorSource, std::optional<uint8_t>(0));
    EXPECT_EQ(BrakkaMK1::PadGroup(0).findAssignmentById("Pad1")->behavior(), IButtonAssignment::BehaviorGate);
    EXPECT_TRUE(BrakkaMK1::PadGroup(0).findAssignmentById("Pad1")->onIfDownFlag());
    const BrakkaStudio::Jogwheel jog(0);
    EXPECT_EQ(jog.findAssignmentById("LedchainJogwheelRing")->knob.knobType, 1);
    EXPECT_NE(jog.findAssignmentById("LedchainJogwheelRing")->controlFlags & FlagLedRing, 0u);
    EXPECT_EQ(BrakkaRove::MatrixButton(0).findAssignmentById("BtnA8")->behavior(), IButtonAssignment::BehaviorGate);
    EXPECT_EQ(BrakkaMK2::PadGroup(0).colorIndex, 9);
    EXPECT_EQ(BrakkaQuillMK3::PadGroup(0).colorIndex, 0);
    EXPECT_EQ(BrakkaRove::MatrixButton(0).colorIndex, 9);
    EXPECT_EQ(BrakkaStudio::Knob(0).columnColors[7], 18);
    EXPECT_EQ(BrakkaQuillMK3::KnobPage(0).name(), "page");
}

TEST(GroovePages, BuildersRestoreTheCreationDefaults) {
    setDefaultButtonBehavior(IButtonAssignment::BehaviorIncrement);
    setDefaultOnIfDown(false);
    for (const Family& family : families())
        family.makeTemplate();
    BrakkaRove::Touchstrip strip(0);
    EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorIncrement);
    EXPECT_FALSE(defaultOnIfDown());
    setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
    setDefaultOnIfDown(false);
}

// --- look-ups ---

TEST(GrooveLookups, MKAndQuillRulesAndTheLoop) {
    BrakkaMK1::Map mk1;
    // An own control with a pad's id is never found: pads come from the current pad page only.
    mk1.addAssignment(std::make_unique<Assignment>(KindButton, "OwnPad"), ControlClass::PadTrigger | 3, 0, true);
    mk1.addAssignment(std::make_unique<Assignment>(KindPedal, "OwnPedal"), ControlClass::Pedal, 0, true);
    struct Case {
        const ControllerMap* map;
        uint32_t controlId;
        const char* id; // "" for none
    };
    BrakkaQuillMK1::Map quill;
    BrakkaMK2::Map mk2;
    BrakkaMK3::Map mk3(false);
    BrakkaRove::Map rove(0);
    const Case cases[] = {
        {&mk1, ControlClass::PadTrigger | 3, "Pad16"},  {&mk1, ControlClass::PadPressure | 12, "Pressure1"},
        {&mk1, ControlClass::Pedal, "OwnPedal"},        {&mk1, ControlClass::Knob | 3, "Knob1"},
        {&mk1, ControlClass::Button | 0x27, "Button1"}, {&mk1, ControlClass::Wheel, ""},
        {&mk1, ControlClass::Touchstrip, ""},           {&quill, ControlClass::Wheel, "Dial"},
        {&quill, ControlClass::Button | 0x17, "F1"},    {&mk2, ControlClass::Wheel, "Dial"},
        {&mk3, ControlClass::PadTrigger | 12, "Pad1"},  {&mk3, ControlClass::Knob | 7, "Knob8"},
        {&rove, ControlClass::Touchstrip | 2, "TstC"},  {&rove, ControlClass::Button | 0x74, "PshBrowse"},
    };
    for (const Case& c : cases) {
        const Assignment* a = c.map->findAssignmentByControlId(c.controlId);
        EXPECT_EQ(a == nullptr ? std::string() : a->id, c.id) << std::hex << c.controlId;
    }
    // A disabled pad-group collection is not offered, but its current page is still looked up.
    mk1.getPageCollection(1, 0)->selectPage(1);
    EXPECT_EQ(mk1.findAssignmentByControlId(ControlClass::PadTrigger | 12)->midiNumber, 24);
    EXPECT_EQ(mk1.findAssignmentById("Pad1")->midiNumber, 24);
}

TEST(GrooveLookups, EventsReachEveryPageAndReleasesComeFromCurrentPages) {
    BrakkaMK1::Map mk1;
    // CC 22 is "Knob1" of the second sound page, which is not current: it follows the host all the same.
    const uint32_t cc = packMidiWord(0xB0, 22, 100);
    mk1.processMidiInput(std::span(&cc, 1), false);
    EXPECT_EQ(mk1.getPageCollection(0, 0)->getPage(1)->findAssignmentById("Knob1")->lastValue, 100);

    // The releases come from the current pad page only (16 pads), not from the seven others.
    MidiWords words;
    mk1.collectReleaseMidi(words);
    EXPECT_EQ(words.size(), 16u);
    EXPECT_EQ(Testing::hexWords(words).front(), "90 0C 00");
}

// --- options ---

TEST(GrooveOptions, PerFamilyStorage) {
    struct Case {
        const char* family;
        const char* enabled;       // options 0-5 by default: 1 on, 0 off
        const char* afterDisabled; // after setting each of 0-5 off
    };
    const Case cases[] = {
        {"MK1", "110000", "100000"},      {"MK2", "110000", "100000"},      {"MK3", "110000", "000000"},
        {"QuillMK1", "110000", "100000"}, {"QuillMK3", "110000", "000000"}, {"Studio", "111100", "100000"},
        {"Rove", "111000", "000000"},
    };
    for (const Case& c : cases) {
        const auto map = makeFamily(c.family);
        std::string before;
        std::string after;
        for (uint32_t i = 0; i < 6; ++i)
            before += map->isTemplateOptionEnabled(i) ? '1' : '0';
        for (uint32_t i = 0; i < 6; ++i)
            map->setTemplateOptionEnabled(i, false);
        for (uint32_t i = 0; i < 6; ++i)
            after += map->isTemplateOptionEnabled(i) ? '1' : '0';
        EXPECT_EQ(before, c.enabled) << c.family;
        EXPECT_EQ(after, c.afterDisabled) << c.family;
    }
    // A disabled collection's pages are not current pages of the template.
    BrakkaStudio::Map studio(0);
    studio.setTemplateOptionEnabled(3, false);
    std::map<uint32_t, AssignmentMap*> current;
    studio.getCurrentPagesByCollection(current, 1);
    EXPECT_EQ(current.count(3), 0u);
    EXPECT_EQ(current.count(0), 1u);
    EXPECT_TRUE(BrakkaQuillMK3::Map().isValidCollectionIndex(1));
    EXPECT_FALSE(BrakkaQuillMK3::Map().isValidCollectionIndex(0));
    EXPECT_TRUE(BrakkaMK3::Map(false).isValidCollectionIndex(1));
}

// --- labels ---

TEST(GrooveLabels, FamilyTablesAndStudioPrefixes) {
    struct Case {
        const char* family;
        const char* id;
        const char* label;
        bool changed;
    };
    const Case cases[] = {
        {"MK1", "Keyboard", "Pad Mode", true},
        {"MK1", "F1", "Snap", true},
        {"MK1", "F2", "Auto Write", true},
        {"MK1", "F3", "F3", false},
        {"MK2", "Tap", "Enter", true},
        {"MK2", "Keyboard", "Keyboard", false},
        {"QuillMK2", "Navigate", "View", true},
        {"QuillMK1", "Keyboard", "Pad Mode", true},
        {"Rove", "BtnVariation", "BtnNote", true},
        {"Rove", "BtnArrange", "BtnSong", true},
        {"MK3", "Keyboard", "Keyboard", false},
        {"Studio", "ButtonPlugin", "Plug-in", true},
        {"Studio", "DialJogwheelTurn", "Jog Wheel", true},
        {"Studio", "ButtonGroupA", "GroupA", true},
        {"Studio", "Button1", "Button1", false},
        {"Studio", "Pad1", "Pad1", false},
        {"Studio", "Pad1_TRIGGER", "Pad1", true},
        {"Studio", "EncoderKnob1", "Knob1", true},
        {"Studio", "LedchainJogwheelRing", "JogwheelRing", true},
        {"Studio", "LevelmeterL", "L", true},
        {"Studio", "Levelmeter", "Levelmeter", false},
        {"Studio", "buttonScene", "buttonScene", false},
    };
    for (const Case& c : cases) {
        std::string text = c.id;
        EXPECT_EQ(makeFamily(c.family)->stripControlNamePrefix(text), c.changed) << c.family << " " << c.id;
        EXPECT_EQ(text, c.label) << c.family << " " << c.id;
    }
}

} // namespace
} // namespace OV::QHL2
