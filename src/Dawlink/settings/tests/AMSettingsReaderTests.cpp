// The readers on documents that differ from what the writer makes in one place: which differences they take, what
// they make of them, and which make the whole document unreadable.

#include "AMSettingsSamples.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm;
using samples::readSettingsText;
using samples::replacedOnce;

// One edit of a document the writer made: the text it replaces, its replacement, and what the record read must
// show (nothing: the document must be refused).
template <class Record> struct EditCase {
    const char* name;
    // Matched against the writer's exact text, line feeds and indentation included, so a change of
    // the writer's layout means changing these strings too.
    const char* from;
    const char* to;
    std::function<bool(const Record&)> check; // empty: unreadable
    friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

// The reader comes in as a callable that takes the text and gives an optional record, so one
// function serves templates, globals and whole settings. It returns void because ASSERT_TRUE
// leaves the function with a plain return.
template <class Record, class Read>
void expectEdit(const EditCase<Record>& edit, const std::string& written, Read read) {
    const auto record = read(replacedOnce(written, edit.from, edit.to));
    // A row that ends in {} has an empty std::function, which converts to false: the edit must
    // make the reader give nothing.
    if (!edit.check) {
        EXPECT_FALSE(record) << edit.name << " should make the document unreadable";
        return;
    }
    // Has to be an ASSERT: the next line dereferences the record.
    ASSERT_TRUE(record) << edit.name << " should read";
    EXPECT_TRUE(edit.check(*record)) << edit.name;
}

// --- knobs, pages and templates (a template text) ---

Template editedTemplateBase() {
    Template base = samples::richTemplate("T");
    // The step 7 is what the step edits look for, and the tests reach this knob as firstKnob(t,
    // 5).
    base.pages[0].knobs[5] = {"Rel", Knob::ControlChange{Knob::Relative{7}, 6, 12}};
    // A program change despite its name. Its channel is 8, so an edit that looks for a program
    // change on channel 4 passes it by.
    base.pages[0].knobs[6] = {"Off2", Knob::ProgramChange{8, 0, 1}};
    // One knob of each mode, so that each edit finds one place.
    base.pages[0].knobs[1] = Knob{};
    base.pages[3].knobs[7] = Knob{};
    return base;
}

// The index counts knobs; the page is fixed to the first.
const Knob& firstKnob(const Template& t, size_t index) {
    return t.pages[0].knobs[index];
}

using TemplateEdit = EditCase<Template>;

class TemplateEdits : public testing::TestWithParam<TemplateEdit> {};

// Each row starts from a freshly written text, so no edit builds on another.
TEST_P(TemplateEdits, ReadOrRefused) {
    expectEdit(GetParam(), templateToJson(editedTemplateBase()),
               [](const std::string& text) { return templateFromJson(text); });
}

// Knob 0 is the absolute one, with min 10 and max 120 before an edit. The reference form of
// boost::get throws when the variant holds another type, so a knob read as the wrong kind fails
// the test.
const auto absoluteOf = [](const Template& t) {
    return boost::get<Knob::Absolute>(boost::get<Knob::ControlChange>(firstKnob(t, 0).kind).mode);
};

// Where a kind occurs more than once, the searched text runs on into a neighbouring key to pick
// out one place. Stored values have the range of their 8-bit field, not of a MIDI data byte: a max
// of 255 reads, 300 does not. Blanks around a number and a bare JSON number are taken, because the
// tree keeps scalars as text. An object in place of a number has no text of its own and fails as
// an empty string does. Kinds must match in letter case, and unknown keys are passed over.
INSTANTIATE_TEST_SUITE_P(
    AMSettingsReader, TemplateEdits,
    testing::Values(
        TemplateEdit{"KindInAnotherLetterCase",
                     "\"kind\": \"control_change\",\n                    \"mode\": {\n                        "
                     "\"kind\": \"absolute\"",
                     "\"kind\": \"Control_Change\",\n                    \"mode\": {\n                        "
                     "\"kind\": \"absolute\"",
                     {}},
        TemplateEdit{"UnknownKnobKind",
                     "\"kind\": \"program_change\",\n                    \"channel\": \"4\"",
                     "\"kind\": \"pitch_bend\",\n                    \"channel\": \"4\"",
                     {}},
        TemplateEdit{"MissingKind",
                     "\"kind\": \"program_change\",\n                    \"channel\": \"4\",",
                     "\"channel\": \"4\",",
                     {}},
        TemplateEdit{"MissingKnobName", ",\n                    \"name\": \"Sounds\"", "", {}},
        TemplateEdit{"MissingMode",
                     "\"mode\": {\n                        \"kind\": \"absolute\"",
                     "\"mood\": {\n                        \"kind\": \"absolute\"",
                     {}},
        TemplateEdit{"MissingTemplateName", "\"name\": \"T\",", "\"title\": \"T\",", {}},
        TemplateEdit{"MissingKeyboard", "\"keyboard\"", "\"keys\"", {}},
        TemplateEdit{"MinOf300", "\"min\": \"10\"", "\"min\": \"300\"", {}},
        TemplateEdit{"MinNotANumber", "\"min\": \"10\"", "\"min\": \"ten\"", {}},
        TemplateEdit{"MinWithAFraction", "\"min\": \"10\"", "\"min\": \"10.5\"", {}},
        TemplateEdit{"MinEmpty", "\"min\": \"10\"", "\"min\": \"\"", {}},
        TemplateEdit{"MinAsAnObject", "\"min\": \"10\"", "\"min\": {\"value\": \"10\"}", {}},
        TemplateEdit{"MinAsAJsonNumber", "\"min\": \"10\"", "\"min\": 11",
                     [](const Template& t) { return absoluteOf(t).min == 11; }},
        TemplateEdit{"MinWithBlanks", "\"min\": \"10\"", "\"min\": \" 12 \"",
                     [](const Template& t) { return absoluteOf(t).min == 12; }},
        TemplateEdit{"MaxOf255", "\"max\": \"120\"", "\"max\": \"255\"",
                     [](const Template& t) { return absoluteOf(t).max == 255; }},
        TemplateEdit{"ChannelOfMinusOne", "\"channel\": \"1\"", "\"channel\": \"-1\"", {}},
        TemplateEdit{"ChannelOf256", "\"channel\": \"1\"", "\"channel\": \"256\"", {}},
        TemplateEdit{"MidiChannelOfMinusOne", "\"midiChannel\": \"9\"", "\"midiChannel\": \"-1\"", {}},
        TemplateEdit{
            "StepOfMinus64", "\"step\": \"7\"", "\"step\": \"-64\"",
            [](const Template& t) {
                // The reader keeps -64 as it stands; limiting the step to -63..63 is left to the
                // encoder.
                return boost::get<Knob::Relative>(boost::get<Knob::ControlChange>(firstKnob(t, 5).kind).mode).step ==
                       -64;
            }},
        TemplateEdit{
            "StepOfMinus128", "\"step\": \"7\"", "\"step\": \"-128\"",
            [](const Template& t) {
                // -128 is the smallest value of the signed 8-bit step; the row for -129 shows the
                // refusal one below it.
                return boost::get<Knob::Relative>(boost::get<Knob::ControlChange>(firstKnob(t, 5).kind).mode).step ==
                       -128;
            }},
        TemplateEdit{"StepOf200", "\"step\": \"7\"", "\"step\": \"200\"", {}},
        TemplateEdit{"StepOfMinus129", "\"step\": \"7\"", "\"step\": \"-129\"", {}},
        TemplateEdit{"RelativeBecomesRelativeOffset", "\"kind\": \"relative\"", "\"kind\": \"relative_offset\"",
                     [](const Template& t) {
                         // Both relative modes have the same step key, so changing the kind alone
                         // gives a complete record of the other type, with the 7 kept.
                         const auto& mode = boost::get<Knob::ControlChange>(firstKnob(t, 5).kind).mode;
                         // The pointer form gives null for another type, so the throwing form
                         // after it runs only when the type is right.
                         return boost::get<Knob::RelativeOffset>(&mode) != nullptr &&
                                boost::get<Knob::RelativeOffset>(mode).step == 7;
                     }},
        TemplateEdit{"UnknownMembersAreIgnored", "\"name\": \"T\",", "\"name\": \"T\", \"colour\": [\"red\"],",
                     [](const Template& t) { return t == editedTemplateBase(); }}));

// A kind may stand anywhere in its object (the writer puts it first).
TEST(AMSettingsReader, KindMayStandAfterTheOtherKeys) {
    // Only the place of the kind changes, from before the channel to after it. A reader that took
    // the first member as the kind would fail here.
    const std::string text = replacedOnce(templateToJson(editedTemplateBase()),
                                          "\"kind\": \"program_change\",\n                    \"channel\": \"4\",",
                                          "\"channel\": \"4\", \"kind\": \"program_change\",");
    const auto read = templateFromJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, editedTemplateBase());
}

