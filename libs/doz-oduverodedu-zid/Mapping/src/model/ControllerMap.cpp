/*
 * Joins a map's own assignments with those on pages, which are reached by a collection number and
 * a section number. Lookups, walks and page commands get their pages through getPageCollection,
 * directly or by way of getCurrentPage, and treat null as nothing to do. Control events arrive
 * with their assignment already found and are applied to it here. Beside the assignments the map
 * keeps a property set, filled with two entries at construction, and the display text that
 * handleSysex writes.
 */
#include "OV/QHL2/ControllerMap.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

ControllerMap::ControllerMap(std::string typeName) : AssignmentMap("controls", 0), m_typeName(std::move(typeName)) {
    m_properties.set(TemplateProperty::ofUnsigned(PropertyKey::WrapMode, 0, 1));
    m_properties.set(TemplateProperty::ofUnsigned(PropertyKey::MidiPort, 1, 1));
}

// Pages come first here and the map's own storage last, the reverse of the two lookups below; for
// a yes or no answer the order does not change the result.
bool ControllerMap::findAssignment(uint32_t controlId, int32_t section) const {
    for (uint32_t c = 0; c < getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* collection = getPageCollection(c, static_cast<uint32_t>(section));
        if (collection != nullptr && collection->findInPages(controlId, section))
            return true;
    }
    return IMapAssignmentStorage::findAssignment(controlId, section);
}

// The map's own assignment wins over one with the same id on a page, and a lower collection over a
// higher one. Of the pages, just the current one of section 0 in each collection is searched, so
// null does not prove that the id is absent from the other pages.
Assignment* ControllerMap::findAssignmentById(std::string_view id) const {
    if (Assignment* own = IMapAssignmentStorage::findAssignmentById(id))
        return own;
    for (uint32_t c = 0; c < getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = getCurrentPage(c, 0))
            if (Assignment* found = page->findAssignmentById(id))
                return found;
    return nullptr;
}

Assignment* ControllerMap::findAssignmentByControlId(uint32_t controlId) const {
    if (Assignment* own = IMapAssignmentStorage::findAssignmentByControlId(controlId))
        return own;
    for (uint32_t c = 0; c < getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = getCurrentPage(c, 0))
            if (Assignment* found = page->findAssignmentByControlId(controlId))
                return found;
    return nullptr;
}

// The own assignments are visited before the paged ones, then section by section with the
// collections inside each.
void ControllerMap::forEachAssignment(AssignmentModifier& visitor) {
    AssignmentMap::forEachAssignment(visitor);
    for (uint32_t s = 0; s < getSectionCount(); ++s)
        for (uint32_t c = 0; c < getPageCollectionCount(); ++c)
            if (AssignmentMapCollBase* collection = getPageCollection(c, s))
                collection->forEach(visitor);
}

// The caller must have set event.found; with null or a disabled assignment the event is refused
// and out stays untouched.
bool ControllerMap::processControlEvent(const ControlEvent& event, MidiWords& out) {
    return event.found != nullptr && event.found->enabled && event.apply(*event.found, out);
}

AssignmentMapCollBase* ControllerMap::getPageCollection(uint32_t, uint32_t) const {
    return nullptr;
}

AssignmentMap* ControllerMap::getCurrentPage(uint32_t collection, uint32_t section) const {
    const AssignmentMapCollBase* pages = getPageCollection(collection, section);
    return pages == nullptr ? nullptr : pages->currentPage();
}

AssignmentMap* ControllerMap::getCurrentPageForEdit(uint32_t collection, uint32_t section) {
    return getCurrentPage(collection, section);
}

int32_t ControllerMap::getCurrentPageIndex(uint32_t collection, uint32_t section) const {
    const AssignmentMapCollBase* pages = getPageCollection(collection, section);
    if (pages == nullptr)
        return -1;
    // A negative index is raised to 0, which leaves -1 to mean that there is no collection.
    return std::max(pages->indexOf(pages->currentPage()), 0);
}

