// The keyboard's template: its default controls and knob pages, control labels, and its template XML with the key
// zones (round trip checked by xmllint, broken zone sets, odd but valid documents).

#include "../TemplateFileTestSupport.h"

#include "OV/QHL2/PlenaraDirix.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK1 {
namespace {

namespace fs = std::filesystem;

// Packs nine fields into one line so that a single string comparison checks them all. The control
// id prints as eight hex digits, the flags as plain hex, and " disabled" is added only when the
// assignment is off.
std::string describe(const Assignment& a) {
    char text[200];
    // The "%d" fields need plain ints, because variadic arguments are not converted to match the
    // format. Output beyond the buffer would be cut off, not written past its end.
    std::snprintf(text, sizeof text, "%s %08X k%d t%d n%d c%d b%d f%X%s", a.id.c_str(), a.controlId, a.kind,
                  a.messageType.value(), int(a.midiNumber), int(a.midiChannel), a.button.behavior, a.controlFlags,
                  a.enabled ? "" : " disabled");
    return text;
}

TEST(KeyboardTemplate, HasTheDefaultControls) {
    const Map map(0);
    // Each row is in the format of describe() and must start with the id followed by a space,
    // since the loop below cuts the id out of the row.
    const char* const expected[] = {
        "TouchstripTstLeft 80000000 k8 t224 n0 c0 b0 f0",
        "ButtonTstLeft 100003E8 k2 t144 n0 c0 b2 f40",
        "TouchstripTstRight 80000001 k8 t176 n1 c0 b0 f0",
        "ButtonTstRight 100003E9 k2 t144 n1 c0 b2 f40",
        "ButtonKeys 10000011 k2 t176 n45 c0 b0 f0 disabled",
        "ButtonArp 10000012 k2 t176 n46 c0 b0 f0 disabled",
        "FSwTip 10000022 k3 t176 n64 c0 b2 f0",
        "FSwRing 10000021 k3 t176 n65 c0 b2 f0",
        "FSwPedal 30000001 k1 t176 n64 c0 b0 f0",
        "Pedal 30000000 k1 t176 n11 c0 b0 f0",
    };
    // The loop only looks up the rows listed here, so this count is what catches an additional
    // control.
    EXPECT_EQ(map.assignmentCount(), std::size(expected));
    for (const char* line : expected) {
        const std::string id(line, std::string_view(line).find(' '));
        // The qualified name calls the storage base's lookup directly, without virtual dispatch.
        // Map's own lookup, used further down for "TouchstripTstLeft", also reaches the knobs of
        // the current page.
        const Assignment* a = map.IMapAssignmentStorage::findAssignmentById(id);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(describe(*a), line);
    }
    const Assignment& left = *map.findAssignmentById("TouchstripTstLeft");
    EXPECT_EQ(left.minValue, 0);
    EXPECT_EQ(left.lastValue, left.defaultValue);
    EXPECT_EQ(left.touchstrip.mode, 1);
    EXPECT_EQ(left.touchstrip.springStrength, 3);
    EXPECT_EQ(map.typeName(), "PlenaraDirix");
    EXPECT_EQ(map.templateName(), "Template 1");
    EXPECT_EQ(map.getIntProperty(PropertyKey::FootswitchContinuous, 0), 1u);
}

TEST(KeyboardTemplate, HasTwoKnobPagesNumberedByTheirKind) {
    const Map map(3);
    const AssignmentMapCollBase* pages = map.getPageCollection(0, 0);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(map.getPageCollection(5, 2), pages) << "one collection whatever the arguments";
    EXPECT_EQ(pages->name(), "KnobsPages");
    ASSERT_EQ(pages->pageCount(), 2u);
    EXPECT_EQ(pages->currentPage(), pages->getPage(0));
    // The control change number of each page's first knob. Page 1 covers 14 to 21 and page 2
    // covers 22 to 29, so the two ranges do not overlap.
    const std::array<uint32_t, 2> firstNumber = {14, 22};
    for (size_t p = 0; p < 2; ++p) {
        const AssignmentMap& page = *pages->getPage(p);
        EXPECT_EQ(page.displayName(), "Page " + std::to_string(p + 1));
        EXPECT_EQ(page.mapKind(), static_cast<int32_t>(p)) << "the low byte of unit x 256 + page";
        ASSERT_EQ(page.assignmentCount(), 8u);
        for (uint32_t k = 0; k < 8; ++k) {
            // A knob's control id is the class bits combined with an index from 0 to 7, while its
            // name counts from 1: index 2 is "EndlessKnob3".
            const Assignment* knob = page.findAssignmentByControlId(ControlClass::Knob | k);
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(knob->id, "EndlessKnob" + std::to_string(k + 1));
            EXPECT_EQ(knob->kind, KindKnob);
            EXPECT_EQ(knob->messageType, MsgControlChange);
            EXPECT_EQ(knob->midiNumber, firstNumber[p] + k);
            EXPECT_EQ(knob->lastValue, 0);
        }
    }
    // Kinds 0 and 1 are the two pages with knobs; kind 2 yields an empty page. 0x301 has the low
    // byte 1 and so gets its eight knobs.
    EXPECT_EQ(KnobsPage(2).assignmentCount(), 0u);
    EXPECT_EQ(KnobsPage(0x301).assignmentCount(), 8u) << "only the low byte is the kind";
}

TEST(KeyboardTemplate, LooksUpOwnControlsThenTheCurrentKnobPage) {
    Map map(0);
    EXPECT_EQ(map.findAssignmentByControlId(0x30000000)->id, "Pedal");
    // Page 1 is current in a new template, so index 2 gives 14 + 2 = 16.
    EXPECT_EQ(map.findAssignmentByControlId(ControlClass::Knob | 2)->midiNumber, 16);
    map.getPageCollection(0, 0)->selectPage(1);
    // The same knob by name after the page change: 22 + 2 = 24. Lookup by id and by control id
    // both follow the current page.
    EXPECT_EQ(map.findAssignmentById("EndlessKnob3")->midiNumber, 24);
    std::vector<Assignment*> all;
    map.collectAssignments(all);
    // Ten controls of the template itself plus the eight knobs of the current page; the other
    // page's knobs are left out.
    ASSERT_EQ(all.size(), 18u);
    EXPECT_EQ(all.back()->midiNumber, 29) << "the current page's knobs come last";
}

TEST(KeyboardTemplate, StripsAControlNamePrefixWithTwoCharactersAfterIt) {
    const Map map;
    // "ButtonX" keeps its name because only one character would remain, "Button" because none
    // would, and "Pedal" because it has no prefix to strip.
    const std::array<std::pair<const char*, const char*>, 6> cases = {{
        {"ButtonKeys", "Keys"},
        {"EndlessKnob3", "Knob3"},
        {"TouchstripTstLeft", "TstLeft"},
        {"ButtonX", "ButtonX"},
        {"Button", "Button"},
        {"Pedal", "Pedal"},
    }};
    for (const auto& [name, stripped] : cases) {
        std::string text = name;
        // The return value tells whether the text was changed, so it must be false exactly where
        // both columns of the table are equal.
        EXPECT_EQ(map.stripControlNamePrefix(text), std::string_view(name) != stripped) << name;
        EXPECT_EQ(text, stripped);
    }
}

// --- template XML ---

// A folder under the temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "keyboard-xml-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a writable
        // string. On failure the path stays empty, and the test using the folder asserts that it
        // is not.
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TemporaryFolder() {
        // The error_code overload keeps remove_all from reporting a file system error by throwing
        // out of the destructor.
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

bool haveXmllint() {
    // The shell's "command -v" exits with 0 only when it finds the program; its output is
    // discarded to keep the test log readable.
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// The standard output of a command; empty when it fails.
std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        // The exit status is known only after pclose, so the output is collected first and dropped
        // if the command failed. A partial answer can then not pass for a full one.
        if (pclose(pipe) != 0)
            text.clear();
    }
    return text;
}

// Writes the template under a root element with the format version and returns the UTF-8 text.
// readDocument() takes the reverse path: root element, then its first template child.
std::string documentOf(const Map& map) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeControllerMapXml(map, root, true);
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Reads the first template of a document into a new template; null when the document or template is refused.
std::unique_ptr<Map> readDocument(const void* bytes, size_t size) {
    pugi::xml_document document;
    // The parser detects the encoding from the bytes, which lets the same function read UTF-8 and
    // UTF-16. The parse result converts to false on malformed input.
    if (!document.load_buffer(bytes, size))
        return nullptr;
    // Reading starts from a default template, so zones that the document does not supply keep
    // their default.
    auto map = std::make_unique<Map>(0);
    const pugi::xml_node element = document.document_element().child(kTemplateElement);
    return readControllerMapXml(*map, element, true) ? std::move(map) : nullptr;
}

std::unique_ptr<Map> readDocument(const std::string& text) {
    return readDocument(text.data(), text.size());
}

// A template with edited zones, page 2 current and a changed knob.
std::unique_ptr<Map> editedTemplate() {
    auto map = std::make_unique<Map>(0);
    map->setTemplateName("Stage & <Piano>");
    KeyZones& zones = map->keyZones();
    // The default single zone grows to four: one from addZone and one from each split.
    zones.addZone();
    zones.splitAt(100);
    zones.splitAt(20);
    // This is a copy; the edits reach the set only through replaceAt below.
    KeyZone edited = zones[1];
    edited.setLabel("Strings");
    edited.setOff(true);
    edited.setTranspose(-12);
    edited.setMidiChannel(16);
    edited.setVelocityCurve(7);
    edited.setLedMode(0);
    zones.replaceAt(1, edited);
    KeyZone unnamed = zones[2];
    // An empty id is written as no id attribute at all, so three of the four zones carry one in
    // the file.
    unnamed.setId("");
    zones.replaceAt(2, unnamed);
    // Must come before the knob is changed, because the lookup by id searches the current page.
    // "EndlessKnob4" is then the knob of page 2, whose number goes from 22 + 3 = 25 to 90.
    map->getPageCollection(0, 0)->selectPage(1);
    map->findAssignmentById("EndlessKnob4")->setMcuNumberRecursive(90);
    // The default is 1, so a reader that skipped the property would be noticed.
    map->setIntProperty(PropertyKey::FootswitchContinuous, 0, 0);
    return map;
}

TEST(KeyboardTemplateXml, ReadsBackWhatItWrites) {
    const auto written = editedTemplate();
    const std::string text = documentOf(*written);
    const auto read = readDocument(text);
    ASSERT_NE(read, nullptr) << text;
    EXPECT_EQ(read->keyZones(), written->keyZones());
    EXPECT_EQ(read->templateName(), "Stage & <Piano>");
    EXPECT_EQ(read->getCurrentPageIndex(0, 0), 1);
    EXPECT_EQ(read->findAssignmentById("EndlessKnob4")->midiNumber, 90);
    // The first page's knob keeps its default number, which shows that the page's assignments are
    // restored separately.
    EXPECT_EQ(read->getPageCollection(0, 0)->getPage(0)->findAssignmentById("EndlessKnob1")->midiNumber, 14);
    EXPECT_EQ(read->getIntProperty(PropertyKey::FootswitchContinuous, 0), 0u);
    // Writing the template again must give the same text, which also covers written values that
    // are not compared one by one above.
    EXPECT_EQ(documentOf(*read), text);
    // Printed directly, the template is what its tree prints: zones, an unnamed zone and a name to escape.
    EXPECT_EQ(TemplateFileTesting::printedTemplate(*written), TemplateFileTesting::treeTemplate(*written));
}

TEST(KeyboardTemplateXml, WritesZonesThatXmllintAcceptsInTheirElementOrder) {
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path file = folder.path() / "keyboard.xml";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before xmllint opens it.
    std::ofstream(file, std::ios::binary) << documentOf(*editedTemplate());
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);

