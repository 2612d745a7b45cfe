// The map handler's navigation: templates, page collections, device sections and their shift and deck states.

#include "OV/QHL2/MapHandler.h"

#include <optional>

namespace OV::QHL2 {

// --- helpers ---

bool MapHandler::navigationWraps() const {
    // A WrapMode of 0 means that stepping past either end continues at the other end, and another
    // value makes the step stop there. It reads currentTemplate without locking, so callers hold
    // the lock.
    return currentTemplate != nullptr && currentTemplate->getIntProperty(PropertyKey::WrapMode, 0) == 0;
}

// Needs the write lock held by the caller, as stepPage and selectSectionPage do. It returns false
// and changes nothing when there is no template, no such collection in the current section, or the
// index is past the last page. Listeners are left to the caller, which calls notifyPageChanged
// once its lock scope has closed.
bool MapHandler::changeCollectionPage(uint32_t collection, uint32_t index) {
    ControllerMap* map = currentTemplate;
    const uint32_t section = currentSection.load();
    AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, section);
    if (pages == nullptr || index >= pages->pageCount())
        return false;
    // Must be read before selectPage, which replaces the current page; the value copy below still
    // needs the page being left.
    AssignmentMap* const old = pages->currentPage();
    deactivateTemplate(old);
    pages->selectPage(index);
    // The values of the page being left are copied to the current page of section 0, whichever
    // section is current. Nothing is copied when either page is missing or both are the same
    // object, since a page needs no copy of itself.
    if (AssignmentMap* pageOfFirstSection = map->getCurrentPageForEdit(collection, 0);
        old != nullptr && pageOfFirstSection != nullptr && pageOfFirstSection != old)
        pageOfFirstSection->copyValuesFrom(*old);
    reportChange(ChangeCurrentPage, collection);
    return true;
}

// --- templates ---

void MapHandler::selectTemplate(size_t index, bool fromDevice) {
    {
        ReadLockGuard guard(lock);
        // Selecting the template that is already current ends here, without the write lock and
        // without a notification.
        if (index == getCurrentTemplateIndex())
            return;
    }
    {
        WriteLockGuard guard(lock);
        // Checked under the write lock because the list may have changed after the read lock was
        // released.
        if (index >= templates.size())
            return;
        ControllerMap* const target = templates[index].get();
        // The second argument is false if another thread made the target current between the two
        // lock scopes.
        switchTemplate(target, target != currentTemplate);
        reportChange(ChangeCurrentTemplate);
    }
    // Called after the write lock's scope has ended, so this method no longer blocks code that
    // takes the lock.
    notifyTemplateChanged(fromDevice);
}

// Moves one template forward or back. With three templates, a forward step from 2 finds 2 + 1 < 3
// false and falls through to the wrap check: it goes to 0 when wrapping is on, and otherwise
// returns without a change or notification. A backward step from 0 goes to 2 in the same way.
void MapHandler::stepTemplate(bool forward, bool fromDevice) {
    {
        WriteLockGuard guard(lock);
        const size_t count = templates.size();
        // Has to precede the count - 1 below, which would underflow on an unsigned zero.
        if (count == 0)
            return;
        const size_t position = getCurrentTemplateIndex();
        size_t target = forward ? 0 : count - 1; // the wrapped target
        if (forward && position + 1 < count)
            target = position + 1;
        else if (!forward && position > 0)
            target = position - 1;
        else if (!navigationWraps())
            return;
        // With a single template and wrapping on, the target is the current template itself, and
        // it is switched and reported all the same.
        switchTemplate(templates[target].get(), true);
        reportChange(ChangeCurrentTemplate);
    }
    notifyTemplateChanged(fromDevice);
}

void MapHandler::nextTemplate(bool fromDevice) {
    stepTemplate(true, fromDevice);
}

void MapHandler::previousTemplate(bool fromDevice) {
    stepTemplate(false, fromDevice);
}

// --- pages ---

void MapHandler::stepPage(uint32_t collection, bool forward, bool fromDevice) {
    {
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        const uint32_t section = currentSection.load();
        const AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, section);
        // An empty collection has no target, and count - 1 below would underflow.
        if (pages == nullptr || pages->pageCount() == 0)
            return;
        const uint32_t count = static_cast<uint32_t>(pages->pageCount());
        const uint32_t position = static_cast<uint32_t>(map->getCurrentPageIndex(collection, section));
        uint32_t target = forward ? 0 : count - 1; // the wrapped target
        // Same order of choices as in stepTemplate: the neighbour if there is one, else the
        // wrapped target, else no step. With four pages, a backward step from 0 wraps to 3.
        if (forward && position + 1 < count)
            target = position + 1;
        else if (!forward && position > 0)
            target = position - 1;
        else if (!navigationWraps())
            return;
        changeCollectionPage(collection, target);
    }
    notifyPageChanged(collection, fromDevice);
}

