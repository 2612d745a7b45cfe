// What the DJ templates keep in a template file: properties, their own controls and the page collections of the
// model, and the updates that a template read from a file gets.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/GP/Trace.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/XmlOutput.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::Spindra {

namespace {

constexpr const char* kDirixFileTrace = "+QHL2.Templates";
constexpr std::string_view kFootswitchName = "FootSw";

void traceSkipped(const std::string& what) {
    GP::trace(kDirixFileTrace, what.data(), what.size());
}

bool isDeckModel(DirixModel model) {
    return model == DirixModel::S2MK1 || model == DirixModel::S2MK2 || model == DirixModel::S4MK1 ||
           model == DirixModel::S4MK2;
}

bool hasHintTables(DirixModel model) {
    return model == DirixModel::S2MK1 || model == DirixModel::S4MK1;
}

XmlNode nextChildElement(XmlNode node) {
    do
        node = node.next_sibling();
    while (node && node.type() != XmlNodeKind::Element);
    return node;
}

XmlNode firstChildElement(XmlNode parent) {
    XmlNode node = parent.first_child();
    while (node && node.type() != XmlNodeKind::Element)
        node = node.next_sibling();
    return node;
}

// The assignment with the settings of source and the kind wanted (the kind's defaults for what the kind adds).
void convertKind(Assignment& target, const Assignment& source, int32_t kind) {
    target.setKind(kind);
    target.assignSettingsFrom(source, false);
}

// The S4 MK1's "FootSw" in the own store takes the kind; nothing happens when it is missing or has the kind.
void convertFootswitch(DirixMap& map, int32_t kind) {
    Assignment* footswitch = map.IMapAssignmentStorage::findAssignmentById(kFootswitchName);
    if (footswitch == nullptr || footswitch->kind == kind)
        return;
    const Assignment copy = *footswitch;
    convertKind(*footswitch, copy, kind);
}

// The deck collection format of the S2 MK1 and S4 MK1: "current_index", then "hint" and the page element for
// each page. A page beyond the hint table is written without "hint" (a reader repeats the previous one).
void writeHintedCollection(const AssignmentMapCollBase& collection, std::span<const uint32_t> hints, XmlOutput& out,
                           bool withValues) {
    out.openElement(collection.name());
    const int32_t current = collection.indexOf(collection.currentPage());
    out.numberElement("current_index", current < 0 ? 0u : static_cast<uint32_t>(current));
    for (size_t n = 0; n < collection.pageCount(); ++n) {
        if (n < hints.size())
            out.numberElement("hint", hints[n]);
        writeAssignmentMapXml(*collection.getPage(n), out, withValues);
    }
    out.closeElement();
}

// Reads the deck collection format: the hint carries over to the pages that follow it until the next "hint"; a
// page that fails to read is left out and the rest still reads. False for an element of another name, a trailing
// "wrapmode", "current_index" or "hint", or a page that failed.
bool readHintedCollection(AssignmentMapCollBase& collection, XmlNode element, bool withValues) {
    if (collection.name() != element.name())
        return false;
    XmlNode child = firstChildElement(element);
    if (!child)
        return true;
    if (std::string_view(child.name()) == "wrapmode") {
        child = nextChildElement(child);
        if (!child)
            return false;
    }
    uint32_t wanted = 0;
    if (std::string_view(child.name()) == "current_index") {
        wanted = child.text().as_uint(0);
        child = nextChildElement(child);
        if (!child)
            return false;
    }
    bool complete = true;
    uint32_t hint = 0;
    for (; child; child = nextChildElement(child)) {
        if (std::string_view(child.name()) == "hint") {
            if (!child.text().empty())
                hint = child.text().as_uint(hint);
            child = nextChildElement(child);
            if (!child)
                return false;
        }
        // Each page element builds a whole page: past the limit the rest is not read.
        if (collection.pageCount() >= kMaxPagesPerCollection) {
            traceSkipped("skipped the pages of " + collection.name() + " past the most a collection holds");
            complete = false;
            break;
        }
        std::unique_ptr<AssignmentMap> page = collection.createPage(hint);
        if (!readAssignmentMapXml(*page, child, withValues)) {
            traceSkipped("skipped a page of " + collection.name() + " that could not be read");
            complete = false;
            continue;
        }
        std::string displayName = page->displayName();
        collection.appendNamedPage(std::move(page), std::move(displayName), collection.currentPage() == nullptr);
    }
    if (wanted < collection.pageCount())
        collection.setCurrentPage(collection.getPage(wanted));
    return complete;
}

constexpr uint32_t kS2MK1LeftHints[] = {0, 1};
constexpr uint32_t kS2MK1RightHints[] = {256, 257};
constexpr uint32_t kS4MK1LeftHints[] = {0, 1, 512, 513};
constexpr uint32_t kS4MK1RightHints[] = {256, 257, 768, 769};

} // namespace

