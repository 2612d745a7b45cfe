// The default templates of the older devices (Zeffa, audio-interface controller, pedal board): every default
// assignment, what new pages carry, and that a template written as XML reads back unchanged, also through the
// handlers' template collection files.

#include "OlderTestSupport.h"

#include "OV/QHL2/AudioDirixMaps.h"
#include "OV/QHL2/PedalBoardMaps.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/ZeffaMaps.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using OlderTesting::describeOlder;

struct DefaultRow {
    const char* line;
};

// Lists the map's own assignments and leaves out those on its pages: the Zeffa map below yields no
// knobs. Comparing the whole vector checks count and order along with the values, and a disabled
// assignment would show up by a trailing " off".
std::vector<std::string> linesOf(const AssignmentMap& map) {
    std::vector<std::string> lines;
    for (const Assignment* a : map.assignments())
        lines.push_back(describeOlder(a));
    return lines;
}

// --- Zeffa ---

TEST(ZeffaTemplate, DefaultTemplateHoldsTheFixedControls) {
    const ZEFFA::Map map;
    EXPECT_EQ(map.typeName(), "Zeffa");
    EXPECT_EQ(map.templateName(), "Template 1");
    // Id order; b1 = trigger, the transport buttons send start, stop and continue.
    EXPECT_EQ(linesOf(map), (std::vector<std::string>{
                                "Control 10000002 k2 t176 c0 n85 b0",
                                "Enter 10000003 k2 t176 c0 n87 b0",
                                "Esc 10000005 k2 t176 c0 n88 b0",
                                "Fsw1 30000000 k3 t176 c0 n64 b0",
                                "Fsw2 30000001 k3 t176 c0 n69 b0",
                                "Pedal1 30000002 k1 t176 c0 n4",
                                "Pedal2 30000003 k1 t176 c0 n7",
                                "Prehear 1000000C k2 t176 c0 n63 b0",
                                "Record 1000000D k2 t251 c0 n1 b1",
                                "Sound 10000006 k2 t176 c0 n86 b0",
                                "Start 1000000E k2 t250 c0 n1 b1",
                                "Stop 1000000F k2 t252 c0 n1 b1",
                                "Wheel 40000000 k4 t176 c0 n89",
                            }));
    // describeOlder does not print onIfDown, so it needs its own loop. The message type test
    // leaves out Start, Stop and Record, whose types are 250, 252 and 251 instead of 176.
    for (const Assignment* a : map.assignments())
        if ((a->kind == KindButton || a->kind == KindFootswitch) && a->messageType == MsgControlChange) {
            EXPECT_TRUE(a->button.onIfDown) << a->id << ": built while the LED follows the control";
        }
}

