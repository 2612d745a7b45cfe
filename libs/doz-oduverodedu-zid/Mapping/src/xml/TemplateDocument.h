#pragma once

// The text of a template document parsed for reading: by the compact parser (CompactXmlTree.h) in steps when it
// takes the start of the text, so that each template is read while its bytes are fresh; else, and when the rest
// of the text proves not to be one that parser takes, by the XML library with all constructs kept and the encoding
// detected. Results and verdicts are the library's for every text: readTemplateDocument reads the templates again
// from the library's tree when the compact parser gave up half-way.

#include "OV/QHL2/XmlNode.h"

#include "CompactXmlTree.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace OV::QHL2 {

class MapHandler;
class TemplateReadBudget;

class TemplateDocument {
public:
    // Parses the bytes, which must outlive the document. False when the library finds the text malformed; for a
    // text the compact parser takes in steps that is known once finish() has parsed the rest.
    bool parse(std::string_view bytes);
    // The same; the library's tree, if the library parses the text, is built inside buffer.
    bool parseInPlace(std::string& buffer);

    // The first element of the document; null when it has none.
    XmlNode root() const;
    // Whether the compact parser has the text (so far).
    bool isCompact() const { return m_isCompact; }
    // Parses what is left of a text the compact parser takes in steps; when the rest is not one it takes, the
    // library parses the text after all and root() is then the library's. The library's verdict on the text.
    bool finish();

private:
    bool parseWithLibrary();

    CompactXmlTree m_compact;
    pugi::xml_document m_library;
    std::string_view m_bytes;
    std::string* m_buffer = nullptr;
    bool m_isCompact = false;
    bool m_libraryParsed = false;
};

enum class DocumentRead { Read, Refused, Unparsable };

// readTemplatesXml of the document's root: Read, Refused (the handler is unchanged, as readTemplatesXml answers
// false) or Unparsable (the library finds the text malformed; the handler is unchanged).
DocumentRead readTemplateDocument(MapHandler& handler, TemplateDocument& document, bool append);
// The same, the templates read charged to the budget.
DocumentRead readTemplateDocument(MapHandler& handler, TemplateDocument& document, bool append,
                                  TemplateReadBudget& budget);

} // namespace OV::QHL2
