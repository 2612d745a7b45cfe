// The template XML vocabulary: golden files, the reading rules of each element, and legacy files.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;
namespace fs = std::filesystem;

// Exercises the template XML reader and writer in both directions. Models are serialised to text
// and compared with stored documents or searched for fragments, and small XML snippets are read
// into fresh models whose fields are then checked. Round trips read text into a second model and
// serialise that again, so one string comparison covers everything the writer puts out. Rules for
// single elements and page collections sit in tables that drive parameterised tests. Each test
// builds its own model, so none depends on another having run.
const fs::path kGoldenFolder = fs::path(OV_TEST_DATA_DIR) / "templates";

// Golden files are documents written by this writer, checked by hand against the format; they must not change.
std::string golden(const char* name) {
    return fileText(kGoldenFolder / name);
}

// Passes when the shell runs xmllint and it exits with 0. A missing program also gives a nonzero
// status and would look like malformed XML, so haveXmllint must be asked first. The quotes keep a
// path with spaces in one piece.
bool xmllintAccepts(const fs::path& file) {
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The shell's own lookup is used, so nothing is executed and the exit status alone says whether
// the program is on the path.
bool haveXmllint() {
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// The document starts empty, so its first child is the element just written. The text has to be
// made before returning because the node belongs to the local document and dies with it.
std::string assignmentXml(const Assignment& a, bool withValues) {
    pugi::xml_document document;
    writeAssignmentXml(a, document, withValues);
    return xmlText(document.first_child());
}

// Builds the same nesting as a template file, a versioned root with the map inside, so the result
// can be compared with a golden .qcs file character by character and read back through the root's
// child.
std::string templateDocument(const ControllerMap& map, bool withValues) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeControllerMapXml(map, root, withValues);
    return documentText(document);
}

// Every kind with settings that reach each branch of the writer.
void configureEveryKind(BoxTemplate& map) {
    Assignment& knob = map.own("Volume");
    knob.controlFlags = FlagLedRing;
    knob.messageType = MsgControlChange;
    knob.midiNumber = 7;
    // A relative mode other than 0 is needed here because mode 0 is written without a mode
    // attribute, which would leave that branch of the writer unused.
    knob.controllerMode = IMidiAssignment::ControllerRelativeOffset;
    knob.increment = 3;
    knob.knob.bipolar = 1;
    knob.knob.vertical = 1;
    knob.knob.ledPattern = 5;
    knob.lastValue = 64;

    Assignment& pedal = map.own("Pedal");
    pedal.name = "Expression";
    pedal.messageType = MsgPitchBend;
    pedal.minValue = 0;
    // 16383 is the top of the 14-bit pitch bend range and 8192 its centre, so this pedal carries
    // values that a 7-bit data byte could not hold.
    pedal.maxValue = 16383;
    pedal.defaultValue = 8192;
    pedal.lastValue = 100;

    Assignment& button = map.own("Play");
    button.messageType = MsgNote;
    button.midiNumber = 60;
    button.midiChannel = 9;
    button.setBehavior(IButtonAssignment::BehaviorIncrement, true);
    button.maxValue = 10;
    button.increment = 2;
    button.wrap = true;
    // With an off value of 0 and a step of 2 the button passes 0, 2, 4, so 4 is a position it can
    // really reach. It also differs from the start value, so losing it in a round trip shows.
    button.lastValue = 4;

    Assignment& footswitch = map.own("FSwTip");
    // The other assignments here are not switched off, so this one alone covers the disabled
    // state.
    footswitch.enabled = false;
    footswitch.messageType = MsgStop;
    footswitch.setBehavior(IButtonAssignment::BehaviorTrigger, true);
    footswitch.button.reaction = IButtonAssignment::ReactionOnRelease;

    Assignment& wheel = map.own("Dial");
    wheel.messageType = MsgMcuVPot;
    wheel.midiNumber = 18;
    wheel.wheel.wheelMode = 1;
    wheel.wheel.ticks = 4;
    // Differs from the tick count of 4, so a reader that mixed up the two numbers would fail the
    // check on tickDelta in the round trip.
    wheel.wheel.tickDelta = 2;
    wheel.lastValue = 3;
    wheel.lastExtValue = 0x15;

    Assignment& trigger = map.own("Pad1");
    trigger.messageType = MsgNote;
    trigger.midiNumber = 36;
    trigger.setBehavior(IButtonAssignment::BehaviorGate, true);

    Assignment& pressure = map.own("Pressure1");
    pressure.messageType = MsgNote;
    pressure.midiNumber = 37;
    // Pressures are fractions of 1 in memory and whole thousandths in the file: 0.25 becomes 250
    // and 0.1 becomes 100. Both survive the round trip because they have no digits beyond the
    // third decimal place.
    pressure.pad.noteOnPressure = 0.25f;
    pressure.pad.noteOffPressure = 0.1f;

    Assignment& led = map.own("Led1");
    led.led.colorType = 1;
    led.led.colorMode = 1;
    // These are positions in the LED palette, not colour values. On and off differ from each other
    // so that a swap would be noticed.
    led.led.colorOnIndex = 5;
    led.led.colorOffIndex = 3;
    led.decrement = 2;

    Assignment& strip = map.own("Touchstrip");
    strip.messageType = MsgChannelPressure;
    strip.touchstrip.mode = 2;
    strip.touchstrip.stripSteps = 5;
    strip.touchstrip.relative = 1;

    // Port 2 is the one the file spells as the word "external".
    map.setIntProperty(PropertyKey::MidiPort, 2, 0);
    map.setIntProperty(PropertyKey::DeckState, 1, 0);
    map.setIntProperty(PropertyKey::FootswitchContinuous, 1, 0);
    // The last argument is the kind of map the page holds. It must reach the file as a hint, since
    // the reader has to know the kind before it can create the page.
    map.pages().addPage("Second", false, 2);
    // Index 1 is the second page. Leaving the selection on the first page would hide a reader that
    // ignores the stored index, because the first page is current by default.
    map.pages().selectPage(1);
}

// --- golden files ---

TEST(TemplateXmlGolden, KnobExampleWritesExactlyTheDocumentedElement) {
    Assignment knob(KindKnob, "Knob1");
    knob.enabled = true;
    knob.messageType = MsgControlChange;
    knob.midiNumber = 7;
    EXPECT_EQ(assignmentXml(knob, false), golden("knob-example.xml"));

    // Reading starts from the stored file, not from the text just written, so the reader is tested
    // on its own even if the writer has drifted.
    Fragment read(golden("knob-example.xml"));
    // The kind and id must equal those in the file. With the last argument of readAssignmentXml
    // false, an element for another kind or id is refused.
    Assignment back(KindKnob, "Knob1");
    ASSERT_TRUE(readAssignmentXml(back, read.root(), false, false));
    EXPECT_EQ(assignmentXml(back, false), golden("knob-example.xml"));
}

TEST(TemplateXmlGolden, EveryKindWithValuesMatchesGoldenAndReadsBackEqual) {
    BoxTemplate map;
    configureEveryKind(map);
    const std::string written = templateDocument(map, true);
    EXPECT_EQ(written, golden("every-kind-with-values.qcs"));

    pugi::xml_document document;
    ASSERT_TRUE(validateTemplateFileStrict(kGoldenFolder / "every-kind-with-values.qcs", document));
    BoxTemplate back;
    // A new template already holds one page. Without clearing it, the count of two checked below
    // could not be put down to the file alone.
    back.pages().clearPages();
    ASSERT_TRUE(readControllerMapXml(back, document.document_element().child(kTemplateElement), true));
    // Serialising the second model compares every written setting at once. The field checks that
    // follow look at the model directly, which text alone cannot do if reader and writer share a
    // mistake.
    EXPECT_EQ(templateDocument(back, true), written);
    EXPECT_EQ(back.own("Play").lastValue, 4);
    EXPECT_EQ(back.own("Dial").wheel.tickDelta, 2);
    EXPECT_EQ(back.pages().pageCount(), 2u);
    // Compares page pointers, so it proves that the current page is the very object at index 1 and
    // not merely one with the same content.
    EXPECT_EQ(back.pages().currentPage(), back.pages().getPage(1));
    EXPECT_EQ(back.pages().getPage(1)->mapKind(), 2); // the hint made the page
}

TEST(TemplateXmlGolden, EveryKindWithoutValuesMatchesGoldenAndReadsBackEqual) {
    BoxTemplate map;
    configureEveryKind(map);
    const std::string written = templateDocument(map, false);
    EXPECT_EQ(written, golden("every-kind.qcs"));

    // Reads the text from memory. The comparison above has already tied it to the golden file, so
    // the file need not be loaded a second time.
    Fragment read(written);
    BoxTemplate back;
    back.pages().clearPages();
    ASSERT_TRUE(readControllerMapXml(back, read.root().child(kTemplateElement), false));
    // Both sides are written without values, since the reader was told to ignore them. Writing
    // with values here would compare last values that were never restored.
    EXPECT_EQ(templateDocument(back, false), written);
}

TEST(TemplateXmlGolden, GoldenFilesAreWellFormedXml) {
    // The tool is optional on a build machine, so its absence skips the test. Without this check
    // each file would be reported as malformed.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    for (const char* name : {"knob-example.xml", "every-kind.qcs", "every-kind-with-values.qcs", "legacy.qcs"})
        EXPECT_TRUE(xmllintAccepts(kGoldenFolder / name)) << name;
}

// A file of the old writer: no assignment versions, old words, step values as raw bytes.
TEST(TemplateXmlGolden, LegacyFileReadsAsTheOldWriterMeantIt) {
    pugi::xml_document document;
    ASSERT_TRUE(validateTemplateFileStrict(kGoldenFolder / "legacy.qcs", document));
    BoxTemplate map;
    ASSERT_TRUE(readControllerMapXml(map, document.document_element().child(kTemplateElement), true));

    const Assignment& knob = map.own("Volume"); // comp, inc 70, dec 58: an offset knob stepping 6
    EXPECT_EQ(knob.controllerMode, IMidiAssignment::ControllerRelativeOffset);
    // Old files stored offset steps as the raw data bytes around 64: 70 is 64 + 6 and 58 is 64 -
    // 6. Both directions agree on 6, so that becomes the increment, and the separate decrement is
    // cleared to 0.
    EXPECT_EQ(knob.increment, 6);
    EXPECT_EQ(knob.decrement, 0);
    const Assignment& play = map.own("Play"); // "toogle"
    EXPECT_EQ(play.behavior(), IButtonAssignment::BehaviorToggle);
    const Assignment& pedal = map.own("Pedal"); // mode "abs"
    EXPECT_EQ(pedal.controllerMode, IMidiAssignment::ControllerAbsolute);
    const Assignment& led = map.own("Led1"); // colour values instead of indexes
    // The reader looks the stored colours up in the palette and keeps their positions, so the
    // model holds the same kind of number whether the file is old or new.
    EXPECT_EQ(led.led.colorOnIndex, 4);
    EXPECT_EQ(led.led.colorOffIndex, 1);
    // The fallback passed to getIntProperty is 0, which differs from the expected 3 and 1. Getting
    // those numbers proves that the template holds the properties and that the fallback was not
    // used.
    EXPECT_EQ(map.getIntProperty(PropertyKey::VelocityCurve, 0), 3u); // missing element: the default
    EXPECT_EQ(map.getIntProperty(PropertyKey::ShiftMode, 0), 1u);     // element without text: 1
    EXPECT_EQ(map.pages().pageCount(), 1u);                           // old "wrapmode" first child skipped

    // Writing the model again must give the present spelling, so a legacy file is converted simply
    // by reading and saving it.
    const std::string rewritten = assignmentXml(play, false);
    EXPECT_NE(rewritten.find("<behavior onIfDown=\"on\">toggle</behavior>"), std::string::npos) << rewritten;
}

// --- reading assignments ---

struct ReadCase {
    // Doubles as the suffix of the generated test's name, so it must be unique in the table and
    // made of letters and digits only.
    const char* name;
    int32_t kind;
    // Set on the assignment before reading, because some rules depend on it. With FlagKnobLed, for
    // example, a range element of 90 is ignored and 360 stays.
    uint32_t controlFlags;
    bool withValues;
    const char* xml;
    bool accepted;
    // Runs for refused elements too, so a case can state what a failed read leaves behind.
    std::function<void(const Assignment&)> check;
    // GoogleTest finds this by argument lookup when it prints a parameter. Without it a failure
    // message would show the raw bytes of the struct.
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

// The plain tests named AssignmentReading further down form a separate suite, because the
// instances of this one are registered with the prefix "Cases/".
class AssignmentReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AssignmentReading, FollowsTheReadingRules) {
    const ReadCase& c = GetParam();
    // The id is X for the whole table, so a row's XML must carry id="X" unless a refusal is what
    // it wants to show.
    Assignment a(c.kind, "X");
    a.controlFlags = c.controlFlags;
    // A leftover from an earlier use. The reader must reset the assignment before filling it, so
    // this text may not survive even when the XML has no name or is refused.
    a.name = "stale";
    Fragment fragment(c.xml);
    ASSERT_TRUE(fragment.result) << c.xml;
    // EXPECT, not ASSERT, so the row's own check still runs and reports when the result is wrong.
    EXPECT_EQ(readAssignmentXml(a, fragment.root(), c.withValues, false), c.accepted);
    c.check(a);
}

// Each row gives a kind, flags, whether stored values are read, the XML, the expected result and a
// check. Numbers outside a range are mostly pulled to the nearest limit, unknown words and names
// are passed over, and only a wrong element, subtype or id makes the read fail.
const ReadCase kReadCases[] = {
    {"OtherKindIsRefusedAndLeavesDefaults", KindKnob, 0, false,
     R"(<button version="1" id="X"><name>B</name><note>5</note></button>)", false,
     [](const Assignment& a) {
         // Neither the old "stale" nor the "B" of the refused element remains: the reset comes
         // before the refusal, and none of the element's children are applied.
         EXPECT_EQ(a.name, "");
         EXPECT_EQ(a.messageType, MsgControlChange);
         EXPECT_EQ(a.knob.range, 360);
     }},
    {"OtherIdIsRefused", KindButton, 0, false, R"(<button id="x"/>)", false, [](const Assignment&) {}},
    {"UnknownElementIsRefused", KindButton, 0, false, R"(<unknown id="X"/>)", false, [](const Assignment&) {}},
    {"PressureSubtypeGivesThePressurePad", KindPadPressure, 0, false, R"(<pad subtype="pressure" id="X"/>)", true,
     [](const Assignment&) {}},
    {"PadWithoutSubtypeIsATrigger", KindPadPressure, 0, false, R"(<pad id="X"/>)", false, [](const Assignment&) {}},
    {"TogglesOldSpellingReadsAsToggle", KindButton, 0, false,
     R"(<button id="X"><behavior>trigger</behavior><behavior>toogle</behavior></button>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.behavior(), IButtonAssignment::BehaviorToggle); }},
    {"NoneKeepsTheBehaviour", KindButton, 0, false,
     R"(<button id="X"><behavior>gate</behavior><behavior>none</behavior></button>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.behavior(), IButtonAssignment::BehaviorGate); }},
    {"BehaviourWithoutOnIfDownSwitchesItOff", KindButton, 0, false,
     R"(<button id="X"><behavior>trigger</behavior></button>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.button.onIfDown, 0); }},
    {"OnIfDownOnlyForTheWordOn", KindButton, 0, false,
     R"(<button id="X"><behavior onIfDown="yes">trigger</behavior></button>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.button.onIfDown, 0); }},
    {"RangeIsLimited", KindKnob, 0, false, R"(<knob id="X"><range>10</range><steps>9</steps></knob>)", true,
     [](const Assignment& a) {
         // The lower limit for the range is 30, so 10 is raised to it, while the next row shows
         // 3600 as the upper limit. The steps value has no part in this and arrives as written.
         EXPECT_EQ(a.knob.range, 30);
         EXPECT_EQ(a.knob.steps, 9);
     }},
    {"RangeIsLimitedAbove", KindKnob, 0, false, R"(<knob id="X"><range>5000</range></knob>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.knob.range, 3600); }},
    {"KnobWithOwnLedKeepsItsRange", KindKnob, FlagKnobLed, false, R"(<knob id="X"><range>90</range></knob>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.knob.range, 360); }},
    {"TouchstripValuesAreLimited", KindTouchstrip, 0, false,
     R"(<touchstrip id="X"><TouchstripSteps>0</TouchstripSteps><TouchstripGravity>25</TouchstripGravity>
        <TouchstripMode>9</TouchstripMode><steps>7</steps></touchstrip>)",
     true,
     [](const Assignment& a) {
         // Each setting has its own limits: 0 strip steps rise to 2, gravity 25 falls to 19 and
         // mode 9 falls to 3. The plain steps element is a different setting from TouchstripSteps,
         // and its 7 is kept.
         EXPECT_EQ(a.touchstrip.stripSteps, 2);
         EXPECT_EQ(a.touchstrip.gravity, 19);
         EXPECT_EQ(a.touchstrip.mode, 3);
         EXPECT_EQ(a.touchstrip.steps, 7);
     }},
    {"TouchstripStepsAbove5", KindTouchstrip, 0, false,
     R"(<touchstrip id="X"><TouchstripSteps>9</TouchstripSteps></touchstrip>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.touchstrip.stripSteps, 5); }},
    {"PitchBendTouchstripTakesTheFullRange", KindTouchstrip, 0, false,
     R"(<touchstrip id="X"><pitchbend/><min>5</min><max>9</max></touchstrip>)", true,
     [](const Assignment& a) {
         // The min and max elements follow the pitch bend element and would normally win, yet 5
         // and 9 are dropped. The full 14-bit range for pitch bend must therefore be applied after
         // the children have been read.
         EXPECT_EQ(a.minValue, 0);
         EXPECT_EQ(a.maxValue, 16383);
     }},
    {"NoteOnPressureIsThousandths", KindPadPressure, 0, false,
     R"(<pad subtype="pressure" id="X"><note-on-pressure>250</note-on-pressure>
        <note-off-pressure>2000</note-off-pressure></pad>)",
     true,
     [](const Assignment& a) {
         // 250 / 1000 gives 0.25. 2000 / 1000 would be 2, which is above full pressure, so it is
         // cut to 1.
         EXPECT_FLOAT_EQ(a.pad.noteOnPressure, 0.25f);
         EXPECT_FLOAT_EQ(a.pad.noteOffPressure, 1.0f);
     }},
    {"NegativePressureIsZero", KindPadPressure, 0, false,
     R"(<pad subtype="pressure" id="X"><note-on-pressure>-5</note-on-pressure></pad>)", true,
     [](const Assignment& a) { EXPECT_FLOAT_EQ(a.pad.noteOnPressure, 0.0f); }},
    {"LegacyCompKnobAsymmetricBecomesOffsetStep1", KindKnob, 0, false,
     R"(<knob id="X"><controller mode="comp">1</controller><inc>70</inc><dec>63</dec></knob>)", true,
     [](const Assignment& a) {
         // There is no version attribute, so the old byte rule applies: 70 is 6 above 64, but 63
         // is only 1 below. The two steps disagree, so no common step exists and the knob falls
         // back to 1.
         EXPECT_EQ(a.controllerMode, IMidiAssignment::ControllerRelativeOffset);
         EXPECT_EQ(a.increment, 1);
         EXPECT_EQ(a.decrement, 0);
     }},
    {"LegacyCompKnobSymmetricBelow64StaysComp", KindKnob, 0, false,
     R"(<knob id="X"><controller mode="comp">1</controller><inc>1</inc><dec>127</dec></knob>)", true,
     [](const Assignment& a) {
         // In 7-bit two's complement 1 means +1 and 127 means 127 - 128 = -1. These are equal
         // steps that do not lie around 64, so the mode is right as it stands, and only the now
         // redundant decrement is cleared.
         EXPECT_EQ(a.controllerMode, IMidiAssignment::ControllerRelativeTwosComplement);
         EXPECT_EQ(a.increment, 1);
         EXPECT_EQ(a.decrement, 0);
     }},
    {"CurrentVersionCompKnobIsReadUnchanged", KindKnob, 0, false,
     R"(<knob version="1" id="X"><controller mode="comp">1</controller><inc>70</inc><dec>58</dec></knob>)", true,
     [](const Assignment& a) {
         // The version attribute switches the legacy conversion off. The same bytes 70 and 58
         // would otherwise become an offset knob with step 6, as in the legacy golden file.
         EXPECT_EQ(a.controllerMode, IMidiAssignment::ControllerRelativeTwosComplement);
         EXPECT_EQ(a.increment, 70);
         EXPECT_EQ(a.decrement, 58);
     }},
    {"AbsWordIsMode0", KindKnob, 0, false, R"(<knob version="1" id="X"><controller mode="abs">3</controller></knob>)",
     true, [](const Assignment& a) { EXPECT_EQ(a.controllerMode, IMidiAssignment::ControllerAbsolute); }},
    {"ColourMissingFromPaletteGivesIndex2", KindLed, 0, false,
     R"(<led id="X"><display type="0"><whatever color-type="1" color-on="305419896" color-off="1"/></display></led>)",
     true,
     [](const Assignment& a) {
         // The on colour has no match in the palette and falls back to index 2 without failing the
         // read. The element inside display is called "whatever" here and "unit" in other rows,
         // and both are read.
         EXPECT_EQ(a.led.colorType, 1);
         EXPECT_EQ(a.led.colorOnIndex, 2);
         EXPECT_EQ(a.led.colorOffIndex, 1);
     }},
    {"IncrementButtonStartsAtTheWrapStart", KindButton, 0, false,
     R"(<button id="X"><off>0</off><on>10</on><default>7</default><inc>2</inc><wrap>on</wrap>
        <behavior>increment</behavior></button>)",
     true, [](const Assignment& a) { EXPECT_EQ(a.lastValue, 9); }},
    {"IncrementButtonTakesTheStoredLastValue", KindButton, 0, true,
     R"(<button id="X"><off>0</off><on>10</on><inc>2</inc><wrap>on</wrap><last>4</last>
        <behavior>increment</behavior></button>)",
     true, [](const Assignment& a) { EXPECT_EQ(a.lastValue, 4); }},
    {"LastValueIsIgnoredWithoutValues", KindKnob, 0, false,
     R"(<knob id="X"><default>5</default><last>99</last></knob>)", true,
     [](const Assignment& a) { EXPECT_EQ(a.lastValue, 5); }},
    {"ChildWithoutTextIsSkipped", KindKnob, 0, false, R"(<knob id="X"><channel/><name/><min></min></knob>)", true,
     [](const Assignment& a) {
         // An empty child must not be taken as zero or as an instruction. The name is empty
         // because of the reset that removed "stale", not because of the empty name element.
         EXPECT_EQ(a.midiChannel, 0);
         EXPECT_EQ(a.name, "");
         EXPECT_EQ(a.minValue, 0);
     }},
    {"LaterElementWins", KindKnob, 0, false, R"(<knob id="X"><note>5</note><controller>9</controller></knob>)", true,
     [](const Assignment& a) {
         // Children are applied in document order, so both the type and the number set by the note
         // are replaced by those of the controller.
         EXPECT_EQ(a.messageType, MsgControlChange);
         EXPECT_EQ(a.midiNumber, 9);
     }},
    {"MessageElementKeepsTheName", KindKnob, 0, false, R"(<knob id="X"><name>Cut</name><polyat>3</polyat></knob>)",
     true,
     [](const Assignment& a) {
         EXPECT_EQ(a.name, "Cut");
         EXPECT_EQ(a.messageType, MsgPolyPressure);
     }},
    {"DataBytesAndChannelsStayInRange", KindKnob, 0, false,
     R"(<knob id="X"><controller>200</controller><channel>40</channel></knob>)", true,
     [](const Assignment& a) {
         // A data byte holds 0 to 127 and a channel index 0 to 15, so 200 and 40 stop at the upper
         // ends and are neither wrapped round nor masked.
         EXPECT_EQ(a.midiNumber, 127);
         EXPECT_EQ(a.midiChannel, 15);
     }},
    {"DisabledAndEnabled", KindButton, 0, false, R"(<button id="X"><disabled/></button>)", true,
     [](const Assignment& a) { EXPECT_FALSE(a.enabled); }},
    {"WheelTicksAttribute", KindWheel, 0, true, R"(<wheel ticks="6" id="X"><delta-ticks>3</delta-ticks></wheel>)", true,
     [](const Assignment& a) {
         // Having a ticks attribute is what turns wheelMode on. The file has no separate element
         // for it in this row.
         EXPECT_EQ(a.wheel.wheelMode, 1);
         EXPECT_EQ(a.wheel.ticks, 6);
         EXPECT_EQ(a.wheel.tickDelta, 3);
     }},
    {"McuNumberIsLimitedToItsRange", KindKnob, 0, false, R"(<knob id="X"><mcu-vpot>40</mcu-vpot></knob>)", true,
     [](const Assignment& a) {
         // This message type has a tighter upper limit than the usual 127, so 40 becomes 23.
         EXPECT_EQ(a.messageType, MsgMcuVPot);
         EXPECT_EQ(a.midiNumber, 23);
     }},
    {"OnWordsSetTheirSwitches", KindKnob, 0, false,
     R"(<knob id="X"><wrap>on</wrap><bipolar>on</bipolar><vertical>on</vertical></knob>)", true,
     [](const Assignment& a) {
         EXPECT_TRUE(a.wrap);
         EXPECT_EQ(a.knob.bipolar, IKnobAssignment::BipolarOn);
         EXPECT_EQ(a.knob.vertical, IKnobAssignment::DisplayVertical);
     }},
    {"WordsMatchOnlyWhole", KindKnob, 0, false,
     R"(<knob id="X"><wrap>onx</wrap><bipolar>o</bipolar><vertical>on </vertical></knob>)", true,
     [](const Assignment& a) {
         // A word must match in full: a longer word, a shorter one and one with a trailing space
         // all fail. Text is therefore not trimmed before it is compared.
         EXPECT_FALSE(a.wrap);
         EXPECT_EQ(a.knob.bipolar, IKnobAssignment::BipolarOff);
         EXPECT_EQ(a.knob.vertical, IKnobAssignment::DisplayHorizontal);
     }},
    {"BehaviourAndReactionWordsMatchOnlyWhole", KindButton, 0, false,
     R"(<button id="X"><behavior>gate</behavior><behavior>gates</behavior><behavior>trigge</behavior>
        <reaction>ondown</reaction><reaction>onu</reaction><reaction>onupx</reaction></button>)",
     true,
     [](const Assignment& a) {
         // The first behavior and reaction are valid, and the near misses after them must not undo
         // them. A comparison by prefix would accept "gates" or "onupx", and one by shared length
         // would accept "trigge" or "onu".
         EXPECT_EQ(a.behavior(), IButtonAssignment::BehaviorGate);
         EXPECT_EQ(a.button.reaction, IButtonAssignment::ReactionOnPress);
     }},
    {"ColourAttributesMatchOnlyWhole", KindLed, 0, false,
     R"(<led id="X"><display type="0"><unit color-typ="0" color-type="1" color-modes="3" color-mode="2"
        color-on-index="5" color-off-index="6" color-on-indexes="7" color-of="8"/></display></led>)",
     true,
     [](const Assignment& a) {
         // The near-miss attributes stand both before and after the real ones and carry other
         // numbers. Whichever way a loose comparison went wrong, one of the four values would come
         // out changed, for example 7 in place of 5.
         EXPECT_EQ(a.led.colorType, 1);
         EXPECT_EQ(a.led.colorMode, 2);
         EXPECT_EQ(a.led.colorOnIndex, 5);
         EXPECT_EQ(a.led.colorOffIndex, 6);
     }},
    {"AttributeNamesMatchOnlyWhole", KindWheel, 0, false,
     R"(<wheel i="Y" idx="Y" tick="3" ticksx="4" t="5" ticks="7" versio="0" id="X"/>)", true,
     [](const Assignment& a) {
         // A loose match on "i" or "idx" would see the id Y and refuse the element, and one on
         // "tick", "ticksx" or "t" would give 3, 4 or 5. The real id comes last, so the reader may
         // not rely on attribute order.
         EXPECT_EQ(a.wheel.wheelMode, 1);
         EXPECT_EQ(a.wheel.ticks, 7);
     }},
    {"ColourAttributeNamesOfOtherShapesAreIgnored", KindLed, 0, false,
     R"(<led id="X"><display type="0"><unit color-="1" color="2" colour-on-index="3" color-o="4" color-offindex="5"
        color-of-index="6" color-on-="7" c="8" color-offx="9"/></display></led>)",
     true,
     [](const Assignment& a) {
         // These are the values of a freshly reset LED, so they show that not one of the misspelt
         // attributes was taken.
         EXPECT_EQ(a.led.colorType, 0);
         EXPECT_EQ(a.led.colorMode, 0);
         EXPECT_EQ(a.led.colorOnIndex, 2);
         EXPECT_EQ(a.led.colorOffIndex, 1);
     }},
    {"TextIsTheFirstCharacterData", KindKnob, 0, false,
     R"(<knob id="X"><min><!--c-->5</min><max><![CDATA[90]]>1</max><default><x>3</x>7</default>
        <name><!--a--><![CDATA[Cut]]>x</name><range><!--b--></range></knob>)",
     true,
     [](const Assignment& a) {
         // Only the first text or CDATA node directly inside the element counts. Comments are
         // skipped, "1" after the CDATA does not turn 90 into 901, and the 3 nested in another
         // element is passed over for 7. A range holding only a comment has no text, so 360 stays.
         EXPECT_EQ(a.minValue, 5);
         EXPECT_EQ(a.maxValue, 90);
         EXPECT_EQ(a.defaultValue, 7);
         EXPECT_EQ(a.name, "Cut");
         EXPECT_EQ(a.knob.range, 360);
     }},
};

