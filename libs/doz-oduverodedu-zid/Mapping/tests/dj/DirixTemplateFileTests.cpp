// The DJ templates in template files: what each model writes and in which order, that every model reads back what
// it wrote, the deck collections with their page hints, the S4 MK1 footswitch, and the updates a read template gets.

#include "../TemplateFileTestSupport.h"

#include "OV/QHL2/SpindraDirix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::TemplateFileTesting;

namespace {

// The cast from ControllerMap is unchecked and relies on the handler of a DJ model making a
// DirixMap. Ownership passes from one unique_ptr to the other, and the handler is destroyed on
// return, so the tests use a template whose handler is gone.
std::unique_ptr<DirixMap> newTemplate(DirixModel model) {
    auto handler = makeDirixMapHandler(model, nullptr, 0);
    std::unique_ptr<ControllerMap> map = handler->createTemplate();
    return std::unique_ptr<DirixMap>(static_cast<DirixMap*>(map.release()));
}

// Many tests compare templates by this text. A field that the file does not hold cannot show a
// difference here; describe covers the fields directly.
std::string templateText(const ControllerMap& map) {
    pugi::xml_document document;
    writeControllerMapXml(map, document, true);
    return documentText(document);
}

// Reads the text into a new template of the model.
std::unique_ptr<DirixMap> readTemplate(DirixModel model, const std::string& text) {
    // The checks are EXPECT because ASSERT returns without a value, which does not compile in a
    // function that returns one. After a failed parse the caller still gets a template, with the
    // failure recorded.
    Fragment parsed(text);
    EXPECT_TRUE(parsed.result) << parsed.result.description();
    auto map = newTemplate(model);
    EXPECT_TRUE(readControllerMapXml(*map, parsed.root(), true));
    return map;
}

// Keeps document order and repeated names, and skips text and comment nodes, so the result can be
// compared with an exact list of elements.
std::vector<std::string> childNames(pugi::xml_node element) {
    std::vector<std::string> names;
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_element)
            names.emplace_back(child.name());
    return names;
}

// The expected root children are the properties, then "controls", then the collections. For the D2
// that is deckstate, resetUndoSelection, shiftmode, wrapmode, controls, pageSet1Content.
struct ModelCase {
    DirixModel model;
    std::vector<std::string> collections; // after "controls"
    std::vector<std::string> properties;  // before "controls"
};

// GoogleTest finds this by argument-dependent lookup and prints the model's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << dirixModelInfo(c.model).typeName;
}

class DirixTemplateFile : public ::testing::TestWithParam<ModelCase> {};

// Checks the written order first and then the round trip: writing the template that was read must
// give the same text, which catches a value that is lost or changed on the way through the reader.
TEST_P(DirixTemplateFile, WritesItsCollectionsInOrderAndReadsBackByteIdentical) {
    const ModelCase& c = GetParam();
    const auto map = newTemplate(c.model);
    const std::string first = templateText(*map);

    Fragment parsed(first);
    ASSERT_TRUE(parsed.result);
    std::vector<std::string> expected = c.properties;
    expected.push_back("controls");
    expected.insert(expected.end(), c.collections.begin(), c.collections.end());
    EXPECT_EQ(childNames(parsed.root()), expected);

    const auto back = readTemplate(c.model, first);
    EXPECT_EQ(templateText(*back), first);
    EXPECT_EQ(back->assignmentCount(), map->assignmentCount());
    for (size_t s = 0; s < map->modelInfo().sections; ++s) {
        ASSERT_EQ(back->collectionAt(s)->pageCount(), map->collectionAt(s)->pageCount()) << s;
        // The template was saved without selecting another page, so reading has to end on the
        // first page of each collection; ATemplateMadeForReadingReadsToTheSameTemplate covers a
        // later current page.
        EXPECT_EQ(back->collectionAt(s)->indexOf(back->collectionAt(s)->currentPage()), 0);
    }
}

// The template file prints what the tree of the same template prints, the S4 MK1's footswitch (written as a button)
// and a name to escape included; so does the whole list of a handler with a second template.
TEST_P(DirixTemplateFile, PrintsWhatTheTreePrints) {
    const auto handler = makeDirixMapHandler(GetParam().model, nullptr, 0);
    handler->addTemplate("Second <&> \"quoted\"", true);
    ControllerMap& map = *handler->getCurrentTemplate();
    // The qualified call picks the IMapAssignmentStorage lookup itself and bypasses any override
    // in a derived class. The kind is changed before either side prints, so both print the same
    // footswitch.
    if (GetParam().model == DirixModel::S4MK1)
        map.IMapAssignmentStorage::findAssignmentById("FootSw")->setKind(KindFootswitch);
    EXPECT_EQ(printedTemplate(map), treeTemplate(map));
    EXPECT_EQ(printedList(*handler), treeList(*handler));
}

