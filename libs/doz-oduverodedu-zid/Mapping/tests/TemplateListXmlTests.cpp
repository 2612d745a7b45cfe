// A handler's template list, single templates and pages as XML.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/TemplateListXml.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;

std::string listXml(const std::string& templates, const char* head = "<current_index>0</current_index>") {
    return std::string("<ov-controller-midi-map version=\"1\">") + head + templates + "</ov-controller-midi-map>";
}

std::string named(const char* name, const char* type = BoxTemplate::kType) {
    return std::string("<midi-map type=\"") + type + "\" name=\"" + name + "\"/>";
}

std::vector<std::string> templateNames(MapHandler& handler) {
    std::vector<std::string> names;
    for (size_t i = 0; i < handler.getTemplateCount(); ++i) {
        std::string name;
        handler.getTemplateName(i, name);
        names.push_back(name);
    }
    return names;
}

TEST(TemplateListXml, CurrentIndexPastTheEndMakesTheFirstCurrent) {
    BoxHandler handler;
    Fragment list(
        listXml(named("A") + named("B") + named("C"), "<wrapmode>1</wrapmode><current_index>7</current_index>"));
    ASSERT_TRUE(readTemplatesXml(handler, list.root(), false));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(handler.getCurrentTemplateIndex(), 0u);
    EXPECT_EQ(handler.current().getIntProperty(PropertyKey::WrapMode, 0), 1u); // the list's wrap mode
}

TEST(TemplateListXml, ForeignTemplateEndsTheList) {
    BoxHandler handler;
    Fragment list(listXml(named("A") + named("B", "Other") + named("C"), "<current_index>1</current_index>"));
    ASSERT_TRUE(readTemplatesXml(handler, list.root(), false));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"A"}));
}

TEST(TemplateListXml, ListWithoutReadableTemplateLeavesTheHandlerAlone) {
    BoxHandler handler;
    handler.setTemplateName(0, "Mine");
    for (const std::string& xml : {listXml(""), listXml(named("X", "Other")), listXml("<!-- midi-map -->")}) {
        Fragment list(xml);
        EXPECT_FALSE(readTemplatesXml(handler, list.root(), false)) << xml;
        EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"Mine"}));
    }
}

TEST(TemplateListXml, AppendAddsAfterTheExistingTemplates) {
    BoxHandler handler;
    handler.setTemplateName(0, "Mine");
    Fragment list(listXml(named("A") + named("B"), "<current_index>2</current_index>"));
    ASSERT_TRUE(readTemplatesXml(handler, list.root(), true));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"Mine", "A", "B"}));
    EXPECT_EQ(handler.getCurrentTemplateIndex(), 2u);
}

TEST(TemplateListXml, WrittenListReadsBackIntoTheSameList) {
    BoxHandler first;
    first.addTemplate("Second", true);
    first.current().own("Play").lastValue = 127;
    pugi::xml_document written;
    writeTemplatesXml(first, written.append_child(kTemplateRootElement));

    BoxHandler second;
    ASSERT_TRUE(readTemplatesXml(second, written.document_element(), false));
    pugi::xml_document rewritten;
    writeTemplatesXml(second, rewritten.append_child(kTemplateRootElement));
    EXPECT_EQ(documentText(rewritten), documentText(written));
    EXPECT_EQ(second.getCurrentTemplateIndex(), 1u);
    EXPECT_EQ(second.current().own("Play").lastValue, 127);
}

TEST(TemplateXmlOfOneTemplate, RefusedElementChangesNothing) {
    BoxHandler handler;
    handler.current().own("Play").name = "kept";
    Fragment changed(R"(<midi-map type="TestBox" name="New"><controls><knob id="Play"/></controls></midi-map>)");
    // The family content ignores refusals inside, so the template as a whole only refuses a foreign type.
    Fragment foreign(R"(<midi-map type="Other" name="New"/>)");
    EXPECT_FALSE(readTemplateXml(handler, foreign.root(), 0));
    EXPECT_FALSE(readTemplateXml(handler, foreign.root(), 5));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"Template 1"}));
    EXPECT_EQ(handler.current().own("Play").name, "kept");

    ASSERT_TRUE(readTemplateXml(handler, changed.root(), 0));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"New"}));
    EXPECT_TRUE(handler.isModified());
}

TEST(TemplateXmlOfOneTemplate, IndexOutsideTheListAddsACurrentTemplate) {
    BoxHandler handler;
    Fragment element(
        R"(<midi-map type="TestBox"><controls><button id="Play"><name>P</name></button></controls></midi-map>)");
    ASSERT_TRUE(readTemplateXml(handler, element.root(), 9));
    ASSERT_EQ(handler.getTemplateCount(), 2u);
    EXPECT_EQ(handler.getCurrentTemplateIndex(), 1u);
    EXPECT_EQ(handler.current().templateName(), "Template 1"); // a new template's own name: no "name" given
    EXPECT_EQ(handler.current().own("Play").name, "P");

    pugi::xml_document document;
    writeTemplateXml(handler, document, 42); // outside: the current template
    EXPECT_STREQ(document.first_child().child("controls").find_child_by_attribute("id", "Play").child_value("name"),
                 "P");
}

