// The library's side of the read-only node handles, and the lookups by name of both kinds of tree.

#include "OV/QHL2/XmlNode.h"

#include "xml/CompactXmlTree.h"

#include <pugixml.hpp>

namespace OV::QHL2 {

namespace {

// Character data and CDATA sections both become Text, so users of the handles cannot tell them
// apart. Comments, declarations, processing instructions and document types fall under Other.
XmlNodeKind kindOf(pugi::xml_node_type type) {
    switch (type) {
    case pugi::node_null:
        return XmlNodeKind::Null;
    case pugi::node_document:
        return XmlNodeKind::Document;
    case pugi::node_element:
        return XmlNodeKind::Element;
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return XmlNodeKind::Text;
    default:
        return XmlNodeKind::Other;
    }
}

// A text converted by the library: as the value of an attribute of a scratch document. Only texts other than
// plain decimal numbers come here, which the files that programs write do not hold.
pugi::xml_attribute scratchAttribute(pugi::xml_document& document, const char* text) {
    pugi::xml_attribute attribute = document.append_child("n").append_attribute("v");
    attribute.set_value(text);
    return attribute;
}

// A handle of 0 becomes a null library node, whose calls return empty names and null nodes. That
// is why most of the library methods below can pass m_handle on without testing it.
pugi::xml_node libraryNode(uintptr_t node) {
    return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(node));
}

pugi::xml_attribute libraryAttribute(uintptr_t attribute) {
    return pugi::xml_attribute(reinterpret_cast<pugi::xml_attribute_struct*>(attribute));
}

} // namespace

namespace XmlConvert {

// The scratch document must outlive the conversion, since the attribute handle points into its
// memory. The library skips leading white space and takes hexadecimal, so " 0x10" gives 16, and a
// text without digits gives 0.
int32_t libraryInt(const char* text) {
    pugi::xml_document document;
    return scratchAttribute(document, text).as_int(0);
}

uint32_t libraryUint(const char* text) {
    pugi::xml_document document;
    return scratchAttribute(document, text).as_uint(0);
}

} // namespace XmlConvert

XmlAttribute::XmlAttribute(pugi::xml_attribute attribute)
    : m_handle(reinterpret_cast<uintptr_t>(attribute.internal_object())) {}

const char* XmlAttribute::libraryName() const {
    return libraryAttribute(m_handle).name();
}

const char* XmlAttribute::libraryValue() const {
    return libraryAttribute(m_handle).value();
}

XmlAttribute XmlAttribute::libraryNext() const {
    return libraryAttribute(m_handle).next_attribute();
}

XmlNode::XmlNode(pugi::xml_node node) : m_handle(reinterpret_cast<uintptr_t>(node.internal_object())) {}

XmlNodeKind XmlNode::libraryKind() const {
    return kindOf(libraryNode(m_handle).type());
}

const char* XmlNode::libraryName() const {
    return libraryNode(m_handle).name();
}

XmlNode XmlNode::libraryFirstChild() const {
    return libraryNode(m_handle).first_child();
}

XmlNode XmlNode::libraryNextSibling() const {
    return libraryNode(m_handle).next_sibling();
}

XmlAttribute XmlNode::libraryFirstAttribute() const {
    return libraryNode(m_handle).first_attribute();
}

// A null result means that there is no character-data child at all; a child whose text is empty
// still gives a pointer, to an empty string.
const char* XmlNode::libraryText() const {
    const pugi::xml_text text = libraryNode(m_handle).text();
    return text.empty() ? nullptr : text.get();
}

XmlNodeFacts XmlNode::libraryFacts() const {
    if (m_handle == 0)
        return {};
    return {libraryKind(), libraryName(), libraryText()};
}

// Parses only as far as needed to learn one link. The record is read afresh on each pass, because
// parseStep() is what sets the link or clears the flag. If the flag goes while the link is still
// 0, there is no such node and compact() receives 0.
XmlNode XmlNode::stepTo(uint32_t XmlRecords::Node::*link, uint8_t toCome) const {
    while (record().*link == 0 && (record().toCome & toCome))
        m_tree->steps->parseStep();
    return compact(record().*link);
}

// Ignores the links and runs until the element's last child is known. Although const, it moves on
// the parser that the tree shares among its handles.
void XmlNode::stepToEnd() const {
    while (record().toCome & XmlRecords::kChildrenToCome)
        m_tree->steps->parseStep();
}

// A linear walk in document order: of several children with the same name the first one wins, and
// an empty handle means none matched.
XmlNode XmlNode::child(std::string_view childName) const {
    for (XmlNode node = first_child(); node; node = node.next_sibling())
        if (isName(node.name(), childName))
            return node;
    return {};
}

XmlAttribute XmlNode::attribute(std::string_view attributeName) const {
    for (XmlAttribute found = first_attribute(); found; found = found.next_attribute())
        if (isName(found.name(), attributeName))
            return found;
    return {};
}

} // namespace OV::QHL2
