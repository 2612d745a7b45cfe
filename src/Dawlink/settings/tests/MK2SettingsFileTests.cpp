// The V-OZ2 settings file: its bytes as the agent writes them, the reader on files that differ from those in one
// place (versions, values at the edges of their fields, lists in other forms), the completion of older files, and
// the loader and saver in the test's own program-data folder.

#include "MK2SettingsSamples.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"
#include "OV/Dawlink/Settings/MK2SettingsTree.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/debugout/DebugOutput.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

// Inside the records' namespace: the test binary is built as one unit, and the A/M tests' names stay out of sight.
namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {
namespace {

namespace fs = std::filesystem;
using samples::readText;
using samples::replacedOnce;

// Builds the four objects of one jack in the default document, in the file's order: pedal,
// configuration, tip and ring. The text ends without a comma or line break, because the caller
// joins two jacks and only the first is followed by a comma.
std::string jack(char letter) {
    const std::string l(1, letter);
    // Tip and ring have the same fields, so one text serves both. Where a pedal has Min and Max, a
    // contact has Off and On, and it adds Inc and Behavior.
    const std::string contact = "            \"MIDIType\": \"0\",\n"
                                "            \"MIDIId\": \"0\",\n"
                                "            \"Channel\": \"0\",\n"
                                "            \"Off\": \"0\",\n"
                                "            \"On\": \"0\",\n"
                                "            \"Inc\": \"0\",\n"
                                "            \"Behavior\": \"0\"\n";
    return "        \"pedal" + l + "\": {\n" +
           "            \"MIDIType\": \"0\",\n"
           "            \"MIDIId\": \"0\",\n"
           "            \"Channel\": \"0\",\n"
           "            \"Min\": \"0\",\n"
           "            \"Max\": \"0\"\n"
           "        },\n"
           "        \"pedalConfig" +
           l + "\": {\n" +
           "            \"ContiniuousMode\": \"false\",\n"
           "            \"Invert\": \"false\",\n"
           "            \"SwapTR\": \"false\"\n"
           "        },\n"
           "        \"fsTip" +
           l + "\": {\n" + contact + "        },\n" + "        \"fsRing" + l + "\": {\n" + contact + "        }";
}

TEST(MK2SettingsFile, DefaultRecordIs78LinesOf1803Bytes) {
    // The 78 lines are 6 up to the opening of "pedals", 2 x 30 for the jacks (7 for the pedal, 5
    // for the configuration, 9 each for tip and ring), 1 that closes the pedals, 10 for the touch
    // strip and the last brace. Keys are matched letter by letter, so their spelling here is part
    // of the format.
    const std::string expected = "{\n"
                                 "    \"Version\": \"4\",\n"
                                 "    \"ActiveTemplateIndex\": \"0\",\n"
                                 "    \"VelocityCurve\": \"3\",\n"
                                 "    \"templates\": \"\",\n"
                                 "    \"pedals\": {\n" +
                                 jack('A') + ",\n" + jack('B') +
                                 "\n"
                                 "    },\n"
                                 "    \"touchstrip\": {\n"
                                 "        \"MIDIType\": \"3\",\n"
                                 "        \"MIDIId\": \"11\",\n"
                                 "        \"Channel\": \"0\",\n"
                                 "        \"Min\": \"0\",\n"
                                 "        \"Max\": \"127\",\n"
                                 "        \"Param1\": \"4\",\n"
                                 "        \"CenterValue\": \"0\",\n"
                                 "        \"PhysicsModel\": \"0\"\n"
                                 "    }\n"
                                 "}\n";
    // The default record has no version of its own, and the writer then puts out version 4.
    const std::string written = mk2SettingsToJson(Settings{});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.size(), 1803u);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 78);

    const auto read = readText(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Settings{});
}

TEST(MK2SettingsFile, EverySettingsFieldReadsBackAndWritesTheSameBytes) {
    const Settings settings = samples::richSettings();
    const std::string written = mk2SettingsToJson(settings);
    const auto read = readText(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, settings);
    EXPECT_EQ(mk2SettingsToJson(*read), written);
    // Two key zones stay two; a template of five pages keeps them all; lists are objects keyed by position.
    EXPECT_EQ(read->templates[0].keyZones.size(), 2u);
    EXPECT_EQ(read->templates[1].pages.size(), 5u);
    // "4" is the fifth position. The boundary of the key and the following "knobs" tie the match
    // to a page, since other lists use the same position keys.
    EXPECT_NE(written.find("\"4\": {\n                    \"knobs\""), std::string::npos);
    EXPECT_NE(written.find("\"Name\": \"Lead \\/ \\\"Bass\\\" \\\\ split\""), std::string::npos);
    EXPECT_NE(written.find("\"Name\": \"Cut\\/off\""), std::string::npos);
    EXPECT_NE(written.find("\"Transpose\": \"-12\""), std::string::npos);
    EXPECT_NE(written.find("\"Off\": \"true\""), std::string::npos);
    // The centre value is an unsigned 16-bit number, so its upper edge 65535 is written as such
    // and not as -1.
    EXPECT_NE(written.find("\"CenterValue\": \"65535\""), std::string::npos);
}