TEST(ZeffaTemplate, EveryNewPageCarriesTheKnobTouchAndSoftKeyDefaults) {
    ZEFFA::Map map;
    AssignmentMapCollBase* pages = map.getPageCollection(0, 0);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->pageCount(), 1u);
    EXPECT_EQ(pages->currentPage()->displayName(), "Page 1");
    // The pointer pages was fetched before this call and is used again after it, so the collection
    // object has to stay in place while it grows.
    map.addPage(0, 0, "Page 2", true);
    ASSERT_EQ(pages->pageCount(), 2u);

    // Page 0 was built with the map and page 1 came from addPage. Both run through the same
    // checks, so defaults filled in by the map's constructor alone would fail at p = 1.
    for (size_t p = 0; p < pages->pageCount(); ++p) {
        const AssignmentMap& page = *pages->getPage(p);
        EXPECT_EQ(page.name(), "page");
        // 24 is 8 knobs, 8 touch sensors and 8 soft keys.
        EXPECT_EQ(page.assignmentCount(), 24u);
        // Knob n, Touch n and Button n with their control ids and numbers.
        const uint32_t touches[8] = {30, 28, 26, 24, 31, 29, 27, 25};
        // Indexed by k together with keyNumbers, so both tables must keep the same order. The ids
        // do not rise with the button names: k = 0 is Button1 with id 19 and number 80, k = 3 is
        // Button4 with id 16 and number 83, and k = 4 is Button5 with id 20 and number 76.
        const uint32_t keys[8] = {19, 18, 17, 16, 20, 21, 22, 23};
        const uint32_t keyNumbers[8] = {80, 81, 82, 83, 76, 77, 78, 79};
        for (uint32_t k = 0; k < 8; ++k) {
            // Ids count from 1 while control indices count from 0: k = 3 looks up Knob4, Touch4
            // and Button4.
            const std::string n = std::to_string(k + 1);
            const Assignment* knob = page.findAssignmentById("Knob" + n);
            const Assignment* touch = page.findAssignmentById("Touch" + n);
            const Assignment* key = page.findAssignmentById("Button" + n);
            // ASSERT instead of EXPECT, because the three pointers are dereferenced right below.
            ASSERT_TRUE(knob && touch && key) << n;
            EXPECT_EQ(knob->controlId, ControlClass::Knob | k);
            EXPECT_EQ(knob->midiNumber, 12 + k);
            EXPECT_TRUE(knob->enabled);
            EXPECT_EQ(touch->controlId, ControlClass::Button | touches[k]);
            EXPECT_EQ(touch->button.behavior, IButtonAssignment::BehaviorGate);
            EXPECT_FALSE(touch->enabled) << "touch sensors start disabled";
            EXPECT_EQ(key->controlId, ControlClass::Button | keys[k]);
            EXPECT_EQ(key->midiNumber, keyNumbers[k]);
            EXPECT_TRUE(key->enabled);
        }
    }
    // A lookup finds the own store first, then the current page.
    EXPECT_EQ(map.findAssignmentByControlId(ControlClass::Knob | 3)->id, "Knob4");
    // Index 3 exists in two control classes, and the class bits keep them apart: the button value
    // is 10000003, which is Enter in the map's own store, while the knob value leads to Knob4 on a
    // page. Both pages carry a Knob4, so the result does not depend on which one is current.
    EXPECT_EQ(map.findAssignmentByControlId(ControlClass::Button | 3)->id, "Enter");
}

TEST(ZeffaTemplate, BuildingLeavesTheProcessDefaultsAsTheyWere) {
    // Stops here if something earlier in the process has already changed the default, since the
    // checks below would then say nothing about the maps.
    ASSERT_FALSE(defaultOnIfDown());
    { const ZEFFA::Map map; }
    { const Chordane::Map map; }
    { const AD1::Map map; }
    // By now each map has been built and destroyed in its own block. The Zeffa map gives its
    // buttons onIfDown true although the process default is false, so a default switched while
    // building has to be back in place here.
    EXPECT_FALSE(defaultOnIfDown());
    EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle);
}

// --- audio-interface controller ---

TEST(AudioDirixTemplate, TwoPagesAndNoOwnControls) {
    const AD1::Map map;
    EXPECT_EQ(map.typeName(), "AudioDirix1");
    EXPECT_EQ(map.assignmentCount(), 0u);
    // Asked separately from the value, because reading 0 does not by itself show that the property
    // is stored.
    EXPECT_TRUE(map.hasProperty(PropertyKey::ShiftMode, 0));
    EXPECT_EQ(map.getIntProperty(PropertyKey::ShiftMode, 0), 0u);
    EXPECT_TRUE(map.isTemplateOptionEnabled(0));
    EXPECT_FALSE(map.isTemplateOptionEnabled(1));
    const AssignmentMapCollBase* pages = map.getPageCollection(0, 0);
    ASSERT_EQ(pages->pageCount(), 2u);
    EXPECT_EQ(pages->getPage(0)->displayName(), "Basic");
    EXPECT_EQ(pages->getPage(1)->displayName(), "Shift");
    EXPECT_EQ(map.getCurrentPageIndex(0, 0), 0);
    // Both pages use the same ids and control ids, so the page alone decides what a control sends.
    // Each number on the second page is one higher: Knob goes from 12 to 13 and Left from 82 to
    // 83.
    EXPECT_EQ(linesOf(*pages->getPage(0)), (std::vector<std::string>{
                                               "Knob 20000000 k0 t176 c0 n12",
                                               "Left 10000002 k2 t176 c0 n82 b0",
                                               "Middle 10000001 k2 t176 c0 n81 b0",
                                               "Right 10000000 k2 t176 c0 n80 b0",
                                           }));
    // The shift page's "Middle" sends the number of the basic page's "Left".
    EXPECT_EQ(linesOf(*pages->getPage(1)), (std::vector<std::string>{
                                               "Knob 20000000 k0 t176 c0 n13",
                                               "Left 10000002 k2 t176 c0 n83 b0",
                                               "Middle 10000001 k2 t176 c0 n82 b0",
                                               "Right 10000000 k2 t176 c0 n81 b0",
                                           }));
}

