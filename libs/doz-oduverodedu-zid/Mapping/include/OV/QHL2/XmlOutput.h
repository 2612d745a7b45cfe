#pragma once

// Where the template writers put what they write: one element after another, as a stream of open, attribute, text
// and close steps. Two outputs take them: XmlTreeOutput appends to an XML library tree (copy and paste, single
// templates), XmlTextOutput prints the text directly, byte for byte as the XML library prints the same tree with two
// spaces per level. So every family has one writer, and a template file is printed without a tree in between.
//
// Rules both outputs share: attributes come right after their element is opened; an element holds either child
// elements or one text, never both. Element and attribute names are plain names, given as NUL-terminated texts.

#include <charconv>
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

class XmlOutput {
public:
    virtual ~XmlOutput() = default;

    // A child element of the open element (at the top: of the output's own parent), open until closeElement.
    virtual void openElement(const char* name) = 0;
    virtual void attribute(const char* name, std::string_view value) = 0;
    // The open element's character data: its one child.
    virtual void text(std::string_view value) = 0;
    virtual void closeElement() = 0;

    template <class Integer> void numberAttribute(const char* name, Integer value) {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        attribute(name, std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
    }
    template <class Integer> void numberText(Integer value) {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        text(std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
    }
    // <name>text</name>
    void textElement(const char* name, std::string_view value) {
        openElement(name);
        text(value);
        closeElement();
    }
    // <name>decimal</name>
    template <class Integer> void numberElement(const char* name, Integer value) {
        openElement(name);
        numberText(value);
        closeElement();
    }
    // <name />
    void emptyElement(const char* name) {
        openElement(name);
        closeElement();
    }
};

// Appends to the children of a node of an XML library tree.
class XmlTreeOutput final : public XmlOutput {
public:
    explicit XmlTreeOutput(pugi::xml_node parent);
    ~XmlTreeOutput() override;

    void openElement(const char* name) override;
    void attribute(const char* name, std::string_view value) override;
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
    static constexpr size_t kBlockBytes = 256 * 1024;

    explicit XmlTextOutput(XmlTextSink& sink, size_t blockBytes = kBlockBytes);

    // The declaration the library writes in front of a document: <?xml version="1.0"?>
    void declaration();
    void openElement(const char* name) override;
    void attribute(const char* name, std::string_view value) override;
    void text(std::string_view value) override;
    void closeElement() override;
    // Hands the remaining text to the sink; the elements must all be closed.
    void finish();

private:
    void indent(size_t depth);
    // Room for size more bytes in the block (passing the block to the sink when it is too full).
    char* room(size_t size);
    void put(std::string_view bytes);
    void put(char byte);
    void putEscaped(std::string_view value, bool inAttribute);
    void passBlock();

    enum class Content : uint8_t { None, Children, Text };
    struct Open {
        size_t nameOffset; // in m_names
        size_t nameLength;
        Content content;
    };

    XmlTextSink& m_sink;
    size_t m_blockBytes;
    std::unique_ptr<char[]> m_block;
    size_t m_used = 0;
    std::string m_names;      // the names of the open elements, one after another
    std::vector<Open> m_open; // the open elements, the outermost first
    bool m_startTagOpen = false;
};

} // namespace OV::QHL2