TEST(MK2SettingsFile, FieldsNotInTheFileAreNeitherWrittenNorTouchedWhenRead) {
    // Two records that differ just in fields the file does not hold must give the same text. First
    // the flags of plain are set to values below 4, which the file can hold in full.
    Settings plain = samples::richSettings();
    plain.templates[0].pages[0].knobs[0].flags = 1;
    plain.templates[0].pages[0].buttons[0].flags = 2;
    plain.fsTipA.flags = 2;
    Settings noisy = plain;
    Page& page = noisy.templates[0].pages[0];
    // 0xFD ends in the bits 01 and so counts as the 1 in plain; 0x3E and 0xBE end in 10 and count
    // as 2. The upper bits must not reach the text.
    page.knobs[0].flags = 0xFD;
    page.knobs[0].currentValue = 99;
    page.buttons[0].flags = 0x3E;
    page.slotBytes.fill(31);
    page.pageWord = -1;
    page.pageNumber = 2;
    noisy.fsTipA.flags = 0xBE;
    noisy.pedalB.currentValue = 7;
    noisy.touchStrip.flags = 0x80;
    noisy.touchStrip.trailingWord = 5;
    EXPECT_EQ(mk2SettingsToJson(noisy), mk2SettingsToJson(plain));

    // Reading sets bits 0-1 of the flags and leaves the other bits and the other fields as they were.
    boost::property_tree::ptree tree;
    // The tree functions are used directly here because the reader then fills a record that exists
    // already, which readText cannot show.
    writeMK2SettingsTree(tree, plain);
    Settings into;
    into.fsTipA.flags = 0xFC;
    into.pedalB.currentValue = 7;
    into.touchStrip.flags = 0x80;
    into.touchStrip.trailingWord = 5;
    readMK2SettingsTree(tree, into);
    // 0xFC has the two lowest bits clear. The file's value 2 goes into them, which gives 0xFE.
    EXPECT_EQ(into.fsTipA.flags, 0xFE);
    EXPECT_EQ(into.pedalB.currentValue, 7);
    EXPECT_EQ(into.touchStrip.flags, 0x80);
    EXPECT_EQ(into.touchStrip.trailingWord, 5);
    // Templates and pages come out of the tree as new records, so their flags hold just the file's
    // two bits and the page number stays 0.
    EXPECT_EQ(into.templates[0].pages[0].knobs[0].flags, 1);
    EXPECT_EQ(into.templates[0].pages[0].pageNumber, 0);
}

