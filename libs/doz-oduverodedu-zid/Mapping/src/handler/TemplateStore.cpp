// The template-file, template-XML and screen code's access to a handler's templates, each operation under the lock
// it needs.

#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateFileLimits.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace OV::QHL2 {

namespace {

// The page the page operations address; null when there is none. Inside the handler's lock.
AssignmentMap* addressedPage(const ControllerMap* current, uint32_t section, uint32_t collection, uint32_t pageIndex) {
    // This helper takes the section first, while getPageCollection takes the collection first.
    // kCurrentPage asks for the collection's current page instead of an index.
    if (current == nullptr)
        return nullptr;
    AssignmentMapCollBase* pages = current->getPageCollection(collection, section);
    if (pages == nullptr)
        return nullptr;
    return pageIndex == TemplateStore::kCurrentPage ? pages->currentPage() : pages->getPage(pageIndex);
}

} // namespace

// The callback runs under the read lock, so the pointer it gets should be used only during the
// call, and the callback must not ask for the write lock. With 3 templates, index 3 lies outside
// the list and gives the current template or null, as outside says.
void TemplateStore::readTemplate(size_t index, OutsideList outside,
                                 const std::function<void(const ControllerMap*)>& use) const {
    ReadLockGuard guard(m_handler.lock);
    const TemplateList& list = m_handler.templates;
    if (index < list.size())
        use(list[index].get());
    else
        use(outside == OutsideList::CurrentTemplate ? m_handler.currentTemplate : nullptr);
}

// List and current index are handed over under one lock, so they fit each other.
void TemplateStore::readTemplates(const std::function<void(const TemplateList&, size_t currentIndex)>& use) const {
    ReadLockGuard guard(m_handler.lock);
    use(m_handler.templates, m_handler.getCurrentTemplateIndex());
}

bool TemplateStore::readPage(uint32_t collection, uint32_t pageIndex,
                             const std::function<void(const AssignmentMap&)>& use) const {
    ReadLockGuard guard(m_handler.lock);
    const AssignmentMap* page =
        addressedPage(m_handler.currentTemplate, m_handler.currentSection.load(), collection, pageIndex);
    if (page == nullptr)
        return false;
    use(*page);
    return true;
}

// False means either that there is no such page or that edit itself returned false. Unlike
// insertPage, this method reports no change of its own.
bool TemplateStore::editPage(uint32_t collection, uint32_t pageIndex, const std::function<bool(AssignmentMap&)>& edit) {
    WriteLockGuard guard(m_handler.lock);
    AssignmentMap* page =
        addressedPage(m_handler.currentTemplate, m_handler.currentSection.load(), collection, pageIndex);
    return page != nullptr && edit(*page);
}

// Adds the page at the end, lets fill complete it and then moves it to position, all under one
// write lock, so readers do not see a half-filled page.
bool TemplateStore::insertPage(uint32_t collection, size_t position, const std::function<bool(AssignmentMap&)>& fill) {
    WriteLockGuard guard(m_handler.lock);
    ControllerMap* map = m_handler.currentTemplate;
    const uint32_t section = m_handler.currentSection.load();
    AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, section);
    if (pages == nullptr)
        return false;
    AssignmentMap* const old = pages->currentPage();
    const size_t countBefore = pages->pageCount();
    map->addPage(collection, section, std::string(), true);
    AssignmentMap* const added = pages->currentPage();
    // Success of addPage is judged by its effect: the count must have grown by one and the current
    // page must be a different one than before.
    if (pages->pageCount() != countBefore + 1 || added == nullptr || added == old)
        return false;
    if (!fill(*added)) {
        // A fill that fails takes the new page out and makes the earlier one current again. The
        // earlier page has not been deactivated yet, because that step waits for fill to succeed.
        pages->removeCurrentPage();
        pages->setCurrentPage(old);
        return false;
    }
    m_handler.deactivateTemplate(old);
    // The new page sits at index countBefore. With 4 pages and position 1 it moves from 4 to 1;
    // position 4 or more leaves it last.
    if (position < countBefore)
        pages->movePage(countBefore, position);
    m_handler.reportChange(ChangePageList, collection);
    return true;
}

