#pragma once

// A strict parser for the plain XML that template files hold, into one array of nodes and one of attributes in
// document order, the texts decoded in place in the tree's own copy of the bytes. It takes only text it reads
// exactly as the XML library reads it (with all constructs kept): UTF-8 without a byte-order mark, an optional
// leading declaration (version 1.0, UTF-8 or no encoding), one root element, comments, ASCII names, attributes
// quoted and separated by white space, the five named entities and character references, line ends. For anything
// else (a document type, CDATA sections, processing instructions, other encodings, tabs or line ends inside
// attribute values, names longer than 255 characters, more than 255 attributes on an element, malformed text)
// parse answers false and the caller parses the text with the library instead,
// so that every text reads as it does there.

#include "OV/QHL2/XmlNode.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class CompactXmlTree {
public:
    CompactXmlTree();
    ~CompactXmlTree();
    CompactXmlTree(const CompactXmlTree&) = delete;
    CompactXmlTree& operator=(const CompactXmlTree&) = delete;

    // Parses a copy of the bytes whole; false when the text is not one this parser takes (the tree is then empty).
    bool parse(std::string_view bytes);
    // Parses a copy of the bytes as far as the root element's start tag; the rest is parsed as the readers reach it
    // (a reader walking the root's children parses one child at a time, while its bytes are fresh), or by
    // parseRest(). False when the start is not one this parser takes. Whether the rest is, failed() tells once it
    // is parsed: the tree then ends where the parser gave up. The readers of such a tree parse it as they go, so
    // that one thread at a time reads it.
    bool parseInSteps(std::string_view bytes);
    // The next step of a text parsed in steps (nothing once it is parsed), and all of them.
    void parseStep();
    void parseRest();
    // Whether the rest of a text parsed in steps turned out not to be one this parser takes.
    bool failed() const { return m_failed; }

    XmlNode document() const { return m_parsed ? XmlNode(&m_view, 0) : XmlNode(); }
    // The first element child of the document.
    XmlNode documentElement() const;

private:
    class Parser;

    bool begin(std::string_view bytes, bool inSteps);

    std::unique_ptr<char[]> m_text;
    std::vector<XmlRecords::Node> m_nodes;
    std::vector<XmlRecords::Attribute> m_attributes;
    XmlRecords::View m_view;
    std::unique_ptr<Parser> m_parser; // while a text parsed in steps has a rest
    bool m_parsed = false;
    bool m_failed = false;
};

} // namespace OV::QHL2