// One edit of the written rich settings: the text it replaces, its replacement, and what the record read must show
// (nothing: the file must be refused).
struct EditCase {
    const char* name;
    std::string from;
    std::string to;
    std::function<bool(const Settings&)> check; // empty: unreadable
    // GoogleTest finds this function by the argument's type and prints the case by its name.
    // Without it a failure would show the raw bytes of the object.
    friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

// The text is built at the first call and then shared by the edit cases and by tests further down,
// so it must stay unchanged. Callers get a const reference and edit copies.
const std::string& richText() {
    static const std::string text = mk2SettingsToJson(samples::richSettings());
    return text;
}

class MK2SettingsEdits : public testing::TestWithParam<EditCase> {};

TEST_P(MK2SettingsEdits, ReadOrRefused) {
    const EditCase& edit = GetParam();
    // replacedOnce reports a failure when the searched text does not occur exactly once. A change
    // of the writer's layout thus shows up here, and a case cannot pass on an unedited document.
    const auto read = readText(replacedOnce(richText(), edit.from, edit.to));
    // An empty function stands for a refused file, and it has to be tested before the call, since
    // calling an empty std::function throws.
    if (!edit.check) {
        EXPECT_FALSE(read) << edit.name << " should make the file unreadable";
        return;
    }
    ASSERT_TRUE(read) << edit.name << " should read";
    EXPECT_TRUE(edit.check(*read)) << edit.name;
}

// Indexes without a check, so it suits records read from the rich text, whose first template has a
// page. Callers get there after ASSERT_TRUE has shown that the file was read.
const Knob& firstKnob(const Settings& s) {
    return s.templates[0].pages[0].knobs[0];
}
const KeyZone& firstZone(const Settings& s) {
    return s.templates[0].keyZones[0];
}

// Exactly one place in the rich text: the first knob, the first key zone, the top level.
const std::string kFirstKnob = "\"Name\": \"Cut\\/off\",\n                            \"MIDIType\": \"1\",\n"
                               "                            \"MIDIId\": \"20\",";
// The increment 42 marks the first knob. "Mode": "0" by itself would not be a unique place to
// edit.
const std::string kFirstKnobTail = "\"Inc\": \"42\",\n                            \"Mode\": \"0\"";
// The fragment runs as far as "Off" because that value recurs in other zones. The cases first
// exchange the single "false" inside this fragment and then the fragment in the document.
const std::string kFirstZone = "\"UpperKey\": \"47\",\n                    \"Transpose\": \"-12\",\n"
                               "                    \"Channel\": \"1\",\n                    \"Off\": \"false\",";
const std::string kVersion = "\"Version\": \"4\"";

// The value is put in as JSON text, quotes included, so a case can pass a string such as "256" or
// a whole object. The name before it and the MIDIId after it stay, which keeps the edit on the
// first knob.
std::string knobWith(const std::string& key, const std::string& value) {
    if (key == "MIDIType")
        return "\"Name\": \"Cut\\/off\",\n                            \"MIDIType\": " + value +
               ",\n                            \"MIDIId\": \"20\",";
    return kFirstKnob;
}

// Numbers are tried on both sides of their limits: 255 and 256 for a byte, -32768 and -32769 for a
// signed word, 2^64 - 1 and 2^64 for the index. Blanks around a number are accepted, while hex,
// fractions, exponents and trailing letters are refused. Mode 7 is 111 in binary and its two low
// bits give 3, but 256 does not fit the byte and is refused. Overlong names are cut, not refused.
// The case names become test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    MK2SettingsReader, MK2SettingsEdits,
    testing::Values(
        EditCase{"NoVersion", kVersion + ",", "", {}},
        EditCase{"VersionOfMinusOne", kVersion, "\"Version\": \"-1\"", {}},
        EditCase{"VersionOf7ReadsAs4", kVersion, "\"Version\": \"7\"",
                 [](const Settings& s) { return s.templates.size() == 2 && firstZone(s).upperKey == 47; }},
        EditCase{"VersionAsAJsonNumber", kVersion, "\"Version\": 4",
                 [](const Settings& s) { return s.velocityCurve == 5; }},
        EditCase{"VersionWithBlanks", kVersion, "\"Version\": \" 4 \"",
                 [](const Settings& s) { return s.velocityCurve == 5; }},
        EditCase{"VersionInHex", kVersion, "\"Version\": \"0x4\"", {}},
        EditCase{"VersionWithLetters", kVersion, "\"Version\": \"4abc\"", {}},
        EditCase{
            "ActiveTemplateIndexOfMinusOne", "\"ActiveTemplateIndex\": \"1\"", "\"ActiveTemplateIndex\": \"-1\"", {}},
        EditCase{"ActiveTemplateIndexPastTheTemplates", "\"ActiveTemplateIndex\": \"1\"",
                 "\"ActiveTemplateIndex\": \"18446744073709551615\"",
                 [](const Settings& s) { return s.activeTemplateIndex == UINT64_MAX; }},
        EditCase{"ActiveTemplateIndexPast64Bits",
                 "\"ActiveTemplateIndex\": \"1\"",
                 "\"ActiveTemplateIndex\": \"18446744073709551616\"",
                 {}},
        EditCase{"VelocityCurveOfMinusOne", "\"VelocityCurve\": \"5\"", "\"VelocityCurve\": \"-1\"", {}},
        EditCase{"NoPedals", "\"pedals\"", "\"pedalz\"", {}},
        EditCase{"NoTouchStrip", "\"touchstrip\"", "\"touchStrip\"", {}},
        EditCase{"KnobWithoutInc", kFirstKnobTail, "\"Mode\": \"0\"", {}},
        EditCase{
            "KnobWithoutName", kFirstKnob, "\"MIDIType\": \"1\",\n                            \"MIDIId\": \"20\",", {}},
        EditCase{"MIDITypeOf256", kFirstKnob, knobWith("MIDIType", "\"256\""), {}},
        EditCase{"MIDITypeOf255", kFirstKnob, knobWith("MIDIType", "\"255\""),
                 [](const Settings& s) { return firstKnob(s).messageType == 255; }},
        EditCase{"MIDITypeAsACharacter", kFirstKnob, knobWith("MIDIType", "\"x\""), {}},
        EditCase{"MIDITypeAsAnObject", kFirstKnob, knobWith("MIDIType", "{\"value\": \"1\"}"), {}},
        EditCase{"MinOfOneAndAHalf", "\"Min\": \"-300\"", "\"Min\": \"1.5\"", {}},
        EditCase{"MinOfMinus32768", "\"Min\": \"-300\"", "\"Min\": \"-32768\"",
                 [](const Settings& s) { return s.pedalA.minimum == -32768; }},
        EditCase{"MinOfMinus32769", "\"Min\": \"-300\"", "\"Min\": \"-32769\"", {}},
        EditCase{"MinWithAnExponent", "\"Min\": \"-300\"", "\"Min\": \"-1e2\"", {}},
        EditCase{"TransposeOfMinus12Reads", "\"Transpose\": \"-12\"", "\"Transpose\": \" -12\"",
                 [](const Settings& s) { return firstZone(s).transpose == -12; }},
        EditCase{"TransposeOf128", "\"Transpose\": \"-12\"", "\"Transpose\": \"128\"", {}},
        EditCase{"ModeOf7ReadsAs3", kFirstKnobTail, "\"Inc\": \"42\",\n                            \"Mode\": \"7\"",
                 [](const Settings& s) { return firstKnob(s).flags == 3; }},
        EditCase{"ModeOf256", kFirstKnobTail, "\"Inc\": \"42\",\n                            \"Mode\": \"256\"", {}},
        EditCase{"OffOf1", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "\"1\""),
                 [](const Settings& s) { return firstZone(s).off; }},
        EditCase{"OffOfBare1", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "1"),
                 [](const Settings& s) { return firstZone(s).off; }},
        EditCase{"OffOfTrue", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "\"true\""),
                 [](const Settings& s) { return firstZone(s).off; }},
        EditCase{"OffOfBareTrue", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "true"),
                 [](const Settings& s) { return firstZone(s).off; }},
        EditCase{"OffOfBare0", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "0"),
                 [](const Settings& s) { return !firstZone(s).off; }},
        EditCase{"OffOfYes", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "\"yes\""), {}},
        EditCase{"OffOfNull", kFirstZone, replacedOnce(kFirstZone, "\"false\"", "null"), {}},
        EditCase{"CenterValueOfMinusOne", "\"CenterValue\": \"65535\"", "\"CenterValue\": \"-1\"", {}},
        EditCase{"CenterValueOf65536", "\"CenterValue\": \"65535\"", "\"CenterValue\": \"65536\"", {}},
        EditCase{
            "KnobNameOf40Bytes", "\"Cut\\/off\"", "\"" + std::string(40, 'n') + "\"",
            [](const Settings& s) { return nameText(s.templates[0].pages[0].knobNames[0]) == std::string(30, 'n'); }},
        EditCase{"TemplateNameOf300Bytes", "\"Lead \\/ \\\"Bass\\\" \\\\ split\"", "\"" + std::string(300, 't') + "\"",
                 [](const Settings& s) { return nameText(s.templates[0].name) == std::string(255, 't'); }},
        EditCase{"KnobNameWithAnEscapedZero", "\"Cut\\/off\"", "\"Cut\\u0000off\"",
                 [](const Settings& s) { return nameText(s.templates[0].pages[0].knobNames[0]) == "Cut"; }},
        EditCase{"UnknownKeysAreIgnored", kVersion, kVersion + ",\n    \"Colour\": {\"a\": [1, 2]}",
                 [](const Settings& s) { return s.templates.size() == 2; }},
        EditCase{"ByteOrderMark", "{\n    \"Version\"", "\xEF\xBB\xBF{\n    \"Version\"",
                 [](const Settings& s) { return s == samples::richSettings(); }},
        EditCase{"SecondObject", "\n}\n", "\n}\n{}\n", {}}, EditCase{"GarbageAfterTheObject", "\n}\n", "\n} x\n", {}},
        EditCase{"RawControlByteInAName", "\"Cut\\/off\"", "\"Cut\x01off\"", {}},
        EditCase{"MalformedUtf8InAName", "\"Cut\\/off\"", "\"Cut\xC0\xAFoff\"", {}},
        EditCase{"EmptyKeyZonesGetTheDefaultZone",
                 "\"keyzones\": {\n                \"0\": {\n                    \"UpperKey\": \"100\"",
                 "\"keyzones\": \"\",\n            \"kz\": {\n                \"0\": {\n                    "
                 "\"UpperKey\": \"100\"",
                 [](const Settings& s) { return s.templates[1].keyZones == std::vector<KeyZone>{defaultKeyZone()}; }}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A file in the layout of an older version, built from the rich settings by the writer itself.
