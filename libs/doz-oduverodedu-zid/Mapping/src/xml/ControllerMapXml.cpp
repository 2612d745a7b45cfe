// Templates ("midi-map" elements) and their template properties as XML.

#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include "XmlValues.h"

#include <string_view>
#include <unordered_map>

namespace OV::QHL2 {

namespace {

constexpr uint32_t kStoredAsElement = 1;
constexpr uint32_t kStoredAsAttribute = 2;

// A key absent from the storage table gives 0, which equals neither constant, so both writers
// below leave that property out.
uint32_t storageKindOf(uint32_t key) {
    const auto& kinds = templatePropertyStorageKinds();
    const auto found = kinds.find(key);
    return found == kinds.end() ? 0 : found->second;
}

// Element name -> key of the properties stored as elements.
const std::unordered_map<std::string_view, uint32_t>& elementPropertyKeys() {
    // Built on the first call and kept until the program ends. The keys are views that own no
    // characters, so the text in the name table has to stay in place just as long.
    static const std::unordered_map<std::string_view, uint32_t> keys = [] {
        std::unordered_map<std::string_view, uint32_t> byName;
        // Should two element-stored keys share a name, emplace keeps the one that comes first in
        // the table.
        for (const auto& [key, name] : templatePropertyFileNames())
            if (storageKindOf(key) == kStoredAsElement)
                byName.emplace(name, key);
        return byName;
    }();
    return keys;
}

} // namespace

// --- template properties ---

void writePropertyXmlElements(const IMapTemplatePropertiesSupport& properties, pugi::xml_node element) {
    XmlTreeOutput out(element);
    writePropertyXmlElements(properties, out);
}

void writePropertyXmlElements(const IMapTemplatePropertiesSupport& properties, XmlOutput& out) {
    // The table is ordered by key, so the elements come in ascending order of the key as a 32-bit number.
    for (const auto& [key, name] : templatePropertyFileNames())
        if (storageKindOf(key) == kStoredAsElement && properties.hasProperty(key, 0))
            out.numberElement(name, properties.getIntProperty(key, 0));
}

void writePropertyXmlAttributes(const IMapTemplatePropertiesSupport& properties, pugi::xml_node element) {
    XmlTreeOutput out(element);
    writePropertyXmlAttributes(properties, out);
}

// The attributes belong to the start tag, so callers with a text output have to call this before
// they write a child element.
void writePropertyXmlAttributes(const IMapTemplatePropertiesSupport& properties, XmlOutput& out) {
    for (const auto& [key, name] : templatePropertyFileNames()) {
        if (storageKindOf(key) != kStoredAsAttribute || !properties.hasProperty(key, 0))
            continue;
        const uint32_t value = properties.getIntProperty(key, 0);
        // The port is stored as a word: 2 gives External and any other value Internal. Since
        // readPropertyXml turns Internal into 1, a port of 0 comes back as 1.
        if (key == PropertyKey::MidiPort)
            out.attribute(name, value == 2 ? ValueWords::External : ValueWords::Internal);
        else
            out.numberAttribute(name, value);
    }
}

// Unlike the writers, this does not look at the storage kind: an attribute with the name of an
// element-stored property is taken as well. A missing attribute leaves the property as it was,
// which scratchFor relies on when it copies the port of the template to be replaced.
void readPropertyXml(IMapTemplatePropertiesSupport& properties, XmlNode element) {
    for (const auto& [key, name] : templatePropertyFileNames()) {
        if (!properties.hasProperty(key, 0))
            continue;
        const XmlAttribute attribute = element.attribute(name);
        if (!attribute)
            continue;
        // Any word but External, even an empty one, selects 1.
        if (key == PropertyKey::MidiPort)
            properties.setIntProperty(key, std::string_view(attribute.value()) == ValueWords::External ? 2 : 1, 0);
        else
            properties.setIntProperty(key, attribute.as_uint(0), 0);
    }
}

// The result tells whether the name belongs to an element-stored property, not whether a value was
// set. A property the target does not have is therefore still claimed, and the caller looks no
// further for a meaning of that element.
bool readPropertyXmlElement(IMapTemplatePropertiesSupport& properties, XmlNode child) {
    const auto& keys = elementPropertyKeys();
    const auto found = keys.find(child.nameView());
    if (found == keys.end())
        return false;
    // An element without text counts as 1, so its mere presence switches the property on; one with
    // the text 0 sets 0.
    if (properties.hasProperty(found->second, 0))
        properties.setIntProperty(found->second, Xml::hasText(child) ? Xml::unsignedText(child) : 1, 0);
    return true;
}

// --- templates ---

void writeTemplatePropertiesXml(const ControllerMap& map, pugi::xml_node element) {
    writePropertyXmlElements(map, element);
    writePropertyXmlAttributes(map, element);
}

// Writes the element-stored properties only, as the start tag's attributes must already be out by
// now; the overload for a tree node adds both kinds, since a node takes attributes at any time.
void writeTemplatePropertiesXml(const ControllerMap& map, XmlOutput& out) {
    writePropertyXmlElements(map, out);
}

void writeStandardDeviceXml(const ControllerMap& map, pugi::xml_node element, bool withValues) {
    XmlTreeOutput out(element);
    writePropertyXmlAttributes(map, out);
    writeStandardDeviceXml(map, out, withValues);
}

void writeStandardDeviceXml(const ControllerMap& map, XmlOutput& out, bool withValues) {
    writeTemplatePropertiesXml(map, out);
    writeAssignmentMapXml(map, out, withValues);
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        if (const AssignmentMapCollBase* collection = map.getPageCollection(c, 0))
            writePageCollectionXml(*collection, out, withValues);
}

// Replaces the content of the map: pages and values go first, so that whatever the element does
// not mention ends up empty or at its default instead of keeping an older value.
bool readStandardDeviceXml(ControllerMap& map, XmlNode element, bool withValues) {
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        if (AssignmentMapCollBase* collection = map.getPageCollection(c, 0))
            collection->clearPages();
    // Both readControllerMapXml and duplicateTemplate read the attributes before they get here, so
    // a reset that touched an attribute-stored property would undo what was just read.
    map.resetToDefaults();
    for (XmlNode child : element.children()) {
        // Property names are tried first and so win over a map or page collection of the same
        // name.
        if (child.type() != XmlNodeKind::Element || readPropertyXmlElement(map, child))
            continue;
        const std::string_view name = child.nameView();
        if (name == map.name()) {
            readAssignmentMapXml(map, child, withValues);
            continue;
        }
        // The first collection with the element's name takes it. An element that matches nothing
        // is passed over and does not make the read fail.
        for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c) {
            AssignmentMapCollBase* collection = map.getPageCollection(c, 0);
            if (collection != nullptr && collection->name() == name) {
                readPageCollectionXml(*collection, child, withValues);
                break;
            }
        }
    }
    return true;
}

