// The DJ family table and what every model's template and handler share: collections, lookup, event routing,
// state buttons, the unit index and the screen models' update thread.

#include "OV/QHL2/SpindraDirix.h"

#include "DirixBuilders.h"
#include "DirixControlRoutes.h"

#include "OV/GP/SystemInfo.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "dj/DirixUpdateThreads.h"

#include <algorithm>
#include <optional>

namespace OV::QHL2::Spindra {

namespace {

using namespace PropertyKey;

constexpr uint32_t kModelOption = 0; // the one template option the D2 and S5 report as on

// clang-format off
constexpr PageFill H = PageFill::Hint;
constexpr PageFill U = PageFill::HintAndUnit;
constexpr PageFill N = PageFill::Nothing;

// Each row gives the collection index, the page name, the hint and the fill; the template
// constructor adds the pages in row order.
constexpr DirixDefaultPage kD2Pages[] = {{0, "Deck A - Basic", 0, U},
                                         {0, "Deck A - Shift", 1, U},
                                         {0, "Deck C - Basic", 2, U},
                                         {0, "Deck C - Shift", 3, U}};
constexpr DirixDefaultPage kBasicShiftPerUnit[] = {{0, "Basic", 0, U}, {0, "Shift", 1, U}};
constexpr DirixDefaultPage kBasicShift[] = {{0, "Basic", 0, H}, {0, "Shift", 1, H}};
constexpr DirixDefaultPage kS2MK1Pages[] = {{0, "Deck A", 0, H}, {1, "empty", 0, N}, {2, "Deck B", 256, H}};
constexpr DirixDefaultPage kS2MK2Pages[] = {{0, "Basic", 0, H},
                                            {0, "Shift", 1, H},
                                            {1, "Empty", 256, H},
                                            {2, "Basic", 512, H},
                                            {2, "Shift", 513, H}};
// The four-deck models: left deck pages, the mixer page, right deck pages (hints per model).
constexpr DirixDefaultPage kS4MK1Pages[] = {
    {0, "Deck A - Basic", 0, H},   {0, "Deck A - Shift", 1, H},   {0, "Deck C - Basic", 512, H},
    {0, "Deck C - Shift", 513, H}, {1, "empty", 0, N},            {2, "Deck B - Basic", 256, H},
    {2, "Deck B - Shift", 257, H}, {2, "Deck D - Basic", 768, H}, {2, "Deck D - Shift", 769, H}};
constexpr DirixDefaultPage kS4MK2Pages[] = {
    {0, "Deck A - Basic", 0, H},     {0, "Deck A - Shift", 1, H},     {0, "Deck C - Basic", 2, H},
    {0, "Deck C - Shift", 3, H},     {1, "Empty", 0x100, H},          {2, "Deck B - Basic", 0x204, H},
    {2, "Deck B - Shift", 0x205, H}, {2, "Deck D - Basic", 0x206, H}, {2, "Deck D - Shift", 0x207, H}};
constexpr DirixDefaultPage kS5Pages[] = {{0, "Deck A - Basic", 0xC0000, H}, {0, "Deck A - Shift", 0xC0001, H},
                                         {0, "Deck C - Basic", 0xC0002, H}, {0, "Deck C - Shift", 0xC0003, H},
                                         {1, "empty", 0x2F0100, H},         {2, "Deck B - Basic", 0xC0204, H},
                                         {2, "Deck B - Shift", 0xC0205, H}, {2, "Deck D - Basic", 0xC0206, H},
                                         {2, "Deck D - Shift", 0xC0207, H}};
constexpr DirixDefaultPage kS8Pages[] = {
    {0, "Deck A - Basic", 0, H},     {0, "Deck A - Shift", 1, H},     {0, "Deck C - Basic", 2, H},
    {0, "Deck C - Shift", 3, H},     {1, "empty", 0x100, H},          {2, "Deck B - Basic", 0x204, H},
    {2, "Deck B - Shift", 0x205, H}, {2, "Deck D - Basic", 0x206, H}, {2, "Deck D - Shift", 0x207, H}};
constexpr DirixDefaultPage kZ1Pages[] = {{0, "Default", 0, U}};

constexpr std::array<const char*, 3> kOnePages{"pages", nullptr, nullptr};
constexpr std::array<const char*, 3> kDeckPages{"pagesLeft", "pagesMixer", "pagesRight"};
constexpr std::array<const char*, 3> kPageSet1{"pageSet1Section1", "pageSet1Section2", "pageSet1Section3"};

constexpr std::array<uint32_t, 3> kShift{ShiftMode, 0, 0};
constexpr std::array<uint32_t, 3> kShiftDeck{ShiftMode, DeckState, 0};
constexpr std::array<uint32_t, 3> kShiftDeckReset{ShiftMode, DeckState, ResetUndoSelection};
constexpr std::array<uint32_t, 3> kNone{0, 0, 0};

using R = PageSetRule;
using M = DirixModel;

// model, type name, sections, collections, page-set rule, properties, state buttons (S0 SHIFT, S0 DECK, S2 SHIFT,
// S2 DECK), unit reloads, unit in template, update thread, gate while building, no onIfDown while building, pages.
const DirixModelInfo kModels[kDirixModelCount] = {
    {M::D2, "SpindraDirixD2", 1, {"pageSet1Content", nullptr, nullptr}, R::AnyArguments, kShiftDeckReset,
     {55, 42, -1, -1}, true, true, true, true, false, kD2Pages},
    {M::F1, "SpindraDirixF1", 1, kOnePages, R::AnyArguments, kShift, {23, -1, -1, -1}, true, true, false, false, true,
     kBasicShiftPerUnit},
    {M::S2MK1, "SpindraDirixS2", 3, kDeckPages, R::IndexOnly, kNone, {39, -1, 31, -1}, false, false, false, true, true,
     kS2MK1Pages},
    {M::S2MK2, "SpindraDirixS2MK2", 3, kDeckPages, R::IndexOnly, kShift, {19, 25, 3, 24}, false, false, false, true,
     true, kS2MK2Pages},
    {M::S4MK1, "SpindraDirixS4", 3, kDeckPages, R::IndexOnly, kShiftDeck, {1, 8, 57, 48}, false, false, false, true,
     true, kS4MK1Pages},
    {M::S4MK2, "SpindraDirixS4MK2", 3, kDeckPages, R::IndexOnly, kShiftDeck, {35, 53, 27, 13}, false, false, false,
     true, true, kS4MK2Pages},
    {M::S5, "SpindraDirixS5", 3, kPageSet1, R::PageSetZero, kShiftDeckReset, {44, 31, 68, 90}, false, false, true,
     true, false, kS5Pages},
    {M::S8, "SpindraDirixS8", 3, kPageSet1, R::PageSetZero, kShiftDeckReset, {47, 34, 111, 98}, false, false, true,
     true, false, kS8Pages},
    {M::X1MK1, "SpindraDirixX1", 1, kOnePages, R::AnyArguments, kShift, {36, -1, -1, -1}, true, true, false, true,
     true, kBasicShift},
    {M::X1MK2, "SpindraDirixX1MK2", 1, kOnePages, R::PageSetZeroOne, kShift, {10, -1, -1, -1}, true, true, false,
     true, true, kBasicShiftPerUnit},
    {M::Z1, "SpindraDirixZ1", 1, kOnePages, R::AnyArguments, kNone, {-1, -1, -1, -1}, false, true, false, true, true,
     kZ1Pages},
    {M::Z2, "SpindraDirixZ2", 1, kOnePages, R::AnyArguments, kShift, {32, -1, -1, -1}, false, false, false, true, true,
     kBasicShift},
};
// clang-format on

} // namespace

// The enum value is the array index, so the rows of kModels must stand in the order of the
// DirixModel values. A misplaced row would silently give one model another's pages and buttons.
const DirixModelInfo& dirixModelInfo(DirixModel model) {
    return kModels[static_cast<size_t>(model)];
}

std::span<const DirixModelInfo> dirixModels() {
    return kModels;
}

bool findDirixModel(std::string_view typeName, DirixModel& model) {
    for (const DirixModelInfo& info : kModels)
        if (typeName == info.typeName) {
            model = info.model;
            return true;
        }
    return false;
}

// --- template ---

DirixMap::DirixMap(DirixModel model, Collections collections, uint8_t unit, Pages pages)
    : ControllerMap(dirixModelInfo(model).typeName), m_info(dirixModelInfo(model)),
      m_collections(std::move(collections)), m_routes(std::make_unique<DirixControlRoutes>()) {
    // Attached before pages and controls are built, so that their additions below already advance
    // the generation.
    watchLayoutWith(&m_layoutGeneration);
    // The first and, on the three-section models, the third collection: the mixer collection never sees events.
    for (size_t c = 0; c < m_info.sections; c += 2) {
        m_collections[c]->watchLayoutWith(&m_layoutGeneration, true); // the index reads current pages itself
        // Steps of two visit index 0 alone with one section and indices 0 and 2 with three, so the
        // event list holds one or two collections.
        m_eventCollections[m_eventCollectionCount++] = m_collections[c].get();
    }
    // The builder lock is taken before the defaults are read, so that a build on another thread never lends its
    // temporary values to this one.
    std::optional<ScopedAssignmentDefaults> defaults;
    if (m_info.mapSetsOnIfDown)
        defaults.emplace(false);
    else
        defaults.emplace(defaultOnIfDown()); // read before the lock: the screen models keep what they find
    if (m_info.mapSetsGate)
        setDefaultButtonBehavior(IButtonAssignment::BehaviorGate);
    // Zeros fill unused slots of the three-slot lists. S2MK1 and Z1 have zeros alone and get no
    // property here.
    for (const uint32_t code : m_info.properties)
        if (code != 0)
            setPropertyU(*this, code, 0, 1);
    setTemplateName("Template 1");
    for (const DirixDefaultPage& page : m_info.pages) {
        if (pages == Pages::WithoutFilePages && isFileCollection(page.collection))
            continue;
        AssignmentMapCollBase& collection = *m_collections[page.collection];
        // True just while the collection has no current page. On the S8, Deck A - Basic is added
        // as the current page on the left, and Deck A - Shift then finds one and is added as a
        // further page.
        const bool first = collection.currentPage() == nullptr;
        if (page.fill == PageFill::Nothing) {
            collection.appendNamedPage(std::make_unique<AssignmentMap>("page", 0), page.name, first);
            continue;
        }
        // The unit goes into bits 8 to 15 of the hint: Deck C - Shift of the D2 with unit 1 gets 3
        // + (1 << 8) = 0x103. The table hints of such pages stay below 256, so the two parts never
        // collide.
        const uint32_t hint = page.hint + (page.fill == PageFill::HintAndUnit ? uint32_t{unit} << 8 : 0u);
        collection.addPage(page.name, first, hint);
    }
    // Comes last, with the pages in place and the builder defaults still in force, as the defaults
    // object lives to the end of the constructor.
    buildDirixTemplateControls(*this, unit);
}

DirixMap::~DirixMap() {
    // Collections go last first.
    for (size_t i = m_collections.size(); i-- > 0;)
        m_collections[i].reset();
}

// What the two arguments mean depends on the model. On the S8, page set 0 with index 2 gives the
// third collection and page set 1 gives null; on the S4MK2 the page set is ignored and the index
// alone decides.
AssignmentMapCollBase* DirixMap::getPageCollection(uint32_t pageSet, uint32_t index) const {
    switch (m_info.pageSetRule) {
    case PageSetRule::AnyArguments:
        return m_collections[0].get();
    case PageSetRule::PageSetZeroOne:
        return pageSet == 0 ? m_collections[0].get() : nullptr;
    case PageSetRule::PageSetZero:
        if (pageSet != 0)
            return nullptr;
        [[fallthrough]];
    case PageSetRule::IndexOnly:
        // An index past the model's sections answers null, so callers must test the result.
        return index < m_info.sections ? m_collections[index].get() : nullptr;
    }
    return nullptr;
}

AssignmentMapCollBase* DirixMap::getPageCollectionForEdit(uint32_t pageSet, uint32_t index) const {
    // The X1MK2 hands out its one collection for editing whatever the page set, where the plain
    // lookup answers null for any page set but 0.
    return m_info.pageSetRule == PageSetRule::PageSetZeroOne ? m_collections[0].get()
                                                             : getPageCollection(pageSet, index);
}

// The template's own store wins over the pages, and the first collection over the third; pages
// that are not current are not searched. The qualified calls reach the storage's plain search;
// unqualified, the first one would enter this override again without end.
Assignment* DirixMap::findAssignmentById(std::string_view id) const {
    if (Assignment* own = IMapAssignmentStorage::findAssignmentById(id))
        return own;
    for (size_t c = 0; c < m_info.sections; c += 2)
        if (const AssignmentMap* page = m_collections[c]->currentPage())
            if (Assignment* found = page->IMapAssignmentStorage::findAssignmentById(id))
                return found;
    return nullptr;
}

Assignment* DirixMap::findAssignmentByControlId(uint32_t controlId) const {
    // The event index, when an event built it for this layout, answers the same in one look-up. A lookup never
    // builds it: lookups run under the reader lock too.
    if (m_routesUsed && m_routes->isCurrent(m_layoutGeneration))
        return m_routes->countingHolderOf(controlId);
    // Reached when the index is off or belongs to an older layout. The stores are searched in the
    // index's order, so both ways find the same assignment.
    if (Assignment* own = IMapAssignmentStorage::findAssignmentByControlId(controlId))
        return own;
    for (size_t c = 0; c < m_info.sections; c += 2)
        if (const AssignmentMap* page = m_collections[c]->currentPage())
            if (Assignment* found = page->IMapAssignmentStorage::findAssignmentByControlId(controlId))
                return found;
    return nullptr;
}

bool DirixMap::processControlEvent(const ControlEvent& event, MidiWords& out) {
    // Noted before any assignment is asked, so the control is recorded even when nothing takes the
    // event.
    m_changedControls.add(event.controlId);
    MidiWords& silent = m_silentWords;
    auto offer = [&](Assignment* a) {
        if (a == nullptr || !a->enabled)
            return false;
        // One holder at most, the one the caller found, writes to the real output. The others
        // still take in the event, but their messages land in a scratch list that is emptied
        // before each use, so one movement is not sent once per page.
        if (a == event.found)
            return event.apply(*a, out);
        silent.clear();
        return event.apply(*a, silent);
    };
    if (m_routesUsed) {
        if (!m_routes->isCurrent(m_layoutGeneration))
            m_routes->rebuild(m_layoutGeneration, *this, eventCollections());
        bool taken = false;
        // The offer stands first in the && below, so holders on pages that are not current get the
        // event too; only a counting holder makes the event taken.
        for (const DirixControlRoutes::Holder& holder : m_routes->holdersOf(event.controlId))
            taken |= offer(holder.assignment) && holder.counts();
        return taken;
    }
    bool taken = offer(IMapAssignmentStorage::findAssignmentByControlId(event.controlId));
    // Every page follows, the current one counts.
    for (const AssignmentMapCollBase* pages : eventCollections()) {
        for (size_t p = 0; p < pages->pageCount(); ++p) {
            AssignmentMap* page = pages->getPage(p);
            // Kept in its own variable so that the offer happens for each page. The current page
            // is read afterwards, so if the event switched pages, the new one decides.
            const bool tookIt = offer(page->IMapAssignmentStorage::findAssignmentByControlId(event.controlId));
            taken |= tookIt && page == pages->currentPage();
        }
    }
    return taken;
}

bool DirixMap::processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) {
    const bool changed = AssignmentMap::processMidiInput(words, fromOwnOutput);
    // The base reports that something changed but not which control, so the record of single
    // controls no longer suffices and is marked unknown.
    if (changed)
        m_changedControls.markUnknown();
    return changed;
}