std::string versionText(uint32_t version) {
    Settings settings = samples::richSettings();
    // With a version set, the writer leaves out what that version does not hold, for example the
    // template names and the touch strip in version 2.
    settings.version = version;
    return mk2SettingsToJson(settings);
}

TEST(MK2SettingsFile, OlderVersionsAreCompletedAndSavedAsVersion4) {
    const std::string two = versionText(2);
    EXPECT_EQ(two.find("\"Name\": \"Lead"), std::string::npos);
    EXPECT_EQ(two.find("touchstrip"), std::string::npos);
    const auto read = readText(two);
    ASSERT_TRUE(read);
    // The version is not kept in the record after reading. That is what makes the next save write
    // version 4 instead of the old layout.
    EXPECT_FALSE(read->version);
    EXPECT_EQ(read->velocityCurve, 5u) << "the curve is in version 2";
    EXPECT_EQ(read->touchStrip, defaultTouchStrip()) << "the touch strip is not";
    ASSERT_EQ(read->templates.size(), 2u);
    // Templates without names in the old layout are numbered from 1, so index 0 becomes "Template
    // 1".
    EXPECT_EQ(nameText(read->templates[0].name), "Template 1");
    EXPECT_EQ(nameText(read->templates[1].name), "Template 2");
    for (const Template& record : read->templates)
        EXPECT_EQ(record.keyZones, std::vector<KeyZone>{defaultKeyZone()});
    // The pages are in version 2 already and must come through the completion unchanged.
    EXPECT_EQ(read->templates[1].pages, samples::richSettings().templates[1].pages);

    const std::string saved = mk2SettingsToJson(*read);
    // rfind with position 0 tries the match at the start and nowhere else, so a result of 0 means
    // that the text begins with it.
    EXPECT_EQ(saved.rfind("{\n    \"Version\": \"4\",\n", 0), 0u);
    EXPECT_NE(saved.find("\"Name\": \"Template 2\",\n            \"keyzones\": {\n                \"0\": {\n"
                         "                    \"UpperKey\": \"127\",\n                    \"Transpose\": \"0\",\n"
                         "                    \"Channel\": \"0\",\n                    \"Off\": \"false\",\n"
                         "                    \"Color\": \"11\"\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\"touchstrip\""), std::string::npos);

    // Version 3 holds the touch strip, not the names.
    const auto three = readText(versionText(3));
    // The strip must come from the file now. A reader that put the default in for all the older
    // versions would pass the version 2 checks and fail here.
    ASSERT_TRUE(three);
    EXPECT_EQ(three->touchStrip, samples::richSettings().touchStrip);
    EXPECT_EQ(nameText(three->templates[0].name), "Template 1");
}