void MapHandler::nextPage(uint32_t collection, bool fromDevice) {
    stepPage(collection, true, fromDevice);
}

void MapHandler::previousPage(uint32_t collection, bool fromDevice) {
    stepPage(collection, false, fromDevice);
}

// Selects a page in section 0, whatever the current section is. The result says whether the
// collection's template option is on, not whether the page changed: an out-of-range page still
// returns true, and handleNavigationButton passes that on as a handled press.
bool MapHandler::selectPage(uint32_t collection, uint32_t page) {
    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr || !map->isTemplateOptionEnabled(collection))
        return false;
    AssignmentMapCollBase* pages = map->getPageCollection(collection, 0);
    if (pages == nullptr || page >= pages->pageCount())
        return true;
    AssignmentMap* const old = pages->currentPage();
    pages->selectPage(page);
    // The old page is deactivated only if another one took its place, so selecting the current
    // page again leaves it active.
    if (old != pages->currentPage())
        deactivateTemplate(old);
    reportChange(ChangeCurrentPage, collection);
    // The callback runs while the write lock is still held, unlike the notifyPageChanged calls
    // elsewhere, which follow the lock scope.
    if (pageChangedCallback)
        pageChangedCallback(collection, true);
    return true;
}

void MapHandler::selectSectionPage(uint32_t collection, uint32_t page, bool fromDevice) {
    bool inside = false;
    {
        // One writer lock over the whole operation: the check, the section states and the page change.
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        if (map == nullptr)
            return;
        const uint32_t section = currentSection.load();
        const int32_t current = map->getCurrentPageIndex(collection, section);
        // A negative index means there is no current page, so it must be excluded before the
        // unsigned comparison.
        if (current >= 0 && static_cast<uint32_t>(current) == page)
            return;
        // Keeps the states in step with the page, using the layout of applySectionPage: bit 0 is
        // shift, and pages above 1 have deck on. Page 2 gives shift off and deck on, page 3 gives
        // both on. Without this, the next device update would compute a different page and switch
        // back.
        if (map->hasProperty(PropertyKey::ShiftMode, 0) && (section == 0 || section == 2)) {
            setShiftMode(section, (page & 1) != 0);
            setDeckState(section, page > 1);
        }
        AssignmentMapCollBase* pages = map->getPageCollection(collection, section);
        if (pages != nullptr && page < pages->pageCount())
            inside = changeCollectionPage(collection, page);
    }
    // Stays silent when the page was not changed.
    if (inside)
        notifyPageChanged(collection, fromDevice);
}

// --- page collections of the current template ---

void MapHandler::addPageToCollection(uint32_t collection, const std::string& name, bool select) {
    {
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        const uint32_t section = currentSection.load();
        if (map == nullptr || map->getPageCollection(collection, section) == nullptr)
            return;
        if (select) {
            // Read before addPage, because adding with selection makes the new page current and
            // the old one could no longer be found this way.
            AssignmentMap* const old = map->getCurrentPage(collection, section);
            deactivateTemplate(old);
            map->addPage(collection, section, name, true);
            if (AssignmentMap* added = map->getCurrentPageForEdit(collection, 0); old != nullptr && added != nullptr)
                if (added != old)
                    added->copyValuesFrom(*old);
        } else {
            map->addPage(collection, section, name, false);
        }
        reportChange(ChangePageList, collection);
        reportChange(ChangeCurrentPage, collection);
    }
    notifyPageChanged(collection, false);
}

// Acquires the write lock itself, so it must be called without it.
void MapHandler::removeCurrentPageLocked(uint32_t collection) {
    {
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        const uint32_t section = currentSection.load();
        AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, section);
        // The last remaining page cannot be removed; the request is dropped without a
        // notification.
        if (pages == nullptr || pages->pageCount() < 2)
            return;
        // Deactivation comes first, while the pointer still refers to a page of the collection.
        deactivateTemplate(pages->currentPage());
        map->removeCurrentPage(collection, section);
        reportChange(ChangePageList, collection);
        reportChange(ChangeCurrentPage, collection);
    }
    notifyPageChanged(collection, false);
}