// The own assignments as "id control-id [children]" lines, in id order.
std::vector<std::string> ownAssignments(const DirixMap& map) {
    std::vector<std::string> lines;
    for (const Assignment* a : map.assignments()) {
        std::string line = a->id + " " + std::to_string(a->controlId);
        for (const Assignment* child : a->ledChildren)
            line += " " + child->id;
        lines.push_back(std::move(line));
    }
    return lines;
}

// A template made for reading leaves out only the pages that reading replaces: what a file gives it is what it
// gives a new template.
TEST_P(DirixTemplateFile, ATemplateMadeForReadingReadsToTheSameTemplate) {
    const ModelCase& c = GetParam();
    auto handler = makeDirixMapHandler(c.model, nullptr, 0);
    const std::unique_ptr<ControllerMap> made = handler->createTemplate();
    const std::unique_ptr<ControllerMap> forReading = handler->createTemplateForReading();
    const auto& full = static_cast<const DirixMap&>(*made);
    auto& bare = static_cast<DirixMap&>(*forReading);

    EXPECT_EQ(ownAssignments(bare), ownAssignments(full));
    for (size_t s = 0; s < full.modelInfo().sections; ++s) {
        // Collections that files replace start with no pages, because reading creates them. The
        // others must already have their full page count, as reading would not supply the pages:
        // the S4 MK1's mixer collection at index 1 is one of these.
        const size_t expected = bare.isFileCollection(s) ? 0 : full.collectionAt(s)->pageCount();
        EXPECT_EQ(bare.collectionAt(s)->pageCount(), expected) << s;
    }

    // A template with a changed value and a second current page, so that reading has something to carry.
    auto edited = newTemplate(c.model);
    // The last page becomes current so that the saved index differs from the default 0 wherever
    // the collection has more than one page; with a single page the index stays 0. The page needs
    // at least one assignment, since front() is taken from its list.
    AssignmentMapCollBase& pages = *edited->collectionAt(0);
    pages.setCurrentPage(pages.getPage(pages.pageCount() - 1));
    pages.currentPage()->assignments().front()->lastValue = 1;
    const std::string text = templateText(*edited);

    Fragment parsed(text);
    ASSERT_TRUE(parsed.result);
    ASSERT_TRUE(readControllerMapXml(bare, parsed.root(), true));
    const auto intoNew = readTemplate(c.model, text);
    // Compared both with a template read the usual way and with the source text, so an error that
    // both ways of reading share would still show up in the second check.
    EXPECT_EQ(templateText(bare), templateText(*intoNew));
    EXPECT_EQ(templateText(bare), text);
    EXPECT_EQ(bare.assignmentCount(), intoNew->assignmentCount());
    for (size_t s = 0; s < full.modelInfo().sections; ++s)
        EXPECT_EQ(bare.collectionAt(s)->pageCount(), intoNew->collectionAt(s)->pageCount()) << s;
}

// Every field of an assignment, the LED children by id. Without onIfDown the button's LED flag is left out: a
// toggle button built with the template has it off, and reading its element turns it on.
std::string describe(const Assignment& a, bool withOnIfDown = true) {
    std::ostringstream out;
    // The int casts make small integer types print as numbers; a char-sized field streamed
    // directly would come out as a character. An assignment without a colour source prints -1.
    out << a.id << " name=" << a.name << " kind=" << a.kind << " on=" << a.enabled << " wrap=" << a.wrap
        << " ch=" << int(a.midiChannel) << " num=" << int(a.midiNumber) << " type=" << int32_t(a.messageType)
        << " mode=" << a.controllerMode << " flags=" << a.controlFlags << " last=" << a.lastValue
        << " ext=" << a.lastExtValue << " norm=" << a.normalizedValue << " range=" << a.minValue << "/"
        << a.defaultValue << "/" << a.maxValue << " step=" << a.increment << "/" << a.decrement
        << " control=" << a.controlId << " section=" << a.section
        << " colour=" << (a.colorSource ? int(*a.colorSource) : -1) << " palette=" << a.palette;
    const KnobProperties& k = a.knob;
    out << " knob=" << k.range << "," << k.knobType << "," << int(k.bipolar) << "," << int(k.vertical) << "," << k.steps
        << "," << k.knobLedFlags << "," << k.ledPattern;
    const ButtonProperties& b = a.button;
    // A "-" takes the place of the flag when it is left out, so two descriptions made with the
    // same setting still line up field by field.
    out << " button=" << b.behavior << "," << b.reaction << "," << b.pressed << ","
        << (withOnIfDown ? std::to_string(b.onIfDown) : "-") << "," << b.noLed;
    out << " pad=" << a.pad.noteOnPressure << "," << a.pad.noteOffPressure;
    out << " wheel=" << a.wheel.wheelMode << "," << a.wheel.ticks << "," << a.wheel.tickDelta;
    const LedProperties& l = a.led;
    out << " led=" << l.displayType << "," << l.colorType << "," << l.colorMode << "," << l.colorOnIndex << ","
        << l.colorOffIndex;
    const TouchstripProperties& t = a.touchstrip;
    out << " strip=" << t.range << "," << t.steps << "," << t.mode << "," << t.walls << "," << t.gravity << ","
        << t.friction << "," << t.springStrength << "," << t.ledMode << "," << t.stripSteps << "," << int(t.display)
        << "," << int(t.relative) << " at=" << a.touchstripPosition << "," << a.relativeRemainder;
    // Children are listed in their stored order, so a changed order makes the lines differ as well
    // as a missing child.
    for (const Assignment* child : a.ledChildren)
        out << " child=" << child->id;
    return out.str();
}

