#pragma once

// The template XML vocabulary: readers and writers that turn assignments, assignment maps, page collections,
// templates and template properties into XML elements and back. Writers append to the parent element they are
// given and never fail; readers answer false for an element they do not accept and never throw for bad content.
//
// withValues: an assignment also carries its current device state (last value, tick delta, host value). The
// template collection file and in-memory copies are written and read with values, a one-template export without.
//
// The writers build the XML library's tree; include <pugixml.hpp> to build or inspect one. The readers read an
// XmlNode: a node of the library's tree (it converts) or of the template reader's own compact tree (XmlNode.h).
// Every writer also writes to an XmlOutput (XmlOutput.h), which the tree forms use: the template file is printed
// through it without a tree.

#include "OV/QHL2/XmlNode.h"

#include <cstdint>

namespace OV::QHL2 {

class Assignment;
class AssignmentMap;
class AssignmentMapCollBase;
class ControllerMap;
class IMapTemplatePropertiesSupport;
class XmlOutput;

// The root element of every template document and the version this writer gives it.
inline constexpr const char* kTemplateRootElement = "ov-controller-midi-map";
inline constexpr const char* kTemplateElement = "midi-map";
inline constexpr int kTemplateFormatVersion = 1;

// Pages whose class keeps further attributes in the file implement this beside AssignmentMap and answer themselves
// from AssignmentMap::xmlPageAttributes. The map reader refuses the element when readXmlAttributes answers false.
// The writer gives the attributes of the page element just opened.
class IXmlPageAttributes {
public:
    virtual ~IXmlPageAttributes() = default;
    virtual void writeXmlAttributes(XmlOutput& out, bool withValues) const = 0;
    virtual bool readXmlAttributes(XmlNode element, bool withValues) = 0;
};

// A family template implements this beside ControllerMap to give the content of its "midi-map" element: its flag
// elements, its properties (writeTemplatePropertiesXml), its own controls and its page collections in the order of
// the family. A template without it gets the standard content (writeStandardDeviceXml / readStandardDeviceXml).
// The writer gives the children only: the element's attributes, the attribute-stored properties among them, are
// written before it.
class IXmlDeviceContent {
public:
    virtual ~IXmlDeviceContent() = default;
    virtual void writeDeviceXml(XmlOutput& out, bool withValues) const = 0;
    virtual bool readDeviceXml(XmlNode element, bool withValues) = 0;
};

// --- assignments ---

// Appends one assignment element ("knob", "button", "pad", ...) to parent.
void writeAssignmentXml(const Assignment& assignment, pugi::xml_node parent, bool withValues);
void writeAssignmentXml(const Assignment& assignment, XmlOutput& out, bool withValues);
// Resets the assignment to its kind defaults, then reads the element. With allowRetype false an element of another
// kind, or with another "id", is refused; with true the assignment takes the element's kind and id.
bool readAssignmentXml(Assignment& assignment, XmlNode element, bool withValues, bool allowRetype);

// --- assignment maps and page collections ---

// The map element (named after the map's name) with its display name and one element per assignment in id order.
void writeAssignmentMapXml(const AssignmentMap& map, pugi::xml_node parent, bool withValues);
void writeAssignmentMapXml(const AssignmentMap& map, XmlOutput& out, bool withValues);
// The same with replacement standing in for the map's assignment of the same id (the other assignments as they are).
void writeAssignmentMapXml(const AssignmentMap& map, XmlOutput& out, bool withValues, const Assignment& replacement);
// Updates the assignments whose ids the element holds; never adds or removes assignments. A refused assignment
// stops the reading and makes the result false.
bool readAssignmentMapXml(AssignmentMap& map, XmlNode element, bool withValues);

void writePageCollectionXml(const AssignmentMapCollBase& collection, pugi::xml_node parent, bool withValues);
void writePageCollectionXml(const AssignmentMapCollBase& collection, XmlOutput& out, bool withValues);
// Appends the pages the element holds (the collection is not emptied first).
bool readPageCollectionXml(AssignmentMapCollBase& collection, XmlNode element, bool withValues);

// --- templates ---

// One "midi-map" element: "type", "name", the attribute-stored properties and the template's content.
void writeControllerMapXml(const ControllerMap& map, pugi::xml_node parent, bool withValues);
void writeControllerMapXml(const ControllerMap& map, XmlOutput& out, bool withValues);
// The element must be "midi-map" whose "type" equals the template's type name; else false and nothing changes.
bool readControllerMapXml(ControllerMap& map, XmlNode element, bool withValues);

// The content of a "midi-map" element: the template's IXmlDeviceContent, or the standard content. The tree form also
// gives the element the attribute-stored properties; the XmlOutput form writes the children only.
void writeDeviceXml(const ControllerMap& map, pugi::xml_node element, bool withValues);
void writeDeviceXml(const ControllerMap& map, XmlOutput& out, bool withValues);
bool readDeviceXml(ControllerMap& map, XmlNode element, bool withValues);

// What ControllerMap itself writes as content: the element-stored properties, then the "port" attribute. The
// XmlOutput form writes the property elements only (the attribute goes with the start tag: writeControllerMapXml).
void writeTemplatePropertiesXml(const ControllerMap& map, pugi::xml_node element);
void writeTemplatePropertiesXml(const ControllerMap& map, XmlOutput& out);

// The standard content: properties, the own controls, then every page collection of section 0 in index order.
void writeStandardDeviceXml(const ControllerMap& map, pugi::xml_node element, bool withValues);
void writeStandardDeviceXml(const ControllerMap& map, XmlOutput& out, bool withValues);
// Empties the page collections, gives the element-stored properties their defaults, then reads every child:
// property elements, the own controls and the collections by name. Refusals inside do not stop it; true.
bool readStandardDeviceXml(ControllerMap& map, XmlNode element, bool withValues);

// --- template properties ---

// Element-stored properties the template has, in ascending key order, as children with the decimal value.
void writePropertyXmlElements(const IMapTemplatePropertiesSupport& properties, pugi::xml_node element);
void writePropertyXmlElements(const IMapTemplatePropertiesSupport& properties, XmlOutput& out);
// Attribute-stored properties ("port": "internal" / "external").
void writePropertyXmlAttributes(const IMapTemplatePropertiesSupport& properties, pugi::xml_node element);
void writePropertyXmlAttributes(const IMapTemplatePropertiesSupport& properties, XmlOutput& out);
// Every property the template has that appears as an attribute of the element (also the element-stored ones).
void readPropertyXml(IMapTemplatePropertiesSupport& properties, XmlNode element);
// One property element; true when the child's name is a property name (whether or not the template has it).
bool readPropertyXmlElement(IMapTemplatePropertiesSupport& properties, XmlNode child);

} // namespace OV::QHL2
