// The documents as the agent writes them, byte for byte, and read back.

#include "AMSettingsSamples.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/AMSettingsTree.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <sstream>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm;
using samples::readSettingsText;
using samples::richSettings;
using samples::richTemplate;

// The settings text has quoted strings for all its scalars, numbers and booleans included, and an
// empty string for an empty template list, which are the forms Boost's property tree gives to
// leaves and to nodes without children. An unset activeTemplateIndex has no line at all. Clients
// read these bytes, so a changed blank or key order fails here.
TEST(AMSettingsWriter, DefaultDocumentIsEighteenLinesOf414Bytes) {
    const std::string expected = "{\n"
                                 "    \"templates\": \"\",\n"
                                 "    \"globals\": {\n"
                                 "        \"velocityCurve\": \"3\",\n"
                                 "        \"pedal\": {\n"
                                 "            \"kind\": \"continuous\",\n"
                                 "            \"isRangeInverted\": \"false\",\n"
                                 "            \"isTip\": \"false\",\n"
                                 "            \"controlType\": {\n"
                                 "                \"kind\": \"control_change\",\n"
                                 "                \"channel\": \"0\",\n"
                                 "                \"number\": \"0\",\n"
                                 "                \"min\": \"0\",\n"
                                 "                \"max\": \"0\"\n"
                                 "            }\n"
                                 "        }\n"
                                 "    }\n"
                                 "}\n";
    const std::string written = settingsToJson(Settings{});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.size(), 414u);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 18);

    // The reader has to take the empty string under "templates" as a list of no templates, or the
    // agent could not load its own default document.
    const auto read = readSettingsText(written);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->templates.empty());
    EXPECT_FALSE(read->activeTemplateIndex);
    EXPECT_EQ(*read, Settings{});
}

// Comparing records shows that no field is lost on the way through the text. Writing the read
// record again and comparing bytes shows that the text itself is stable, so a load followed by a
// save changes nothing.
TEST(AMSettingsWriter, EveryWrittenDocumentReadsBackToTheSameRecordAndBytes) {
    const Settings settings = richSettings();
    const std::string written = settingsToJson(settings);
    const auto read = readSettingsText(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, settings);
    EXPECT_EQ(settingsToJson(*read), written);

    // Globals and single templates also travel as documents of their own, so their writers and
    // readers are checked apart from the whole settings.
    const auto globals = globalsFromJson(globalsToJson(settings.globals));
    ASSERT_TRUE(globals);
    EXPECT_EQ(*globals, settings.globals);
    const auto templateRecord = templateFromJson(templateToJson(settings.templates[0]));
    ASSERT_TRUE(templateRecord);
    EXPECT_EQ(*templateRecord, settings.templates[0]);
}

TEST(AMSettingsWriter, KeysInDocumentOrderWithKindFirstAndNameLast) {
    const std::string text = templateToJson(richTemplate());
    // The blanks are part of the check because they give the nesting depth: pages stand at 4, a
    // page at 8, its knobs at 12, a knob at 16 and the knob's fields at 20.
    EXPECT_NE(text.find("{\n    \"name\": \"Lead \\/ \\\"Bass\\\"\",\n    \"pages\": [\n        {\n"
                        "            \"knobs\": [\n                {\n"
                        "                    \"kind\": \"control_change\",\n"
                        "                    \"mode\": {\n"
                        "                        \"kind\": \"absolute\",\n"
                        "                        \"min\": \"10\",\n"
                        "                        \"max\": \"120\"\n"
                        "                    },\n"
                        "                    \"channel\": \"1\",\n"
                        "                    \"number\": \"74\",\n"
                        "                    \"name\": \"Cutoff\"\n"
                        "                },\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("                    \"kind\": \"program_change\",\n"
                        "                    \"channel\": \"4\",\n"
                        "                    \"min\": \"5\",\n"
                        "                    \"max\": \"99\",\n"
                        "                    \"name\": \"Sounds\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"step\": \"-5\""), std::string::npos);
    // The keyboard object closes the template, after the pages, and carries the 9 that
    // richTemplate sets as midiChannel.
    EXPECT_TRUE(text.ends_with("    ],\n    \"keyboard\": {\n        \"midiChannel\": \"9\"\n    }\n}\n")) << text;
    // Four pages of eight knobs, always.
    size_t knobs = 0;
    // The closing quote in the searched key keeps longer keys that begin with the same letters out
    // of the count.
    for (size_t at = text.find("\"name\""); at != std::string::npos; at = text.find("\"name\"", at + 1))
        ++knobs;
    // One name is the template's own and 4 x 8 = 32 are the knobs'. richTemplate sets six knobs,
    // so the other 26 are written with their defaults.
    EXPECT_EQ(knobs, 1u + 32u);
}

TEST(AMSettingsWriter, DefaultKnobHoldsOnlyKindAndName) {
    const std::string text = templateToJson(Template{});
    // The closing brace directly after the name shows that a knob that is off has no channel,
    // number or mode.
    EXPECT_NE(text.find("                {\n                    \"kind\": \"off\",\n"
                        "                    \"name\": \"Off\"\n                }"),
              std::string::npos);
}