// A store as lines: its assignments in id order, then the ids in its control-id and section orders; its lookups
// and its memory order are checked against the id order.
std::vector<std::string> describeStore(const IMapAssignmentStorage& store, bool withOnIfDown = true) {
    std::vector<std::string> lines;
    std::vector<std::string> inIdOrder;
    for (const Assignment* a : store.assignments()) {
        lines.push_back(describe(*a, withOnIfDown));
        inIdOrder.push_back(a->id);
        // Both lookups must return this very object, not an equal one. This also requires ids and
        // control ids to be unique within a store: of two assignments sharing a control id, one
        // would fail here.
        EXPECT_EQ(store.findAssignmentById(a->id), a) << a->id;
        EXPECT_EQ(store.findAssignmentByControlId(a->controlId), a) << a->id;
    }
    // The bounds span the 32-bit control ids, from low ones up to LED ids such as 0xF0000043, so
    // the line shows the control-id order of the store as a whole.
    std::string controls = "controls:";
    for (const ControlEntry& entry : store.assignmentsOfControls(0, 0xFFFFFFFF))
        controls += " " + entry.assignment->id;
    lines.push_back(controls);
    // Lists sections 0 to 3. An assignment with another section number would be missing from these
    // lines, but its own line from describe still shows the number.
    for (int32_t section = 0; section < 4; ++section) {
        std::string ids = "section " + std::to_string(section) + ":";
        for (const Assignment* a : store.assignmentsOfSection(section))
            ids += " " + a->id;
        lines.push_back(ids);
    }
    // Sorting the ids and comparing them with the id-order list checks two things at once: the
    // unordered view holds the same assignments, with none missing or doubled, and the id order is
    // plain string order.
    std::vector<std::string> unordered;
    for (const Assignment* a : store.assignmentsUnordered())
        unordered.push_back(a->id);
    std::sort(unordered.begin(), unordered.end());
    EXPECT_EQ(unordered, inIdOrder);
    return lines;
}

std::string describePage(const AssignmentMap& page) {
    return "page " + page.name() + " \"" + page.displayName() + "\" kind " + std::to_string(page.mapKind());
}

// The whole template: its own store, then each collection with its current page and each page's name, kind and
// store.
std::vector<std::string> describeTemplate(const DirixMap& map, bool withOnIfDown = true) {
    // The template's own assignments come first and the pages follow in collection order, so the
    // position of a differing line tells which store it belongs to.
    std::vector<std::string> lines = describeStore(map, withOnIfDown);
    for (size_t s = 0; s < map.modelInfo().sections; ++s) {
        const AssignmentMapCollBase& collection = *map.collectionAt(s);
        lines.push_back(collection.name() + " current " + std::to_string(collection.indexOf(collection.currentPage())));
        for (size_t p = 0; p < collection.pageCount(); ++p) {
            lines.push_back(describePage(*collection.getPage(p)));
            const std::vector<std::string> store = describeStore(*collection.getPage(p), withOnIfDown);
            lines.insert(lines.end(), store.begin(), store.end());
        }
    }
    return lines;
}

// The size check comes first because the loop indexes both lists by the length of one. ASSERT ends
// this function at the first difference, but the calling test goes on after it.
void expectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
}