// Builds its documents by cutting and inserting in the writer's text, so that each stays valid
// JSON and only the number of pages or knobs can decide the outcome.
TEST(AMSettingsReader, PagesAndKnobsLeftOutKeepTheirDefaultsTooManyRefuseTheTemplate) {
    const Template base = editedTemplateBase();
    const std::string written = templateToJson(base);
    // The opening of a page as the writer lays it out. The indentation is part of the search and
    // keeps it to the pages.
    const std::string page = "        {\n            \"knobs\": [";
    std::vector<size_t> pageStarts;
    // Collects where each page begins; the search goes on one character past the last find, so it
    // cannot find the same place twice.
    for (size_t at = written.find(page); at != std::string::npos; at = written.find(page, at + 1))
        pageStarts.push_back(at);
    // The cuts below use pageStarts[3] and pageStarts[1], so a different count has to end the test
    // here.
    ASSERT_EQ(pageStarts.size(), 4u);
    // Begins at the indentation of the bracket that closes the page list. The three-page text
    // stops two characters before the fourth page, which drops the comma and line feed after the
    // third, then adds a line feed and goes on from here. A comma left behind would make the JSON
    // itself invalid.
    const size_t keyboard = written.find("    ],\n    \"keyboard\"");

    // Three pages: the fourth is a page of eight knobs named "Off" of kind off, and the template is written back
    // with four pages.
    const std::string threePages = written.substr(0, pageStarts[3] - 2) + "\n" + written.substr(keyboard);
    const auto read = templateFromJson(threePages);
    ASSERT_TRUE(read);
    Template expected = base;
    // A default page takes the place of the one left out; the other three must be as they were.
    expected.pages[3] = Page{};
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(read->pages[3].knobs[7].name, "Off");
    EXPECT_EQ(templateToJson(*read), templateToJson(expected));

    // Five pages.
    const std::string firstPageText = written.substr(pageStarts[0], pageStarts[1] - pageStarts[0]);
    // The copied text runs up to the start of the second page, so it brings its own comma and line
    // feed and can be put at the head of the list as a fifth page.
    EXPECT_FALSE(templateFromJson(replacedOnce(written, "    \"pages\": [\n", "    \"pages\": [\n" + firstPageText)));

    // Nine knobs.
    std::string nineKnobs = written;
    // 10 is the length of the searched text, so the extra knob goes in right behind the opening
    // bracket of the first page. Its own comma separates it from the knob that was first.
    nineKnobs.insert(written.find("\"knobs\": [") + 10, "{\"kind\": \"off\", \"name\": \"x\"}, ");
    EXPECT_FALSE(templateFromJson(nineKnobs));
    // Seven knobs on the first page: the eighth keeps its default.
    const std::string sevenKnobs =
        R"({"name": "x", "pages": [{"knobs": [{"kind": "off", "name": "a"}]}], "keyboard": {"midiChannel": "0"}})";
    // The text gives one page with a single knob, so knob 0 is read from it and knob 1 is already
    // a default one.
    const auto seven = templateFromJson(sevenKnobs);
    ASSERT_TRUE(seven);
    EXPECT_EQ(firstKnob(*seven, 0).name, "a");
    EXPECT_EQ(firstKnob(*seven, 1), Knob{});
}

