/*
 * Measures XML text and controller templates against limits and words the refusal when one is
 * passed. XmlSizeCount counts bytes and element starts, and fileSizeRefusal compares that count
 * with the limits of a file. templateListRefusal goes through the lists that TemplateStore reads
 * and asks templateRefusal and templateModelBytes about the maps in them. In the refusal functions
 * an empty string means that nothing was refused.
 */
#include "OV/QHL2/TemplateFileLimits.h"

#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"

#include <cstring>

namespace OV::QHL2 {

namespace {

// A "<" that starts an element: not an end tag, a comment, a declaration or a processing instruction.
bool startsElement(char next) {
    return next != '/' && next != '!' && next != '?';
}

} // namespace

// Text may come in pieces cut anywhere: a "<" at the end of one piece is remembered in
// m_openPending and judged by the first character of the next, so "<" followed by "a>" counts one
// element.
void XmlSizeCount::add(std::string_view text) {
    m_bytes += text.size();
    // An empty piece leaves m_openPending as it is, so a waiting "<" is judged by the next piece
    // that has text.
    if (text.empty())
        return;
    if (m_openPending && startsElement(text.front()))
        ++m_elements;
    m_openPending = false;
    const char* at = text.data();
    const char* const end = at + text.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)))) != nullptr) {
        if (++at == end) {
            m_openPending = true;
            break;
        }
        if (startsElement(*at))
            ++m_elements;
    }
}

XmlSizeCount XmlSizeCount::of(std::string_view text) {
    XmlSizeCount count;
    count.add(text);
    return count;
}

std::string templateListFullMessage() {
    return "A controller holds at most " + std::to_string(kMaxTemplatesPerController) +
           " templates: delete one before adding another.";
}

uint64_t templateModelBytes(const ControllerMap& map) {
    // An estimate from object sizes and assignment counts; heap data such as names adds nothing to
    // it.
    uint64_t bytes = sizeof(ControllerMap) + map.assignments().size() * sizeof(Assignment);
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* collection = map.getPageCollection(c, 0);
        for (size_t i = 0; collection != nullptr && i < collection->pageCount(); ++i)
            bytes += sizeof(AssignmentMap) + collection->getPage(i)->assignments().size() * sizeof(Assignment);
    }
    return bytes;
}

std::string fileSizeRefusal(const XmlSizeCount& written, const XmlFileLimits& limits) {
    // A file exactly at a limit passes. The shift turns bytes into whole MB, so a limit of
    // 10485760 is shown as 10.
    if (written.bytes() > limits.maxBytes)
        return "The file would hold more than the " + std::to_string(limits.maxBytes >> 20) + " MB that it may hold.";
    if (written.elements() > limits.maxElements)
        return "The file would hold more than the " + std::to_string(limits.maxElements) +
               " elements that it may hold.";
    return {};
}

std::string templateRefusal(const ControllerMap& map) {
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* collection = map.getPageCollection(c, 0);
        if (collection != nullptr && collection->pageCount() > kMaxPagesPerCollection)
            return "The template \"" + map.templateName() + "\" has more than " +
                   std::to_string(kMaxPagesPerCollection) + " pages in one list.";
    }
    return {};
}

std::string templateListRefusal(MapHandler& handler, TemplateReadBudget& budget) {
    std::string refusal;
    TemplateStore(handler).readTemplates([&](const TemplateStore::TemplateList& list, size_t) {
        if (list.size() > kMaxTemplatesPerController) {
            refusal = templateListFullMessage();
            return;
        }
        for (const auto& map : list) {
            if (refusal = templateRefusal(*map); !refusal.empty())
                return;
            if (!budget.charge(templateModelBytes(*map))) {
                refusal = "The templates would take more memory to read than their file may cost.";
                return;
            }
        }
    });
    return refusal;
}

} // namespace OV::QHL2
