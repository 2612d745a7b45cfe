#pragma once

// A strict parser for the plain XML that template files hold, into one array of nodes and one of attributes in
// document order, the texts decoded in place in the tree's own copy of the bytes. It takes only text it reads
// exactly as the XML library reads it (with all constructs kept): UTF-8 without a byte-order mark, an optional
// leading declaration (version 1.0, UTF-8 or no encoding), one root element, comments, ASCII names, attributes
// quoted and separated by white space, the five named entities and character references, line ends. For anything
// else (a document type, CDATA sections, processing instructions, other encodings, tabs or line ends inside
// attribute values, malformed text) parse answers false and the caller parses the text with the library instead,
// so that every text reads as it does there.

#include "OV/QHL2/XmlNode.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class CompactXmlTree {
public:
    CompactXmlTree() = default;
    CompactXmlTree(const CompactXmlTree&) = delete;
    CompactXmlTree& operator=(const CompactXmlTree&) = delete;

    // Parses a copy of the bytes; false when the text is not one this parser takes (the tree is then empty).
    bool parse(std::string_view bytes);

    XmlNode document() const { return m_parsed ? XmlNode(&m_view, 0) : XmlNode(); }
    // The first element child of the document.
    XmlNode documentElement() const;

private:
    class Parser;

    std::unique_ptr<char[]> m_text;
    std::vector<XmlRecords::Node> m_nodes;
    std::vector<XmlRecords::Attribute> m_attributes;
    XmlRecords::View m_view;
    bool m_parsed = false;
};

} // namespace OV::QHL2
