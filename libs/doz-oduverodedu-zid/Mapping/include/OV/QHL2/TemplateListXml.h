#pragma once

// A map handler's templates as XML: the whole template list (the content of a template collection file), single
// templates and single pages (the editor's copy, paste and duplicate), and duplicating a template through an
// in-memory document. Templates read from XML are built apart from the handler and installed under its writer
// lock; none of these operations may be called while the caller already holds the handler's lock.

#include "OV/QHL2/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::QHL2 {

class MapHandler;
class TemplateReadBudget;
class XmlOutput;
class XmlTextSink;

// A page index that stands for the collection's current page.
inline constexpr uint32_t kCurrentPageIndex = 0xFFFFFFFFu;

// A handler with screens keeps its display settings in the template list; it implements this beside MapHandler.
class IXmlDisplaySettings {
public:
    virtual ~IXmlDisplaySettings() = default;
    // Reads the "display_state" child of the template list element, if any.
    virtual void readDisplaySettingsXml(XmlNode element) = 0;
    // Writes "display_state" as a child of the template list element.
    virtual void writeDisplaySettingsXml(XmlOutput& out) = 0;
};

// Reads "wrapmode", "current_index", the display settings and every "midi-map" child into new templates. A refused
// template ends the list there; without any readable template the handler is unchanged and the result is false.
// With append the templates are added after the existing ones, else they replace them. A list that would pass
// kMaxTemplatesPerController (TemplateFileLimits.h), or whose templates cost more than the budget, is refused whole:
// false, the handler unchanged. Without a budget only the count is bounded.
bool readTemplatesXml(MapHandler& handler, XmlNode element, bool append);
bool readTemplatesXml(MapHandler& handler, XmlNode element, bool append, TemplateReadBudget& budget);
// "wrapmode", "current_index", the display settings and every template with values, under the reader lock.
void writeTemplatesXml(MapHandler& handler, pugi::xml_node parent);
// The same as children of the element open in out (the template file prints them without a tree in between).
void writeTemplatesXml(MapHandler& handler, XmlOutput& out);
// The text of a template collection file: the XML declaration, the root element with its "version", the list, as the
// XML library saves such a document (two spaces per level); it reaches the sink in blocks of blockBytes.
void printTemplateFile(MapHandler& handler, XmlTextSink& sink, size_t blockBytes);

// Reads a "midi-map" element into the template at templateIndex, or into a new template appended and made current
// when the index is outside the list. The template is replaced only when the element was read.
bool readTemplateXml(MapHandler& handler, XmlNode element, size_t templateIndex);
// The template at templateIndex, or the current one when the index is outside the list, with values.
void writeTemplateXml(MapHandler& handler, pugi::xml_node parent, size_t templateIndex);

// A page of the current template: collection collectionIndex of the current section, the page at pageIndex or the
// current page for kCurrentPageIndex. False when there is no such page.
bool readPageXml(MapHandler& handler, XmlNode element, uint32_t collectionIndex, uint32_t pageIndex);
bool writePageXml(MapHandler& handler, pugi::xml_node parent, uint32_t collectionIndex, uint32_t pageIndex);
bool writeCurrentPageXml(MapHandler& handler, uint32_t collectionIndex, pugi::xml_node parent);
// A new page in collection collectionIndex of the current section, read from the first child element of element (a
// page element as writePageXml writes it), made current and moved to position (it stays last when position is past
// the end). Reported as a page-list change, then to the page callback with (collection, false). A refused element
// adds no page: false.
bool insertPageFromXml(MapHandler& handler, uint32_t collectionIndex, XmlNode element, size_t position);

// A copy of template templateIndex (which must exist) named name, inserted at position (at most the list's size).
bool duplicateTemplate(MapHandler& handler, size_t templateIndex, size_t position, const std::string& name,
                       bool makeCurrent, bool notify);

} // namespace OV::QHL2