TEST(AudioDirixTemplate, LookupWithoutCurrentPageFindsNothing) {
    AD1::Map map;
    // This map has no assignments of its own, so without a current page nothing is left to search.
    // Both lookups must then return null and not fall back to the first page.
    map.getPageCollection(0, 0)->setCurrentPage(nullptr);
    EXPECT_EQ(map.findAssignmentByControlId(ControlClass::Knob | 0), nullptr);
    EXPECT_EQ(map.findAssignmentById("Knob"), nullptr);
}

// --- pedal board ---

TEST(PedalBoardTemplate, DefaultTemplateHoldsEveryControlInItsOwnStore) {
    const Chordane::Map map;
    EXPECT_EQ(map.typeName(), "Chordane");
    EXPECT_EQ(map.getPageCollectionCount(), 0u);
    // The footswitch numbers follow the control index, not the name: number = 76 + index. Fsw1 has
    // index 4 and sends 80, Fsw5 has index 0 and sends 76. PedalSwitch, at index 8, breaks the row
    // with 64.
    EXPECT_EQ(linesOf(map), (std::vector<std::string>{
                                "Fsw1 10000004 k3 t176 c0 n80 b0",
                                "Fsw2 10000005 k3 t176 c0 n81 b0",
                                "Fsw3 10000006 k3 t176 c0 n82 b0",
                                "Fsw4 10000007 k3 t176 c0 n83 b0",
                                "Fsw5 10000000 k3 t176 c0 n76 b0",
                                "Fsw6 10000001 k3 t176 c0 n77 b0",
                                "Fsw7 10000002 k3 t176 c0 n78 b0",
                                "Fsw8 10000003 k3 t176 c0 n79 b0",
                                "Pedal 30000002 k1 t176 c0 n4",
                                "PedalPlug1 30000000 k1 t176 c0 n16",
                                "PedalPlug2 30000001 k1 t176 c0 n17",
                                "PedalSwitch 10000008 k3 t176 c0 n64 b0",
                            }));
    for (const Assignment* a : map.assignments()) {
        // The id prefix decides, not the kind: PedalSwitch is a footswitch kind too, yet it must
        // not carry the LED flag.
        EXPECT_EQ((a->controlFlags & FlagLed) != 0, a->id.starts_with("Fsw")) << a->id;
        if (a->kind == KindFootswitch) {
            EXPECT_FALSE(a->button.onIfDown) << a->id;
        }
    }
}

// --- XML ---

