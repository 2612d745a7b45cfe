// A map handler's template list, single templates and pages as XML.

#include "OV/QHL2/TemplateListXml.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include "TemplateDocument.h"
#include "XmlValues.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace OV::QHL2 {

static_assert(kCurrentPageIndex == TemplateStore::kCurrentPage);

namespace {

// A scratch template that starts from what reading keeps of the template it will replace: the name and the
// attribute-stored properties, which an element without them leaves unchanged. Under the handler's reader lock.
std::unique_ptr<ControllerMap> scratchFor(MapHandler& handler, const ControllerMap* replaced) {
    std::unique_ptr<ControllerMap> scratch = handler.createTemplateForReading();
    if (!scratch || replaced == nullptr)
        return scratch;
    scratch->setTemplateName(replaced->templateName());
    TemplateProperty port{0, PropertyKey::MidiPort, PropertyUnsigned, 0};
    if (replaced->getProperty(port))
        scratch->setProperty(port);
    return scratch;
}

} // namespace

namespace {

// What a template list element holds, read apart from the handler.
struct ReadList {
    TemplateStore::TemplateList templates;
    uint32_t listWrap = 0;
    size_t currentIndex = 0;
};

// Reads the templates up to the first refused one; false when a reader threw, when the element holds more templates
// than the list has room for, or when the templates read have cost the budget (nothing is to be installed).
bool readList(MapHandler& handler, XmlNode element, bool append, TemplateReadBudget& budget, ReadList& list) {
    list.listWrap = Xml::unsignedText(element.child("wrapmode"));
    list.currentIndex = Xml::unsignedText(element.child("current_index"));
    const size_t kept = append ? handler.getTemplateCount() : 0;
    const size_t room = kept < kMaxTemplatesPerController ? kMaxTemplatesPerController - kept : 0;
    try {
        for (XmlNode child : element.children(kTemplateElement)) {
            if (list.templates.size() >= room)
                return false; // refused whole: a list never grows past the limit
            std::unique_ptr<ControllerMap> created = handler.createTemplateForReading();
            if (!created || !readControllerMapXml(*created, child, true))
                break;
            if (!budget.charge(templateModelBytes(*created)))
                return false;
            list.templates.push_back(std::move(created));
        }
    } catch (...) {
        return false; // the templates read so far are not installed
    }
    return true;
}

// Installs a list that holds a template; false for an empty one (the handler is unchanged).
bool installList(MapHandler& handler, XmlNode element, ReadList& list, bool append) {
    if (list.templates.empty())
        return false;
    TemplateStore(handler).installTemplates(std::move(list.templates), append, list.currentIndex, list.listWrap);
    // The display settings belong to the list that was installed; a refused list leaves them as they were.
    if (auto* display = dynamic_cast<IXmlDisplaySettings*>(&handler))
        display->readDisplaySettingsXml(element);
    return true;
}

} // namespace

bool readTemplatesXml(MapHandler& handler, XmlNode element, bool append) {
    TemplateReadBudget budget = TemplateReadBudget::unlimited();
    return readTemplatesXml(handler, element, append, budget);
}

bool readTemplatesXml(MapHandler& handler, XmlNode element, bool append, TemplateReadBudget& budget) {
    ReadList list;
    return readList(handler, element, append, budget, list) && installList(handler, element, list, append);
}

DocumentRead readTemplateDocument(MapHandler& handler, TemplateDocument& document, bool append) {
    TemplateReadBudget budget = TemplateReadBudget::unlimited();
    return readTemplateDocument(handler, document, append, budget);
}

DocumentRead readTemplateDocument(MapHandler& handler, TemplateDocument& document, bool append,
                                  TemplateReadBudget& budget) {
    const bool compact = document.isCompact();
    ReadList list;
    TemplateReadBudget first = budget;
    bool read = readList(handler, document.root(), append, first, list);
    // The verdict on the whole text comes before anything is installed.
    if (!document.finish())
        return DocumentRead::Unparsable;
    if (compact && !document.isCompact()) {
        // The compact parser gave up on the rest: what it read is dropped, the library's tree is read.
        list = ReadList();
        first = budget;
        read = readList(handler, document.root(), append, first, list);
    }
    budget = first;
    return read && installList(handler, document.root(), list, append) ? DocumentRead::Read : DocumentRead::Refused;
}

void writeTemplatesXml(MapHandler& handler, pugi::xml_node parent) {
    XmlTreeOutput out(parent);
    writeTemplatesXml(handler, out);
}