    // One row per zone, in key order. Only the second zone was given a label and switched off, so
    // only its row has "label" and "off"; the other elements are written for every zone.
    const std::array<const char*, 4> expected = {
        "lowerKey upperKey velocityCurve transpose color-index channel ledMode ",
        "label lowerKey upperKey velocityCurve transpose color-index channel ledMode off ",
        "lowerKey upperKey velocityCurve transpose color-index channel ledMode ",
        "lowerKey upperKey velocityCurve transpose color-index channel ledMode ",
    };
    EXPECT_EQ(commandOutput("xmllint --xpath 'count(//KeyZones/KeyZone)' '" + file.string() + "'"), "4\n");
    EXPECT_EQ(commandOutput("xmllint --xpath 'count(//KeyZone[@id])' '" + file.string() + "'"), "3\n")
        << "a zone without id has no id attribute";
    // Matches opening tags without attributes. Closing tags and "<off/>" contain a slash, which
    // the character class excludes, so "off" is handled separately below.
    const std::regex openingTag("<([A-Za-z-]+)>");
    for (size_t z = 0; z < expected.size(); ++z) {
        // XPath counts positions from 1, hence z + 1.
        const std::string children = commandOutput("xmllint --xpath '//KeyZones/KeyZone[" + std::to_string(z + 1) +
                                                   "]/*' '" + file.string() + "'");
        std::string names;
        for (std::sregex_iterator it(children.begin(), children.end(), openingTag), end; it != end; ++it)
            names += (*it)[1].str() + " ";
        // An empty "off" element prints as "<off/>".
        if (children.find("<off/>") != std::string::npos)
            names += "off ";
        EXPECT_EQ(names, expected[z]) << "zone " << z + 1;
    }
}