TEST(AMSettingsReader, ListsAreTheMembersInOrderWhateverTheirKeys) {
    // Pages and knobs are given as objects with named members instead of arrays. The keys "z" and
    // "a" stand against the alphabet, so a reader that sorted by key would swap the two knobs.
    const std::string asObject = R"({"name": "x", "pages": {"b": {"knobs": {"z": {"kind": "off", "name": "first"},
        "a": {"kind": "off", "name": "second"}}}}, "keyboard": {"midiChannel": "4"}})";
    const auto read = templateFromJson(asObject);
    ASSERT_TRUE(read);
    EXPECT_EQ(firstKnob(*read, 0).name, "first");
    EXPECT_EQ(firstKnob(*read, 1).name, "second");
    EXPECT_EQ(read->midiChannel, 4);
}

// --- globals and pedals (a globals text) ---

using GlobalsEdit = EditCase<Globals>;

class ContinuousGlobalsEdits : public testing::TestWithParam<GlobalsEdit> {};

// The two flags differ and the numbers 2 to 5 are all different, so that an edit can name one
// field by its key and value.
Globals continuousGlobals() {
    Globals globals;
    globals.velocityCurve = 2;
    globals.pedal = ContinuousPedal{true, false, ContinuousPedal::ProgramChange{3, 4, 5}};
    return globals;
}