// Naming the tests after their rows keeps failures readable and lets a single row be selected with
// a filter. The default would be a running number that shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, AssignmentReading, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Numbers in attributes convert as the XML library converts them, whatever their shape.
TEST(AssignmentReading, AttributeNumbersConvertAsTheLibraryDoes) {
    // Covers signs, leading zeros, hexadecimal, blanks, trailing letters, no digits at all, and
    // numbers beyond 32 bits in both directions.
    const char* const values[] = {"7", "-7",        "0",          "-0",         "0x1F",        " 12", "+3",  "-",
                                  "",  "999999999", "1234567890", "4294967296", "-2147483649", "12a", "abc", "007"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const std::string led = std::string(R"(<led id="X"><display type="0"><unit color-type=")") + value +
                                R"(" color-mode=")" + value + R"(" color-on-index=")" + value +
                                R"(" color-off-index=")" + value + R"("/></display></led>)";
        Fragment ledFragment(led);
        ASSERT_TRUE(ledFragment.result);
        // The first attribute is color-type. All four attributes carry the same text, so this one
        // can supply the expected value for each of them.
        const pugi::xml_attribute attribute = ledFragment.root().child("display").child("unit").first_attribute();
        Assignment a(KindLed, "X");
        ASSERT_TRUE(readAssignmentXml(a, ledFragment.root(), false, false));
        // Type and mode are converted as signed numbers and the two indexes as unsigned ones that
        // are then cast. The two conversions differ for text outside the range they share, so they
        // must not be exchanged.
        EXPECT_EQ(a.led.colorType, attribute.as_int(0));
        EXPECT_EQ(a.led.colorMode, attribute.as_int(0));
        EXPECT_EQ(a.led.colorOnIndex, static_cast<int32_t>(attribute.as_uint(0)));
        EXPECT_EQ(a.led.colorOffIndex, static_cast<int32_t>(attribute.as_uint(0)));

        Fragment wheelFragment(std::string(R"(<wheel id="X" ticks=")") + value + R"("/>)");
        ASSERT_TRUE(wheelFragment.result);
        Assignment wheel(KindWheel, "X");
        ASSERT_TRUE(readAssignmentXml(wheel, wheelFragment.root(), false, false));
        EXPECT_EQ(wheel.wheel.ticks, static_cast<int32_t>(wheelFragment.root().attribute("ticks").as_uint(0)));
    }
}