TEST(MK2SettingsFile, Version0KeepsCurve3WithOrWithoutTheKey) {
    const std::string zero = versionText(0);
    EXPECT_EQ(zero.find("VelocityCurve"), std::string::npos);
    const auto without = readText(zero);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->velocityCurve, 3u);
    const auto with =
        readText(replacedOnce(zero, "\"Version\": \"0\",", "\"Version\": \"0\",\n    \"VelocityCurve\": \"6\","));
    ASSERT_TRUE(with);
    EXPECT_EQ(with->velocityCurve, 3u);
}

TEST(MK2SettingsFile, NamesStayAsTheyAreWhenOneTemplateIsNamed) {
    Settings settings = samples::richSettings();
    // An empty name in a version 4 file is a name like others and gets no "Template 2", unlike the
    // names missing from older versions.
    setName(settings.templates[1].name, "");
    settings.templates.push_back(Template{});
    const auto read = readText(mk2SettingsToJson(settings));
    ASSERT_TRUE(read);
    EXPECT_EQ(nameText(read->templates[0].name), "Lead / \"Bass\" \\ split");
    EXPECT_EQ(nameText(read->templates[1].name), "");
    EXPECT_EQ(nameText(read->templates[2].name), "");
    // The added template comes back with one default key zone, as a template needs a zone, but no
    // page is made up for it.
    EXPECT_EQ(read->templates[2].keyZones, std::vector<KeyZone>{defaultKeyZone()});
    EXPECT_TRUE(read->templates[2].pages.empty());
}