void DirixMap::collectAssignments(std::vector<Assignment*>& list) const {
    // Pad triggers are left out here. The stores match those of the lookups: the own one, then the
    // current pages of the first and third collection.
    auto collect = [&list](const IMapAssignmentStorage& store) {
        for (Assignment* a : store.assignments())
            if (a->kind != KindPadTrigger)
                list.push_back(a);
    };
    collect(*this);
    for (size_t c = 0; c < m_info.sections; c += 2)
        if (const AssignmentMap* page = m_collections[c]->currentPage())
            collect(*page);
}

// --- handler ---

DirixMapHandler::DirixMapHandler(DirixModel model, std::unique_ptr<ControllerMap> first, ControllerBase* proxy,
                                 uint32_t unit)
    : MapHandler(dirixModelInfo(model).typeName, std::move(first), proxy), m_info(dirixModelInfo(model)), m_unit(unit) {
    // True for the D2, S5 and S8. On other models m_thread stays null, so code that uses it must
    // test the flag or the pointer first.
    if (m_info.updateThread) {
        m_thread = makeDirixUpdateThread(model, proxy);
        // Settings changed on the device's settings screen reach the handler's listeners as device values.
        m_thread->notifyValueU = [this](uint32_t key, uint32_t value) { MapHandler::onValueChangedU(key, value); };
        // Both callbacks name the base version. This class's own onValueChangedU would hand the
        // value straight back to the thread it came from.
        m_thread->notifyValueF = [this](uint32_t key, float value) { MapHandler::onValueChangedF(key, value); };
    }
    const auto& buttons = m_info.stateButtons;
    const uint32_t sections[4] = {0, 0, 2, 2};
    const uint32_t codes[4] = {ShiftMode, DeckState, ShiftMode, DeckState};
    // The three arrays run in parallel. On the S4MK2, slot 2 holds button 27, which is registered
    // for ShiftMode of section 2. A negative number means no button; 0 would be a valid one.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] >= 0)
            registerSectionState(sections[i], buttons[i], codes[i]);
}