void MapHandler::moveCollectionPage(uint32_t collection, uint32_t from, uint32_t to) {
    {
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        // The positions are passed on unchecked; a false result from movePage is what suppresses
        // the report and the notification.
        if (map == nullptr || !map->movePage(collection, currentSection.load(), from, to))
            return;
        reportChange(ChangePageList, collection);
    }
    notifyPageChanged(collection, false);
}

void MapHandler::setPageName(uint32_t collection, uint32_t index, const std::string& name) {
    {
        WriteLockGuard guard(lock);
        ControllerMap* map = currentTemplate;
        AssignmentMapCollBase* pages =
            map == nullptr ? nullptr : map->getPageCollection(collection, currentSection.load());
        AssignmentMap* page = pages == nullptr ? nullptr : pages->getPage(index);
        if (page == nullptr)
            return;
        page->setDisplayName(name);
        // Renaming the current page counts as a change of that page, while another page's new name
        // affects just the list.
        reportChange(page == pages->currentPage() ? ChangeCurrentPage : ChangePageList, collection);
    }
    notifyPageChanged(collection, false);
}

// Fills names in page order and returns the index of the current page. The result 0 also stands
// for no collection and for no current page, so callers tell these apart by looking at names,
// which is emptied in either case before it is filled.
uint32_t MapHandler::getCollectionPageNames(uint32_t collection, std::vector<std::string>& names) const {
    ReadLockGuard guard(lock);
    names.clear();
    const ControllerMap* map = currentTemplate;
    const AssignmentMapCollBase* pages =
        map == nullptr ? nullptr : map->getPageCollection(collection, currentSection.load());
    if (pages == nullptr)
        return 0;
    for (size_t i = 0; i < pages->pageCount(); ++i)
        names.push_back(pages->getPage(i)->displayName());
    const int32_t current = pages->indexOf(pages->currentPage());
    return current < 0 ? 0 : static_cast<uint32_t>(current);
}

uint32_t MapHandler::getPageCollectionCount() const {
    ReadLockGuard guard(lock);
    return currentTemplate == nullptr ? 0 : currentTemplate->getPageCollectionCount();
}

// Takes no lock, so the caller must hold it or use getCollectionPageCountLocked. The collection
// must exist in section 0 as well as in the current section, otherwise the count is 0.
uint32_t MapHandler::getCollectionPageCount(uint32_t collection) const {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr || map->getPageCollection(collection, 0) == nullptr)
        return 0;
    const AssignmentMapCollBase* pages = map->getPageCollection(collection, currentSection.load());
    return pages == nullptr ? 0 : static_cast<uint32_t>(pages->pageCount());
}

// Also without a lock of its own; -1 means that no template is current.
int32_t MapHandler::getCurrentPageIndexOfCollection(uint32_t collection) const {
    const ControllerMap* map = currentTemplate;
    return map == nullptr ? -1 : map->getCurrentPageIndex(collection, currentSection.load());
}

// Wraps the unlocked version for callers that do not hold the lock.
uint32_t MapHandler::getCollectionPageCountLocked(uint32_t collection) const {
    ReadLockGuard guard(lock);
    return getCollectionPageCount(collection);
}

int32_t MapHandler::getCurrentPageIndexOfCollectionLocked(uint32_t collection) const {
    ReadLockGuard guard(lock);
    return getCurrentPageIndexOfCollection(collection);
}

// Returns false with the outputs untouched when no current page holds the id. If the page found
// has an empty display name, pageName keeps what the caller put there while collection and page
// are still set.
bool MapHandler::findAssignmentPage(const std::string& id, std::string& pageName, uint32_t& collection,
                                    uint32_t& page) const {
    ReadLockGuard guard(lock);
    const AssignmentMap* found = findCurrentPageHolding(id, collection, page);
    if (found != nullptr && !found->displayName().empty())
        pageName = found->displayName();
    return found != nullptr;
}

// Looks at the current page of each collection in section 0, in collection order, and stops at the
// first one holding the id. An id that sits on a page that is not current is not found. The caller
// holds the lock.
const AssignmentMap* MapHandler::findCurrentPageHolding(const std::string& id, uint32_t& collection,
                                                        uint32_t& page) const {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return nullptr;
    for (uint32_t c = 0; c < map->getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* pages = map->getPageCollection(c, 0);
        const AssignmentMap* current = pages == nullptr ? nullptr : pages->currentPage();
        if (current == nullptr || current->findAssignmentById(id) == nullptr)
            continue;
        collection = c;
        const int32_t index = pages->indexOf(current);
        page = index < 0 ? 0 : static_cast<uint32_t>(index);
        return current;
    }
    return nullptr;
}

