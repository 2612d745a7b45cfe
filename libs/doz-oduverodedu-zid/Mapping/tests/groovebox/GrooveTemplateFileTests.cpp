// The groove-box content of template files: every family dumped, read back and dumped again; flag elements,
// skipped elements, the MK1 port rule and the page attributes of each page class.

#include "../TemplateFileTestSupport.h"
#include "GrooveTestSupport.h"

#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/XmlOutput.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;
using TemplateFileTesting::fileText;
using TemplateFileTesting::Fragment;
using TemplateFileTesting::xmlText;

// Changes that the file must carry: a second template, a collection option off, a page colour outside every palette
// (stored as read), a stored value, the Rove's host-script mode.
void alter(MapHandler& handler) {
    handler.addTemplate("Second", false);
    auto* map = dynamic_cast<GrooveMap*>(handler.getCurrentTemplate());
    map->setTemplateOptionEnabled(1, false);
    map->setLiveScriptMode(true);
    if (AssignmentMapCollBase* pages = map->getPageCollection(1, 0))
        if (auto* coloured = dynamic_cast<ColourIndexPage*>(pages->getPage(2)))
            coloured->colorIndex = 25;
    if (auto* knobs = dynamic_cast<ColumnColourPage*>(map->getCurrentPageForEdit(0, 0))) {
        knobs->columnColors[1] = 17; // the Studio reads a column colour above 18 as an older file's ARGB colour
        knobs->explicitMCU = true;
    }
    map->assignments().front()->lastValue = 1;
}

// "" when equal, else the first line that differs, with its number, in both texts.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t line = 1;
    size_t start = 0;
    while (true) {
        const size_t endA = a.find('\n', start);
        const size_t endB = b.find('\n', start);
        const std::string lineA = a.substr(start, endA == std::string::npos ? std::string::npos : endA - start);
        const std::string lineB = b.substr(start, endB == std::string::npos ? std::string::npos : endB - start);
        if (lineA != lineB || endA != endB)
            return "line " + std::to_string(line) + ": \"" + lineA + "\" / \"" + lineB + "\"";
        if (endA == std::string::npos)
            return "";
        start = endA + 1;
        ++line;
    }
}

class GrooveFiles : public testing::TestWithParam<Family> {};

TEST_P(GrooveFiles, DumpReadAndDumpAgainIsByteIdentical) {
    TestSupport::ScratchFolder folder;
    for (const bool altered : {false, true}) {
        const auto first = GetParam().makeHandler(nullptr);
        if (altered)
            alter(*first);
        const auto path = folder.path() / (std::string(altered ? "altered" : "default") + ".qcs");
        ASSERT_TRUE(TemplateCollectionFile(*first).writeTemplateFile(path));
        // The file is printed directly: the bytes the XML library prints for the tree of the same templates.
        EXPECT_EQ(firstDifference(fileText(path), TemplateFileTesting::treeList(*first)), "");

        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(path.c_str()));
        const auto second = GetParam().makeHandler(nullptr);
        ASSERT_TRUE(readTemplatesXml(*second, document.document_element(), false));
        const auto again = folder.path() / "again.qcs";
        ASSERT_TRUE(TemplateCollectionFile(*second).writeTemplateFile(again));
        EXPECT_EQ(firstDifference(fileText(again), fileText(path)), "") << (altered ? "altered" : "default");
        EXPECT_EQ(second->getTemplateCount(), altered ? 2u : 1u);
    }
}

TEST_P(GrooveFiles, XmllintAcceptsTheFile) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    TestSupport::ScratchFolder folder;
    const auto handler = GetParam().makeHandler(nullptr);
    alter(*handler);
    const auto path = folder.path() / "templates.qcs";
    ASSERT_TRUE(TemplateCollectionFile(*handler).writeTemplateFile(path));
    const std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(GrooveTemplateFiles, GrooveFiles, testing::ValuesIn(families()), familyName);

// --- the content of one "midi-map" element ---

std::string childNames(pugi::xml_node element) {
    std::string names;
    for (pugi::xml_node child : element.children())
        names += (names.empty() ? "" : " ") + std::string(child.name());
    return names;
}