void writeTemplatesXml(MapHandler& handler, XmlOutput& out) {
    TemplateStore(handler).readTemplates([&](const TemplateStore::TemplateList& list, size_t currentIndex) {
        out.numberElement("wrapmode", handler.getIntProperty(PropertyKey::WrapMode, 0));
        out.numberElement("current_index", static_cast<uint32_t>(currentIndex));
        if (auto* display = dynamic_cast<IXmlDisplaySettings*>(&handler))
            display->writeDisplaySettingsXml(out);
        for (const auto& map : list)
            writeControllerMapXml(*map, out, true);
    });
}

void printTemplateFile(MapHandler& handler, XmlTextSink& sink, size_t blockBytes) {
    XmlTextOutput out(sink, blockBytes);
    out.declaration();
    out.openElement(kTemplateRootElement);
    out.numberAttribute("version", kTemplateFormatVersion);
    writeTemplatesXml(handler, out);
    out.closeElement();
    out.finish();
}

bool readTemplateXml(MapHandler& handler, XmlNode element, size_t templateIndex) {
    TemplateStore store(handler);
    const ControllerMap* replaced = nullptr;
    std::unique_ptr<ControllerMap> scratch;
    store.readTemplate(templateIndex, TemplateStore::OutsideList::Nothing, [&](const ControllerMap* map) {
        replaced = map;
        scratch = scratchFor(handler, map);
    });
    if (!scratch)
        return false;
    try {
        if (!readControllerMapXml(*scratch, element, true))
            return false;
    } catch (...) {
        return false;
    }
    if (!store.installReadTemplate(replaced, templateIndex, std::move(scratch)))
        return false;
    handler.notifyTemplateChanged(false);
    return true;
}

void writeTemplateXml(MapHandler& handler, pugi::xml_node parent, size_t templateIndex) {
    TemplateStore(handler).readTemplate(templateIndex, TemplateStore::OutsideList::CurrentTemplate,
                                        [&](const ControllerMap* map) {
                                            if (map != nullptr)
                                                writeControllerMapXml(*map, parent, true);
                                        });
}

bool readPageXml(MapHandler& handler, XmlNode element, uint32_t collectionIndex, uint32_t pageIndex) {
    return TemplateStore(handler).editPage(
        collectionIndex, pageIndex, [&](AssignmentMap& page) { return readAssignmentMapXml(page, element, true); });
}

bool writePageXml(MapHandler& handler, pugi::xml_node parent, uint32_t collectionIndex, uint32_t pageIndex) {
    return TemplateStore(handler).readPage(
        collectionIndex, pageIndex, [&](const AssignmentMap& page) { writeAssignmentMapXml(page, parent, true); });
}

bool writeCurrentPageXml(MapHandler& handler, uint32_t collectionIndex, pugi::xml_node parent) {
    return writePageXml(handler, parent, collectionIndex, kCurrentPageIndex);
}

bool insertPageFromXml(MapHandler& handler, uint32_t collectionIndex, XmlNode element, size_t position) {
    const XmlNode pageElement = element.first_child();
    if (!pageElement)
        return false;
    const bool inserted = TemplateStore(handler).insertPage(
        collectionIndex, position, [&](AssignmentMap& page) { return readAssignmentMapXml(page, pageElement, true); });
    if (inserted)
        handler.notifyPageChanged(collectionIndex, false);
    return inserted;
}

bool duplicateTemplate(MapHandler& handler, size_t templateIndex, size_t position, const std::string& name,
                       bool makeCurrent, bool notify) {
    TemplateStore store(handler);
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    bool found = false;
    store.readTemplate(templateIndex, TemplateStore::OutsideList::Nothing, [&](const ControllerMap* map) {
        found = map != nullptr;
        if (found)
            writeDeviceXml(*map, root, true);
    });
    if (!found)
        return false;
    std::unique_ptr<ControllerMap> copy = handler.createTemplateForReading();
    if (!copy)
        return false;
    copy->setTemplateName(name);
    // The content carries the attribute-stored properties ("port") on the root; the copy takes them too.
    readPropertyXml(*copy, root);
    readDeviceXml(*copy, root, true);

    if (!store.insertTemplate(std::move(copy), position, makeCurrent))
        return false;
    if (notify)
        handler.notifyTemplateChanged(false);
    return true;
}

} // namespace OV::QHL2