void ControllerMap::getCurrentPagesByCollection(std::map<uint32_t, AssignmentMap*>& out, uint32_t sectionCount) const {
    for (uint32_t c = 0; c < getPageCollectionCount(); ++c) {
        // Collections and template options share their numbers: option c switches collection c.
        if (!isTemplateOptionEnabled(c))
            continue;
        // One page is kept per collection, and a later section replaces an earlier one: with pages
        // in sections 0 and 2, out[c] ends as that of section 2. Entries already in out for other
        // collections stay.
        for (uint32_t s = 0; s < sectionCount; ++s)
            if (AssignmentMap* page = getCurrentPage(c, s))
                out[c] = page;
    }
}

bool ControllerMap::isTemplateOptionEnabled(uint32_t) const {
    return false;
}

void ControllerMap::setTemplateOptionEnabled(uint32_t, bool) {}

void ControllerMap::addPage(uint32_t collection, uint32_t section, std::string displayName, bool makeCurrent) {
    if (AssignmentMapCollBase* pages = getPageCollection(collection, section))
        pages->addPage(std::move(displayName), makeCurrent, 0);
}

void ControllerMap::removeCurrentPage(uint32_t collection, uint32_t section) {
    if (AssignmentMapCollBase* pages = getPageCollection(collection, section))
        pages->removeCurrentPage();
}

void ControllerMap::setCurrentPage(uint32_t collection, uint32_t section, uint32_t pageIndex) {
    if (AssignmentMapCollBase* pages = getPageCollection(collection, section))
        pages->selectPage(pageIndex);
}

bool ControllerMap::movePage(uint32_t collection, uint32_t section, uint32_t from, uint32_t to) {
    AssignmentMapCollBase* pages = getPageCollection(collection, section);
    return pages != nullptr && pages->movePage(from, to);
}

bool ControllerMap::stripControlNamePrefix(std::string&) const {
    return false;
}

// False means a foreign manufacturer id; a message with the right id counts as handled even when
// it changes no text.
bool ControllerMap::handleSysex(const SysExRecord& sysex) {
    if (sysex.manufacturerId != kMcuManufacturerId)
        return false;
    const std::vector<uint8_t>& data = sysex.data;
    if (data.size() < 4 || data[1] != 0x12)
        return true;
    // Positions count one unused place between the two lines: kMcuLineLength itself is dropped,
    // and kMcuLineLength + 1 is the first character of the second line, stored at index
    // kMcuLineLength.
    const size_t position = data[2];
    if (position == kMcuLineLength || position > 2 * kMcuLineLength)
        return true;
    const size_t lineStart = position < kMcuLineLength ? 0 : kMcuLineLength;
    const size_t linePosition = position < kMcuLineLength ? position : position - (kMcuLineLength + 1);
    // Room left on the addressed line. It shrinks with each character, so longer text is cut at
    // the line's end and never runs into the second line or past the buffer's 2 * kMcuLineLength
    // characters.
    size_t available = kMcuLineLength - linePosition;
    for (size_t i = 3; i < data.size() && available > 0; ++i, --available) {
        const uint8_t byte = data[i];
        if (byte == 0xF7)
            break; // the end of the message, not a character
        m_mcuDisplayText[lineStart + linePosition + (i - 3)] = byte >= 128 ? ' ' : static_cast<char>(byte);
    }
    return true;
}

void ControllerMap::setProperty(const TemplateProperty& property) {
    m_properties.set(property);
}

// The key is the input; when it is not stored, property keeps what the caller put in.
bool ControllerMap::getProperty(TemplateProperty& property) const {
    const TemplateProperty* stored = m_properties.find(property.key);
    if (stored == nullptr)
        return false;
    property.value = stored->value;
    property.key = stored->key;
    property.type = stored->type;
    return true;
}

bool ControllerMap::hasProperty(uint32_t key, uint32_t) const {
    return m_properties.find(key) != nullptr;
}

bool stringsEqual(const char* a, const char* b) {
    // strcmp must not be given null. Two nulls are equal, while null and an empty string differ.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace OV::QHL2