TEST(GrooveTemplateContent, FlagsComeFirstAndTurnOptionsOff) {
    BrakkaMK2::Map mk2;
    mk2.setTemplateOptionEnabled(1, false);
    pugi::xml_document document;
    writeControllerMapXml(mk2, document, false);
    const pugi::xml_node element = document.child("midi-map");
    EXPECT_EQ(childNames(element), "handleGroupControls velocitycurve handleTransport wrapmode controls pages groups");
    EXPECT_TRUE(element.child("handleGroupControls").first_child().empty());

    BrakkaMK2::Map read;
    ASSERT_TRUE(readControllerMapXml(read, element, false));
    EXPECT_FALSE(read.isTemplateOptionEnabled(1));
    EXPECT_TRUE(read.isTemplateOptionEnabled(0));

    BrakkaMK3::Map mk3(false);
    mk3.setTemplateOptionEnabled(0, false);
    mk3.setTemplateOptionEnabled(1, false);
    pugi::xml_document mk3Document;
    writeControllerMapXml(mk3, mk3Document, false);
    EXPECT_TRUE(childNames(mk3Document.child("midi-map")).starts_with("handleGroupControls handleKnobControls "));

    BrakkaStudio::Map studio(0);
    for (uint32_t c = 1; c < 4; ++c)
        studio.setTemplateOptionEnabled(c, false);
    pugi::xml_document studioDocument;
    writeControllerMapXml(studio, studioDocument, false);
    EXPECT_TRUE(childNames(studioDocument.child("midi-map"))
                    .starts_with("handleGroupControls disableMasterPages disableJogwheelPages velocitycurve"));
}

TEST(GrooveTemplateContent, RoveFlags) {
    BrakkaRove::Map rove(0);
    rove.setLiveScriptMode(true);
    pugi::xml_document document;
    writeControllerMapXml(rove, document, false);
    EXPECT_TRUE(childNames(document.child("midi-map")).starts_with("liveScriptMode handleTransport "));

    const Fragment fragment(R"(<midi-map type="BrakkaRove"><disableIOLevelPages>text<x/></disableIOLevelPages>
        <disableTouchstripPages a="1"/></midi-map>)");
    BrakkaRove::Map read(0);
    read.setLiveScriptMode(true);
    ASSERT_TRUE(readControllerMapXml(read, fragment.root(), false));
    EXPECT_TRUE(read.isTemplateOptionEnabled(0));
    EXPECT_FALSE(read.isTemplateOptionEnabled(1));
    EXPECT_FALSE(read.isTemplateOptionEnabled(2));
    EXPECT_FALSE(read.liveScriptMode());
}

TEST(GrooveTemplateContent, StudioSkipsColourColumnElements) {
    const std::string body = R"(<controls><button id="ButtonMute"><controller>9</controller></button></controls>)";
    const Fragment with(R"(<midi-map type="BrakkaStudio"><colorColumn1><controls/></colorColumn1>)"
                        R"(<colorColumnXY/>)" +
                        body + R"(<colorColum/></midi-map>)");
    const Fragment without(R"(<midi-map type="BrakkaStudio">)" + body + "</midi-map>");
    BrakkaStudio::Map a(0);
    BrakkaStudio::Map b(0);
    ASSERT_TRUE(readControllerMapXml(a, with.root(), false));
    ASSERT_TRUE(readControllerMapXml(b, without.root(), false));
    pugi::xml_document da;
    pugi::xml_document db;
    writeControllerMapXml(a, da, false);
    writeControllerMapXml(b, db, false);
    EXPECT_EQ(xmlText(da), xmlText(db));
    EXPECT_EQ(a.findAssignmentById("ButtonMute")->midiNumber, 9);
}