DirixMapHandler::~DirixMapHandler() {
    // Stops the thread while the handler is still whole, as its callbacks hold this handler's
    // pointer.
    if (m_thread)
        m_thread->setRunning(false);
}

void DirixMapHandler::setUnitIndex(uint32_t unit) {
    // An unchanged unit returns early and so spares a full reload; models without unitReloads
    // ignore the call.
    if (!m_info.unitReloads || unit == m_unit.load())
        return;
    lock.lockWrite();
    m_unit.store(unit);
    lock.unlockWrite();
    loadTemplates();
}

uint32_t DirixMapHandler::getUnitIndex() const {
    return m_info.unitReloads ? (m_unit.load() & 0xFFu) : 0;
}

void DirixMapHandler::updateTransportState(bool on, bool connectedNow) {
    MapHandler::updateTransportState(on, connectedNow);
    if (!m_info.updateThread)
        return;
    const bool run = on && connectedNow;
    m_thread->setRunning(run);
    if (run) {
        MapHandlerDisplay::readScreenshotSettings();
        // A start empties the screen cells: fill them again from the current template.
        TemplateStore(*this).readTemplates([&](const TemplateStore::TemplateList& list, size_t currentIndex) {
            m_thread->drawList(kTemplateScreen, list, currentIndex);
        });
        // The order counts: start, refill the cells that the start emptied, then ask for an update
        // and wake the thread, which then finds the list in place.
        m_thread->requestUpdate(0);
        m_thread->wake();
    }
    // Models without the thread have returned above and never get here. A transport that is off
    // but still connected changes none of the three values below.
    if (!connectedNow) {
        earlyPress.store(false);
        firstPressPending.store(true);
    } else if (on) {
        // Keeps the low 32 bits of the millisecond count, which wrap about every 49.7 days, so
        // elapsed times need unsigned 32-bit subtraction.
        deviceUpTime.store(static_cast<uint32_t>(nowMilliseconds()));
    }
}