// Every message element of the vocabulary sets its type; names that differ by case, a letter or a suffix are not
// children at all.
TEST(AssignmentReading, ChildNamesAreMatchedExactly) {
    struct Case {
        // The whole child element as text, so that a row can test a name with or without content.
        const char* child;
        int32_t messageType;
    };
    const Case cases[] = {
        {"<mcu-button>3</mcu-button>", MsgMcuButton},
        {"<mcu-vpot>3</mcu-vpot>", MsgMcuVPot},
        {"<mcu-channel>3</mcu-channel>", MsgMcuChannel},
        {"<mcu-master/>", MsgMcuMaster},
        {"<mcu-wheel/>", MsgMcuWheel},
        {"<note>3</note>", MsgNote},
        {"<polyat>3</polyat>", MsgPolyPressure},
        {"<controller>3</controller>", MsgControlChange},
        {"<program/>", MsgProgramChange},
        {"<channelat/>", MsgChannelPressure},
        {"<pitchbend/>", MsgPitchBend},
        {"<songpos/>", MsgSongPosition},
        {"<start/>", MsgStart},
        {"<continue/>", MsgContinue},
        {"<stop/>", MsgStop},
        // not children: the program change read first stays
        {"<Note>3</Note>", MsgProgramChange},
        {"<notes>3</notes>", MsgProgramChange},
        {"<not>3</not>", MsgProgramChange},
        {"<stopp/>", MsgProgramChange},
        {"<TouchstripModes>1</TouchstripModes>", MsgProgramChange},
        {"<TouchstripSpringStrengthX>1</TouchstripSpringStrengthX>", MsgProgramChange},
        // as long as a child name and alike at its start, middle and end
        {"<conXroller>3</conXroller>", MsgProgramChange},
        {"<poXyat>3</poXyat>", MsgProgramChange},
        {"<mcu_button>3</mcu_button>", MsgProgramChange},
        {"<piXchbend/>", MsgProgramChange},
        {"<sonXpos/>", MsgProgramChange},
        {"<mcu-wXeel/>", MsgProgramChange},
        {"<TouchstriXSpringStrength>1</TouchstriXSpringStrength>", MsgProgramChange},
    };
    for (const Case& c : cases) {
        Assignment a(KindButton, "X");
        // The program change comes first, so a child that is not recognised leaves that type in
        // place. The rows for unknown names expect exactly this, while a known message element
        // replaces it.
        Fragment fragment(std::string(R"(<button id="X"><program/><disabled/><enabled/>)") + c.child + "</button>");
        ASSERT_TRUE(fragment.result) << c.child;
        ASSERT_TRUE(readAssignmentXml(a, fragment.root(), false, false)) << c.child;
        EXPECT_EQ(a.messageType, c.messageType) << c.child;
        EXPECT_TRUE(a.enabled) << c.child; // "enabled" after "disabled"
    }
}