TEST(GrooveTemplateContent, EmptyElementAndRepeatedCollections) {
    BrakkaMK3::Map map(false);
    map.setTemplateOptionEnabled(0, false);
    map.setIntProperty(PropertyKey::VelocityCurve, 5, 0);
    const Fragment empty(R"(<midi-map type="BrakkaMK3"/>)");
    ASSERT_TRUE(readControllerMapXml(map, empty.root(), false));
    EXPECT_EQ(map.getPageCollection(0, 0)->pageCount(), 0u);
    EXPECT_EQ(map.getPageCollection(1, 0)->pageCount(), 0u);
    EXPECT_TRUE(map.isTemplateOptionEnabled(0));
    EXPECT_EQ(map.getIntProperty(PropertyKey::VelocityCurve, 0),
              templatePropertyDefaults().at(PropertyKey::VelocityCurve).unsignedValue);
    EXPECT_NE(map.findAssignmentById("Play"), nullptr); // the fixed controls stay

    BrakkaMK1::Map source;
    pugi::xml_document document;
    writeControllerMapXml(source, document, false);
    pugi::xml_node element = document.child("midi-map");
    element.append_copy(element.child("groups"));
    BrakkaMK1::Map twice;
    ASSERT_TRUE(readControllerMapXml(twice, element, false));
    EXPECT_EQ(twice.getPageCollection(1, 0)->pageCount(), 16u);
}

TEST(GrooveTemplateContent, MK1AlwaysUsesTheInternalPort) {
    const Fragment external(R"(<midi-map type="Brakka" port="external"/>)");
    BrakkaMK1::Map mk1;
    ASSERT_TRUE(readControllerMapXml(mk1, external.root(), false));
    EXPECT_EQ(mk1.getIntProperty(PropertyKey::MidiPort, 0), 1u);
    const Fragment externalMK2(R"(<midi-map type="BrakkaMK2" port="external"/>)");
    BrakkaMK2::Map mk2;
    ASSERT_TRUE(readControllerMapXml(mk2, externalMK2.root(), false));
    EXPECT_EQ(mk2.getIntProperty(PropertyKey::MidiPort, 0), 2u);
}

TEST(GrooveTemplateContent, QuillMK1AndMK1ShareTheirTypeName) {
    BrakkaMK1::Map mk1;
    mk1.findAssignmentById("Mute")->setMcuNumberRecursive(7);
    mk1.findAssignmentById("Control")->setMcuNumberRecursive(8); // no such id on the Quill: ignored
    pugi::xml_document document;
    writeControllerMapXml(mk1, document, false);
    BrakkaQuillMK1::Map quill;
    ASSERT_TRUE(readControllerMapXml(quill, document.child("midi-map"), false));
    EXPECT_EQ(quill.findAssignmentById("Mute")->midiNumber, 7);
    EXPECT_EQ(quill.findAssignmentById("Control"), nullptr);
    EXPECT_EQ(quill.getPageCollection(0, 0)->getPage(0)->findAssignmentById("Dial")->midiNumber, 14);
    BrakkaMK2::Map other;
    EXPECT_FALSE(readControllerMapXml(other, document.child("midi-map"), false));
}

// --- page attributes ---

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

TEST(GroovePageAttributes, ColourIndexAndLegacyColours) {
    const uint32_t red4 = ledColourPalette(4).at(0);
    const uint32_t third5 = ledColourPalette(5).at(3);
    const std::string signedRed = std::to_string(static_cast<int32_t>(red4));
    struct Case {
        const char* page;
        std::string attributes;
        int32_t expected;
    };
    const Case cases[] = {
        {"MK2", R"(color-index="5" color="0")", 5},
        {"MK2", R"(color="0" color-index="5")", 0},
        {"MK2", "color=\"" + hex(red4) + "\"", 0}, // clamped to the signed range: not in the palette
        {"MK2", "color=\"" + std::to_string(red4) + "\"", 0},
        {"MK2", "color=\"" + signedRed + "\"", 0}, // found at position 0 (the colour has its top bit set)
        {"MK2", "color=\"" + std::to_string(static_cast<int32_t>(ledColourPalette(4).at(6))) + "\"", 6},
        {"MK2", R"(color="12345")", 0},
        {"MK2", "", 9},
        {"QuillMK2", "color=\"" + hex(red4) + "\"", 0},
        {"QuillMK2", "color=\"" + hex(ledColourPalette(4).at(6)) + "\"", 6},
        {"QuillMK2", "color=\"" + std::to_string(ledColourPalette(4).at(6)) + "\"", 6},
        {"QuillMK2", "color=\"-" + std::to_string(ledColourPalette(4).at(6)) + "\"", 0},
        {"MK3", R"(color="0" color-index="0x11")", 17},
        {"MK3", "color=\"" + hex(red4) + "\"", 9},
        {"QuillMK3", R"(color-index="25")", 25},
        {"Studio", "color=\"" + hex(third5) + "\"", 3},
        {"Studio", R"(color="12345")", 9},
        {"Studio", R"(color-index="abc")", 0},
        {"Rove", R"(color="0" color-index="4")", 4},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ColourIndexPage> page;
        const std::string name = c.page;
        if (name == "MK2")
            page = std::make_unique<BrakkaMK2::PadGroup>(0);
        else if (name == "QuillMK2")
            page = std::make_unique<BrakkaQuillMK2::PadGroup>(0);
        else if (name == "MK3")
            page = std::make_unique<BrakkaMK3::PadGroup>(0);
        else if (name == "QuillMK3")
            page = std::make_unique<BrakkaQuillMK3::PadGroup>(0);
        else if (name == "Studio")
            page = std::make_unique<BrakkaStudio::Group>(0);
        else
            page = std::make_unique<BrakkaRove::MatrixButton>(0);
        const Fragment fragment("<" + page->name() + " " + c.attributes + "/>");
        EXPECT_TRUE(page->readXmlAttributes(fragment.root(), false));
        EXPECT_EQ(page->colorIndex, c.expected) << c.page << " " << c.attributes;
    }
}

