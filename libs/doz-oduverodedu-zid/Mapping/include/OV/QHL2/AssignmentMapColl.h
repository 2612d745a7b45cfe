#pragma once

// Page collections: an ordered list of pages (each an assignment map), of which one is current.

#include "OV/QHL2/AssignmentMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2 {

class AssignmentMapCollBase {
public:
    explicit AssignmentMapCollBase(std::string name);
    virtual ~AssignmentMapCollBase();
    AssignmentMapCollBase(const AssignmentMapCollBase&) = delete;
    AssignmentMapCollBase& operator=(const AssignmentMapCollBase&) = delete;

    // forEachAssignment of every page in order.
    virtual void forEach(AssignmentModifier& visitor);
    // True when any page (current or not) has an assignment of the section with that control id.
    virtual bool findInPages(uint32_t controlId, int32_t section) const;
    virtual void setSectionOfAll(int32_t section);
    // A new page of the collection's page class; the argument selects the page (and carries the template's
    // argument in bits 8 and up).
    virtual std::unique_ptr<AssignmentMap> createPage(uint32_t pageArgument) = 0;

    AssignmentMap* addPage(std::string displayName, bool makeCurrent, uint32_t pageArgument);
    AssignmentMap* appendNamedPage(std::unique_ptr<AssignmentMap> page, std::string displayName, bool makeCurrent);
    void clearPages();
    AssignmentMap* getPage(size_t index) const;
    size_t pageCount() const { return m_pages.size(); }
    AssignmentMap* currentPage() const { return m_currentPage; }
    void setCurrentPage(AssignmentMap* page) {
        m_currentPage = page;
        currentPageChanged();
    }
    // Position of page in the list, or -1.
    int32_t indexOf(const AssignmentMap* page) const;

    // The page at index becomes current; false (nothing changes) for an index past the end.
    bool selectPage(size_t index);
    // Removes and deletes the current page unless it is the last one; the next page becomes current when the
    // removed one was the first, else the previous one. False when nothing was removed.
    bool removeCurrentPage();
    // Takes the page at from out and inserts it at to of the shortened list; the current page stays the same
    // page. False (nothing changes) when from or to is past the end or they are equal.
    bool movePage(size_t from, size_t to);
    // Every page processes the words; true only when the current page reported a change.
    bool processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput);

    const std::string& name() const { return m_name; }

    // A counter of the owning template that every change of the page list advances, and every assignment stored on
    // one of the pages (null: none); every change of the current page too, unless pageListOnly.
    void watchLayoutWith(uint64_t* generation, bool pageListOnly = false);
    // A counter of the owning template that every page's key generation advances as well (null: none).
    void watchKeysWith(uint64_t* generation);

private:
    // Destroys every page (see the destructor).
    void releasePages();
    void layoutChanged() {
        if (m_layoutWatch != nullptr)
            ++*m_layoutWatch;
    }
    void currentPageChanged() {
        if (!m_pageListOnly)
            layoutChanged();
    }

    std::vector<std::unique_ptr<AssignmentMap>> m_pages; // display order
    std::string m_name;
    AssignmentMap* m_currentPage = nullptr;
    uint64_t* m_layoutWatch = nullptr;
    uint64_t* m_keyWatch = nullptr;
    bool m_pageListOnly = false;
};

// A collection whose pages are all of one page class, constructed from the page argument.
template <class Page> class AssignmentMapColl : public AssignmentMapCollBase {
public:
    using AssignmentMapCollBase::AssignmentMapCollBase;

    std::unique_ptr<AssignmentMap> createPage(uint32_t pageArgument) override {
        return std::make_unique<Page>(pageArgument);
    }
};

} // namespace OV::QHL2
