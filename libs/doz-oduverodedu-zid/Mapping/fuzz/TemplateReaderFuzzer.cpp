// Template reader fuzz target: any bytes as a template collection file. Whatever the readers make of it, nothing
// crashes, and the model they built writes a document that reads back into the same document and that the template
// file's printing gives byte for byte. A template element of a DJ type is also read into a new template of that
// model and written again. A text that the reader's own parser takes, the library parses to the same tree, and
// every reader reads from either tree alike; read as template files are read, any bytes give the library's verdict
// and the list read from the library's tree.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/TemplateListXml.h"
#include "xml/CompactXmlTree.h"
#include "xml/TemplateDocument.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace OV::QHL2;
using namespace OV::QHL2::TemplateFileTesting;

std::string writtenList(MapHandler& handler) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    writeTemplatesXml(handler, root);
    return documentText(document);
}

// Every element of the document through the lower readers too, as far as a few hundred elements.
void readEveryElement(pugi::xml_node node, int& budget) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || --budget < 0)
            continue;
        Assignment assignment;
        readAssignmentXml(assignment, child, true, true);
        AssignmentMapColl<BoxPage> pages("pages");
        readPageCollectionXml(pages, child, true);
        BoxTemplate map;
        readControllerMapXml(map, child, true);
        readEveryElement(child, budget);
    }
}

// The DJ model of each template element with a DJ type reads it; nothing may crash, and what it read writes.
void readDjTemplates(pugi::xml_node root) {
    int budget = 4;
    for (pugi::xml_node element : root.children(kTemplateElement)) {
        Spindra::DirixModel model{};
        if (!Spindra::findDirixModel(element.attribute("type").value(), model) || --budget < 0)
            continue;
        const auto handler = Spindra::makeDirixMapHandler(model, nullptr, 0);
        std::unique_ptr<ControllerMap> map = handler->createTemplate();
        readControllerMapXml(*map, element, true);
        pugi::xml_document written;
        writeControllerMapXml(*map, written, true);
        std::string label = "FootSw_AC";
        map->stripControlNamePrefix(label);
    }
}

std::string writtenAssignment(const Assignment& assignment) {
    pugi::xml_document document;
    writeAssignmentXml(assignment, document, true);
    return documentText(document);
}

std::string writtenTemplate(const ControllerMap& map) {
    pugi::xml_document document;
    writeControllerMapXml(map, document, true);
    return documentText(document);
}

// The same elements of both trees through the lower readers, as far as a few hundred elements: the same verdicts and
// the same models.
void compareEveryElement(XmlNode own, pugi::xml_node library, int& budget) {
    XmlNode ownChild = own.first_child();
    for (pugi::xml_node child : library.children()) {
        if (!ownChild)
            __builtin_trap();
        if (child.type() == pugi::node_element && --budget >= 0) {
            Assignment fromOwn, fromLibrary;
            if (readAssignmentXml(fromOwn, ownChild, true, true) != readAssignmentXml(fromLibrary, child, true, true) ||
                writtenAssignment(fromOwn) != writtenAssignment(fromLibrary))
                __builtin_trap();
            BoxTemplate ownMap, libraryMap;
            if (readControllerMapXml(ownMap, ownChild, true) != readControllerMapXml(libraryMap, child, true) ||
                writtenTemplate(ownMap) != writtenTemplate(libraryMap))
                __builtin_trap();
            compareEveryElement(ownChild, child, budget);
        }
        ownChild = ownChild.next_sibling();
    }
}

// The DJ model of each template element with a DJ type reads it alike from both trees.
void compareDjTemplates(XmlNode own, pugi::xml_node library) {
    int budget = 2;
    XmlNode ownElement = own.child(kTemplateElement);
    for (pugi::xml_node element : library.children(kTemplateElement)) {
        Spindra::DirixModel model{};
        if (Spindra::findDirixModel(element.attribute("type").value(), model) && --budget >= 0) {
            const auto handler = Spindra::makeDirixMapHandler(model, nullptr, 0);
            std::unique_ptr<ControllerMap> fromOwn = handler->createTemplate();
            std::unique_ptr<ControllerMap> fromLibrary = handler->createTemplate();
            if (readControllerMapXml(*fromOwn, ownElement, true) != readControllerMapXml(*fromLibrary, element, true) ||
                writtenTemplate(*fromOwn) != writtenTemplate(*fromLibrary))
                __builtin_trap();
        }
        ownElement = ownElement.next_sibling();
        while (ownElement && !isName(ownElement.name(), kTemplateElement))
            ownElement = ownElement.next_sibling();
    }
}

void compareParsers(const uint8_t* data, size_t size) {
    CompactXmlTree own;
    if (!own.parse(std::string_view(reinterpret_cast<const char*>(data), size)))
        return; // left to the library
    pugi::xml_document library;
    if (!library.load_buffer(data, size, pugi::parse_full, pugi::encoding_auto))
        __builtin_trap();
    if (treeOutline(own.document()) != treeOutline(library))
        __builtin_trap();
    int budget = 200;
    compareEveryElement(own.document(), library, budget);
    compareDjTemplates(own.documentElement(), library.document_element());
    BoxHandler fromOwn, fromLibrary;
    if (readTemplatesXml(fromOwn, own.documentElement(), false) !=
            readTemplatesXml(fromLibrary, library.document_element(), false) ||
        writtenList(fromOwn) != writtenList(fromLibrary))
        __builtin_trap();
}

// Any bytes read as template files are read (the compact parser in steps, the library where it gives up) and from
// the library's tree: the same verdict and the same list.
void compareDocumentRead(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TemplateDocument document;
    document.parse(text);
    BoxHandler fromDocument;
    const DocumentRead read = readTemplateDocument(fromDocument, document, false);

    pugi::xml_document library;
    BoxHandler fromLibrary;
    DocumentRead expected = DocumentRead::Unparsable;
    if (library.load_buffer(data, size, pugi::parse_full, pugi::encoding_auto))
        expected = readTemplatesXml(fromLibrary, library.document_element(), false) ? DocumentRead::Read
                                                                                    : DocumentRead::Refused;
    if (read != expected || writtenList(fromDocument) != writtenList(fromLibrary))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    compareParsers(data, size);
    compareDocumentRead(data, size);

    pugi::xml_document document;
    if (!document.load_buffer(data, size, pugi::parse_full, pugi::encoding_auto))
        return 0; // loading refuses a document the parser gave up on

    int budget = 300;
    readEveryElement(document, budget);

    readDjTemplates(document.document_element());

    BoxHandler handler;
    readTemplatesXml(handler, document.document_element(), false);
    const std::string first = writtenList(handler);
    // The file prints the list directly: the same bytes as the tree, whatever names and texts were read.
    if (printedList(handler, 64) != first)
        __builtin_trap();

    pugi::xml_document reread;
    if (!reread.load_string(first.c_str(), pugi::parse_full))
        __builtin_trap();
    BoxHandler again;
    if (!readTemplatesXml(again, reread.document_element(), false))
        __builtin_trap();
    if (writtenList(again) != first)
        __builtin_trap();
    return 0;
}