// Does the search of findCurrentPageHolding for many ids in one pass over the collections. places
// runs parallel to ids, must be at least as long, and should come in with null pages; an entry
// that already has one is left as it is. The caller holds the lock.
void MapHandler::findCurrentPagesHoldingEach(const IdsInStoreOrder& ids, std::span<PagePlace> places) const {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    // Lives across the loop, so hits from earlier collections remain set.
    std::vector<Assignment*> found(ids.size());
    for (uint32_t c = 0; c < map->getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* pages = map->getPageCollection(c, 0);
        const AssignmentMap* current = pages == nullptr ? nullptr : pages->currentPage();
        if (current == nullptr)
            continue;
        // Ids found on an earlier collection's page are not looked for again.
        current->findEachInStoreById(ids, found);
        const int32_t index = pages->indexOf(current);
        // The test on places keeps the first hit. If id 0 was found in collection 0 and id 1 turns
        // up in collection 2, found[0] is still set on that later pass, but places[0] goes on
        // naming collection 0.
        for (size_t i = 0; i < ids.size(); ++i)
            if (found[i] != nullptr && places[i].page == nullptr)
                places[i] = {current, c, index < 0 ? 0 : static_cast<uint32_t>(index)};
    }
}

bool MapHandler::isTemplateOptionEnabled(uint32_t collection) const {
    ReadLockGuard guard(lock);
    return currentTemplate != nullptr && currentTemplate->isTemplateOptionEnabled(collection);
}

void MapHandler::setTemplateOptionEnabled(uint32_t collection, bool on) {
    WriteLockGuard guard(lock);
    if (currentTemplate == nullptr)
        return;
    // This option decides whether selectPage accepts the collection. The change is reported even
    // if the value was the same before.
    currentTemplate->setTemplateOptionEnabled(collection, on);
    reportChange(ChangeCurrentTemplate);
}

// --- navigation buttons ---

bool MapHandler::getNavigationControl(uint8_t, uint32_t, NavigationControl&) const {
    // On a false result, handleNavigationButton reports the press as not handled.
    return false;
}

// Tries the shift and deck buttons of the sections first and page or template navigation after
// that. The return value tells whether the control was used. Call it without the lock, since the
// steps it triggers take the lock themselves.
bool MapHandler::handleNavigationButton(uint32_t controlId, bool pressed) {
    // Drops the top four bits: 0x30000012 becomes 0x12, which is 18. The rest fits in 28 bits, so
    // the signed value is not negative and can be compared with controlIndex.
    const int32_t index = static_cast<int32_t>(controlId & 0x0FFFFFFFu);
    const uint32_t sections = getSectionCount();
    const uint32_t current = currentSection.load();

    for (uint32_t section = 0; section < sections; ++section) {
        const SectionStateEntry* shift = findSectionState(section, PropertyKey::ShiftMode);
        const SectionStateEntry* deck = findSectionState(section, PropertyKey::DeckState);
        // Shift is tested before deck, so a control registered for both acts as shift. The first
        // matching section ends the search.
        if (shift != nullptr && shift->controlIndex == index) {
            std::optional<uint32_t> shiftMode;
            {
                // The read lock covers just the property lookup; it must be released before
                // requestDeviceUpdate, which leads to the write lock.
                ReadLockGuard guard(lock);
                if (currentTemplate != nullptr && currentTemplate->hasProperty(PropertyKey::ShiftMode, 0))
                    shiftMode = currentTemplate->getIntProperty(PropertyKey::ShiftMode, 0);
            }
            // An empty optional does not equal 0, so a template without the property gets a
            // latching shift.
            if (shiftMode == 0u) {
                setShiftMode(section, pressed); // momentary
            } else if (!pressed) {
                return true; // a latching shift ignores the release
            } else {
                setShiftMode(section, !getShiftMode(section));
            }
        } else if (deck != nullptr && deck->controlIndex == index) {
            if (!pressed)
                return true;
            // Deck latches in every case: a press toggles it and the release was swallowed above.
            setDeckState(section, !getDeckState(section));
        } else {
            continue;
        }
        // A button of another section needs that section's page refreshed too, which
        // applyDeviceUpdate does only when the flag is set.
        if (sections > 1)
            setPendingUpdate(current != section);
        requestDeviceUpdate();
        return true;
    }

    // Navigation acts on the press; the release of such a button counts as not handled.
    if (!pressed)
        return false;
    NavigationControl navigation;
    if (!getNavigationControl(0, static_cast<uint32_t>(index), navigation))
        return false;
    switch (navigation.action) {
    case NavigationSelectPage:
        return selectPage(navigation.collection, navigation.page);
    case NavigationNextPage:
        nextPage(navigation.collection, true);
        return true;
    case NavigationPreviousPage:
        previousPage(navigation.collection, true);
        return true;
    case NavigationNextTemplate:
        nextTemplate(true);
        return true;
    case NavigationPreviousTemplate:
        previousTemplate(true);
        return true;
    default:
        return false;
    }
}

