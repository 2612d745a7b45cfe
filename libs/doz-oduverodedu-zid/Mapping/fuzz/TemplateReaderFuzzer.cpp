// Template reader fuzz target: any bytes as a template collection file. Whatever the readers make of it, nothing
// crashes, and the model they built writes a document that reads back into the same document and that the template
// file's printing gives byte for byte. A template element of a DJ type is also read into a new template of that
// model and written again.

#include "TemplateFileTestSupport.h"

#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/TemplateListXml.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
