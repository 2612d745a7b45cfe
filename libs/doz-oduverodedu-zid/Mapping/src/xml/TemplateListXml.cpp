// A map handler's template list, single templates and pages as XML.

#include "OV/QHL2/TemplateListXml.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateXml.h"

#include "MapHandlerAccess.h"
#include "XmlValues.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace OV::QHL2 {

namespace {

using Access = MapHandlerAccess;

// The page the handler operations address; null when there is none. Inside the handler's lock.
AssignmentMap* addressedPage(MapHandler& handler, uint32_t collectionIndex, uint32_t pageIndex) {
    ControllerMap* current = Access::currentTemplateOf(handler);
    if (current == nullptr)
        return nullptr;
    AssignmentMapCollBase* collection = current->getPageCollection(collectionIndex, Access::currentSectionOf(handler));
    if (collection == nullptr)
        return nullptr;
    return pageIndex == kCurrentPageIndex ? collection->currentPage() : collection->getPage(pageIndex);
}

// A scratch template that starts from what reading keeps of the template it will replace: the name and the
// attribute-stored properties, which an element without them leaves unchanged.
std::unique_ptr<ControllerMap> scratchFor(MapHandler& handler, const ControllerMap* replaced) {
    std::unique_ptr<ControllerMap> scratch = handler.createTemplate();
    if (!scratch || replaced == nullptr)
        return scratch;
    scratch->setTemplateName(replaced->templateName());
    TemplateProperty port{0, PropertyKey::MidiPort, PropertyUnsigned, 0};
    if (replaced->getProperty(port))
        scratch->setProperty(port);
    return scratch;
}

} // namespace

bool readTemplatesXml(MapHandler& handler, pugi::xml_node element, bool append) {
    const uint32_t listWrap = Xml::unsignedText(element.child("wrapmode"));
    const size_t currentIndex = Xml::unsignedText(element.child("current_index"));

    std::vector<std::unique_ptr<ControllerMap>> read;
    try {
        for (pugi::xml_node child : element.children(kTemplateElement)) {
            std::unique_ptr<ControllerMap> created = handler.createTemplate();
            if (!created || !readControllerMapXml(*created, child, true))
                break;
            read.push_back(std::move(created));
        }
    } catch (...) {
        return false; // the templates read so far are not installed
    }
    if (read.empty())
        return false;

    {
        WriteLockGuard guard(Access::lockOf(handler));
        Access::TemplateList& list = Access::templatesOf(handler);
        if (!append) {
            Access::currentTemplateOf(handler) = nullptr;
            list.clear();
        }
        for (auto& created : read)
            list.push_back(std::move(created));
        Access::currentTemplateOf(handler) = (currentIndex < list.size() ? list[currentIndex] : list.front()).get();
        handler.setIntProperty(PropertyKey::WrapMode, listWrap, 0);
        Access::applyMidiPortOf(handler);
    }
    // The display settings belong to the list that was installed; a refused list leaves them as they were.
    if (auto* display = dynamic_cast<IXmlDisplaySettings*>(&handler))
        display->readDisplaySettingsXml(element);
    return true;
}

void writeTemplatesXml(MapHandler& handler, pugi::xml_node parent) {
    ReadLockGuard guard(Access::lockOf(handler));
    Xml::appendUnsigned(parent, "wrapmode", handler.getIntProperty(PropertyKey::WrapMode, 0));
    Xml::appendUnsigned(parent, "current_index", static_cast<uint32_t>(handler.getCurrentTemplateIndex()));
    if (auto* display = dynamic_cast<IXmlDisplaySettings*>(&handler))
        display->writeDisplaySettingsXml(parent);
    for (const auto& map : Access::templatesOf(handler))
        writeControllerMapXml(*map, parent, true);
}