// Reading a template's own file gives back the template it was built as, in every field, lookup and order (but
// the toggle buttons' LED flag, and the S4 MK1's footswitch, which reading makes a footswitch).
TEST_P(DirixTemplateFile, ReadsBackTheTemplateItWasBuiltAs) {
    const ModelCase& c = GetParam();
    auto handler = makeDirixMapHandler(c.model, nullptr, 0);
    const std::unique_ptr<ControllerMap> built = handler->createTemplate();
    auto& original = static_cast<DirixMap&>(*built);
    // The text is taken before the footswitch below is changed, so the file holds it as the
    // template was built, and the later change affects just the expected side.
    Fragment parsed(templateText(original));
    ASSERT_TRUE(parsed.result);
    // The copy is made before setKind, so the settings can be put back afterwards whatever the
    // change of kind does to them. Models without an assignment of this id skip the block.
    if (Assignment* footswitch = original.IMapAssignmentStorage::findAssignmentById("FootSw")) {
        const Assignment asBuilt = *footswitch;
        footswitch->setKind(KindFootswitch);
        footswitch->assignSettingsFrom(asBuilt, false);
    }

    const std::unique_ptr<ControllerMap> read = handler->createTemplateForReading();
    ASSERT_TRUE(readControllerMapXml(*read, parsed.root(), true));
    // Both sides are described without the LED flag of the buttons; passing false on one side
    // alone would make the button lines differ.
    expectSameLines(describeTemplate(static_cast<const DirixMap&>(*read), false), describeTemplate(original, false));
}

// Where a page's element leaves a control out, the control keeps what the page has when it is made from its hint;
// the rest reads as from the whole file.
TEST_P(DirixTemplateFile, WhatAPageElementLeavesOutKeepsThePagesDefault) {
    const ModelCase& c = GetParam();
    auto handler = makeDirixMapHandler(c.model, nullptr, 0);
    const std::string text = templateText(*handler->createTemplate());

    // Parses the text anew on each call, so the edits of one case do not reach the next. The edit
    // works on the parsed tree before it is read into an empty template made for reading.
    const auto readWith = [&](const std::function<void(pugi::xml_node)>& edit) {
        Fragment parsed(text);
        EXPECT_TRUE(parsed.result);
        edit(parsed.root());
        std::unique_ptr<ControllerMap> map = handler->createTemplateForReading();
        EXPECT_TRUE(readControllerMapXml(*map, parsed.root(), true));
        return std::unique_ptr<DirixMap>(static_cast<DirixMap*>(map.release()));
    };
    // The first page element of the first file collection, and the page read from it.
    const auto firstPageElement = [&](pugi::xml_node root) {
        // The children of a collection element mix the current index, hints and pages, so the
        // first element that is neither of the first two is the first page. Without one the result
        // is a null node, on which pugixml's removals do nothing.
        for (pugi::xml_node page : root.child(c.collections.front().c_str()).children())
            if (page.type() == pugi::node_element && std::string_view(page.name()) != "hint" &&
                std::string_view(page.name()) != "current_index")
                return page;
        return pugi::xml_node();
    };
    // The returned page belongs to the map passed in, so callers keep that map in a variable for
    // as long as they use the page. A missing collection still needs some reference to return, so
    // the template itself is given back after the failure is recorded.
    const auto firstPage = [&](const DirixMap& map) -> const AssignmentMap& {
        for (size_t s = 0; s < map.modelInfo().sections; ++s)
            if (map.collectionAt(s)->name() == c.collections.front())
                return *map.collectionAt(s)->getPage(0);
        ADD_FAILURE() << "no collection " << c.collections.front();
        return map;
    };
    const auto whole = readWith([](pugi::xml_node) {});
    const AssignmentMap& wholePage = firstPage(*whole);
    AssignmentMapCollBase* collection = nullptr;
    for (size_t s = 0; s < whole->modelInfo().sections; ++s)
        if (whole->collectionAt(s)->name() == c.collections.front())
            collection = whole->collectionAt(s);
    ASSERT_NE(collection, nullptr);
    // The page's kind is handed back to the collection as the hint, which gives the page as it is
    // before any element is read into it. It serves as the expected default in the cases below.
    const std::unique_ptr<AssignmentMap> fresh = collection->createPage(static_cast<uint32_t>(wholePage.mapKind()));
    // Without this check an empty page would let the comparisons below pass without comparing any
    // assignment.
    ASSERT_GT(fresh->assignmentCount(), 0u);

    // Without any control: the page as made.
    const auto empty = readWith([&](pugi::xml_node root) { firstPageElement(root).remove_children(); });
    // remove_children leaves the attributes of the page element in place, so the assignments fall
    // back to the defaults while name and kind still match the page read from the whole file.
    expectSameLines(describeStore(firstPage(*empty)), describeStore(*fresh));
    EXPECT_EQ(describePage(firstPage(*empty)), describePage(wholePage));

    // Without its first control (one without LED children): that one as made, the others as read.
    const Assignment* dropped = nullptr;
    // LED children are stored as separate elements beside their button, so dropping a control that
    // has them would leave their elements behind. A plain control without children can be removed
    // as one element.
    for (const Assignment* a : fresh->assignments())
        if (a->ledChildren.empty() && a->kind != KindLed) {
            dropped = a;
            break;
        }
    ASSERT_NE(dropped, nullptr);
    const auto withoutControl = readWith([&](pugi::xml_node root) {
        pugi::xml_node page = firstPageElement(root);
        page.remove_child(page.find_child_by_attribute("id", dropped->id.c_str()));
    });
    // The dropped control's line is the one that changes: its id is unique, so replace hits a
    // single line. The lists by control id and by section stay as they are, since the control
    // itself is still on the page.
    std::vector<std::string> expected = describeStore(wholePage);
    const std::string wholeLine = describe(*wholePage.findAssignmentById(dropped->id));
    std::replace(expected.begin(), expected.end(), wholeLine, describe(*dropped));
    expectSameLines(describeStore(firstPage(*withoutControl)), expected);

    // Without the control's channel: reading starts each element from its kind's defaults, so the channel is the
    // kind's (not the page's), and the rest reads as from the whole file.
    const auto withoutChannel = readWith([&](pugi::xml_node root) {
        // The ASSERT in this lambda leaves just the lambda, not the test. It makes sure that a
        // channel element was there to remove, as the case would otherwise prove nothing.
        pugi::xml_node control = firstPageElement(root).find_child_by_attribute("id", dropped->id.c_str());
        ASSERT_TRUE(control.remove_child("channel"));
    });
    const Assignment& read = *firstPage(*withoutChannel).findAssignmentById(dropped->id);
    EXPECT_EQ(int(read.midiChannel), int(Assignment(dropped->kind, dropped->id).midiChannel));
    // A copy gets the channel of the whole file, so any remaining difference between the two lines
    // is a setting other than the channel that was not read properly.
    Assignment withFileChannel = read;
    withFileChannel.midiChannel = wholePage.findAssignmentById(dropped->id)->midiChannel;
    EXPECT_EQ(describe(withFileChannel), wholeLine);
}

