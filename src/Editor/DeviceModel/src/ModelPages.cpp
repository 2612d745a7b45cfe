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

// Page indices are 64-bit in this interface and 32-bit in the map handler. They are tested against
// this limit before they are narrowed, or 4294967296 would wrap round to page 0.
constexpr uint64_t kMaxIndex = std::numeric_limits<uint32_t>::max();

} // namespace

// --- the page-set vocabulary ---

std::string IPagesSupport::getPageSetName(uint32_t) const {
    return "Page";
}

std::string IPagesSupport::getPageName(uint32_t pageSet, uint32_t index) const {
    // Indices count from 0 and names from 1, so index 0 gives "Page 1" with the default set name.
    // Widening before the addition keeps the highest 32-bit index from wrapping to 0.
    return getPageSetName(pageSet) + " " + std::to_string(uint64_t(index) + 1);
}

std::string IPagesSupport::getPageSetKindName(uint32_t kind) const {
    return kind == 1 ? "Group" : "Page";
}

int64_t IPagesSupport::getMaxPageCount(uint32_t pageSet) const {
    // The limit of two pages holds for page set 0 alone, and only while the handler has the small
    // page set property with the locked flag. The same property makes isPageCountEditable return
    // false.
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

// Frame for changes that replace the controls on the current page: the selection is saved before
// the change and looked up again by name after it. The section is read once at the start, so
// saving and reselecting work on the same one even if the change moves something.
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
    // A negative index from the handler is reported as page 0, so callers cannot tell it from a
    // selected first page.
    return index < 0 ? 0 : static_cast<uint64_t>(index);
}

void Model::selectPage(uint32_t pageSet, uint64_t index) {
    // Selecting the page that is already current does nothing and sends no signal.
    if (!isValidPageSet(pageSet) || index > kMaxIndex || index == getSelectedPageIndex(pageSet))
        return;
    // The selections of all sections are taken before the switch and rebuilt after it, whereas
    // selectNextPage and selectPreviousPage save and restore one section.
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

// A page that exceeds the budget is taken back before the selection is rebuilt, and then no signal
// is sent. The refusal text is filled in that case only; an invalid page set returns false without
// touching it.
bool Model::addPage(uint32_t pageSet, const std::string& name, std::string* refusal) {
    if (!isValidPageSet(pageSet))
        return false;
    std::string why;
    changeCurrentPage([&] {
        QHL2::MapHandler& handler = getMapHandler();
        const uint64_t before = getPageCount(pageSet);
        const uint64_t previous = getSelectedPageIndex(pageSet);
        handler.addPageToCollection(pageSet, name, true);
        // The count shows whether a page was really added. Without this test the removal below
        // could hit a page that existed before.
        if (getPageCount(pageSet) <= before)
            return;
        // The budget can be judged only with the page in place, so the page is added first and
        // removed again on refusal.
        why = budgetRefusal();
        if (why.empty())
            return;
        // The added page is the current one: it goes, and the page current before comes back.
        handler.removeCurrentPageLocked(pageSet);
        handler.selectSectionPage(pageSet, static_cast<uint32_t>(previous), false);
    });
    if (!why.empty()) {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return false;
    }
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
    return true;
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
            // The fresh page became the current one when it was added. Going back to index 0 makes
            // the removal below take the old page and leave the fresh one.
            handler.selectSectionPage(pageSet, 0, false);
        }
        handler.removeCurrentPageLocked(pageSet);
    });
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

void Model::deletePages(uint32_t pageSet, const std::set<uint64_t>& indices) {
    // Runs from the highest index down, because each removal shifts the pages behind it: with 1
    // and 3, page 3 goes first and page 1 is still at its place.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        if (*index > kMaxIndex)
            continue;
        getMapHandler().selectSectionPage(pageSet, static_cast<uint32_t>(*index), false);
        deletePage(pageSet);
    }
    pageListChanged(pageSet, false);
    currentPageChanged(pageSet, false);
}

