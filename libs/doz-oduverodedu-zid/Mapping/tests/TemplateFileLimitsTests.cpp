// The bounds of template files: the count of a text in pieces, the template list's limit on every path that adds or
// reads templates, the pages a collection reads, the read budget, and a writer that refuses what its reader would.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;

TEST(XmlSizeCount, CountsElementStartsAloneWhereverTheTextIsCut) {
    const struct {
        const char* text;
        uint64_t elements;
    } cases[] = {
        {"", 0},
        {"<a/>", 1},
        // A "<" and a name inside a comment counts too: writer and reader count alike, and no more than the parser's
        // elements and comments together.
        {"<?xml version=\"1.0\"?><!-- <b> --><!DOCTYPE r><r><a x=\"1\">t</a><b/></r>", 4},
        {"<<a", 2},
        {"text < 3", 1},
        {"</a></b>", 0},
        {"<", 0},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        SCOPED_TRACE(text);
        EXPECT_EQ(XmlSizeCount::of(text).elements(), c.elements);
        EXPECT_EQ(XmlSizeCount::of(text).bytes(), text.size());
        // A writer hands the text over in pieces: every cut gives the reader's count of the whole.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            XmlSizeCount pieces;
            pieces.add(std::string_view(text).substr(0, cut));
            pieces.add(std::string_view());
            pieces.add(std::string_view(text).substr(cut));
            EXPECT_EQ(pieces.elements(), c.elements) << cut;
            EXPECT_EQ(pieces.bytes(), text.size());
        }
    }
    const XmlFileLimits limits{10, 2};
    EXPECT_TRUE(XmlSizeCount::of("<a><b/>").fits(limits));
    EXPECT_FALSE(XmlSizeCount::of("<a><b/><c/>").fits(limits));
    EXPECT_FALSE(XmlSizeCount::of("<a>text text</a>").fits(limits));
    EXPECT_NE(fileSizeRefusal(XmlSizeCount::of("<a><b/><c/>"), XmlFileLimits{100, 2}).find("2 elements"),
              std::string::npos);
    EXPECT_TRUE(fileSizeRefusal(XmlSizeCount::of("<a><b/>"), limits).empty());
}

// A list of n templates as the file holds it, each template element empty but for its type.
std::string listOfEmptyTemplates(size_t n) {
    std::string xml = "<ov-controller-midi-map version=\"1\">";
    for (size_t i = 0; i < n; ++i)
        xml += "<midi-map type=\"TestBox\" name=\"T" + std::to_string(i) + "\"/>";
    return xml + "</ov-controller-midi-map>";
}

TEST(TemplateListLimit, EveryPathThatAddsATemplateStopsAtTheLimit) {
    BoxHandler handler;
    while (handler.getTemplateCount() < kMaxTemplatesPerController)
        ASSERT_TRUE(handler.addTemplate("T", false));
    EXPECT_FALSE(handler.addTemplate("one more", true));
    EXPECT_FALSE(duplicateTemplate(handler, 0, 1, "copy", true, true));
    EXPECT_FALSE(readTemplateXml(handler, Fragment(treeTemplate(BoxTemplate())).root(), kMaxTemplatesPerController));
    EXPECT_EQ(handler.getTemplateCount(), kMaxTemplatesPerController);
    // Reading into a template that is there still works.
    EXPECT_TRUE(readTemplateXml(handler, Fragment(treeTemplate(BoxTemplate())).root(), 0));

    // A list read from a file: as many as the list holds, or refused whole.
    BoxHandler reader;
    reader.setTemplateName(0, "kept");
    EXPECT_FALSE(
        readTemplatesXml(reader, Fragment(listOfEmptyTemplates(kMaxTemplatesPerController + 1)).root(), false));
    EXPECT_EQ(reader.getTemplateCount(), 1u);
    EXPECT_EQ(reader.current().templateName(), "kept");
    EXPECT_TRUE(readTemplatesXml(reader, Fragment(listOfEmptyTemplates(kMaxTemplatesPerController)).root(), false));
    EXPECT_EQ(reader.getTemplateCount(), kMaxTemplatesPerController);
    // Appended, only the room that is left.
    BoxHandler appending;
    EXPECT_FALSE(readTemplatesXml(appending, Fragment(listOfEmptyTemplates(kMaxTemplatesPerController)).root(), true));
    EXPECT_TRUE(
        readTemplatesXml(appending, Fragment(listOfEmptyTemplates(kMaxTemplatesPerController - 1)).root(), true));
    EXPECT_EQ(appending.getTemplateCount(), kMaxTemplatesPerController);
}