TEST(MK2SettingsFile, NoTemplatesIsTheEmptyString) {
    Settings settings = samples::richSettings();
    settings.templates.clear();
    const std::string written = mk2SettingsToJson(settings);
    // A property tree cannot tell an empty list from an empty string, so no templates appear as
    // "". The reader has to take this as an empty list and not as a wrong type.
    EXPECT_NE(written.find("\n    \"templates\": \"\",\n"), std::string::npos);
    const auto read = readText(written);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->templates.empty());
}

TEST(MK2SettingsFile, ArraysReadAsListsAndAreWrittenBackAsObjects) {
    // The same settings in a form the writer does not produce: real JSON arrays for the lists, and
    // bare numbers and booleans mixed with quoted ones.
    const std::string arrays =
        "{\"Version\": \"4\", \"ActiveTemplateIndex\": \"0\", \"VelocityCurve\": \"2\", \"templates\": [{\"Name\": "
        "\"A\", \"keyzones\": [{\"UpperKey\": \"59\", \"Transpose\": \"0\", \"Channel\": \"0\", \"Off\": \"false\", "
        "\"Color\": \"3\"}, {\"UpperKey\": \"127\", \"Transpose\": \"0\", \"Channel\": \"1\", \"Off\": \"false\", "
        "\"Color\": \"5\"}], \"pages\": [{\"knobs\": [" +
        [] {
            std::string knobs;
            // Nine knobs are one more than a page has slots, with the numbers 0 to 8, so it can be
            // seen which of them was left out.
            for (int i = 0; i < 9; ++i)
                knobs += std::string(i ? ", " : "") + "{\"Name\": \"K" + std::to_string(i) +
                         "\", \"MIDIType\": 3, \"MIDIId\": " + std::to_string(i) +
                         ", \"Channel\": 0, \"Min\": 0, \"Max\": 127, \"Inc\": 1, \"Mode\": 0}";
            return knobs;
        }() +
        "], \"buttons\": [{\"Name\": \"B0\", \"MIDIType\": 3, \"MIDIId\": 9, \"Channel\": 0, \"Off\": 0, \"On\": 127, "
        "\"Inc\": 1, \"Behavior\": 1}]}]}], \"pedals\": " +
        [] {
            const std::string pedal = "{\"MIDIType\": 0, \"MIDIId\": 0, \"Channel\": 0, \"Min\": 0, \"Max\": 0}";
            const std::string config = "{\"ContiniuousMode\": true, \"Invert\": false, \"SwapTR\": false}";
            const std::string contact = "{\"MIDIType\": 0, \"MIDIId\": 0, \"Channel\": 0, \"Off\": 0, \"On\": 0, "
                                        "\"Inc\": 0, \"Behavior\": 0}";
            std::string pedals = "{";
            for (const char* jackName : {"A", "B"})
                pedals += std::string(pedals.size() > 1 ? ", " : "") + "\"pedal" + jackName + "\": " + pedal +
                          ", \"pedalConfig" + jackName + "\": " + config + ", \"fsTip" + jackName + "\": " + contact +
                          ", \"fsRing" + jackName + "\": " + contact;
            return pedals + "}";
        }() +
        ", \"touchstrip\": {\"MIDIType\": 3, \"MIDIId\": 11, \"Channel\": 0, \"Min\": 0, \"Max\": 127, \"Param1\": 4, "
        "\"CenterValue\": 0, \"PhysicsModel\": 0}}";
    const auto read = readText(arrays);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->templates.size(), 1u);
    const Template& record = read->templates[0];
    EXPECT_EQ(record.keyZones.size(), 2u);
    ASSERT_EQ(record.pages.size(), 1u);
    // Nine knobs: the first eight fill the slots; one button: the other seven slots stay zero.
    EXPECT_EQ(record.pages[0].knobs[7].number, 7);
    EXPECT_EQ(nameText(record.pages[0].knobNames[7]), "K7");
    // The "Behavior" of a button lands in its flags, as the "Mode" of a knob does.
    EXPECT_EQ(record.pages[0].buttons[0].flags, 1);
    EXPECT_EQ(record.pages[0].buttons[1], Button{});
    EXPECT_EQ(nameText(record.pages[0].buttonNames[1]), "");
    EXPECT_TRUE(read->pedalConfigA.continuousMode);

    const std::string written = mk2SettingsToJson(*read);
    // No name in these settings holds a bracket, so one in the text could only come from an array.
    EXPECT_EQ(written.find('['), std::string::npos);
    EXPECT_NE(written.find("\"keyzones\": {\n                \"0\": {"), std::string::npos);
    EXPECT_NE(written.find("\"1\": {\n                    \"UpperKey\": \"127\""), std::string::npos);
    // The array had a single button, but a page is written with all its slots. The eighth knob is
    // named "K7", so this entry with an empty name is the empty eighth button.
    EXPECT_NE(written.find("\"7\": {\n                            \"Name\": \"\",\n"), std::string::npos);
    const auto again = readText(written);
    ASSERT_TRUE(again);
    // The ninth knob was dropped at the first reading, so from here on reading and writing change
    // nothing.
    EXPECT_EQ(*again, *read);
}