bool readTemplateXml(MapHandler& handler, pugi::xml_node element, size_t templateIndex) {
    const ControllerMap* replaced = nullptr;
    std::unique_ptr<ControllerMap> scratch;
    {
        ReadLockGuard guard(Access::lockOf(handler));
        const Access::TemplateList& list = Access::templatesOf(handler);
        if (templateIndex < list.size())
            replaced = list[templateIndex].get();
        scratch = scratchFor(handler, replaced);
    }
    if (!scratch)
        return false;
    try {
        if (!readControllerMapXml(*scratch, element, true))
            return false;
    } catch (...) {
        return false;
    }

    {
        WriteLockGuard guard(Access::lockOf(handler));
        Access::TemplateList& list = Access::templatesOf(handler);
        ControllerMap* installed = scratch.get();
        // The list may have changed while the element was read; a template that is no longer in its place is not
        // replaced, and the one read is added instead.
        if (replaced != nullptr && templateIndex < list.size() && list[templateIndex].get() == replaced) {
            std::unique_ptr<ControllerMap> old = std::move(list[templateIndex]);
            list[templateIndex] = std::move(scratch);
            if (Access::currentTemplateOf(handler) == old.get())
                Access::switchTemplateOf(handler, installed, true);
        } else {
            list.push_back(std::move(scratch));
            Access::switchTemplateOf(handler, installed, true);
        }
        Access::lastPressedControlOf(handler) = MapHandler::kNoPressedControl;
        Access::lastTouchedControlOf(handler) = 0;
        Access::applyMidiPortOf(handler);
        handler.onMapChanged(MapChange{ChangeTemplateList, 0});
    }
    handler.notifyTemplateChanged(false);
    return true;
}

void writeTemplateXml(MapHandler& handler, pugi::xml_node parent, size_t templateIndex) {
    ReadLockGuard guard(Access::lockOf(handler));
    const Access::TemplateList& list = Access::templatesOf(handler);
    const ControllerMap* map =
        templateIndex < list.size() ? list[templateIndex].get() : Access::currentTemplateOf(handler);
    if (map != nullptr)
        writeControllerMapXml(*map, parent, true);
}

bool readPageXml(MapHandler& handler, pugi::xml_node element, uint32_t collectionIndex, uint32_t pageIndex) {
    WriteLockGuard guard(Access::lockOf(handler));
    AssignmentMap* page = addressedPage(handler, collectionIndex, pageIndex);
    return page != nullptr && readAssignmentMapXml(*page, element, true);
}

bool writePageXml(MapHandler& handler, pugi::xml_node parent, uint32_t collectionIndex, uint32_t pageIndex) {
    ReadLockGuard guard(Access::lockOf(handler));
    const AssignmentMap* page = addressedPage(handler, collectionIndex, pageIndex);
    if (page == nullptr)
        return false;
    writeAssignmentMapXml(*page, parent, true);
    return true;
}

bool writeCurrentPageXml(MapHandler& handler, uint32_t collectionIndex, pugi::xml_node parent) {
    return writePageXml(handler, parent, collectionIndex, kCurrentPageIndex);
}

bool duplicateTemplate(MapHandler& handler, size_t templateIndex, size_t position, const std::string& name,
                       bool makeCurrent, bool notify) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    {
        ReadLockGuard guard(Access::lockOf(handler));
        const Access::TemplateList& list = Access::templatesOf(handler);
        if (templateIndex >= list.size())
            return false;
        writeDeviceXml(*list[templateIndex], root, true);
    }
    std::unique_ptr<ControllerMap> copy = handler.createTemplate();
    if (!copy)
        return false;
    copy->setTemplateName(name);
    // The content carries the attribute-stored properties ("port") on the root; the copy takes them too.
    readPropertyXml(*copy, root);
    readDeviceXml(*copy, root, true);

    {
        WriteLockGuard guard(Access::lockOf(handler));
        Access::TemplateList& list = Access::templatesOf(handler);
        ControllerMap* added = copy.get();
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), std::move(copy));
        if (makeCurrent)
            Access::switchTemplateOf(handler, added, true);
        handler.onMapChanged(MapChange{ChangeTemplateList, 0});
    }
    if (notify)
        handler.notifyTemplateChanged(false);
    return true;
}

} // namespace OV::QHL2