// Throws when the pedal was read as a switch, which fails the row instead of passing over it.
const ContinuousPedal& continuousOf(const Globals& g) {
    return boost::get<ContinuousPedal>(g.pedal);
}

TEST_P(ContinuousGlobalsEdits, ReadOrRefused) {
    expectEdit(GetParam(), globalsToJson(continuousGlobals()),
               [](const std::string& text) { return globalsFromJson(text); });
}

// A flag may be true, false, 1 or 0, with blanks around it or as a bare JSON value; "yes", "2" and
// "TRUE" make the globals unreadable. The rows that remove a key take one of its commas along, so
// the text stays valid JSON and the refusal comes from the missing key.
INSTANTIATE_TEST_SUITE_P(
    AMSettingsReader, ContinuousGlobalsEdits,
    testing::Values(GlobalsEdit{"IsTipOfOne", "\"isTip\": \"false\"", "\"isTip\": \"1\"",
                                [](const Globals& g) { return continuousOf(g).isTip; }},
                    GlobalsEdit{"IsRangeInvertedOfZero", "\"isRangeInverted\": \"true\"", "\"isRangeInverted\": \"0\"",
                                [](const Globals& g) { return !continuousOf(g).isRangeInverted; }},
                    GlobalsEdit{"IsTipAsJsonTrue", "\"isTip\": \"false\"", "\"isTip\": true",
                                [](const Globals& g) { return continuousOf(g).isTip; }},
                    GlobalsEdit{"IsTipWithBlanks", "\"isTip\": \"false\"", "\"isTip\": \" true \"",
                                [](const Globals& g) { return continuousOf(g).isTip; }},
                    GlobalsEdit{"IsTipOfYes", "\"isTip\": \"false\"", "\"isTip\": \"yes\"", {}},
                    GlobalsEdit{"IsTipOfTwo", "\"isTip\": \"false\"", "\"isTip\": \"2\"", {}},
                    GlobalsEdit{"IsTipInCapitals", "\"isTip\": \"false\"", "\"isTip\": \"TRUE\"", {}},
                    GlobalsEdit{
                        "PedalKindInAnotherLetterCase", "\"kind\": \"continuous\"", "\"kind\": \"Continuous\"", {}},
                    GlobalsEdit{"PedalKindUnknown", "\"kind\": \"continuous\"", "\"kind\": \"expression\"", {}},
                    GlobalsEdit{"ControlTypeUnknown", "\"kind\": \"program_change\"", "\"kind\": \"note\"", {}},
                    GlobalsEdit{"ControlTypeMissingMax", ",\n            \"max\": \"5\"", "", {}},
                    GlobalsEdit{"VelocityCurveOf256", "\"velocityCurve\": \"2\"", "\"velocityCurve\": \"256\"", {}},
                    GlobalsEdit{"MissingVelocityCurve", "\"velocityCurve\": \"2\",", "", {}},
                    GlobalsEdit{"MissingPedal", "\"pedal\"", "\"pedals\"", {}}));