// Numbers in child elements are read as the XML library converts an element's text: plain decimals, and every
// other form (signs, spaces, hexadecimal, leading zeros, overflow, trailing characters) too.
TEST(AssignmentReading, NumbersConvertAsTheXmlLibraryConvertsThem) {
    const char* const texts[] = {
        "0",          "7",           "-7",          "127",
        "999999999",  "-999999999",  "1000000000",  "2147483647",
        "2147483648", "-2147483648", "-2147483649", "4294967295",
        "4294967296", "99999999999", "007",         "-0",
        "+5",         " 5",          "5 ",          "\n 12\n",
        "0x1F",       "0X1f",        "-0x10",       "12ab",
        "ab",         "-",           "+",           "--5",
        "1.5",        "1e3",         "\t-3",        "0000000000042",
    };
    for (const char* text : texts) {
        // The expected value comes from the library, by converting the same text in an element of
        // its own. No result is written down by hand, so the test follows the library's rules even
        // for odd input.
        Fragment expected(std::string("<n>") + text + "</n>");
        ASSERT_TRUE(expected.result) << text;
        Assignment a(KindKnob, "K");
        // One text goes into two children because min is read as a signed number and steps as an
        // unsigned one, which exercises both conversions in one pass.
        Fragment fragment(std::string(R"(<knob id="K"><min>)") + text + "</min><steps>" + text + "</steps></knob>");
        ASSERT_TRUE(fragment.result) << text;
        ASSERT_TRUE(readAssignmentXml(a, fragment.root(), false, false)) << text;
        // The brackets in the message make leading and trailing blanks or line breaks in the text
        // visible.
        EXPECT_EQ(a.minValue, expected.root().text().as_int(0)) << "[" << text << "]";
        EXPECT_EQ(a.knob.steps, static_cast<int32_t>(expected.root().text().as_uint(0))) << "[" << text << "]";
    }
}