// These names are both the expected element names and the names of the collections. The first name
// of a case also picks the page that WhatAPageElementLeavesOutKeepsThePagesDefault edits, so the
// list of a case must not be empty.
const std::vector<std::string> kDeckFiles = {"pagesLeft", "pagesRight"};
const std::vector<std::string> kSectionSets = {"pageSet1Section1", "pageSet1Section2", "pageSet1Section3"};
// The property elements in key order; every template has "wrapmode".
const std::vector<std::string> kNone = {"wrapmode"};
const std::vector<std::string> kShift = {"shiftmode", "wrapmode"};
const std::vector<std::string> kShiftDeck = {"deckstate", "shiftmode", "wrapmode"};
const std::vector<std::string> kShiftDeckReset = {"deckstate", "resetUndoSelection", "shiftmode", "wrapmode"};

INSTANTIATE_TEST_SUITE_P(
    Models, DirixTemplateFile,
    ::testing::Values(ModelCase{DirixModel::D2, {"pageSet1Content"}, kShiftDeckReset},
                      ModelCase{DirixModel::F1, {"pages"}, kShift}, ModelCase{DirixModel::S2MK1, kDeckFiles, kNone},
                      ModelCase{DirixModel::S2MK2, kDeckFiles, kShift},
                      ModelCase{DirixModel::S4MK1, kDeckFiles, kShiftDeck},
                      ModelCase{DirixModel::S4MK2, kDeckFiles, kShiftDeck},
                      ModelCase{DirixModel::S5, kSectionSets, kShiftDeckReset},
                      ModelCase{DirixModel::S8, kSectionSets, kShiftDeckReset},
                      ModelCase{DirixModel::X1MK1, {"pages"}, kShift}, ModelCase{DirixModel::X1MK2, {"pages"}, kShift},
                      ModelCase{DirixModel::Z1, {"pages"}, kNone}, ModelCase{DirixModel::Z2, {"pages"}, kShift}),
    [](const ::testing::TestParamInfo<ModelCase>& info) {
        // GoogleTest needs the suffixes to be unique and made of letters, digits and underscores,
        // so the type names of the models have to meet that too.
        return std::string(dirixModelInfo(info.param.model).typeName);
    });

// The collection's children are one current index and then a hint in front of its page. The order
// matters to the reader, which builds a page from the hint it has met before it.
TEST(DirixDeckCollections, S2MK1WritesCurrentIndexAndAHintBeforeEachPage) {
    const auto map = newTemplate(DirixModel::S2MK1);
    Fragment parsed(templateText(*map));
    const pugi::xml_node root = parsed.root();
    EXPECT_EQ(childNames(root.child("pagesLeft")), (std::vector<std::string>{"current_index", "hint", "page"}));
    EXPECT_STREQ(root.child("pagesLeft").child_value("current_index"), "0");
    EXPECT_STREQ(root.child("pagesLeft").child_value("hint"), "0");
    EXPECT_STREQ(root.child("pagesLeft").child("page").attribute("name").value(), "Deck A");
    EXPECT_STREQ(root.child("pagesRight").child_value("hint"), "256");
    EXPECT_STREQ(root.child("pagesRight").child("page").attribute("name").value(), "Deck B");
    // A missing child is a null node in pugixml and converts to false, so this checks that no
    // mixer collection is written for this model.
    EXPECT_FALSE(root.child("pagesMixer"));
}

