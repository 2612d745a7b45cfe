// The two outputs of the template writers: the same steps given to the tree output (printed by the XML library) and
// to the printing output give the same bytes, for every character in texts and attribute values, for every shape of
// element the writers make, and across the edges of the printing output's blocks.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/XmlOutput.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using TemplateFileTesting::documentText;
using TemplateFileTesting::StringSink;

using Steps = std::function<void(XmlOutput&)>;

std::string viaTree(const Steps& steps) {
    pugi::xml_document document;
    XmlTreeOutput out(document);
    steps(out);
    return documentText(document);
}

std::string printed(const Steps& steps, size_t blockBytes = XmlTextOutput::kBlockBytes) {
    StringSink sink;
    XmlTextOutput out(sink, blockBytes);
    out.declaration();
    steps(out);
    out.finish();
    return sink.text;
}

TEST(XmlTextOutput, EscapesEveryCharacterAsTheLibraryDoes) {
    for (int c = 1; c < 256; ++c) {
        const std::string value = "a" + std::string(1, static_cast<char>(c)) + "b";
        const Steps steps = [&](XmlOutput& out) {
            out.openElement("root");
            out.attribute("value", value);
            out.textElement("text", value);
            out.closeElement();
        };
        ASSERT_EQ(printed(steps), viaTree(steps)) << "character " << c;
    }
}

TEST(XmlTextOutput, PrintsEveryShapeOfElementAsTheLibraryDoes) {
    const std::string longText(5000, 'x');
    const struct {
        const char* name;
        Steps steps;
    } cases[] = {
        {"empty element", [](XmlOutput& out) { out.emptyElement("root"); }},
        {"attributes only",
         [](XmlOutput& out) {
             out.openElement("root");
             out.attribute("a", "1");
             out.attribute("b", "");
             out.closeElement();
         }},
        {"text with attribute",
         [](XmlOutput& out) {
             out.openElement("behavior");
             out.attribute("onIfDown", "on");
             out.text("toggle");
             out.closeElement();
         }},
        {"empty text", [](XmlOutput& out) { out.textElement("name", ""); }},
        {"text ending at a NUL character",
         [](XmlOutput& out) {
             out.textElement("name", std::string_view("ab\0cd", 5));
             out.openElement("other");
             out.attribute("id", std::string_view("x\0y", 3));
             out.closeElement();
         }},
        {"children, numbers and empty children",
         [](XmlOutput& out) {
             out.openElement("root");
             out.numberAttribute("version", 1);
             out.numberElement("min", -2147483647 - 1);
             out.numberElement("max", 4294967295u);
             out.emptyElement("disabled");
             out.openElement("display");
             out.numberAttribute("type", 0);
             out.openElement("unit");
             out.numberAttribute("color-type", 1);
             out.closeElement();
             out.closeElement();
             out.closeElement();
         }},
        {"deep nesting",
         [](XmlOutput& out) {
             for (int depth = 0; depth < 70; ++depth)
                 out.openElement("level");
             out.text("deep");
             for (int depth = 0; depth < 70; ++depth)
                 out.closeElement();
         }},
        {"long texts",
         [&](XmlOutput& out) {
             out.openElement("root");
             out.attribute("long", longText);
             out.textElement("text", longText + "&" + longText);
             out.closeElement();
         }},
    };
    for (const auto& c : cases) {
        const std::string expected = viaTree(c.steps);
        EXPECT_EQ(printed(c.steps), expected) << c.name;
        // Blocks smaller than the texts: every piece meets a block's edge somewhere.
        EXPECT_EQ(printed(c.steps, 64), expected) << c.name << ", small blocks";
    }
}

TEST(XmlTextOutput, PassesBlocksAsTheyFillAndTheRestOnFinish) {
    struct BlockSink : XmlTextSink {
        void write(std::string_view bytes) override {
            sizes.push_back(bytes.size());
            text.append(bytes);
        }
        std::vector<size_t> sizes;
        std::string text;
    } sink;
    XmlTextOutput out(sink, 1024);
    out.openElement("root");
    for (int i = 0; i < 1000; ++i)
        out.numberElement("value", i);
    out.closeElement();
    const size_t passedBeforeFinish = sink.text.size();
    out.finish();
    ASSERT_GT(sink.sizes.size(), 10u);
    // A block goes when the next piece no longer fits: full up to less than one piece ("  <value>999</value>\n").
    for (size_t b = 0; b + 1 < sink.sizes.size(); ++b) {
        EXPECT_LE(sink.sizes[b], 1024u) << b;
        EXPECT_GT(sink.sizes[b], 1000u) << b;
    }
    EXPECT_EQ(passedBeforeFinish, sink.text.size() - sink.sizes.back());
    EXPECT_EQ(sink.text.substr(0, 16), "<root>\n  <value>");
    EXPECT_EQ(sink.text.substr(sink.text.size() - 8), "</root>\n");
}

TEST(XmlTreeOutput, AppendsToTheNodeItWasGivenAndIgnoresACloseTooMany) {
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("parent");
    parent.append_child("existing");
    XmlTreeOutput out(parent);
    out.attribute("on", "parent");
    out.textElement("child", "text");
    out.closeElement(); // nothing open: stays at the parent
    out.emptyElement("last");
    EXPECT_EQ(TemplateFileTesting::xmlText(parent),
              "<parent on=\"parent\">\n  <existing />\n  <child>text</child>\n  <last />\n</parent>\n");
}

} // namespace
} // namespace OV::QHL2