std::span<const uint32_t> pageHints(DirixModel model, size_t collection) {
    // The mixer collections have tables too, but files never hold them.
    switch (model) {
    case DirixModel::S2MK1:
        return collection == 2 ? std::span<const uint32_t>(kS2MK1RightHints)
                               : std::span<const uint32_t>(kS2MK1LeftHints);
    case DirixModel::S4MK1:
        return collection == 2 ? std::span<const uint32_t>(kS4MK1RightHints)
                               : std::span<const uint32_t>(kS4MK1LeftHints);
    default:
        return {};
    }
}

bool DirixMap::isFileCollection(size_t index) const {
    return index < m_info.sections && !(isDeckModel(m_info.model) && index == 1);
}

void DirixMap::writeDeviceXml(XmlOutput& out, bool withValues) const {
    writeTemplatePropertiesXml(*this, out);
    // The S4 MK1's file holds the footswitch as a button; the live assignment is left as it is.
    const Assignment* live =
        m_info.model == DirixModel::S4MK1 ? IMapAssignmentStorage::findAssignmentById(kFootswitchName) : nullptr;
    if (live != nullptr && live->kind != KindButton) {
        Assignment converted = *live;
        convertKind(converted, *live, KindButton);
        writeAssignmentMapXml(*this, out, withValues, converted);
    } else {
        writeAssignmentMapXml(*this, out, withValues);
    }
    for (size_t c = 0; c < m_info.sections; ++c) {
        if (!isFileCollection(c))
            continue;
        if (hasHintTables(m_info.model))
            writeHintedCollection(*m_collections[c], pageHints(m_info.model, c), out, withValues);
        else
            writePageCollectionXml(*m_collections[c], out, withValues);
    }
}

bool DirixMap::readDeviceXml(XmlNode element, bool withValues) {
    std::vector<AssignmentMapCollBase*> collections;
    for (size_t c = 0; c < m_info.sections; ++c)
        if (isFileCollection(c))
            collections.push_back(m_collections[c].get());
    for (AssignmentMapCollBase* collection : collections)
        collection->clearPages();
    resetToDefaults();
    // A file holds the footswitch as a button; a footswitch would refuse that element and stop the reading.
    if (m_info.model == DirixModel::S4MK1)
        convertFootswitch(*this, KindButton);
    for (XmlNode child : element.children()) {
        if (child.type() != XmlNodeKind::Element || readPropertyXmlElement(*this, child))
            continue;
        const std::string_view name = child.name();
        if (name == this->name()) {
            if (!readAssignmentMapXml(*this, child, withValues))
                traceSkipped("a control of the template could not be read");
            continue;
        }
        for (AssignmentMapCollBase* collection : collections) {
            if (collection->name() != name)
                continue;
            const bool read = hasHintTables(m_info.model) ? readHintedCollection(*collection, child, withValues)
                                                          : readPageCollectionXml(*collection, child, withValues);
            if (!read)
                traceSkipped("the page collection " + collection->name() + " was not read completely");
            if (m_info.model == DirixModel::F1) {
                DETAIL::AdjustKnobFlavour flavour;
                collection->forEach(flavour);
            } else if (m_info.model == DirixModel::S2MK2 || m_info.model == DirixModel::S4MK2) {
                for (size_t p = 0; p < collection->pageCount(); ++p) {
                    AssignmentMap& page = *collection->getPage(p);
                    DETAIL::AddMissingRGBAssignments leds(page, m_info.model);
                    page.forEachAssignment(leds);
                }
            }
            break;
        }
    }
    if (m_info.model == DirixModel::S4MK1)
        convertFootswitch(*this, KindFootswitch);
    return true;
}

} // namespace OV::QHL2::Spindra