TEST(TemplateListLimit, ACollectionReadsNoMorePagesThanItHolds) {
    std::string xml = "<midi-map type=\"TestBox\"><pages>";
    for (size_t i = 0; i < 20000; ++i)
        xml += "<page/>";
    xml += "</pages></midi-map>";
    BoxTemplate map("TestBox", TemplatePages::WithoutFilePages);
    ASSERT_TRUE(readControllerMapXml(map, Fragment(xml).root(), true));
    EXPECT_EQ(map.pages().pageCount(), kMaxPagesPerCollection);
}

TEST(TemplateListLimit, TheBudgetChargesWhatEachTemplateBuilds) {
    BoxTemplate map;
    const uint64_t cost = templateModelBytes(map);
    EXPECT_EQ(cost, sizeof(ControllerMap) + 9 * sizeof(Assignment) + sizeof(AssignmentMap) + 2 * sizeof(Assignment));
    // A file of few bytes pays for the base and its bytes' share, no more.
    TemplateReadBudget budget(10);
    EXPECT_TRUE(budget.charge(TemplateReadBudget::kBaseBytes));
    EXPECT_TRUE(budget.charge(10 * TemplateReadBudget::kModelBytesPerFileByte));
    EXPECT_FALSE(budget.charge(1));
    EXPECT_TRUE(budget.exhausted());

    // The list of a file is refused whole once its templates have cost the budget.
    BoxHandler reader;
    TemplateReadBudget small(0);
    small.charge(TemplateReadBudget::kBaseBytes - cost);
    EXPECT_FALSE(readTemplatesXml(reader, Fragment(listOfEmptyTemplates(3)).root(), false, small));
    EXPECT_EQ(reader.getTemplateCount(), 1u);
}

class TemplateFileWriterLimits : public ::testing::Test {
protected:
    TemplateFileWriterLimits() { m_environment.set("OV_PROGRAMDATA_DIR", m_scratch.path().string()); }

    ScratchFolder m_scratch;
    ScopedEnvironment m_environment;
};

TEST_F(TemplateFileWriterLimits, WhatTheReaderWouldRefuseIsNotWrittenAndTheOldFileStays) {
    BoxHandler handler;
    TemplateCollectionFile file(handler);
    handler.setTemplateName(0, "Saved");
    ASSERT_TRUE(file.saveTemplates());
    const std::string saved = fileText(file.templateFilePath());

    // More pages than a collection reads back.
    while (handler.current().pages().pageCount() <= kMaxPagesPerCollection)
        handler.current().pages().addPage("Page", false, 0);
    handler.markModified();
    TemplateReadBudget budget(0);
    EXPECT_NE(templateListRefusal(handler, budget).find("more than 256 pages"), std::string::npos);
    EXPECT_FALSE(file.saveTemplates());
    EXPECT_TRUE(handler.isModified()) << "the change is still to be saved";
    EXPECT_EQ(fileText(file.templateFilePath()), saved);
    EXPECT_FALSE(file.exportTemplateToFile(0, m_scratch.path() / "one.qcs"))
        << "a one-template file is held to the same rule";

    // Back within the limit, the same list is written and read back whole.
    handler.current().pages().removeCurrentPage();
    EXPECT_TRUE(file.saveTemplates());
    BoxHandler reader(handler.getDeviceName());
    ASSERT_TRUE(TemplateCollectionFile(reader).loadTemplates());
    EXPECT_EQ(reader.current().pages().pageCount(), kMaxPagesPerCollection);
    EXPECT_EQ(reader.current().templateName(), "Saved");
}

TEST_F(TemplateFileWriterLimits, AFileOfMoreElementsThanATemplateFileHoldsIsRefusedUnparsed) {
    BoxHandler handler;
    TemplateCollectionFile file(handler);
    std::string text = "<ov-controller-midi-map version=\"1\"><midi-map type=\"TestBox\" name=\"crafted\"/>";
    text.reserve(kTemplateFileLimits.maxElements * 4 + 100);
    for (uint64_t n = XmlSizeCount::of(text).elements(); n <= kTemplateFileLimits.maxElements; ++n)
        text += "<a/>";
    text += "</ov-controller-midi-map>";
    ASSERT_LE(text.size(), kMaxTemplateFileBytes);
    std::ofstream(file.templateFilePath(), std::ios::binary) << text;
    handler.setTemplateName(0, "in memory");
    EXPECT_TRUE(file.loadTemplates());
    std::string name;
    handler.getTemplateName(0, name);
    EXPECT_NE(name, "crafted") << "not read: the defaults, as for any file that is not a template file";
}

} // namespace
} // namespace OV::QHL2