void DirixMapHandler::onValueChangedU(uint32_t key, uint32_t value) {
    if (m_info.model == DirixModel::S4MK2 && key == makeFourCC('F', 'S', 'M', 'd'))
        m_footswitchMode.store(value);
    if (m_info.model == DirixModel::S2MK1) {
        if (key == makeFourCC('L', 'E', 'D', '0'))
            led0.store(value);
        else if (key == makeFourCC('L', 'E', 'D', '1'))
            led1.store(value);
    }
    // The values above are stored first, so a listener called from here already reads the new
    // ones.
    MapHandler::onValueChangedU(key, value);
    if (m_thread)
        m_thread->onDeviceValueU(key, value);
}

MapHandlerUpdateThread* DirixMapHandler::updateThread() const {
    return m_thread.get();
}

void DirixMapHandler::setDisplayMode(uint32_t mode) {
    m_displayMode.store(mode);
    if (!m_thread)
        return;
    m_thread->setDisplayMode(mode);
    m_thread->wake();
}

void DirixMapHandler::reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) {
    MapHandler::reportTouchedControl(controlId, enabled, pressed);
    if (m_info.model != DirixModel::X1MK2 || controlId != ControlClass::Touchstrip)
        return;
    ControllerBase* proxy = getController();
    Interfaces::LEDs* leds = proxy == nullptr ? nullptr : proxy->getLEDs();
    // A missing controller or LED interface skips the update, and the flush follows only when the
    // update answers true.
    if (leds != nullptr && updateKnobLEDRings(currentTemplate, *leds, 1, false))
        leds->flush(false);
}

bool DirixMapHandler::isTemplateOptionEnabled(uint32_t option) const {
    // For these two the answer is fixed: option 0 is on, any other off. The S8, though it has an
    // update thread too, goes to the base class.
    if (m_info.model == DirixModel::D2 || m_info.model == DirixModel::S5)
        return option == kModelOption;
    return MapHandler::isTemplateOptionEnabled(option);
}

void DirixMapHandler::setTemplateOptionEnabled(uint32_t option, bool on) {
    // Ignored without notice, in step with the fixed answers above.
    if (m_info.model == DirixModel::D2 || m_info.model == DirixModel::S5)
        return;
    MapHandler::setTemplateOptionEnabled(option, on);
}

} // namespace OV::QHL2::Spindra