// --- sections ---

uint32_t MapHandler::getCurrentSection() const {
    ReadLockGuard guard(lock);
    return currentSection.load();
}

void MapHandler::setCurrentSection(uint32_t section) {
    const uint32_t before = getCurrentSection();
    {
        // The remembered control is cleared even if the section turns out to be invalid. The
        // guard's scope ends before applyDeviceUpdate, which takes the write lock itself.
        WriteLockGuard guard(lock);
        lastPressedControl = kNoPressedControl;
    }
    // A section outside the range leaves the current one in place.
    if (section < getSectionCount())
        currentSection.store(section);
    if (currentSection.load() != before) {
        // Must be set before applyDeviceUpdate, which consumes it to refresh the second section as
        // well. Without a connection it stays set for a later update.
        setPendingUpdate(true);
        if (connected.load())
            applyDeviceUpdate(true);
    }
}

void MapHandler::registerSectionState(uint32_t section, int32_t controlIndex, uint32_t key) {
    // The first registration wins: a second control for the same section and key is ignored.
    // Lookups in sectionStates take no lock, so registration has to be finished before other
    // threads use them.
    sectionStates[section].try_emplace(key, controlIndex);
}

// Null means that nothing is registered for the key in this section. getShiftMode and getDeckState
// read that as off, and storeSectionState drops the write.
SectionStateEntry* MapHandler::findSectionState(uint32_t section, uint32_t key) {
    const auto states = sectionStates.find(section);
    if (states == sectionStates.end())
        return nullptr;
    const auto entry = states->second.find(key);
    return entry == states->second.end() ? nullptr : &entry->second;
}

const SectionStateEntry* MapHandler::findSectionState(uint32_t section, uint32_t key) const {
    const auto states = sectionStates.find(section);
    if (states == sectionStates.end())
        return nullptr;
    const auto entry = states->second.find(key);
    return entry == states->second.end() ? nullptr : &entry->second;
}

bool MapHandler::getShiftMode(uint32_t section) const {
    const SectionStateEntry* entry = findSectionState(section, PropertyKey::ShiftMode);
    return entry != nullptr && entry->state.load() != 0;
}

bool MapHandler::getDeckState(uint32_t section) const {
    const SectionStateEntry* entry = findSectionState(section, PropertyKey::DeckState);
    return entry != nullptr && entry->state.load() != 0;
}

void MapHandler::storeSectionState(uint32_t section, uint32_t key, bool on) {
    SectionStateEntry* entry = findSectionState(section, key);
    if (entry == nullptr)
        return;
    entry->state.store(on ? 1 : 0);
    // The current section is refreshed by applyDeviceUpdate anyway, so only a change elsewhere
    // needs the flag. With section 0 current, a change in section 2 would otherwise not reach its
    // page.
    if (sectionHasMoreThanOneState() && section != currentSection.load())
        setPendingUpdate(true);
}

void MapHandler::clearSectionStates(uint32_t key) {
    for (auto& [section, states] : sectionStates) {
        const auto entry = states.find(key);
        if (entry == states.end())
            continue;
        entry->second.state.store(0);
        // Unlike storeSectionState, this sets the flag for the current section too.
        if (sectionHasMoreThanOneState())
            setPendingUpdate(true);
    }
}

void MapHandler::setShiftMode(uint32_t section, bool on) {
    storeSectionState(section, PropertyKey::ShiftMode, on);
}

void MapHandler::setDeckState(uint32_t section, bool on) {
    storeSectionState(section, PropertyKey::DeckState, on);
}

void MapHandler::resetShiftModes() {
    clearSectionStates(PropertyKey::ShiftMode);
}

void MapHandler::resetDeckStates() {
    clearSectionStates(PropertyKey::DeckState);
}