TEST(DirixDeckCollections, S4MK1PagesBeyondTheHintTableAreWrittenWithoutHint) {
    auto map = newTemplate(DirixModel::S4MK1);
    AssignmentMapCollBase& left = *map->collectionAt(0);
    // The template already has four left pages, so the new one is the fifth. Selecting index 3
    // makes the saved current index differ from the default 0.
    left.addPage("Fifth", false, 0);
    left.selectPage(3);
    Fragment parsed(templateText(*map));
    const pugi::xml_node element = parsed.root().child("pagesLeft");
    EXPECT_EQ(childNames(element), (std::vector<std::string>{"current_index", "hint", "page", "hint", "page", "hint",
                                                             "page", "hint", "page", "page"}));
    EXPECT_STREQ(element.child_value("current_index"), "3");
    std::vector<std::string> hints;
    for (pugi::xml_node hint : element.children("hint"))
        hints.emplace_back(hint.child_value());
    // In hexadecimal the hints are 0x000, 0x001, 0x200 and 0x201, one for each of the four
    // built-in pages. The fifth page adds no entry, which is why the element list above ends with
    // two pages in a row.
    EXPECT_EQ(hints, (std::vector<std::string>{"0", "1", "512", "513"}));

    // Read back, the fifth page is built from the fourth's hint (a left page) and takes its settings from the file.
    const auto back = readTemplate(DirixModel::S4MK1, documentText(parsed.document));
    const AssignmentMapCollBase& read = *back->collectionAt(0);
    ASSERT_EQ(read.pageCount(), 5u);
    EXPECT_EQ(read.currentPage(), read.getPage(3));
    EXPECT_EQ(read.getPage(4)->displayName(), "Fifth");
    EXPECT_EQ(read.getPage(4)->assignmentCount(), 25u);
    EXPECT_EQ(read.getPage(4)->findAssignmentById("Assign_AC")->midiNumber, 0);
    // Writing the result again must leave the fifth page without a hint once more, so the missing
    // hint survives a round trip.
    EXPECT_EQ(templateText(*back), documentText(parsed.document));
}

// A right collection of the S4 MK1 as a file holds it, with the hint elements of the case.
std::string s4mk1WithRight(const std::string& right) {
    const auto map = newTemplate(DirixModel::S4MK1);
    Fragment parsed(templateText(*map));
    pugi::xml_node root = parsed.root();
    // The written right collection is taken out first so that the file holds just one. append_copy
    // copies the nodes into this document, so the fragment may go away afterwards.
    root.remove_child("pagesRight");
    Fragment fragment("<pagesRight>" + right + "</pagesRight>");
    root.append_copy(fragment.root());
    return documentText(parsed.document);
}