TEST(AMSettingsReader, SwitchPedalReadsEveryContactAndMode) {
    // The explicit Mode around each alternative gives the list a single element type, which the
    // loop needs.
    for (const SwitchPedal::Mode& mode :
         {SwitchPedal::Mode{SwitchPedal::Toggle{1, 2}}, SwitchPedal::Mode{SwitchPedal::Trigger{3}},
          SwitchPedal::Mode{SwitchPedal::Gate{4, 5}}, SwitchPedal::Mode{SwitchPedal::Inc{6, 7}}}) {
        Globals globals;
        // The same mode goes into a control change and a program change, so four round trips cover
        // all eight pairs of control and mode.
        globals.pedal = SwitchPedal{SwitchPedal::ControlChange{mode, 8, 9}, SwitchPedal::ProgramChange{mode, 10}};
        const auto read = globalsFromJson(globalsToJson(globals));
        ASSERT_TRUE(read) << globalsToJson(globals);
        EXPECT_EQ(*read, globals);
    }
    const std::string written = globalsToJson(samples::switchGlobals());
    // The contact modes match their kind by exact letter case, as the knob kinds do.
    EXPECT_FALSE(globalsFromJson(replacedOnce(written, "\"kind\": \"trigger\"", "\"kind\": \"Trigger\"")));
    EXPECT_FALSE(globalsFromJson(replacedOnce(written, "\"ring\"", "\"rim\"")));
    // A trigger's value is unsigned, so a negative number is refused, not wrapped round to 251.
    EXPECT_FALSE(globalsFromJson(replacedOnce(written, "\"value\": \"5\"", "\"value\": \"-5\"")));
}

// --- the settings document ---

using SettingsEdit = EditCase<Settings>;

class SettingsEdits : public testing::TestWithParam<SettingsEdit> {};

// readSettingsText already takes a text and gives an optional record, so it is passed without a
// lambda.
TEST_P(SettingsEdits, ReadOrRefused) {
    expectEdit(GetParam(), settingsToJson(samples::richSettings()), readSettingsText);
}

// False when there is no index, so a row that expects a number also fails if the reader dropped
// it.
bool hasIndex(const Settings& s, uint64_t index) {
    return s.activeTemplateIndex && *s.activeTemplateIndex == index;
}

// The active index is the one lenient field here: a value that is not an unsigned 64-bit number,
// or no value, leaves it empty while the rest still reads. 18446744073709551615 is the largest
// that fits and one more is dropped. An index past the end is kept, such as 7 with two templates,
// so whoever uses it has to compare it with the number of templates first. A fault inside a
// template or the globals refuses the whole document. The blank in " 1" is how the writer puts the
// index.
INSTANTIATE_TEST_SUITE_P(
    AMSettingsReader, SettingsEdits,
    testing::Values(SettingsEdit{"ActiveIndexOfMinusOne", "\" 1\"", "\"-1\"",
                                 [](const Settings& s) { return !s.activeTemplateIndex; }},
                    SettingsEdit{"ActiveIndexNotANumber", "\" 1\"", "\"first\"",
                                 [](const Settings& s) { return !s.activeTemplateIndex; }},
                    SettingsEdit{"ActiveIndexPastSixtyFourBits", "\" 1\"", "\"18446744073709551616\"",
                                 [](const Settings& s) { return !s.activeTemplateIndex; }},
                    SettingsEdit{"ActiveIndexLargest", "\" 1\"", "\"18446744073709551615\"",
                                 [](const Settings& s) { return hasIndex(s, UINT64_MAX); }},
                    SettingsEdit{"ActiveIndexPastTheTemplates", "\" 1\"", "\"7\"",
                                 [](const Settings& s) { return hasIndex(s, 7); }},
                    SettingsEdit{"ActiveIndexAsAJsonNumber", "\" 1\"", "0",
                                 [](const Settings& s) { return hasIndex(s, 0); }},
                    SettingsEdit{"ActiveIndexMissing", "    \"activeTemplateIndex\": \" 1\",\n", "",
                                 [](const Settings& s) { return !s.activeTemplateIndex && s.templates.size() == 2; }},
                    SettingsEdit{"MissingGlobals", "\"globals\"", "\"global\"", {}},
                    SettingsEdit{"MissingTemplates", "\"templates\"", "\"template\"", {}},
                    SettingsEdit{"MinOf300InATemplate", "\"min\": \"10\"", "\"min\": \"300\"", {}},
                    SettingsEdit{"MinNotANumberInATemplate", "\"min\": \"10\"", "\"min\": \"x\"", {}},
                    SettingsEdit{"BrokenPedalKind", "\"kind\": \"switch\"", "\"kind\": \"switches\"", {}}));