void writeDeviceXml(const ControllerMap& map, pugi::xml_node element, bool withValues) {
    XmlTreeOutput out(element);
    writePropertyXmlAttributes(map, out);
    writeDeviceXml(map, out, withValues);
}

void writeDeviceXml(const ControllerMap& map, XmlOutput& out, bool withValues) {
    // A template with its own content format writes itself; readDeviceXml makes the same cast, so
    // both directions choose the same format.
    if (const auto* content = dynamic_cast<const IXmlDeviceContent*>(&map))
        content->writeDeviceXml(out, withValues);
    else
        writeStandardDeviceXml(map, out, withValues);
}

bool readDeviceXml(ControllerMap& map, XmlNode element, bool withValues) {
    if (auto* content = dynamic_cast<IXmlDeviceContent*>(&map))
        return content->readDeviceXml(element, withValues);
    return readStandardDeviceXml(map, element, withValues);
}

void writeControllerMapXml(const ControllerMap& map, pugi::xml_node parent, bool withValues) {
    XmlTreeOutput out(parent);
    writeControllerMapXml(map, out, withValues);
}

void writeControllerMapXml(const ControllerMap& map, XmlOutput& out, bool withValues) {
    out.openElement(kTemplateElement);
    out.attribute("type", map.typeName());
    // An empty name is left out, and reading such an element keeps the name the target already
    // has.
    if (!map.templateName().empty())
        out.attribute("name", map.templateName());
    writePropertyXmlAttributes(map, out);
    writeDeviceXml(map, out, withValues);
    out.closeElement();
}

// A false from the two checks at the top leaves the map untouched, but one from readDeviceXml can
// come after parts were read. Callers therefore read into a fresh template and drop it on failure.
bool readControllerMapXml(ControllerMap& map, XmlNode element, bool withValues) {
    if (element.nameView() != kTemplateElement)
        return false;
    // A missing type attribute reads as empty text and is refused like a wrong type.
    const std::string_view type = element.attribute("type").value();
    if (type.empty() || type != map.typeName())
        return false;
    // The test is for presence, not content: an attribute that is there but empty clears the name.
    if (const XmlAttribute name = element.attribute("name"))
        map.setTemplateName(name.value());
    readPropertyXml(map, element);
    return readDeviceXml(map, element, withValues);
}

} // namespace OV::QHL2