struct TemplateCase {
    // Becomes the last part of the test name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Called twice per test, once for the map to write and once for the map to read into, so each
    // call has to return a new default map.
    std::function<std::unique_ptr<ControllerMap>()> make;
    // Changes a few settings so that a faithful read is told from a default template.
    std::function<void(ControllerMap&)> edit;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves as the equality test for whole templates: two maps count as equal when their XML text is
// the same. A setting that the writer does not emit therefore goes unnoticed here.
std::string xmlOf(const ControllerMap& map) {
    pugi::xml_document document;
    writeControllerMapXml(map, document, true);
    std::ostringstream text;
    document.save(text, "  ");
    return text.str();
}

class OlderTemplateXml : public testing::TestWithParam<TemplateCase> {};

TEST_P(OlderTemplateXml, WrittenTemplateReadsBackUnchanged) {
    auto written = GetParam().make();
    // The edit is applied to the written map alone. The map that reads starts from the defaults,
    // so a setting lost on the way keeps its default and makes the two texts differ.
    GetParam().edit(*written);
    const std::string text = xmlOf(*written);

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    auto read = GetParam().make();
    // pugixml drops the XML declaration with its default parse options, so the first child is the
    // map's element.
    ASSERT_TRUE(readControllerMapXml(*read, document.first_child(), true));
    EXPECT_EQ(xmlOf(*read), text);
    // Compared directly, so the check does not depend on the page index being part of the text.
    // The pedal board has no page collection; there both sides just have to give the same answer.
    EXPECT_EQ(read->getCurrentPageIndex(0, 0), written->getCurrentPageIndex(0, 0));
}

const TemplateCase kOlderTemplates[] = {
    {"Zeffa", [] { return std::make_unique<ZEFFA::Map>(); },
     [](ControllerMap& m) {
         m.setTemplateName("Live set");
         m.addPage(0, 0, "Synth", true);
         // Knob3 lives on a page and Wheel in the map's own store, so the two edits cover both
         // places an assignment can be in.
         m.findAssignmentById("Knob3")->setMcuNumberRecursive(99);
         m.findAssignmentById("Wheel")->setMidiChannel(5);
     }},
    {"AudioDirix1", [] { return std::make_unique<AD1::Map>(); },
     [](ControllerMap& m) {
         m.setIntProperty(PropertyKey::ShiftMode, 1, 0);
         // Has to come before the lookup of Middle, which searches the current page. With page 1
         // current the behavior changes on the Shift page; in the other order it would change on
         // the Basic page.
         m.setCurrentPage(0, 0, 1);
         m.findAssignmentById("Middle")->setBehavior(IButtonAssignment::BehaviorGate, true);
     }},
    {"Chordane", [] { return std::make_unique<Chordane::Map>(); },
     [](ControllerMap& m) {
         m.setTemplateName("Stage");
         m.findAssignmentById("Fsw3")->setMessageType(MsgNote);
         m.findAssignmentById("Pedal")->enabled = false;
     }},
};

// The generator gives readable names such as
// Older/OlderTemplateXml.WrittenTemplateReadsBackUnchanged/Zeffa in place of a running number.
INSTANTIATE_TEST_SUITE_P(Older, OlderTemplateXml, testing::ValuesIn(kOlderTemplates),
                         [](const testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

// The handlers' template collection files: what one handler saves, a new handler of the same name loads, and the
// mapping library's reader reads the file as the editor would.
struct HandlerCase {
    const char* name;
    const char* fileName;
    std::function<std::unique_ptr<MapHandler>()> make;
    // The type written in the template, which belongs to the map and not to the handler: Zeffa1
    // and Zeffa2 save to different files but share the type Zeffa, and TolvoDirix3 saves templates
    // of type Chordane.
    const char* typeName;
    // Expected "id=number" lines. They are looked up one by one, so the list may be a selection
    // and its order does not matter.
    std::vector<const char*> controllerLines;
};

void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class OlderTemplateFile : public testing::TestWithParam<HandlerCase> {};

TEST_P(OlderTemplateFile, SavedTemplatesLoadUnchangedInAnotherHandler) {
    auto writer = GetParam().make();
    // A new handler already holds one template, so this one gets index 1. Passing true makes it
    // current, which the check of the loaded current index relies on.
    writer->addTemplate("Second", true);
    writer->setTemplateName(1, "Second set");
    ASSERT_TRUE(writer->saveTemplates());
    const std::filesystem::path file = TemplateCollectionFile(*writer).templateFilePath();
    EXPECT_EQ(file.filename().string(), GetParam().fileName);
    ASSERT_TRUE(std::filesystem::exists(file));

    // The second handler is told no path. It finds the file because it is made by the same
    // function and so has the same name.
    auto reader = GetParam().make();
    ASSERT_TRUE(reader->loadTemplates());
    ASSERT_EQ(reader->getTemplateCount(), 2u);
    std::string name;
    ASSERT_TRUE(reader->getTemplateName(1, name));
    EXPECT_EQ(name, "Second set");
    EXPECT_EQ(reader->getCurrentTemplateIndex(), 1u);
    // The writer's side comes from memory and the reader's side from the file, so this compares
    // the whole current template across saving and loading.
    EXPECT_EQ(xmlOf(*reader->getCurrentTemplate()), xmlOf(*writer->getCurrentTemplate()));

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file.c_str()));
    EXPECT_EQ(std::string(document.document_element().name()), kTemplateRootElement);
}

// What another XML reader makes of a saved template file: xmllint accepts it, and Python's xml.etree finds every
// template's type and the controller numbers of its controls ("type id=number" lines of the first template, in
// document order).
std::string runCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // Reads at most 511 characters at a time; a longer line arrives in pieces that are joined
        // again here.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        // Marks a failed command in the text itself, so a caller that expects empty output also
        // notices a program that fails without printing anything.
        if (pclose(pipe) != 0)
            output += "(exit status not 0)";
    }
    return output;
}