// The ids and channels are parallel lists with one entry for each page that is read, not for each
// page element in the text. The current index counts the pages that were read as well.
struct HintCase {
    const char* name;
    std::string content;
    std::vector<std::string> firstIds; // the id of "Assign" on each page read
    std::vector<int> channels;
    size_t current;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class DirixHintedRead : public ::testing::TestWithParam<HintCase> {};

TEST_P(DirixHintedRead, BuildsEachPageFromTheHintBeforeIt) {
    const HintCase& c = GetParam();
    const auto map = readTemplate(DirixModel::S4MK1, s4mk1WithRight(c.content));
    const AssignmentMapCollBase& right = *map->collectionAt(2);
    // Has to stop the test on a mismatch, because the loop uses the page number as an index into
    // the expected lists of the case.
    ASSERT_EQ(right.pageCount(), c.firstIds.size());
    for (size_t p = 0; p < right.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const Assignment* assign = right.getPage(p)->findAssignmentById(c.firstIds[p]);
        ASSERT_NE(assign, nullptr);
        EXPECT_EQ(assign->midiChannel, c.channels[p]);
    }
    // A collection without pages has no current page to compare, which is the case "noPages".
    if (right.pageCount() > 0) {
        EXPECT_EQ(right.currentPage(), right.getPage(c.current));
    }
    // The rest of the template still reads.
    EXPECT_EQ(map->collectionAt(0)->pageCount(), 4u);
    EXPECT_EQ(map->assignmentCount(), 74u);
}

// In these cases the expected channel is the hint divided by 256: 256 and 257 give channel 1, and
// 768 gives 3. Pages before the first hint come out as for hint 0, with "Assign_AC" on channel 0.
// In "aPageThatFailsIsLeftOut" the element pageX is dropped, so the pages read are those of 256
// and 768, and current index 1 means the second of them, not the second element in the file. A
// trailing hint has no page after it and leaves the pages already read in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirixHintedRead,
    ::testing::Values(
        HintCase{"hintBeforeTheThird",
                 "<current_index>0</current_index><page name='1'/><page name='2'/><hint>768</hint><page name='3'/>"
                 "<page name='4'/>",
                 {"Assign_AC", "Assign_AC", "Assign_BD", "Assign_BD"},
                 {0, 0, 3, 3},
                 0},
        HintCase{"emptyHintKeepsThePrevious",
                 "<current_index>1</current_index><hint>257</hint><page/><hint/><page/>",
                 {"Assign_BD", "Assign_BD"},
                 {1, 1},
                 1},
        HintCase{"currentIndexOutsideKeepsTheFirst",
                 "<current_index>4</current_index><hint>256</hint><page/><hint>768</hint><page/>",
                 {"Assign_BD", "Assign_BD"},
                 {1, 3},
                 0},
        HintCase{"negativeCurrentIndexKeepsTheFirst",
                 "<current_index>-1</current_index><hint>256</hint><page/><hint>768</hint><page/>",
                 {"Assign_BD", "Assign_BD"},
                 {1, 3},
                 0},
        HintCase{"aPageThatFailsIsLeftOut",
                 "<current_index>1</current_index><hint>256</hint><page/><hint>257</hint><pageX/><hint>768</hint>"
                 "<page/>",
                 {"Assign_BD", "Assign_BD"},
                 {1, 3},
                 1},
        HintCase{"trailingHintStopsTheCollection", "<hint>768</hint><page/><hint>256</hint>", {"Assign_BD"}, {3}, 0},
        HintCase{"noPages", "", {}, {}, 0}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST(DirixS4MK1Footswitch, SavedAsAButtonAndReadAsAFootswitch) {
    auto map = newTemplate(DirixModel::S4MK1);
    // The test starts from a button, so the footswitch kind found after reading must come from the
    // read and not from the way the template is built.
    ASSERT_EQ(map->findAssignmentById("FootSw")->kind, KindButton);
    const std::string saved = templateText(*map);
    Fragment parsed(saved);
    const pugi::xml_node stored = parsed.root().child("controls").find_child_by_attribute("id", "FootSw");
    EXPECT_STREQ(stored.name(), "button");

    // Read: a footswitch with the settings the file holds.
    auto back = readTemplate(DirixModel::S4MK1, saved);
    // This reference is used up to the save below. After the second read the test looks the
    // assignment up again by id, so it does not depend on whether reading keeps the object.
    Assignment& footswitch = *back->findAssignmentById("FootSw");
    EXPECT_EQ(footswitch.kind, KindFootswitch);
    EXPECT_EQ(footswitch.midiNumber, 13);
    EXPECT_EQ(footswitch.midiChannel, 4);
    EXPECT_EQ(footswitch.controlId, 0x10000050u);
    EXPECT_EQ(footswitch.section, 0);

    // Saving a footswitch writes a button from a copy: the live assignment never changes.
    footswitch.setMcuNumberRecursive(99);
    // The address is kept to show that saving leaves the same object in the store; a save that
    // swapped in a button and restored an equal footswitch would pass the checks of kind and
    // number but not this one.
    const Assignment* before = &footswitch;
    const std::string again = templateText(*back);
    EXPECT_EQ(back->findAssignmentById("FootSw"), before);
    EXPECT_EQ(footswitch.kind, KindFootswitch);
    EXPECT_EQ(footswitch.midiNumber, 99);
    Fragment reparsed(again);
    const pugi::xml_node button = reparsed.root().child("controls").find_child_by_attribute("id", "FootSw");
    EXPECT_STREQ(button.name(), "button");
    EXPECT_STREQ(button.child_value("number"), "");

    // Reading into a template whose footswitch is one already still takes the file's settings.
    ASSERT_TRUE(readControllerMapXml(*back, reparsed.root(), true));
    EXPECT_EQ(back->findAssignmentById("FootSw")->kind, KindFootswitch);
    EXPECT_EQ(back->findAssignmentById("FootSw")->midiNumber, 99);
    EXPECT_EQ(templateText(*back), again);
}

TEST(DirixMixerCollection, FilesNeverReplaceTheMixerPage) {
    for (const DirixModel model : {DirixModel::S2MK2, DirixModel::S4MK1}) {
        auto map = newTemplate(model);
        const AssignmentMap* mixer = map->collectionAt(1)->getPage(0);
        Fragment parsed(templateText(*map));
        // Two pages and current index 1 are offered on purpose: taking them would change the page
        // count, the page object and its name, so a reader that accepted the element could not go
        // unnoticed.
        Fragment extra("<pagesMixer><current_index>1</current_index><hint>0</hint><page name='A'/>"
                       "<hint>0</hint><page name='B'/></pagesMixer>");
        parsed.root().append_copy(extra.root());
        ASSERT_TRUE(readControllerMapXml(*map, parsed.root(), true));
        ASSERT_EQ(map->collectionAt(1)->pageCount(), 1u);
        // Compares addresses, so a new page equal to the old one would fail too.
        EXPECT_EQ(map->collectionAt(1)->getPage(0), mixer);
        EXPECT_EQ(mixer->assignmentCount(), 0u);
    }
}

TEST(DirixReadUpdates, F1KnobsGetTheirFlavourBack) {
    const auto back = readTemplate(DirixModel::F1, templateText(*newTemplate(DirixModel::F1)));
    size_t knobs = 0;
    for (size_t p = 0; p < back->collectionAt(0)->pageCount(); ++p)
        for (const Assignment* a : back->collectionAt(0)->getPage(p)->assignments())
            if (a->kind == KindKnob) {
                EXPECT_EQ(knobFlavour(*a), 1u) << a->id;
                ++knobs;
            }
    // The loop above checks just the knobs it finds. The count of 18 makes sure that it found
    // them, since an empty page would otherwise pass.
    EXPECT_EQ(knobs, 2u * 9);

    // The visitor itself: knobs only.
    Assignment knob(KindKnob, "k");
    // Starts from flavour 0 so that the 1 expected below can come from the visit alone; the button
    // is visited as well and must stay at 0.
    setKnobFlavour(knob, 0);
    Assignment button(KindButton, "b");
    DETAIL::AdjustKnobFlavour visitor;
    visitor.visit(knob);
    visitor.visit(button);
    EXPECT_EQ(knobFlavour(knob), 1u);
    EXPECT_EQ(knobFlavour(button), 0u);
}

TEST(DirixReadUpdates, S4MK2CueButtonWithoutLedChildrenGetsThem) {
    const auto map = newTemplate(DirixModel::S4MK2);
    Fragment parsed(templateText(*map));
    // An older file: the cue button's LED children are not there.
    pugi::xml_node page = parsed.root().child("pagesRight").child("page");
    // The nodes are collected first and removed afterwards, because removing a node while the loop
    // stands on it would break the iteration over its siblings. The button itself shares the
    // prefix and is excluded by its full id.
    std::vector<pugi::xml_node> leds;
    for (pugi::xml_node child : page.children())
        if (std::string_view(child.attribute("id").value()).starts_with("ButtonCue2Bd") &&
            std::string_view(child.attribute("id").value()) != "ButtonCue2Bd")
            leds.push_back(child);
    // Makes sure that the file really held the three LED elements; if none had been removed, the
    // test would pass without the children having to be rebuilt.
    ASSERT_EQ(leds.size(), 3u);
    for (pugi::xml_node led : leds)
        page.remove_child(led);

    const auto back = readTemplate(DirixModel::S4MK2, documentText(parsed.document));
    const AssignmentMap& right = *back->collectionAt(2)->getPage(0);
    const Assignment& cue = *right.findAssignmentById("ButtonCue2Bd");
    ASSERT_EQ(cue.ledChildren.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Indexing the literal picks one letter, so the ids are ButtonCue2BdH, ButtonCue2BdS and
        // ButtonCue2BdB in that order. Their control ids run from 0xF0000043 to 0xF0000045, as 67
        // is 0x43.
        EXPECT_EQ(cue.ledChildren[i]->id, std::string("ButtonCue2Bd") + "HSB"[i]);
        EXPECT_EQ(cue.ledChildren[i]->controlId, 0xF0000000u + 67 + i);
        EXPECT_EQ(cue.ledChildren[i]->palette, 1);
    }
}

// The collection at index 1 belongs to the file on these models, unlike on the S2 MK2 and S4 MK1
// in FilesNeverReplaceTheMixerPage, so its pages must come back from the text.
TEST(DirixReadUpdates, ScreenModelsReadTheirMixerCollection) {
    for (const DirixModel model : {DirixModel::S5, DirixModel::S8}) {
        auto map = newTemplate(model);
        // A new template has neither this display name nor a page called "Second", so finding both
        // after reading shows that they came from the file and not from the template's defaults.
        map->collectionAt(1)->getPage(0)->setDisplayName("Mixer page");
        map->collectionAt(1)->addPage("Second", false, 0x100);
        const auto back = readTemplate(model, templateText(*map));
        ASSERT_EQ(back->collectionAt(1)->pageCount(), 2u);
        EXPECT_EQ(back->collectionAt(1)->getPage(0)->displayName(), "Mixer page");
        EXPECT_EQ(back->collectionAt(1)->getPage(1)->displayName(), "Second");
    }
}

} // namespace