// Packs deck as 2 and shift as 1, giving 0 to 3. The number doubles as a page index in
// selectPageBySectionState.
uint32_t MapHandler::getSectionState(uint32_t section) const {
    return (getDeckState(section) ? 2u : 0u) + (getShiftMode(section) ? 1u : 0u);
}

void MapHandler::setSectionState(uint32_t section, uint32_t state) {
    // Two bits are all a section has, so larger values are rejected whole instead of being cut
    // down.
    if (state > 3)
        return;
    setShiftMode(section, (state & 1u) != 0);
    setDeckState(section, (state & 2u) != 0);
}

void MapHandler::storeDeckStates() {
    uint32_t bits = 0;
    for (const auto& [section, states] : sectionStates)
        for (const auto& [key, entry] : states)
            if (key == PropertyKey::DeckState)
                bits = bits * 2 + entry.state.load();
    setIntProperty(PropertyKey::DeckState, bits, 0);
}

void MapHandler::applyShiftModeProperty() {
    bool momentary = false;
    {
        ReadLockGuard guard(lock);
        momentary = currentTemplate != nullptr && currentTemplate->hasProperty(PropertyKey::ShiftMode, 0) &&
                    currentTemplate->getIntProperty(PropertyKey::ShiftMode, 0) == 0;
    }
    // A momentary shift is on only while its button is held, so a state left over from latching
    // has to be cleared.
    if (momentary) {
        resetShiftModes();
        setPendingUpdate(true);
    }
    requestDeviceUpdate();
}

// Mind the parameter order: section comes before collection, the reverse of getPageCollection. It
// takes no lock although it changes the collection's current page.
void MapHandler::selectPageBySectionState(ControllerMap* map, uint32_t section, uint32_t collection) {
    AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(collection, section);
    if (pages == nullptr)
        return;
    if (pages->pageCount() == 0) {
        pages->setCurrentPage(nullptr);
        return;
    }
    const uint32_t state = getSectionState(section);
    // A state without a page of its own falls back to the first page: with two pages, deck on
    // alone gives state 2, which selects page 0.
    pages->selectPage(state < pages->pageCount() ? state : 0);
}

bool MapHandler::requestDeviceUpdate() {
    // A refused request does not touch the pending flag, so the other section is still refreshed
    // by a later update.
    if (detaching.load() || !deviceState.load() || !connected.load())
        return false;
    return applyDeviceUpdate(true);
}

// Derives the page of collection 0 from the section's deck and shift states. The caller holds the
// write lock and has checked that a template is current. True means that an existing page was
// replaced; going from no page to a first one returns false.
bool MapHandler::applySectionPage(uint32_t section) {
    ControllerMap* map = currentTemplate;
    AssignmentMap* const old = map->getCurrentPage(0, section);
    // Deck on and shift on give 1 * 2 + 1, page 3; deck alone gives page 2.
    map->setCurrentPage(0, section, getDeckState(section) * 2u + (getShiftMode(section) ? 1u : 0u));
    if (old == nullptr || old == map->getCurrentPage(0, section))
        return false;
    deactivateTemplate(old);
    return true;
}

// Takes the write lock, so it must be entered without it. Returns true only if a page was
// replaced.
bool MapHandler::applyDeviceUpdate(bool notify) {
    if (!mayUpdateDevice())
        return false;
    WriteLockGuard guard(lock);
    // Templates without the ShiftMode property do not have their pages driven by the section
    // states.
    if (currentTemplate == nullptr || !currentTemplate->hasProperty(PropertyKey::ShiftMode, 0))
        return false;
    bool changed = false;
    if (getSectionCount() <= 1) {
        changed = applySectionPage(0);
    } else {
        // Sections 0 and 2 form the pair handled here, and section 1 counts as 0. So a current
        // section of 0 or 1 gives 0 with 2 as the other, and 2 gives 2 with 0 as the other.
        const uint32_t section = currentSection.load() == 1 ? 0 : currentSection.load();
        const uint32_t other = section == 0 ? 2 : 0;
        // Reading and clearing in one step means that a request set by another thread in between
        // is not lost.
        if (pendingUpdate.exchange(false))
            changed |= applySectionPage(other);
        // The |= form evaluates the call even when changed is already true, so both sections are
        // applied.
        changed |= applySectionPage(section);
    }
    if (!changed)
        return false;
    // Runs under the write lock, as in selectPage.
    if (pageChangedCallback)
        pageChangedCallback(0, true);
    if (notify && connected.load())
        reportChange(ChangeCurrentPage, 0);
    return true;
}

} // namespace OV::QHL2
