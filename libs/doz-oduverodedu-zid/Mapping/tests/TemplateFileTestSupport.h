#pragma once

// A small template family for the template-file tests: a template with one assignment of every control kind in its
// own store and one page collection, a handler that makes such templates, and helpers to turn XML into text.

#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace OV::QHL2::TemplateFileTesting {

// XML as the files hold it: two spaces per level, no declaration.
inline std::string xmlText(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

inline std::string documentText(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a printing output gives, collected in one string; tiny blocks make every piece pass the block's edge.
class StringSink : public XmlTextSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// One template printed directly, and the same template appended to a tree that the XML library prints: the template
// file holds the first, and it must be the second byte for byte.
inline std::string printedTemplate(const ControllerMap& map, size_t blockBytes = XmlTextOutput::kBlockBytes) {
    StringSink sink;
    XmlTextOutput out(sink, blockBytes);
    out.declaration();
    writeControllerMapXml(map, out, true);
    out.finish();
    return sink.text;
}
inline std::string treeTemplate(const ControllerMap& map) {
    pugi::xml_document document;
    writeControllerMapXml(map, document, true);
    return documentText(document);
}

// The whole list in the same two ways, under the file's root element.
inline std::string printedList(MapHandler& handler, size_t blockBytes = XmlTextOutput::kBlockBytes) {
    StringSink sink;
    printTemplateFile(handler, sink, blockBytes);
    return sink.text;
}
inline std::string treeList(MapHandler& handler) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeTemplatesXml(handler, root);
    return documentText(document);
}

// A tree as the readers see it through its node handles: kinds, names, attributes in order, an element's text and
// every text node's value.
inline std::string treeOutline(XmlNode node) {
    std::string out;
    switch (node.type()) {
    case XmlNodeKind::Null:
        return "null";
    case XmlNodeKind::Document:
        out = "doc";
        break;
    case XmlNodeKind::Element:
        out = std::string("<") + node.name();
        for (XmlAttribute attribute : node.attributes())
            out += std::string(" ") + attribute.name() + "=[" + attribute.value() + "]";
        out += ">";
        break;
    case XmlNodeKind::Text:
        out = "text";
        break;
    case XmlNodeKind::Other:
        out = "other";
        break;
    }
    if (!node.text().empty())
        out += "{" + std::string(node.text().get()) + "}";
    if (node.first_child()) {
        out += "(";
        for (XmlNode child : node.children())
            out += treeOutline(child) + " ";
        out += ")";
    }
    return out;
}

// A parsed fragment; the document owns the nodes.
struct Fragment {
    explicit Fragment(const std::string& xml) { result = document.load_string(xml.c_str(), pugi::parse_full); }
    pugi::xml_node root() const { return document.document_element(); }
    pugi::xml_document document;
    pugi::xml_parse_result result;
};

inline std::unique_ptr<Assignment> makeAssignment(int32_t kind, const std::string& id) {
    return std::make_unique<Assignment>(kind, id);
}

// A page of two controls; the page argument becomes its map kind, which the collection writes as the page's hint.
class BoxPage : public AssignmentMap {
public:
    explicit BoxPage(uint32_t argument) : AssignmentMap("page", static_cast<int32_t>(argument)) {
        addAssignment(makeAssignment(KindKnob, "Knob1"), ControlClass::Knob | 1, 0, true);
        addAssignment(makeAssignment(KindButton, "Button1"), ControlClass::Button | 21, 0, true);
    }
};

// One assignment of every kind in the own store, one page collection "pages" with one page (none without file
// pages, as the families make their templates for reading).
class BoxTemplate : public ControllerMap {
public:
    static constexpr const char* kType = "TestBox";

    explicit BoxTemplate(const char* type = kType, TemplatePages pages = TemplatePages::Default)
        : ControllerMap(type), m_pages("pages") {
        setTemplateName("Template 1");
        setIntProperty(PropertyKey::VelocityCurve, 3, 0);
        setIntProperty(PropertyKey::ShiftMode, 0, 0);
        setIntProperty(PropertyKey::DeckState, 0, 0);
        setIntProperty(PropertyKey::FootswitchContinuous, 0, 0);
        auto volume = makeAssignment(KindKnob, "Volume");
        volume->controlFlags = FlagLedRing; // what the device offers is the template's, not the file's
        addAssignment(std::move(volume), ControlClass::Knob | 9, 0, true);
        addAssignment(makeAssignment(KindPedal, "Pedal"), ControlClass::Pedal | 1, 0, true);
        addAssignment(makeAssignment(KindButton, "Play"), ControlClass::Button | 1, 0, true);
        addAssignment(makeAssignment(KindFootswitch, "FSwTip"), ControlClass::Button | 2, 0, true);
        addAssignment(makeAssignment(KindWheel, "Dial"), ControlClass::Wheel | 1, 0, true);
        addAssignment(makeAssignment(KindPadTrigger, "Pad1"), ControlClass::PadTrigger | 1, 0, true);
        addAssignment(makeAssignment(KindPadPressure, "Pressure1"), ControlClass::PadPressure | 1, 0, true);
        addAssignment(makeAssignment(KindLed, "Led1"), ControlClass::LedChild | 1, 0, true);
        addAssignment(makeAssignment(KindTouchstrip, "Touchstrip"), ControlClass::Touchstrip | 1, 0, true);
        if (pages == TemplatePages::Default)
            m_pages.addPage("Page 1", true, 0);
    }

    uint32_t getPageCollectionCount() const override { return 1; }
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override {
        return collection == 0 && section == 0 ? const_cast<AssignmentMapColl<BoxPage>*>(&m_pages) : nullptr;
    }
    AssignmentMapColl<BoxPage>& pages() { return m_pages; }
    Assignment& own(const char* id) { return *IMapAssignmentStorage::findAssignmentById(id); }

private:
    AssignmentMapColl<BoxPage> m_pages;
};

class BoxHandler : public MapHandler {
public:
    explicit BoxHandler(std::string deviceName = "TestBox")
        : MapHandler(std::move(deviceName), std::make_unique<BoxTemplate>(), nullptr) {}

    std::unique_ptr<ControllerMap> createTemplate() override { return std::make_unique<BoxTemplate>(); }
    std::unique_ptr<ControllerMap> createTemplateForReading() override {
        return std::make_unique<BoxTemplate>(BoxTemplate::kType, TemplatePages::WithoutFilePages);
    }
    void onMapChanged(const MapChange& change) override { keepModifiedMark(change); }

    BoxTemplate& current() { return static_cast<BoxTemplate&>(*getCurrentTemplate()); }
    BoxTemplate& at(size_t index) { return static_cast<BoxTemplate&>(*templates.at(index)); }
    void markModified(uint32_t kind = ChangeValues) { keepModifiedMark(MapChange{kind, 0}); }
    uint64_t fileTime() const { return templateFileTime; }
};

} // namespace OV::QHL2::TemplateFileTesting
