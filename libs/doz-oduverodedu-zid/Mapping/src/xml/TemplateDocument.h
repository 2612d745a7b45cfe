#pragma once

// The text of a template document parsed for reading: by the compact parser (CompactXmlTree.h) when it takes the
// text, else by the XML library with all constructs kept and the encoding detected. The readers read either tree
// through root(), so that every text reads as the library's tree of it reads; parse answers the library's verdict.

#include "OV/QHL2/XmlNode.h"

#include "CompactXmlTree.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace OV::QHL2 {

class TemplateDocument {
public:
    // Parses a copy of the bytes; false when the text is not well-formed (root() is then what the library made of
    // the text before the fault).
    bool parse(std::string_view bytes);
    // The same; the library's tree, if the compact parser does not take the text, is built inside buffer, which
    // must then outlive the document.
    bool parseInPlace(std::string& buffer);

    // The first element of the document; null when it has none.
    XmlNode root() const;
    // Whether the compact parser took the text.
    bool isCompact() const { return m_isCompact; }

private:
    CompactXmlTree m_compact;
    pugi::xml_document m_library;
    bool m_isCompact = false;
};

} // namespace OV::QHL2