// The wrapper is spelled out by hand and not made with documentOf(), so these cases test the
// reader independently of the writer.
std::string zonesDocument(const std::string& zonesElement) {
    return "<ov-controller-midi-map version=\"1\"><midi-map type=\"PlenaraDirix\" name=\"T\">" + zonesElement +
           "</midi-map></ov-controller-midi-map>";
}

// The id comes from the lower key, so zone(60, 127) is "Z60". Colour 2 differs from the default
// zone's 9, which makes a loaded zone distinguishable from the fallback. The extra elements go
// before the keys.
std::string zone(uint32_t lower, uint32_t upper, const std::string& extra = "") {
    return "<KeyZone id=\"Z" + std::to_string(lower) + "\">" + extra + "<lowerKey>" + std::to_string(lower) +
           "</lowerKey><upperKey>" + std::to_string(upper) + "</upperKey><color-index>2</color-index></KeyZone>";
}

// One zone file with two separate outcomes: a set can be read with the answer true and still be
// replaced by the default zone. The name becomes part of the test's name, so it must be unique and
// contain only letters, digits or underscores.
struct ZoneFileCase {
    const char* name;
    std::string zones;    // the "KeyZones" element, or what stands in its place
    bool readResult;      // what KeyZones::readXml answers
    std::string expected; // the zones loaded, "lower-upper id label" each
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ZoneFileCase& c, std::ostream* os) {
    *os << c.name;
}