// Shared by duplicating and pasting. nextPage supplies one page node per call and ends the run
// with an empty node. The result is false only for a budget refusal; adding nothing counts as
// success.
template <class NextPage>
bool Model::insertPages(uint32_t pageSet, uint64_t position, NextPage&& nextPage, std::string* refusal) {
    const uint32_t section = selectionSection();
    const uint64_t first = position;
    // Read before the first call of nextPage, because the one from duplicatePages changes the
    // current page while it copies.
    const uint64_t previous = isValidPageSet(pageSet) ? getSelectedPageIndex(pageSet) : 0;
    bool saved = false;
    bool added = false;
    // Tested before every page, so a run can end part of the way when the set becomes full; the
    // pages inserted until then stay.
    while (!pageSetIsFull(pageSet)) {
        const pugi::xml_node page = nextPage();
        if (!page)
            break;
        // Saved only once there is a page to insert, so a run without pages leaves the selection
        // alone.
        if (!saved) {
            saveSection(section);
            saved = true;
        }
        if (QHL2::insertPageFromXml(getMapHandler(), pageSet, page, position)) {
            // Advances on success only, so a page that fails leaves no gap and the added pages are
            // exactly those from first up to position.
            ++position;
            added = true;
        }
    }
    // Checked once for all of them: the check prints the whole configuration.
    std::string why = added ? budgetRefusal() : std::string();
    if (!why.empty()) {
        QHL2::MapHandler& handler = getMapHandler();
        // Each removal moves the next added page to the index first. With two pages added at 3,
        // page 3 is selected and removed twice.
        for (uint64_t taken = first; taken < position; ++taken) {
            handler.selectSectionPage(pageSet, static_cast<uint32_t>(first), false);
            handler.removeCurrentPageLocked(pageSet);
        }
        handler.selectSectionPage(pageSet, static_cast<uint32_t>(previous), false);
        added = false;
    }
    // The saved selection comes back even when no page could be added.
    if (saved)
        reselectByName(previousSelection[section], section);
    if (!why.empty()) {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return false;
    }
    if (added) {
        pageListChanged(pageSet, false);
        currentPageChanged(pageSet, false);
    }
    return true;
}

bool Model::duplicatePages(uint32_t pageSet, const std::set<uint64_t>& indices, std::string* refusal) {
    if (!isValidPageSet(pageSet) || indices.empty())
        return true;
    QHL2::MapHandler& handler = getMapHandler();
    // Taken before anything is inserted, so indices that lie beyond the original pages are skipped
    // even after the set has grown.
    const uint64_t count = getPageCount(pageSet);
    auto index = indices.begin();
    pugi::xml_document copy;
    // The copies go behind the highest given index, so the source pages keep their indices during
    // the run: duplicating 0 and 2 puts the copies at 3 and 4.
    return insertPages(
        pageSet, *indices.rbegin() + 1,
        [&]() -> pugi::xml_node {
            while (index != indices.end() && *index >= count)
                ++index;
            if (index == indices.end())
                return {};
            // The document is reused for each page. The node returned earlier becomes invalid
            // here, which is fine because insertPages has finished with it by the next call.
            copy.reset();
            pugi::xml_node root = copy.append_child("root");
            handler.selectSectionPage(pageSet, static_cast<uint32_t>(*index++), false);
            QHL2::writeCurrentPageXml(handler, pageSet, root);
            return root;
        },
        refusal);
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
    // The key names the model and the page set, so copied pages can be pasted only into the same
    // page set of a model with the same display name.
    return "AX.Model." + getDisplayName() + ".PageSet." + std::to_string(pageSet);
}

bool Model::canPastePages(uint32_t pageSet) const {
    return getPageSetClipboardKey(pageSet) == pageClipboardKey;
}

void Model::copyPages(uint32_t pageSet, const std::set<uint64_t>& indices) {
    if (!isValidPageSet(pageSet))
        return;
    // The key is cleared first and set again only after a page was written, so a copy that yields
    // nothing leaves nothing to paste.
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
        // The call stands before the || on purpose: in the other order, the pages after the first
        // success would no longer be written.
        written = QHL2::writePageXml(getMapHandler(), page, pageSet, static_cast<uint32_t>(index)) || written;
    }
    if (written)
        pageClipboardKey = getPageSetClipboardKey(pageSet);
}

bool Model::pastePages(uint32_t pageSet, uint64_t position, std::string* refusal) {
    // Nothing suitable to paste counts as success, as in duplicatePages, so false means a refusal.
    if (!canPastePages(pageSet))
        return true;
    // The first child is the root node and its children are the copied pages. The exchange below
    // hands out the current page and steps to the next; after the last one it returns the empty
    // node that ends insertPages.
    pugi::xml_node page = pageClipboardDocument.first_child().first_child();
    return insertPages(
        pageSet, position, [&page] { return std::exchange(page, page.next_sibling()); }, refusal);
}

} // namespace OV
