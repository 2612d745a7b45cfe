// Assignment maps (a template's own controls and every page) and page collections as XML elements.

#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include "AssignmentElementXml.h"
#include "XmlValues.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace OV::QHL2 {

namespace {

// The node itself when it is an element or null, else its next sibling that is one (the kind of a null node is
// Null: each node is asked for its kind once).
XmlNode elementFrom(XmlNode node) {
    for (;; node = node.next_sibling()) {
        const XmlNodeKind kind = node.type();
        if (kind == XmlNodeKind::Element || kind == XmlNodeKind::Null)
            return node;
    }
}

XmlNode nextElement(XmlNode node) {
    return elementFrom(node.next_sibling());
}

XmlNode firstElement(XmlNode parent) {
    return elementFrom(parent.first_child());
}

// Asks the processor to bring the whole assignment into the cache.
void prefetchAssignment(const Assignment* assignment) {
    const char* bytes = reinterpret_cast<const char*>(assignment);
    for (size_t offset = 0; offset < sizeof(Assignment); offset += 64)
        __builtin_prefetch(bytes + offset);
}

} // namespace

namespace {

void writeMap(const AssignmentMap& map, XmlOutput& out, bool withValues, const Assignment* replacement) {
    out.openElement(map.name());
    if (!map.displayName().empty())
        out.attribute("name", map.displayName());
    if (const IXmlPageAttributes* attributes = map.xmlPageAttributes())
        attributes->writeXmlAttributes(out, withValues);
    const std::span<Assignment* const> assignments = map.assignments();
    for (size_t i = 0; i < assignments.size(); ++i) {
        // The assignments lie apart in memory: the next one is fetched while this one is written.
        if (i + 1 < assignments.size())
            prefetchAssignment(assignments[i + 1]);
        const Assignment& assignment = *assignments[i];
        if (replacement != nullptr && assignment.id == replacement->id)
            writeAssignmentXml(*replacement, out, withValues);
        else
            writeAssignmentXml(assignment, out, withValues);
    }
    out.closeElement();
}

} // namespace

void writeAssignmentMapXml(const AssignmentMap& map, pugi::xml_node parent, bool withValues) {
    XmlTreeOutput out(parent);
    writeMap(map, out, withValues, nullptr);
}

void writeAssignmentMapXml(const AssignmentMap& map, XmlOutput& out, bool withValues) {
    writeMap(map, out, withValues, nullptr);
}

void writeAssignmentMapXml(const AssignmentMap& map, XmlOutput& out, bool withValues, const Assignment& replacement) {
    writeMap(map, out, withValues, &replacement);
}

bool readAssignmentMapXml(AssignmentMap& map, XmlNode element, bool withValues) {
    map.setDisplayName({});
    if (element.nameView() != map.name())
        return false;
    map.setDisplayName(element.attribute("name").value());
    if (IXmlPageAttributes* attributes = map.xmlPageAttributes())
        if (!attributes->readXmlAttributes(element, withValues))
            return false;
    // Files list a map's assignments in id order, as writing does: the next one in the map's own order is tried
    // before the lookup. That one is what the lookup would find, as every lookup searches the own store first.
    const std::span<Assignment* const> ordered = map.assignments();
    size_t next = 0;
    for (XmlNode child = firstElement(element); child; child = nextElement(child)) {
        AssignmentAttributes attributes = assignmentAttributesOf(child);
        const char* id = attributes.id.value();
        if (*id == '\0')
            continue;
        Assignment* assignment = nullptr;
        if (next < ordered.size() && std::strcmp(ordered[next]->id.c_str(), id) == 0)
            assignment = ordered[next++];
        else
            assignment = map.findAssignmentById(id);
        if (assignment == nullptr)
            continue;
        attributes.idMatched = true;
        if (!readAssignmentElementXml(*assignment, child, attributes, withValues, false))
            return false;
    }
    return true;
}

void writePageCollectionXml(const AssignmentMapCollBase& collection, pugi::xml_node parent, bool withValues) {
    XmlTreeOutput out(parent);
    writePageCollectionXml(collection, out, withValues);
}

void writePageCollectionXml(const AssignmentMapCollBase& collection, XmlOutput& out, bool withValues) {
    out.openElement(collection.name());
    const int32_t current = collection.indexOf(collection.currentPage());
    out.numberElement("current_index", current < 0 ? 0u : static_cast<uint32_t>(current));
    for (size_t i = 0; i < collection.pageCount(); ++i) {
        const AssignmentMap* page = collection.getPage(i);
        if (page->mapKind() != 0)
            out.numberElement("hint", static_cast<uint32_t>(page->mapKind()));
        writeMap(*page, out, withValues, nullptr);
    }
    out.closeElement();
}

bool readPageCollectionXml(AssignmentMapCollBase& collection, XmlNode element, bool withValues) {
    if (element.nameView() != collection.name())
        return false;
    XmlNode child = firstElement(element);
    if (!child)
        return true;

    // An old form kept the list-wrap setting here; its value is not used.
    if (child.nameView() == "wrapmode") {
        child = nextElement(child);
        if (!child)
            return false;
    }
    size_t index = 0;
    if (child.nameView() == "current_index") {
        index = Xml::unsignedText(child);
        child = nextElement(child);
        if (!child)
            return false;
    }
    for (; child; child = nextElement(child)) {
        uint32_t hint = 0;
        if (child.nameView() == "hint") {
            hint = Xml::unsignedText(child);
            child = nextElement(child);
            if (!child)
                return false;
        }
        // Each page element builds a whole page: past the limit the rest is not read.
        if (collection.pageCount() >= kMaxPagesPerCollection)
            return false;
        std::unique_ptr<AssignmentMap> page = collection.createPage(hint);
        if (!page || !readAssignmentMapXml(*page, child, withValues))
            return false;
        std::string displayName = page->displayName();
        AssignmentMap* added = collection.appendNamedPage(std::move(page), std::move(displayName), false);
        if (collection.currentPage() == nullptr)
            collection.setCurrentPage(added);
        if (collection.pageCount() > index)
            collection.setCurrentPage(collection.getPage(index));
    }
    return true;
}

} // namespace OV::QHL2