// Returns the first path that exists, or an empty string if none does. The caller takes the empty
// string as the sign to skip.
std::string firstProgram(std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates)
        if (std::filesystem::exists(candidate))
            return candidate;
    return {};
}

TEST_P(OlderTemplateFile, OtherXmlReadersReadTheSavedFile) {
    const std::string xmllint = firstProgram({"/usr/bin/xmllint"});
    const std::string python = firstProgram({"/usr/bin/python3"});
    if (xmllint.empty() || python.empty())
        GTEST_SKIP() << "xmllint or python3 is not installed";
    auto handler = GetParam().make();
    // Added without becoming current, so the file holds two templates, which the script's count
    // has to confirm.
    handler->addTemplate("Second", false);
    ASSERT_TRUE(handler->saveTemplates());
    const std::filesystem::path file = TemplateCollectionFile(*handler).templateFilePath();
    // --noout keeps xmllint from echoing the document and 2>&1 brings in its error messages, so
    // empty output means the file was accepted.
    EXPECT_EQ(runCommand(xmllint + " --noout '" + file.string() + "' 2>&1"), "");

    // The script is passed to the shell inside double quotes, so it must contain no double quote,
    // dollar sign, backquote or backslash; its strings use single quotes. next() takes the first
    // map off the iterator, hence the + 1 when the remaining ones are counted.
    const std::string script = "import sys, xml.etree.ElementTree as ET\n"
                               "maps = ET.parse(sys.argv[1]).getroot().iter('midi-map')\n"
                               "first = next(maps)\n"
                               "print(first.get('type'), len(list(maps)) + 1)\n"
                               "for e in first.iter():\n"
                               "    c = e.find('controller')\n"
                               "    if e.get('id') and c is not None: print(e.get('id') + '=' + c.text)\n";
    const std::string printed = runCommand(python + " -c \"" + script + "\" '" + file.string() + "' 2>&1");
    // The first printed line holds type and count, such as "Zeffa 2". If Python printed no line
    // break, find gives npos and substr compares the whole output.
    EXPECT_EQ(printed.substr(0, printed.find('\n')), std::string(GetParam().typeName) + " 2") << printed;
    // The line breaks on both sides force a match of the full line, so "Knob=12" is not found
    // inside "Knob=127". The type line comes first, so even the first control line has a break
    // before it.
    for (const char* line : GetParam().controllerLines)
        EXPECT_NE(printed.find(std::string("\n") + line + "\n"), std::string::npos) << line << " in\n" << printed;
}

// AudioDirix1 lists Knob and Left twice with different numbers, because the script walks through
// both pages of the template and the ids repeat there.
const HandlerCase kOlderHandlers[] = {
    {"Zeffa1",
     "Zeffa1.qcs",
     [] { return std::make_unique<ZEFFA::Zeffa1MapHandler>(); },
     "Zeffa",
     {"Pedal1=4", "Fsw2=69", "Wheel=89", "Knob1=12", "Knob8=19", "Button1=80", "Button5=76"}},
    {"Zeffa2",
     "Zeffa2.qcs",
     [] { return std::make_unique<ZEFFA::Zeffa2MapHandler>(); },
     "Zeffa",
     {"Control=85", "Esc=88"}},
    {"AudioDirix1",
     "AudioDirix1.qcs",
     [] { return std::make_unique<AD1::MapHandler>(); },
     "AudioDirix1",
     {"Knob=12", "Left=82", "Knob=13", "Left=83", "Middle=82"}},
    {"TolvoDirix3",
     "TolvoDirix3.qcs",
     [] { return std::make_unique<Chordane::MapHandler>(); },
     "Chordane",
     {"Fsw1=80", "Fsw5=76", "PedalPlug2=17", "PedalSwitch=64"}},
};

INSTANTIATE_TEST_SUITE_P(Older, OlderTemplateFile, testing::ValuesIn(kOlderHandlers),
                         [](const testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace OV::QHL2