std::string describeZones(const KeyZones& zones) {
    std::string text;
    for (const KeyZone& z : zones.zones())
        text += std::to_string(z.lowerKey()) + "-" + std::to_string(z.upperKey()) + " " + z.id() + " '" + z.label() +
                "' c" + std::to_string(z.colorIndex()) + ";";
    return text;
}

// The whole keyboard as one zone. It must stay above the table, which copies it during
// initialisation, and that runs in order of definition within a source file.
const std::string kDefaultZone = "0-127 Key Zone 1 '' c9;";

// Zones may come in any order but must cover keys 0 to 127 without gap or overlap, otherwise the
// default zone is loaded. A foreign child stops the reading and makes the answer false; the zones
// before it stay only if they already form a full set. So 0-127 before "<Zone/>" is kept, while
// 0-59 before it is not, even though 60-127 follows.
const ZoneFileCase kZoneFiles[] = {
    {"ContiguousZones", "<KeyZones>" + zone(0, 59) + zone(60, 127) + "</KeyZones>", true,
     "0-59 Z0 '' c2;60-127 Z60 '' c2;"},
    {"ZonesOutOfOrder", "<KeyZones>" + zone(60, 127) + zone(0, 59) + "</KeyZones>", true,
     "0-59 Z0 '' c2;60-127 Z60 '' c2;"},
    {"AGapLoadsTheDefaultZone", "<KeyZones>" + zone(0, 59) + zone(61, 127) + "</KeyZones>", true, kDefaultZone},
    {"AnOverlapLoadsTheDefaultZone", "<KeyZones>" + zone(0, 70) + zone(60, 127) + "</KeyZones>", true, kDefaultZone},
    {"NotStartingAtZeroLoadsTheDefaultZone", "<KeyZones>" + zone(1, 127) + "</KeyZones>", true, kDefaultZone},
    {"NotEndingAt127LoadsTheDefaultZone", "<KeyZones>" + zone(0, 126) + "</KeyZones>", true, kDefaultZone},
    {"AnInvertedZoneLoadsTheDefaultZone", "<KeyZones>" + zone(0, 59) + zone(61, 60) + zone(61, 127) + "</KeyZones>",
     true, kDefaultZone},
    {"NoZonesLoadTheDefaultZone", "<KeyZones/>", true, kDefaultZone},
    {"AForeignFirstChildLoadsTheDefaultZone", "<KeyZones><Zone/>" + zone(0, 127) + "</KeyZones>", false, kDefaultZone},
    {"AForeignChildAfterAValidSetKeepsIt", "<KeyZones>" + zone(0, 127) + "<Zone/>" + zone(0, 5) + "</KeyZones>", false,
     "0-127 Z0 '' c2;"},
    {"AForeignChildAfterAnIncompleteSetLoadsTheDefaultZone",
     "<KeyZones>" + zone(0, 59) + "<Zone/>" + zone(60, 127) + "</KeyZones>", false, kDefaultZone},
    {"ALabelDoesNotCarryOverToTheNextZone",
     "<KeyZones>" + zone(0, 63, "<label>Bass</label>") + zone(64, 127) + "</KeyZones>", true,
     "0-63 Z0 'Bass' c2;64-127 Z64 '' c2;"},
    {"MoreThanSixteenZonesLoadTheDefaultZone",
     [] {
         // Sixteen zones of one key each plus 16-127 make seventeen. They cover the keyboard
         // without a gap, so the number of zones is the only reason for the fallback.
         std::string zones = "<KeyZones>";
         for (uint32_t key = 0; key < 16; ++key)
             zones += zone(key, key);
         return zones + zone(16, 127) + "</KeyZones>";
     }(),
     true, kDefaultZone},
    {"NoKeyZonesElementKeepsTheDefaultZone", "<KeyZone/>", true, kDefaultZone},
};