TEST(MK2SettingsFile, EveryByteIsEscapedAsTheWriterEscapes) {
    Settings settings;
    settings.templates.resize(1);
    std::string name = "\"\\/\b\f\n\r\t";
    for (char c = 1; c < 0x20; ++c)
        name += c;
    name += "\x7F\xC3\xBC\xE2\x99\xAA";
    // The name has 8 + 31 + 6 = 45 bytes, well below the 255 that setName keeps, so nothing is cut
    // and the comparison at the end covers all of it.
    setName(settings.templates[0].name, name);
    const std::string written = mk2SettingsToJson(settings);
    const std::string expected = "\"Name\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t"
                                 "\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000B\\f\\r\\u000E\\u000F"
                                 "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001A\\u001B"
                                 "\\u001C\\u001D\\u001E\\u001F\x7F\xC3\xBC\xE2\x99\xAA\",\n";
    EXPECT_NE(written.find(expected), std::string::npos) << written.substr(0, 400);
    const auto read = readText(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(nameText(read->templates[0].name), name);
}

// --- the file in the test's own program-data folder ---

std::string contentOf(const fs::path& file) {
    // The binary mode keeps the bytes as they are. A file that cannot be opened gives an empty
    // string, which no comparison here takes for a saved document.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

fs::path mk2File() {
    // The path is worked out anew at each call, so it follows the folder that is in force for the
    // running test.
    return OV::dawcontrol::settingsFilePath(OV::dawcontrol::kMK2SettingsFileName);
}

TEST(MK2SettingsFile, SavedSettingsLoadBackAndTheFileIsTheirText) {
    // This needs a folder without a settings file, so the test must not see what another test has
    // saved.
    EXPECT_FALSE(loadMK2Settings()) << "no file yet";
    const Settings settings = samples::richSettings();
    {
        // The capture lives in a block of its own, so that it covers the save and ends before the
        // loads further down.
        const OV::Platform::DebugOutputCapture log;
        EXPECT_TRUE(writeMK2Settings(settings));
        EXPECT_TRUE(log.lines().empty()) << "a save that succeeds logs nothing";
    }
    ASSERT_FALSE(mk2File().empty());
    EXPECT_EQ(mk2File().filename(), "Plenara Dirix MK2 Settings.dat");
    // The file holds exactly the writer's text, with nothing before or after it.
    EXPECT_EQ(contentOf(mk2File()), mk2SettingsToJson(settings));
    const auto loaded = loadMK2Settings();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, settings);

    // An older file is upgraded by the next save of what was loaded.
    OV::TestSupport::writeTextFile(mk2File(), versionText(2));
    const auto old = loadMK2Settings();
    ASSERT_TRUE(old);
    EXPECT_TRUE(writeMK2Settings(*old));
    EXPECT_EQ(contentOf(mk2File()), mk2SettingsToJson(*old));
    EXPECT_EQ(contentOf(mk2File()).rfind("{\n    \"Version\": \"4\",\n", 0), 0u);
}

TEST(MK2SettingsFile, FailedSaveKeepsTheOldFileAndAnswersFalse) {
    ASSERT_TRUE(writeMK2Settings(samples::richSettings()));
    const std::string old = contentOf(mk2File());
    const OV::TestSupport::ScratchFolder elsewhere;
    // The second hard link is what makes the save fail: a settings file with another name
    // elsewhere is not replaced. Both folders have to be on the same file system, or
    // create_hard_link throws.
    fs::create_hard_link(mk2File(), elsewhere / "second-name");
    {
        const OV::Platform::DebugOutputCapture log;
        EXPECT_FALSE(writeMK2Settings(Settings{}));
        const auto lines = log.lines();
        // An assertion rather than an expectation, because lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), 1u) << "a failed save is said once in the log";
        // The prefix is compared up to the colon and blank after the path. What follows is the
        // reason of the failure, which the test leaves open.
        EXPECT_EQ(lines[0].rfind("Dawlink.Settings: the MK2 keyboard settings could not be saved to " +
                                     mk2File().string() + ": ",
                                 0),
                  0u)
            << lines[0];
    }
    EXPECT_EQ(contentOf(mk2File()), old);
    // With the second name gone, the save below can no longer fail because of the link, so its
    // error comes from the size.
    fs::remove(elsewhere / "second-name");

    // Settings longer than the reader takes are not written.
    Settings huge = samples::richSettings();
    // If the limit were three and a half times the rich text, this would give 3 x 2 + 1 = 7
    // templates. The added ones are copies of the five-page template, and the sum passes the limit
    // as long as such a template makes up a little more than half of the rich text.
    huge.templates.resize(kMaxMK2SettingsSize / mk2SettingsToJson(samples::richSettings()).size() * 2 + 1,
                          huge.templates[1]);
    // The function that takes a path is called here because it returns the error itself, where
    // writeMK2Settings answers just true or false.
    const auto saved = saveMK2SettingsFile(mk2File(), huge);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code(), std::errc::file_too_large);
    EXPECT_EQ(contentOf(mk2File()), old);
    size_t entries = 0;
    // The one entry is the settings file. The scratch folder with the second name lies elsewhere
    // and does not count, so a second entry would be left over from one of the failed saves.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mk2File().parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left beside the file";
}