TEST(AssignmentWriting, ButtonWritesOffAndOnAndAlwaysItsBehaviour) {
    Assignment button(KindButton, "B");
    const std::string xml = assignmentXml(button, false);
    // A button has an off and an on value where other kinds have min and max. The behavior tag is
    // left open in the search because an onIfDown attribute may follow its name.
    for (const char* expected : {"<off>0</off>", "<on>127</on>", "<behavior", "<reaction>"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    for (const char* absent : {"<min>", "<max>", "<default>"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent << "\n" << xml;
}

TEST(AssignmentWriting, PressureIsWrittenAsRoundedThousandths) {
    Assignment pad(KindPadPressure, "P");
    pad.messageType = MsgNote;
    pad.pad.noteOnPressure = 0.2505f; // 250.5 -> 250 (halves to even; 250.5f is exact)
    // 0.0015 is 1.5 thousandths, and its even neighbour is 2. Together with 250.5 going down to
    // 250, this tells rounding to even apart from rounding halves always up or always down.
    pad.pad.noteOffPressure = 0.0015f;
    const std::string xml = assignmentXml(pad, false);
    EXPECT_NE(xml.find("<note-on-pressure>250</note-on-pressure>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<note-off-pressure>2</note-off-pressure>"), std::string::npos) << xml;
}

TEST(AssignmentWriting, ControlChangeModeZeroHasNoModeAttribute) {
    Assignment knob(KindKnob, "K");
    // A missing attribute stands for absolute mode, so the writer leaves it out. The second half
    // of the test sets another mode to show that the attribute does appear when it is needed.
    EXPECT_EQ(assignmentXml(knob, false).find("mode="), std::string::npos);
    knob.controllerMode = IMidiAssignment::ControllerRelativeTwosComplement;
    EXPECT_NE(assignmentXml(knob, false).find(R"(<controller mode="comp">)"), std::string::npos);
}

TEST(AssignmentWriting, UnsetKindIsWrittenAsUnknownAndNeverReadBack) {
    Assignment unset(KindUnset, "U");
    Fragment fragment(assignmentXml(unset, false));
    EXPECT_STREQ(fragment.root().name(), "unknown");
    Assignment retyped;
    // Even with retyping allowed the read fails, because the element name "unknown" stands for no
    // kind the assignment could take on.
    EXPECT_FALSE(readAssignmentXml(retyped, fragment.root(), false, true));
}

TEST(AssignmentReading, RetypeTakesKindAndId) {
    Fragment fragment(R"(<pedal version="1" id="Foot"><controller>4</controller></pedal>)");
    Assignment a(KindKnob, "Other");
    // With the last argument true the element decides what the assignment becomes. The same call
    // with false would refuse it, as both kind and id differ.
    ASSERT_TRUE(readAssignmentXml(a, fragment.root(), false, true));
    EXPECT_EQ(a.kind, KindPedal);
    EXPECT_EQ(a.id, "Foot");
    EXPECT_EQ(a.midiNumber, 4);
}

TEST(AssignmentReading, LedChildrenFollowTheirParentsMessage) {
    BoxTemplate map;
    Assignment& parent = map.own("Play");
    map.addRGBLEDAssignments(parent, RGBLEDMode{}, {0xF0000101u, 0xF0000102u, 0xF0000103u}, 0);
    // The loop below checks nothing when the list is empty, so the test must stop here if no
    // children were added.
    ASSERT_FALSE(parent.ledChildren.empty());
    Fragment fragment(R"(<button id="Play"><note>200</note></button>)");
    ASSERT_TRUE(readAssignmentXml(parent, fragment.root(), false, false));
    for (const Assignment* child : parent.ledChildren) {
        EXPECT_EQ(child->messageType, MsgNote);
        // The note 200 is limited to 127 and the children hold the limited number as well. They
        // must be updated from the parent after reading, not from the raw text.
        EXPECT_EQ(child->midiNumber, 127);
    }
}

// --- maps and collections ---

TEST(AssignmentMapXml, AssignmentsAreWrittenInIdOrderAndReadByIdCaseSensitively) {
    BoxTemplate map;
    pugi::xml_document document;
    writeAssignmentMapXml(map, document, false);
    std::vector<std::string> ids;
    for (pugi::xml_node child : document.first_child().children())
        ids.emplace_back(child.attribute("id").value());
    // Compared byte by byte, so capitals sort before small letters. A fixed order keeps the output
    // the same for the same template, which the golden comparisons rely on.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ::testing::PrintToString(ids);

    // "fswtip" is no control of this template: skipped, the map still reads.
    Fragment fragment(R"(<controls><button id="fswtip"><note>5</note></button>
                         <footswitch id="FSwTip"><name>Tip</name></footswitch><knob><name>no id</name></knob></controls>)");
    // An element with an id the template lacks, or with no id at all, is passed over and does not
    // fail the map. This differs from an element whose id is known but whose kind is wrong.
    ASSERT_TRUE(readAssignmentMapXml(map, fragment.root(), false));
    EXPECT_EQ(map.own("FSwTip").name, "Tip");
}

TEST(AssignmentMapXml, RefusedAssignmentStopsTheMapThere) {
    BoxTemplate map;
    Fragment fragment(
        R"(<controls name="Mine"><button id="Dial"/><button id="Play"><name>late</name></button></controls>)");
    // Dial is a wheel in this template, so a button with that id is refused. Reading ends there,
    // and Play, which comes later, is never reached.
    EXPECT_FALSE(readAssignmentMapXml(map, fragment.root(), false));
    // The map's own name is taken before its children are read, so it stays even though the read
    // failed.
    EXPECT_EQ(map.displayName(), "Mine");
    EXPECT_EQ(map.own("Play").name, "");
    Fragment wrongName(R"(<page/>)");
    EXPECT_FALSE(readAssignmentMapXml(map, wrongName.root(), false));
    // A wrong element name also fails, but the earlier "Mine" is gone. The name is cleared before
    // the element is checked, so a caller may not count on an untouched map after a failure.
    EXPECT_EQ(map.displayName(), "");
}

struct CollectionCase {
    const char* name;
    const char* xml;
    bool accepted;
    // Counted after reading whether or not it succeeded, since pages added before the refused
    // element stay in the collection.
    size_t pages;
    int32_t current; // index of the current page, -1 for none
    friend void PrintTo(const CollectionCase& c, std::ostream* out) { *out << c.name; }
};

class PageCollectionReading : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(PageCollectionReading, AcceptsOnlyCompleteForms) {
    const CollectionCase& c = GetParam();
    // The name given here is the element name the collection expects, which is why the row with
    // "groups" is refused.
    AssignmentMapColl<BoxPage> pages("pages");
    Fragment fragment(c.xml);
    EXPECT_EQ(readPageCollectionXml(pages, fragment.root(), false), c.accepted);
    EXPECT_EQ(pages.pageCount(), c.pages);
    // Looks the current page up by identity. The rows that end with no page expect -1.
    EXPECT_EQ(pages.indexOf(pages.currentPage()), c.current);
}

// Current_index and hint only announce pages, so one with no page after it makes the form
// incomplete and the read fail. The first page added becomes current by itself, and an index past
// the end, such as 5 with two pages, leaves it so. A refused page ends the reading: the page after
// "group" is not added, and the count stays 1.
const CollectionCase kCollectionCases[] = {
    {"Empty", "<pages/>", true, 0, -1},
    {"OnlyOldWrapMode", "<pages><wrapmode>1</wrapmode></pages>", false, 0, -1},
    {"OnlyCurrentIndex", "<pages><current_index>0</current_index></pages>", false, 0, -1},
    {"HintWithoutPage", R"(<pages><current_index>0</current_index><page/><hint>3</hint></pages>)", false, 1, 0},
    {"CurrentIndexSelects", R"(<pages><wrapmode>0</wrapmode><current_index>1</current_index><page/><page/></pages>)",
     true, 2, 1},
    {"CurrentIndexPastTheEndKeepsTheFirst", R"(<pages><current_index>5</current_index><page/><page/></pages>)", true, 2,
     0},
    {"RefusedPageIsNotAdded", R"(<pages><page/><group/><page/></pages>)", false, 1, 0},
    {"OtherName", "<groups/>", false, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PageCollectionReading, ::testing::ValuesIn(kCollectionCases),
                         [](const ::testing::TestParamInfo<CollectionCase>& info) {
                             return std::string(info.param.name);
                         });

// --- templates and properties ---

TEST(ControllerMapXml, ForeignTypeIsRefusedAndNothingChanges) {
    // One template serves all three documents, so a change left behind by any of them would show
    // in the checks of that pass or the next.
    BoxTemplate map;
    // The documents fail for different reasons: a foreign type, no type at all, and the right type
    // under a wrong element name. All of them carry a name, so taking it too early would be seen.
    for (const char* xml : {R"(<midi-map type="Other" name="N"/>)", R"(<midi-map name="N"/>)",
                            R"(<template type="TestBox" name="N"/>)"}) {
        Fragment fragment(xml);
        EXPECT_FALSE(readControllerMapXml(map, fragment.root(), true)) << xml;
        EXPECT_EQ(map.templateName(), "Template 1");
        EXPECT_EQ(map.pages().pageCount(), 1u);
    }
}

TEST(ControllerMapXml, PropertiesAreWrittenInAscendingKeyOrder) {
    BoxTemplate map;
    // Gives each property in the file name table a value, so that all of them are there to be
    // written and ordered.
    for (const auto& [key, name] : templatePropertyFileNames())
        map.setIntProperty(key, 1, 0);
    pugi::xml_document document;
    writeControllerMapXml(map, document, false);
    // The template element has other children besides properties, and this set is used to filter
    // them out while keeping the written order.
    std::set<std::string> propertyNames;
    for (const auto& [key, name] : templatePropertyFileNames())
        propertyNames.insert(name);
    std::vector<std::string> names;
    for (pugi::xml_node child : document.first_child().children())
        if (propertyNames.count(child.name()) != 0)
            names.emplace_back(child.name());
    // 'MpDs' < 'MpFC' < 'MpPv' < 'MpRS' < 'MpSm' < 'MpTm' < 'MpWm' as 32-bit numbers.
    EXPECT_EQ(names, (std::vector<std::string>{"deckstate", "footswitchContinuous", "velocitycurve",
                                               "resetUndoSelection", "shiftmode", "handleTransport", "wrapmode"}));
}

TEST(ControllerMapXml, PortAttributeWordsAndNameKeeping) {
    struct Case {
        const char* xml;
        uint32_t port;
        const char* name;
    };
    // Only the exact word "external" gives port 2 here. "Internal" and the digit 2 are both read
    // as port 1. A missing name keeps the present one, while an empty name attribute replaces it
    // with nothing.
    for (const Case& c : {Case{R"(<midi-map type="TestBox" port="external"/>)", 2, "Template 1"},
                          Case{R"(<midi-map type="TestBox" name="" port="Internal"/>)", 1, ""},
                          Case{R"(<midi-map type="TestBox" name="Set" port="2"/>)", 1, "Set"}}) {
        BoxTemplate map;
        // Starting from port 2 shows that the second and third documents really set port 1,
        // because a reader that ignored the attribute would leave 2.
        map.setIntProperty(PropertyKey::MidiPort, 2, 0);
        Fragment fragment(c.xml);
        ASSERT_TRUE(readControllerMapXml(map, fragment.root(), true)) << c.xml;
        EXPECT_EQ(map.getIntProperty(PropertyKey::MidiPort, 0), c.port) << c.xml;
        EXPECT_EQ(map.templateName(), c.name) << c.xml;
    }
    BoxTemplate map;
    Fragment fragment(R"(<midi-map type="TestBox"/>)");
    map.setIntProperty(PropertyKey::MidiPort, 2, 0);
    ASSERT_TRUE(readControllerMapXml(map, fragment.root(), true));
    EXPECT_EQ(map.getIntProperty(PropertyKey::MidiPort, 0), 2u); // missing: unchanged
    pugi::xml_document document;
    writeControllerMapXml(map, document, false);
    // The number is written as the word the reader recognises, so port 2 survives saving and
    // loading.
    EXPECT_STREQ(document.first_child().attribute("port").value(), "external");
}

} // namespace
} // namespace OV::QHL2