TEST(AMSettingsWriter, ActiveIndexIsABlankAndTheDecimalIndexOnlyWithTemplates) {
    Settings settings = richSettings();
    // Two templates have the indexes 0 and 1, so 2 points past the end. The writer puts it out as
    // it is, with the leading blank, and does not check it against the list.
    settings.activeTemplateIndex = 2;
    const std::string withTemplates = settingsToJson(settings);
    EXPECT_NE(withTemplates.find("    ],\n    \"activeTemplateIndex\": \" 2\",\n    \"globals\": {"),
              std::string::npos);

    Settings empty;
    // Without templates the index 3 is dropped, so the text equals the default document and the
    // index reads back as unset.
    empty.activeTemplateIndex = 3;
    const std::string withoutTemplates = settingsToJson(empty);
    EXPECT_EQ(withoutTemplates, settingsToJson(Settings{}));
    const auto read = readSettingsText(withoutTemplates);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->activeTemplateIndex);

    settings.activeTemplateIndex.reset();
    EXPECT_EQ(settingsToJson(settings).find("activeTemplateIndex"), std::string::npos);
}

TEST(AMSettingsWriter, EscapesQuotesBackslashesSlashesAndControlBytesOnly) {
    Template templateRecord;
    templateRecord.pages[0].knobs[0].name = std::string("q\" b\\ s/ \b\f\n\r\t \x01\x1F \x7F \xC3\xA9 end");
    const std::string text = templateToJson(templateRecord);
    EXPECT_NE(text.find(R"("name": "q\" b\\ s\/ \b\f\n\r\t \u0001\u001F )"
                        "\x7F \xC3\xA9 end\""),
              std::string::npos)
        << text;
    const auto read = templateFromJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pages[0].knobs[0].name, templateRecord.pages[0].knobs[0].name);
}

TEST(AMSettingsWriter, TemplateNameEndsAtItsFirstZeroByteKnobNamesAreWhole) {
    Template templateRecord;
    // The length 11 counts 4 letters, the zero byte and 6 more letters. Without it the constructor
    // would stop at the zero byte and the test would prove nothing.
    templateRecord.name = std::string("Keys\0hidden", 11);
    templateRecord.pages[0].knobs[0].name = std::string("a\0b", 3);
    const std::string text = templateToJson(templateRecord);
    EXPECT_NE(text.find("\"name\": \"Keys\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"a\\u0000b\""), std::string::npos);
    const auto read = templateFromJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Keys");
    EXPECT_EQ(read->pages[0].knobs[0].name, std::string("a\0b", 3));
    // The read record differs from the first one, since its template name is shorter, but writing
    // it gives the same text.
    EXPECT_EQ(templateToJson(*read), text);
}

TEST(AMSettingsWriter, ToggleAndGateDifferOnlyInKind) {
    Globals toggle;
    toggle.pedal = SwitchPedal{SwitchPedal::ControlChange{SwitchPedal::Toggle{1, 2}, 0, 64},
                               SwitchPedal::ProgramChange{SwitchPedal::Inc{3, 4}, 5}};
    Globals gate = toggle;
    // boost::get on a reference throws if the variant holds another type. It works here because
    // gate is a copy of toggle, whose pedal is a switch with a control change at the tip.
    boost::get<SwitchPedal::ControlChange>(boost::get<SwitchPedal>(gate.pedal).tip).mode = SwitchPedal::Gate{1, 2};
    // Both modes hold 1 and 2, so after the one kind is exchanged the two documents must agree in
    // all their bytes.
    EXPECT_EQ(samples::replacedOnce(globalsToJson(toggle), "\"kind\": \"toggle\"", "\"kind\": \"gate\""),
              globalsToJson(gate));
    const auto read = globalsFromJson(globalsToJson(gate));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, gate);
}

TEST(AMSettingsWriter, DefaultGlobalsDocument) {
    const auto text = globalsToJson(Globals{});
    // As a document of its own the globals start at the root, so their keys stand 4 blanks further
    // left than inside the settings.
    EXPECT_TRUE(
        text.starts_with("{\n    \"velocityCurve\": \"3\",\n    \"pedal\": {\n        \"kind\": \"continuous\",\n"));
    EXPECT_NE(text.find("        \"controlType\": {\n            \"kind\": \"control_change\",\n"), std::string::npos);
}

TEST(AMSettingsWriter, TreeHoldsTheDocumentsRootObject) {
    boost::property_tree::ptree tree;
    writeAMSettings(richSettings(), tree);
    // The tree holds the same strings as the text, so the index keeps its leading blank when it is
    // fetched as a string.
    EXPECT_EQ(tree.get<std::string>("activeTemplateIndex"), " 1");
    EXPECT_EQ(tree.get_child("templates").size(), 2u);
    EXPECT_EQ(tree.get<std::string>("globals.pedal.kind"), "switch");
}

} // namespace