TEST(GroovePageAttributes, KnobPageColumns) {
    BrakkaMK3::KnobPage mk3(0);
    mk3.explicitMCU = true;
    const Fragment first(R"(<page colorColumn2-index="25" colorColumn8B-index="3" colorColumn9-index="4"
        colorColumn1="123" other="1"/>)");
    mk3.readXmlAttributes(first.root(), false);
    EXPECT_FALSE(mk3.explicitMCU);
    EXPECT_EQ(mk3.columnColors[1], 25);
    EXPECT_EQ(mk3.columnColorsB[7], 3);
    EXPECT_EQ(mk3.columnColors[0], 18);
    pugi::xml_document written;
    pugi::xml_node element = written.append_child("page");
    XmlTreeOutput out(element);
    mk3.writeXmlAttributes(out, false);
    EXPECT_EQ(std::string(element.first_attribute().name()), "colorColumn1-index");
    EXPECT_EQ(std::string(element.last_attribute().name()), "explicitMCU");
    EXPECT_EQ(element.attribute("colorColumn2-index").as_int(), 25);
    EXPECT_EQ(element.attribute("colorColumn8B-index").as_int(), 3);

    BrakkaStudio::Knob studio(0);
    const uint32_t fifth = ledColourPalette(5).at(5);
    const Fragment second("<knob colorColumn2-index=\"18\" colorColumn3-index=\"19\" colorColumn4=\"" +
                          std::to_string(fifth) + "\" colorColumn5B-index=\"" + std::to_string(fifth) +
                          "\" colorColumn6=\"77\" explicitMCU=\"-1\"/>");
    studio.readXmlAttributes(second.root(), false);
    EXPECT_EQ(studio.columnColors[1], 18);
    EXPECT_EQ(studio.columnColors[2], 18);
    EXPECT_EQ(studio.columnColors[3], 5);
    EXPECT_EQ(studio.columnColorsB[4], 5);
    EXPECT_EQ(studio.columnColors[5], 18);
    EXPECT_TRUE(studio.explicitMCU);
}

TEST(GroovePageAttributes, QuillMK3KnobPageIsEmptyAndWritesNothing) {
    BrakkaQuillMK3::Map map;
    pugi::xml_document document;
    writeControllerMapXml(map, document, false);
    const pugi::xml_node page = document.child("midi-map").child("pages").child("page");
    ASSERT_TRUE(page);
    EXPECT_EQ(std::string(page.first_attribute().name()), "name");
    EXPECT_FALSE(page.first_attribute().next_attribute());
    const Fragment any(
        R"(<midi-map type="BrakkaQuillMK3"><pages><page a="1"><knob id="x"/></page></pages></midi-map>)");
    BrakkaQuillMK3::Map read;
    ASSERT_TRUE(readControllerMapXml(read, any.root(), false));
    EXPECT_EQ(read.getPageCollection(0, 0)->pageCount(), 1u);
}

} // namespace
} // namespace OV::QHL2