class KeyboardZoneFiles : public testing::TestWithParam<ZoneFileCase> {};

TEST_P(KeyboardZoneFiles, LoadAsTheZoneRulesSay) {
    const auto map = readDocument(zonesDocument(GetParam().zones));
    // The template itself is accepted in every case, even where reading the zones answers false.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(describeZones(map->keyZones()), GetParam().expected);

    // Loading through the template does not show what KeyZones::readXml returned, so the same
    // element is read again directly into a new set.
    pugi::xml_document document;
    document.load_string(GetParam().zones.c_str());
    KeyZones zones;
    // Skips the case whose element is not "KeyZones"; its readResult is therefore not checked.
    if (std::string_view(document.document_element().name()) == "KeyZones") {
        EXPECT_EQ(zones.readXml(document.document_element()), GetParam().readResult);
    }
}

INSTANTIATE_TEST_SUITE_P(KeyboardTemplateXml, KeyboardZoneFiles, testing::ValuesIn(kZoneFiles),
                         [](const testing::TestParamInfo<ZoneFileCase>& info) { return std::string(info.param.name); });

TEST(KeyboardTemplateXml, RefusesAnElementOfAnotherNameAndKeepsTheZones) {
    KeyZones zones;
    // Makes the set differ from the default, so that a reset to the default zone would also fail
    // the comparison below.
    zones.addZone();
    const KeyZones before = zones;
    pugi::xml_document document;
    // The zone inside is complete and valid, leaving the element's name as the only reason to
    // refuse it.
    document.load_string(("<Zones>" + zone(0, 127) + "</Zones>").c_str());
    EXPECT_FALSE(zones.readXml(document.document_element()));
    EXPECT_EQ(zones, before);
    KeyZone one;
    EXPECT_FALSE(one.readXml(document.document_element()));
}

