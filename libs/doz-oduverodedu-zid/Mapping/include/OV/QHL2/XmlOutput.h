#pragma once

// Where the template writers put what they write: one element after another, as a stream of open, attribute, text
// and close steps. Two outputs take them: XmlTreeOutput appends to an XML library tree (copy and paste, single
// templates), XmlTextOutput prints the text directly, byte for byte as the XML library prints the same tree with two
// spaces per level. So every family has one writer, and a template file is printed without a tree in between.
//
// Rules both outputs share: attributes come right after their element is opened; an element holds either child
// elements or one text, never both. Element and attribute names are plain names, given as NUL-terminated texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

namespace pugi {
class xml_node;
}

namespace OV::QHL2 {

// An element or attribute name: a NUL-terminated text and its length (measured at compile time for a literal).
struct XmlName {
    XmlName(const char* text) : data(text), size(std::char_traits<char>::length(text)) {}
    XmlName(const std::string& text) : data(text.c_str()), size(text.size()) {}
    std::string_view view() const { return {data, size}; }
    const char* data;
    size_t size;
};

class XmlOutput {
public:
    virtual ~XmlOutput() = default;

    // A child element of the open element (at the top: of the output's own parent), open until closeElement. Its
    // name must stay valid until then.
    virtual void openElement(XmlName name) = 0;
    virtual void attribute(XmlName name, std::string_view value) = 0;
    // The open element's character data: its one child.
    virtual void text(std::string_view value) = 0;
    virtual void closeElement() = 0;

    // Shorthands that an output may take in one step.
    virtual void numberAttribute(XmlName name, int64_t value);
    // <name>text</name>
    virtual void textElement(XmlName name, std::string_view value);
    // <name>decimal</name>
    virtual void numberElement(XmlName name, int64_t value);
    // <name />
    virtual void emptyElement(XmlName name);
    void numberText(int64_t value);
};

// Appends to the children of a node of an XML library tree.
class XmlTreeOutput final : public XmlOutput {
public:
    explicit XmlTreeOutput(pugi::xml_node parent);
    ~XmlTreeOutput() override;

    void openElement(XmlName name) override;
    void attribute(XmlName name, std::string_view value) override;
    void text(std::string_view value) override;
    void closeElement() override;

private:
    std::vector<pugi::xml_node> m_open; // the parent, then the open elements
};

// Receives the printed text in blocks.
class XmlTextSink {
public:
    virtual ~XmlTextSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Prints UTF-8 text as the XML library does with indentation by two spaces: an element without content as
// "<name />", one with a text on one line, one with children over several lines; attribute values and texts
// escaped as the library escapes them. The text collects in blocks of blockBytes that go to the sink as they
// fill, the rest on finish().
class XmlTextOutput final : public XmlOutput {
public:
    static constexpr size_t kBlockBytes = 64 * 1024;

    explicit XmlTextOutput(XmlTextSink& sink, size_t blockBytes = kBlockBytes);

    // The declaration the library writes in front of a document: <?xml version="1.0"?>
    void declaration();
    void openElement(XmlName name) override;
    void attribute(XmlName name, std::string_view value) override;
    void text(std::string_view value) override;
    void closeElement() override;
    void numberAttribute(XmlName name, int64_t value) override;
    void textElement(XmlName name, std::string_view value) override;
    void numberElement(XmlName name, int64_t value) override;
    void emptyElement(XmlName name) override;
    // Hands the remaining text to the sink; the elements must all be closed.
    void finish();

private:
    enum class Content : uint8_t { None, Children, Text };
    struct Open {
        XmlName name;
        Content content;
    };

    // Room for size more bytes in the block, passing the block to the sink first when they do not fit; size is at
    // most the block's size.
    char* room(size_t size);
    // The start tag of a new child: ends the parent's start tag, indents, "<name".
    void startTag(XmlName name);
    void put(std::string_view bytes);
    void putEscaped(std::string_view value, uint8_t special);
    void passBlock();

    XmlTextSink& m_sink;
    size_t m_blockBytes;
    std::unique_ptr<char[]> m_block;
    size_t m_used = 0;
    std::vector<Open> m_open; // the open elements, the outermost first
    bool m_startTagOpen = false;
};

} // namespace OV::QHL2
