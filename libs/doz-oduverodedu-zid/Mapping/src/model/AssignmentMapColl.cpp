/*
 * Owns a list of pages, each an AssignmentMap, and remembers one of them as current. Visitors,
 * section changes and MIDI words go to the pages in list order, while adding, removing, moving and
 * clearing pages change the list and then call layoutChanged(). m_currentPage is a plain pointer
 * to a page in the list, so it is moved or cleared before its page is dropped from a collection
 * that stays in use.
 */
#include "OV/QHL2/AssignmentMapColl.h"

#include <algorithm>

namespace OV::QHL2 {

AssignmentMapCollBase::AssignmentMapCollBase(std::string name) : m_name(std::move(name)) {}

AssignmentMapCollBase::~AssignmentMapCollBase() {
    releasePages();
}

void AssignmentMapCollBase::releasePages() {
    // A dropped template is seldom in the cache. The page objects are asked for together, then the first array that
    // destroying each page's store reads, so that the fetches overlap instead of following one another page by page.
    for (const auto& page : m_pages)
        __builtin_prefetch(page.get());
    for (const auto& page : m_pages)
        page->prefetchForRelease();
    m_pages.clear();
}

void AssignmentMapCollBase::forEach(AssignmentModifier& visitor) {
    for (const auto& page : m_pages)
        page->forEachAssignment(visitor);
}

bool AssignmentMapCollBase::findInPages(uint32_t controlId, int32_t section) const {
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [&](const auto& page) { return page->findAssignment(controlId, section); });
}

void AssignmentMapCollBase::setSectionOfAll(int32_t section) {
    for (const auto& page : m_pages)
        page->setSectionOfAll(section);
}

AssignmentMap* AssignmentMapCollBase::addPage(std::string displayName, bool makeCurrent, uint32_t pageArgument) {
    return appendNamedPage(createPage(pageArgument), std::move(displayName), makeCurrent);
}

AssignmentMap* AssignmentMapCollBase::appendNamedPage(std::unique_ptr<AssignmentMap> page, std::string displayName,
                                                      bool makeCurrent) {
    if (!page)
        return nullptr;
    page->setDisplayName(std::move(displayName));
    // The page gets the collection's counters before it joins, so changes in it are counted
    // together with those of the pages already there.
    page->watchLayoutWith(m_layoutWatch);
    page->watchKeysWith(m_keyWatch);
    // Stays valid when the list grows or is reordered, since the vector moves the owning pointers
    // and not the pages.
    AssignmentMap* const added = page.get();
    m_pages.push_back(std::move(page));
    if (makeCurrent)
        m_currentPage = added;
    layoutChanged();
    return added;
}

void AssignmentMapCollBase::clearPages() {
    // Cleared first, so that it does not point to a destroyed page while the pages are released.
    m_currentPage = nullptr;
    releasePages();
    layoutChanged();
}

void AssignmentMapCollBase::watchLayoutWith(uint64_t* generation, bool pageListOnly) {
    m_layoutWatch = generation;
    m_pageListOnly = pageListOnly;
    for (const auto& page : m_pages)
        page->watchLayoutWith(generation);
    layoutChanged();
}

void AssignmentMapCollBase::watchKeysWith(uint64_t* generation) {
    m_keyWatch = generation;
    for (const auto& page : m_pages)
        page->watchKeysWith(generation);
}

AssignmentMap* AssignmentMapCollBase::getPage(size_t index) const {
    return index < m_pages.size() ? m_pages[index].get() : nullptr;
}

int32_t AssignmentMapCollBase::indexOf(const AssignmentMap* page) const {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page)
            return static_cast<int32_t>(i);
    return -1;
}

bool AssignmentMapCollBase::selectPage(size_t index) {
    if (index >= m_pages.size())
        return false;
    m_currentPage = m_pages[index].get();
    currentPageChanged();
    return true;
}

bool AssignmentMapCollBase::removeCurrentPage() {
    const int32_t index = indexOf(m_currentPage);
    if (m_currentPage == nullptr || index < 0 || m_pages.size() <= 1)
        return false;
    // The page before takes over, or the second one when the first is removed. With A, B, C and B
    // current, A becomes current. The neighbour is picked before the erase, while the indexes
    // still fit the list; the size test above keeps the last page from being removed.
    m_currentPage = index == 0 ? m_pages[1].get() : m_pages[size_t(index) - 1].get();
    m_pages.erase(m_pages.begin() + index);
    layoutChanged();
    return true;
}

bool AssignmentMapCollBase::movePage(size_t from, size_t to) {
    if (from >= m_pages.size() || to >= m_pages.size() || from == to)
        return false;
    std::unique_ptr<AssignmentMap> moved = std::move(m_pages[from]);
    // The emptied slot goes first, so "to" is the final index of the page. Moving A from 0 to 2 in
    // A, B, C, D gives B, C, D and then B, C, A, D.
    m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(from));
    m_pages.insert(m_pages.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    layoutChanged();
    return true;
}

// Pages that are not current get the words too, so their values keep up, but only a change on the
// current page is reported. Without a current page the result is false.
bool AssignmentMapCollBase::processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) {
    bool currentChanged = false;
    for (const auto& page : m_pages) {
        const bool changed = page->processMidiInput(words, fromOwnOutput);
        if (page.get() == m_currentPage)
            currentChanged = changed;
    }
    return currentChanged;
}

} // namespace OV::QHL2
