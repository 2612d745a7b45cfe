// The pages of a device model's current template: the page-set vocabulary the families replace, and listing,
// selecting, adding, deleting, duplicating, moving, naming, copying and pasting pages. Every change of a current
// page rebuilds the selection by control id before the signals go out.

#include "OV/Editor/Model.h"
#include "OV/Editor/PageClipboard.h"

#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateListXml.h"

#include <pugixml.hpp>

#include <limits>
#include <utility>

namespace OV {

namespace {

constexpr uint64_t kMaxIndex = std::numeric_limits<uint32_t>::max();

} // namespace

// --- the page-set vocabulary ---

std::string IPagesSupport::getPageSetName(uint32_t) const {
    return "Page";
}

std::string IPagesSupport::getPageName(uint32_t pageSet, uint32_t index) const {
    return getPageSetName(pageSet) + " " + std::to_string(uint64_t(index) + 1);
}

std::string IPagesSupport::getPageSetKindName(uint32_t kind) const {
    return kind == 1 ? "Group" : "Page";
}

int64_t IPagesSupport::getMaxPageCount(uint32_t pageSet) const {
    if (pageSet == 0 && getMapHandler().hasProperty(kSmallPageSetProperty, QHL2::PropertyFlagLocked))
        return 2;
    return kUnlimitedPages;
}

bool IPagesSupport::isPageCountEditable() const {
    return !getMapHandler().hasProperty(kSmallPageSetProperty, QHL2::PropertyFlagLocked);
}

uint32_t IPagesSupport::getCurrentSection() const {
    return getMapHandler().getCurrentSection();
}

void Model::setCurrentSection(uint32_t section) {
    if (section >= getMapHandler().getSectionCount())
        return;
    getMapHandler().setCurrentSection(section);
    sectionChanged(false);
}

// --- pages ---

bool Model::isValidPageSet(uint32_t pageSet) const {
    return pageSet < getMapHandler().getPageCollectionCount();
}

bool Model::pageSetIsFull(uint32_t pageSet) const {
    // Compared unsigned: the unlimited count, -1, never limits.
    return getPageCount(pageSet) >= static_cast<uint64_t>(getMaxPageCount(pageSet));
}

template <class Change> void Model::changeCurrentPage(Change&& change) {
    const uint32_t section = selectionSection();
    saveSection(section);
    change();
    reselectByName(previousSelection[section], section);
}

uint64_t Model::getPageCount(uint32_t pageSet) const {
    return getMapHandler().getCollectionPageCountLocked(pageSet);
}

void Model::getPageNames(uint32_t pageSet, std::vector<std::string>& out) const {
    getMapHandler().getCollectionPageNames(pageSet, out);
}

uint64_t Model::getSelectedPageIndex(uint32_t pageSet) const {
    if (!isValidPageSet(pageSet))
        return 0;
    const int32_t index = getMapHandler().getCurrentPageIndexOfCollectionLocked(pageSet);
    return index < 0 ? 0 : static_cast<uint64_t>(index);
}

void Model::selectPage(uint32_t pageSet, uint64_t index) {
    if (!isValidPageSet(pageSet) || index > kMaxIndex || index == getSelectedPageIndex(pageSet))
        return;
    const std::vector<SelectionList> taken = takeAllSelections();
    getMapHandler().selectSectionPage(pageSet, static_cast<uint32_t>(index), false);
    rebuildEverySection(taken);
    currentPageChanged(pageSet, false);
}

void Model::selectNextPage(uint32_t pageSet) {
    if (!isValidPageSet(pageSet))
        return;
    changeCurrentPage([&] { getMapHandler().nextPage(pageSet, false); });
    currentPageChanged(pageSet, false);
}

void Model::selectPreviousPage(uint32_t pageSet) {
    if (!isValidPageSet(pageSet))
        return;
    changeCurrentPage([&] { getMapHandler().previousPage(pageSet, false); });
    currentPageChanged(pageSet, false);
}

void Model::addPage(uint32_t pageSet, const std::string& name) {
    if (!isValidPageSet(pageSet))
        return;
    changeCurrentPage([&] { getMapHandler().addPageToCollection(pageSet, name, true); });
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

void Model::deletePage(uint32_t pageSet) {
    QHL2::MapHandler& handler = getMapHandler();
    changeCurrentPage([&] {
        if (getPageCount(pageSet) == 1) {
            // The last page is replaced by a fresh one with the first page's default name.
            if (isValidPageSet(pageSet)) {
                handler.addPageToCollection(pageSet, getPageName(pageSet, 0), true);
                pageListChanged(pageSet, false);
                currentPageChanged(pageSet, false);
            }
            handler.selectSectionPage(pageSet, 0, false);
        }
        handler.removeCurrentPageLocked(pageSet);
    });
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

void Model::deletePages(uint32_t pageSet, const std::set<uint64_t>& indices) {
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        if (*index > kMaxIndex)
            continue;
        getMapHandler().selectSectionPage(pageSet, static_cast<uint32_t>(*index), false);
        deletePage(pageSet);
    }
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

template <class NextPage> void Model::insertPages(uint32_t pageSet, uint64_t position, NextPage&& nextPage) {
    const uint32_t section = selectionSection();
    bool saved = false;
    bool added = false;
    while (!pageSetIsFull(pageSet)) {
        const pugi::xml_node page = nextPage();
        if (!page)
            break;
        if (!saved) {
            saveSection(section);
            saved = true;
        }
        if (QHL2::insertPageFromXml(getMapHandler(), pageSet, page, position)) {
            ++position;
            added = true;
        }
    }
    // The saved selection comes back even when no page could be added.
    if (saved)
        reselectByName(previousSelection[section], section);
    if (!added)
        return;
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

void Model::duplicatePages(uint32_t pageSet, const std::set<uint64_t>& indices) {
    if (!isValidPageSet(pageSet) || indices.empty())
        return;
    QHL2::MapHandler& handler = getMapHandler();
    const uint64_t count = getPageCount(pageSet);
    auto index = indices.begin();
    pugi::xml_document copy;
    insertPages(pageSet, *indices.rbegin() + 1, [&]() -> pugi::xml_node {
        while (index != indices.end() && *index >= count)
            ++index;
        if (index == indices.end())
            return {};
        copy.reset();
        pugi::xml_node root = copy.append_child("root");
        handler.selectSectionPage(pageSet, static_cast<uint32_t>(*index++), false);
        QHL2::writeCurrentPageXml(handler, pageSet, root);
        return root;
    });
}

void Model::movePage(uint32_t pageSet, uint64_t from, uint64_t to) {
    saveSection(selectionSection());
    if (from <= kMaxIndex && to <= kMaxIndex)
        getMapHandler().moveCollectionPage(pageSet, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
    currentPageChanged(pageSet, false);
}

void Model::setPageName(uint32_t pageSet, uint32_t index, const std::string& name) {
    if (!isValidPageSet(pageSet))
        return;
    getMapHandler().setPageName(pageSet, index, name);
    currentPageChanged(pageSet, false);
}

// --- the page clipboard ---

std::string Model::getPageSetClipboardKey(uint32_t pageSet) const {
    return "AX.Model." + getDisplayName() + ".PageSet." + std::to_string(pageSet);
}

bool Model::canPastePages(uint32_t pageSet) const {
    return getPageSetClipboardKey(pageSet) == pageClipboardKey;
}

void Model::copyPages(uint32_t pageSet, const std::set<uint64_t>& indices) {
    if (!isValidPageSet(pageSet))
        return;
    pageClipboardKey.clear();
    pageClipboardDocument.reset();
    pugi::xml_node root = pageClipboardDocument.append_child("root");
    if (!pageClipboardDocument.first_child())
        return;
    const uint64_t count = getPageCount(pageSet);
    bool written = false;
    for (const uint64_t index : indices) {
        if (index >= count)
            break; // ascending: no later index is a page either
        pugi::xml_node page = root.append_child("page");
        written = QHL2::writePageXml(getMapHandler(), page, pageSet, static_cast<uint32_t>(index)) || written;
    }
    if (written)
        pageClipboardKey = getPageSetClipboardKey(pageSet);
}

void Model::pastePages(uint32_t pageSet, uint64_t position) {
    if (!canPastePages(pageSet))
        return;
    pugi::xml_node page = pageClipboardDocument.first_child().first_child();
    insertPages(pageSet, position, [&page] { return std::exchange(page, page.next_sibling()); });
}

} // namespace OV