TEST(MK2SettingsFile, HostileFilesLoadNothing) {
    const std::string valid = richText();
    const std::vector<std::pair<const char*, std::string>> files = {
        {"Empty", ""},
        {"Truncated", valid.substr(0, valid.size() / 2)},
        {"HundredThousandNestedObjects",
         [] {
             // As many braces are closed as were opened, so the text is complete JSON and its
             // depth is the point. A parser that calls itself for each level without a limit would
             // run out of stack here.
             std::string text;
             for (int i = 0; i < 100000; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(100000, '}');
         }()},
        {"FiftyMegabytes", replacedOnce(valid, "\"Cut\\/off\"", "\"" + std::string(50 * 1000 * 1000, 'x') + "\"")},
        {"TopLevelArray", "[" + valid + "]"},
        {"TopLevelString", "\"Version\""},
    };
    for (const auto& [name, text] : files) {
        // Each text replaces the one before it, and loading has to answer with nothing instead of
        // throwing or crashing. An overlong name alone is merely cut, so the 50 million bytes are
        // refused for the size of the file.
        OV::TestSupport::writeTextFile(mk2File(), text);
        EXPECT_FALSE(loadMK2Settings()) << name;
    }
}

TEST(MK2SettingsFile, LinkAtTheFileIsNeitherReadNorWrittenThrough) {
    const OV::TestSupport::ScratchFolder elsewhere;
    const fs::path target = elsewhere / "target.dat";
    // The target holds a valid document. If the link were followed, the load would succeed and the
    // check below would fail.
    OV::TestSupport::writeTextFile(target, richText());
    fs::create_symlink(target, mk2File());
    EXPECT_FALSE(loadMK2Settings());
    EXPECT_FALSE(writeMK2Settings(Settings{}));
    // The save must leave the target's text alone, and the next check shows that it does not put a
    // regular file in the link's place either.
    EXPECT_EQ(contentOf(target), richText());
    EXPECT_TRUE(fs::is_symlink(mk2File()));
}

TEST(MK2SettingsFile, FifoOrFolderAtTheFileIsNotWaitedOn) {
    // Opening a FIFO for reading normally blocks until some process opens it for writing. No one
    // does so here, so a loader or saver that simply opened the path would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(mk2File().c_str(), 0600), 0);
    EXPECT_FALSE(loadMK2Settings());
    EXPECT_FALSE(writeMK2Settings(Settings{}));
    // The FIFO has to go first, since a folder cannot be created under a name that is taken.
    fs::remove(mk2File());
    fs::create_directory(mk2File());
    EXPECT_FALSE(loadMK2Settings());
    EXPECT_FALSE(writeMK2Settings(Settings{}));
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