TEST(AMSettingsReader, ActiveIndexWithoutTemplatesReadsButIsNotWritten) {
    // An empty list is written as an empty string, and the writer leaves the index out, so the
    // line with the index has to be put in by hand.
    const std::string text = replacedOnce(settingsToJson(Settings{}), "    \"templates\": \"\",\n",
                                          "    \"templates\": \"\",\n    \"activeTemplateIndex\": \" 4\",\n");
    const auto read = readSettingsText(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->templates.empty());
    EXPECT_TRUE(hasIndex(*read, 4));
    // Writing drops the index again, so reading and writing back does not reproduce the edited
    // text.
    EXPECT_EQ(settingsToJson(*read), settingsToJson(Settings{}));
}

TEST(AMSettingsReader, EmptyTemplateListsInEveryForm) {
    // What counts is that the node has no children. Any text it holds is ignored, as "anything"
    // shows.
    for (const char* templates : {"\"\"", "[]", "{}", "\"anything\""}) {
        const auto read = readSettingsText(replacedOnce(settingsToJson(Settings{}), "\"templates\": \"\"",
                                                        std::string("\"templates\": ") + templates));
        ASSERT_TRUE(read) << templates;
        EXPECT_TRUE(read->templates.empty()) << templates;
    }
}

TEST(AMSettingsReader, AsManyTemplatesAsTheDocumentLimitHoldsRead) {
    // About 1600 templates fit the document limit, and every one of them reads.
    Settings settings;
    Settings one;
    one.templates.resize(1);
    // The length of everything around the templates, taken from a document that has none.
    const size_t base = settingsToJson(settings).size();
    // What one template adds, and 2 for the comma and line feed between neighbours. The growth
    // from none to one also counts the list's brackets, so the estimate is rather too high than
    // too low and the sum stays within the limit.
    const size_t perTemplate = settingsToJson(one).size() - base + 2;
    // Rounds down to whole templates: with a limit of 10000, a base of 100 and 602 for each, 9900
    // / 602 gives 16.
    settings.templates.resize((kMaxSettingsDocumentSize - base) / perTemplate);
    // Keeps the test from passing on a short list if templates grow or the limit shrinks.
    EXPECT_GT(settings.templates.size(), 1500u);
    const std::string text = settingsToJson(settings);
    // Past the limit the reader would refuse the text for its length, and the result would say
    // nothing about the number of templates.
    ASSERT_LE(text.size(), kMaxSettingsDocumentSize);
    const auto read = readSettingsText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->templates.size(), settings.templates.size());
}

// The three bytes are the UTF-8 form of the mark. Comparing the whole record shows that skipping
// them costs nothing of the document behind them.
TEST(AMSettingsReader, ByteOrderMarkIsSkipped) {
    const auto read = readSettingsText("\xEF\xBB\xBF" + settingsToJson(samples::richSettings()));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, samples::richSettings());
}

} // namespace