// currentIndex counts in the finished list: when 2 templates are appended to 3, index 3 is the
// first one read. An index past the end selects the first template.
void TemplateStore::installTemplates(TemplateList read, bool append, size_t currentIndex, uint32_t listWrap) {
    if (read.empty())
        return; // the list is never left empty
    TemplateList replaced;
    {
        WriteLockGuard guard(m_handler.lock);
        TemplateList& list = m_handler.templates;
        if (!append) {
            // currentTemplate is a plain pointer into the list, so it is cleared before its owner
            // moves out to replaced.
            m_handler.currentTemplate = nullptr;
            replaced.swap(list);
        }
        list.insert(list.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        m_handler.currentTemplate = (currentIndex < list.size() ? list[currentIndex] : list.front()).get();
        m_handler.setIntProperty(PropertyKey::WrapMode, listWrap, 0);
        m_handler.applyTemplateMidiPort();
    }
    // Destroying a large list takes a while; the device events need not wait for it.
    replaced.clear();
}

// replaced is only compared, not read through; with null the template read is appended. False is
// returned just when it has to be appended and the list already holds kMaxTemplatesPerController.
bool TemplateStore::installReadTemplate(const ControllerMap* replaced, size_t index,
                                        std::unique_ptr<ControllerMap> read) {
    // Declared outside the locked block, so the template taken out lives through switchTemplate
    // and is destroyed only after the lock is released.
    std::unique_ptr<ControllerMap> old;
    {
        WriteLockGuard guard(m_handler.lock);
        TemplateList& list = m_handler.templates;
        // The raw pointer is taken before the move empties read; switchTemplate needs it
        // afterwards.
        ControllerMap* installed = read.get();
        // The list may have changed while the element was read; a template that is no longer in its place is not
        // replaced, and the one read is added instead.
        if (replaced != nullptr && index < list.size() && list[index].get() == replaced) {
            old = std::exchange(list[index], std::move(read));
            if (m_handler.currentTemplate == old.get())
                m_handler.switchTemplate(installed, true);
        } else {
            if (list.size() >= kMaxTemplatesPerController)
                return false;
            list.push_back(std::move(read));
            m_handler.switchTemplate(installed, true);
        }
        m_handler.lastPressedControl = MapHandler::kNoPressedControl;
        m_handler.lastTouchedControl = 0;
        m_handler.applyTemplateMidiPort();
        m_handler.onMapChanged(MapChange{ChangeTemplateList, 0});
    }
    return true;
}

// Searches the whole list for replaced, so a template that has changed its place is still found.
// One that is gone gives false and the import is dropped, whereas installReadTemplate would append
// it.
bool TemplateStore::replaceTemplate(const ControllerMap* replaced, std::unique_ptr<ControllerMap> imported) {
    std::unique_ptr<ControllerMap> old;
    {
        WriteLockGuard guard(m_handler.lock);
        TemplateList& list = m_handler.templates;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const auto& map) { return map.get() == replaced; });
        if (found == list.end())
            return false;
        ControllerMap* installed = imported.get();
        old = std::exchange(*found, std::move(imported));
        if (m_handler.currentTemplate == old.get())
            m_handler.switchTemplate(installed, true);
        m_handler.onMapChanged(MapChange{ChangeCurrentTemplate, 0});
    }
    return true;
}

// A position past the end is cut to the list size: with 3 templates, position 9 inserts at 3, the
// end. A full list refuses the copy.
bool TemplateStore::insertTemplate(std::unique_ptr<ControllerMap> copy, size_t position, bool makeCurrent) {
    WriteLockGuard guard(m_handler.lock);
    TemplateList& list = m_handler.templates;
    if (list.size() >= kMaxTemplatesPerController)
        return false;
    ControllerMap* added = copy.get();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), std::move(copy));
    if (makeCurrent)
        m_handler.switchTemplate(added, true);
    m_handler.onMapChanged(MapChange{ChangeTemplateList, 0});
    return true;
}

void TemplateStore::reapplyMidiPort() {
    WriteLockGuard guard(m_handler.lock);
    m_handler.applyTemplateMidiPort();
}

// Sets the mark only while none is pending. If a change was noted in the meantime,
// pendingChangeKind is no longer 0 and that newer mark stays. The atomic exchange does this
// without the handler's lock.
void TemplateStore::restoreModifiedMark(uint32_t mark) {
    uint32_t expected = 0;
    m_handler.pendingChangeKind.compare_exchange_strong(expected, mark);
}

void TemplateStore::reportRefresh(bool resetTouchFilter) {
    WriteLockGuard guard(m_handler.lock);
    if (resetTouchFilter)
        m_handler.lastTouchedControl = 0;
    m_handler.onMapChanged(MapChange{ChangeRefresh, 0});
}

} // namespace OV::QHL2