TEST(TemplatePagesXml, PagesAreAddressedInTheCurrentTemplate) {
    BoxHandler handler;
    handler.current().pages().addPage("Two", false, 0);
    pugi::xml_document document;
    EXPECT_FALSE(writePageXml(handler, document, 3, kCurrentPageIndex)); // no such collection
    EXPECT_FALSE(writePageXml(handler, document, 0, 2));                 // no such page
    ASSERT_TRUE(writePageXml(handler, document, 0, 1));
    EXPECT_STREQ(document.first_child().attribute("name").value(), "Two");

    document.first_child().attribute("name").set_value("Renamed");
    ASSERT_TRUE(readPageXml(handler, document.first_child(), 0, kCurrentPageIndex));
    EXPECT_EQ(handler.current().pages().getPage(0)->displayName(), "Renamed");
    EXPECT_FALSE(readPageXml(handler, document.first_child(), 0, 7));

    pugi::xml_document current;
    ASSERT_TRUE(writeCurrentPageXml(handler, 0, current));
    EXPECT_STREQ(current.first_child().attribute("name").value(), "Renamed");
}

TEST(TemplatePagesXml, AnInsertedPageIsReadMovedMadeCurrentAndReported) {
    BoxHandler handler;
    handler.current().pages().addPage("Two", false, 0);
    std::vector<uint32_t> reported;
    handler.setPageChangedCallback([&](uint32_t collection, bool) { reported.push_back(collection); });
    pugi::xml_document copy;
    pugi::xml_node wrapper = copy.append_child("root");
    ASSERT_TRUE(writePageXml(handler, wrapper, 0, 1));

    ASSERT_TRUE(insertPageFromXml(handler, 0, wrapper, 0));
    AssignmentMapCollBase& pages = handler.current().pages();
    ASSERT_EQ(pages.pageCount(), 3u);
    EXPECT_EQ(pages.getPage(0)->displayName(), "Two");
    EXPECT_EQ(pages.currentPage(), pages.getPage(0));
    EXPECT_EQ(reported, std::vector<uint32_t>{0});

    ASSERT_TRUE(insertPageFromXml(handler, 0, wrapper, 99)); // past the end: it stays last
    EXPECT_EQ(pages.getPage(3)->displayName(), "Two");

    // A page element the page refuses adds nothing and keeps the current page.
    pugi::xml_document refused;
    refused.append_child("root").append_child("controls");
    EXPECT_FALSE(insertPageFromXml(handler, 0, refused.first_child(), 0));
    EXPECT_FALSE(insertPageFromXml(handler, 0, refused.first_child().first_child(), 0)); // no child element
    EXPECT_FALSE(insertPageFromXml(handler, 5, wrapper, 0));                             // no such collection
    EXPECT_EQ(pages.pageCount(), 4u);
    EXPECT_EQ(pages.currentPage(), pages.getPage(3));
    EXPECT_EQ(reported.size(), 2u);
}

TEST(TemplateDuplication, CopyKeepsContentAndPortAndIsInsertedWhereAsked) {
    BoxHandler handler;
    handler.current().setIntProperty(PropertyKey::MidiPort, 2, 0);
    handler.current().own("Play").name = "Start";
    handler.addTemplate("Other", false);
    int notified = 0;
    handler.setTemplateChangedCallback([&](bool) { ++notified; });

    ASSERT_TRUE(duplicateTemplate(handler, 0, 99, "Copy", true, true));
    EXPECT_EQ(templateNames(handler), (std::vector<std::string>{"Template 1", "Other", "Copy"}));
    EXPECT_EQ(handler.getCurrentTemplateIndex(), 2u);
    EXPECT_EQ(handler.current().own("Play").name, "Start");
    EXPECT_EQ(handler.current().getIntProperty(PropertyKey::MidiPort, 0), 2u);
    EXPECT_EQ(notified, 1);

    ASSERT_TRUE(duplicateTemplate(handler, 1, 0, "Front", false, false));
    EXPECT_EQ(templateNames(handler)[0], "Front");
    EXPECT_EQ(handler.getCurrentTemplateIndex(), 3u); // the current template stays current
    EXPECT_FALSE(duplicateTemplate(handler, 10, 0, "None", false, false));
    EXPECT_EQ(notified, 1);
}

} // namespace
} // namespace OV::QHL2