TEST(KeyboardTemplateXml, KeepsNumbersFromAFileWithinTheirLimits) {
    pugi::xml_document document;
    // Values outside the limits are moved to the nearest limit, not refused: key 999 becomes 127,
    // transpose -500 becomes -127, colour 25 becomes 19, channel 40 becomes 16 and LED mode 9
    // becomes 4. The unknown element is ignored.
    document.load_string("<KeyZone><id>Inner</id><lowerKey>0</lowerKey><upperKey>999</upperKey>"
                         "<velocityCurve>-4</velocityCurve><transpose>-500</transpose><color-index>25</color-index>"
                         "<channel>40</channel><ledMode>9</ledMode><unknown>1</unknown><off/></KeyZone>");
    KeyZone z;
    // The file has no label, so this one must be gone after reading.
    z.setLabel("left from before");
    ASSERT_TRUE(z.readXml(document.document_element()));
    // The id is given here as a child element, while zone() writes it as an attribute; both forms
    // are read.
    EXPECT_EQ(z.id(), "Inner");
    EXPECT_EQ(z.label(), "");
    EXPECT_EQ(z.upperKey(), 127);
    EXPECT_EQ(z.velocityCurve(), 0);
    EXPECT_EQ(z.transpose(), -127);
    EXPECT_EQ(z.colorIndex(), 19);
    EXPECT_EQ(z.midiChannel(), 16);
    EXPECT_EQ(z.ledMode(), 4);
    EXPECT_TRUE(z.off());

    // Tests the opposite limits of two values: curve 12 becomes 7 and transpose 300 becomes 127.
    // Loading replaces the old tree, so the element is fetched again.
    document.load_string("<KeyZone><velocityCurve>12</velocityCurve><transpose>300</transpose></KeyZone>");
    ASSERT_TRUE(z.readXml(document.document_element()));
    EXPECT_EQ(z.velocityCurve(), 7);
    EXPECT_EQ(z.transpose(), 127);
    EXPECT_FALSE(z.off()) << "nothing of the zone read before carries over";
    EXPECT_EQ(z.id(), "");
}

TEST(KeyboardTemplateXml, KeepsKeysAndArpDisabledWhateverTheFileSays) {
    auto written = std::make_unique<Map>(0);
    // Both are off by default, so they are switched on before writing; the reader has to switch
    // them off again.
    written->findAssignmentById("ButtonKeys")->enabled = true;
    written->findAssignmentById("ButtonArp")->enabled = true;
    const std::string text = documentOf(*written);
    // Makes sure the control is really in the file, so the result below is not merely the default
    // of a template that found no entry.
    ASSERT_NE(text.find("ButtonKeys"), std::string::npos);
    const auto read = readDocument(text);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->findAssignmentById("ButtonKeys")->enabled);
    EXPECT_FALSE(read->findAssignmentById("ButtonArp")->enabled);
    // A control that is enabled by default stays so, which shows that reading does not disable
    // everything.
    EXPECT_TRUE(read->findAssignmentById("FSwTip")->enabled);
}

// A UTF-16 little-endian document with its byte-order mark.
std::string utf16WithBom(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    // Each ASCII character becomes two bytes, the low one first and then zero. Characters beyond
    // ASCII would need a real conversion.
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(KeyboardTemplateXml, ReadsOddButValidDocuments) {
    // The CDATA label must arrive with "&" and "<" unchanged, and the comment between the zones
    // must not count as a foreign child. The first zone has no colour, so it gets 9.
    const std::string zones = "<KeyZones><KeyZone id=\"Split\"><label><![CDATA[Bass & <Lead>]]></label>"
                              "<lowerKey>0</lowerKey><upperKey>47</upperKey></KeyZone><!-- between -->" +
                              zone(48, 127) + "</KeyZones>";
    const std::string document = "<?xml version=\"1.0\"?>\n<!-- written by hand -->\n" + zonesDocument(zones);
    const std::string expected = "0-47 Split 'Bass & <Lead>' c9;48-127 Z48 '' c2;";

    const auto plain = readDocument(document);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(describeZones(plain->keyZones()), expected);

    std::string declared = document;
    // The first "?>" ends the XML declaration, so the encoding lands inside it and agrees with the
    // bytes produced below.
    declared.replace(declared.find("?>"), 2, " encoding=\"UTF-16\"?>");
    const std::string wide = utf16WithBom(declared);
    const auto fromWide = readDocument(wide.data(), wide.size());
    ASSERT_NE(fromWide, nullptr);
    EXPECT_EQ(describeZones(fromWide->keyZones()), expected);
}

} // namespace
} // namespace OV::QHL2::Plenara::DirixMK1
