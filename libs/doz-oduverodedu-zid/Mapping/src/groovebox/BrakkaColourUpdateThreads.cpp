/*
 * Keeps the screen contents of two controller models, one thread class each, and draws them. Fill
 * methods read a ControllerMap into shared records under the screen-data lock; drawScreen copies
 * the records under that lock, draws from the copy without it and sends the result to the display.
 * Nested calls take the lock again, so it must let the same thread re-enter. The Studio class adds
 * a cheaper refresh that rereads moved assignments, and device settings that are changed on the
 * screen, passed on at once and committed later by commitSettings.
 */
#include "groovebox/BrakkaUpdateThreads.h"

#include "GrooveUpdateSupport.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/BrakkaPages.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LedColourPalette.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

namespace OV::QHL2 {

using namespace ScreenSettings;
using namespace GrooveUpdate;

namespace {

constexpr uint32_t kPadTrigger = 0x50000000;
constexpr uint32_t kKnobs = 0x20000000;
constexpr uint32_t kMK3PageButtons[8] = {0x10000040, 0x10000041, 0x10000042, 0x10000043,
                                         0x10000044, 0x10000045, 0x10000046, 0x10000007};
constexpr uint32_t kMK3GroupButtons[8] = {0x10000008, 0x10000009, 0x1000000A, 0x1000000B,
                                          0x1000000C, 0x1000000D, 0x1000000E, 0x1000000F};
// The position in the array is the record index, so the order matters and the numbers need not
// ascend: entry 1, 0x10000047, fills buttonValues[1]. studioRecordBitOfControl inverts this table
// and the group table with 0x48 entries, so a larger button number here needs a larger table
// there.
constexpr uint32_t kStudioPageButtons[8] = {0x10000040, 0x10000047, 0x10000046, 0x10000041,
                                            0x10000045, 0x10000042, 0x10000044, 0x10000043};
constexpr uint32_t kStudioGroupButtons[8] = {0x10000010, 0x10000013, 0x10000014, 0x10000017,
                                             0x10000011, 0x10000012, 0x10000015, 0x10000016};
// The float settings of the screen interface that hold the colour gains: red, green, blue of screen 0, then 1.
constexpr uint32_t kGainSettings[6] = {64, 65, 66, 128, 129, 130};
// Runs parallel to kGainSettings: setGain uses one index for both, so an entry moved in one array
// has to move in the other.
constexpr uint32_t kGainKeys[6] = {DCR0, DCG0, DCB0, DCR1, DCG1, DCB1};
// Cast to an unsigned field this becomes 0xFFFFFFFF, which keeps it apart from the 0 stored for a
// missing or disabled assignment.
constexpr int32_t kNoFixedColour = -1;
constexpr int32_t kPaletteLastIndex = 18;

// The screen colour of a colour index as a signed field value.
int32_t screenColour(int32_t index) {
    return static_cast<int32_t>(groupColourPalette(index).screen);
}

// Swaps rows and columns of a 4 by 4 grid: slot 1 gives pad 4, slot 4 gives pad 1, slot 6 gives 1
// + 4 * 2 = 9. Applying it twice gives the start value again, for values 0 to 15.
constexpr uint32_t padIndexOfSlot(uint32_t slot) {
    return slot / 4 + 4 * (slot % 4);
}

int32_t litState(const Assignment* a) {
    return a != nullptr && a->enabled && a->isLit() ? 1 : 0;
}

// A group button's screen colour: 0 missing or disabled, no fixed colour without an LED child or for a child
// coloured by its children or the host, else the child's on colour.
int32_t groupButtonColour(const Assignment* a) {
    if (a == nullptr || !a->enabled)
        return 0;
    if (a->ledChildren.empty() || a->ledChildren.front() == nullptr)
        return kNoFixedColour;
    const LedProperties& led = a->ledChildren.front()->led;
    if (led.colorMode == ILEDProperties::ColorFromChildren || led.colorMode == ILEDProperties::ColorFromHostValue)
        return kNoFixedColour;
    return screenColour(led.colorOnIndex);
}

// A pad's screen colour: as the group button, and a child with on and off colours has no fixed colour either.
uint32_t padColour(const Assignment& a) {
    if (a.ledChildren.empty() || a.ledChildren.front() == nullptr)
        return static_cast<uint32_t>(kNoFixedColour);
    const LedProperties& led = a.ledChildren.front()->led;
    if (led.colorMode != ILEDProperties::ColorOnIndexDimmed)
        return static_cast<uint32_t>(kNoFixedColour);
    return static_cast<uint32_t>(screenColour(led.colorOnIndex));
}

const ColumnColourPage* currentKnobPage(const ControllerMap* map) {
    return map == nullptr ? nullptr : dynamic_cast<const ColumnColourPage*>(map->getCurrentPage(0, 0));
}

// The screen colour of a column's colour: the MK3 shows colour 0 for an index past the palette; the Studio reads it
// as a colour value of palette 5 (older files) and shows colour 0 when the palette does not hold it.
int32_t columnColour(int32_t colour, bool studio) {
    if (colour > kPaletteLastIndex) {
        int32_t index = 0;
        // A failed lookup sets the index back to 0, so the result does not depend on what the
        // lookup left in it. The MK3 skips the lookup by the short circuit.
        if (!studio || !findPaletteColourIndex(5, static_cast<uint32_t>(colour), index))
            index = 0;
        colour = index;
    }
    return screenColour(colour);
}

void fillPageColours(std::array<int32_t, 8>& colours, const ControllerMap* map) {
    const AssignmentMapCollBase* pages = map == nullptr ? nullptr : map->getPageCollection(1, 0);
    for (size_t j = 0; j < colours.size(); ++j) {
        const auto* page = pages != nullptr && j < pages->pageCount()
                               ? dynamic_cast<const ColourIndexPage*>(pages->getPage(j))
                               : nullptr;
        // Slots past the last page, and pages that are not a ColourIndexPage, get a plain 0, which
        // is not the same as the screen colour of index 0.
        colours[j] = page != nullptr ? screenColour(page->colorIndex) : 0;
    }
}

// "%02u" of the current page of a collection plus one, and the page's name or "<unnamed>".
void pageHeader(const ControllerMap& map, uint32_t collection, ScreenText& number, ScreenText* name) {
    // Without a current page the index is held at -1, so the text becomes "00"; the first page,
    // index 0, shows "01".
    const int32_t current = std::max(map.getCurrentPageIndex(collection, 0), -1);
    formatScreenText(number, "%02u", static_cast<unsigned>(current + 1));
    if (name == nullptr)
        return;
    const AssignmentMap* page = map.getCurrentPage(collection, 0);
    if (page == nullptr || page->displayName().empty())
        setScreenText(*name, "<unnamed>");
    else
        setScreenText(*name, page->displayName());
}

// The header texts of the colour screens (the names without the " - " of the 1-bit screens).
void fillHeader(MapHandlerUpdateThread& thread, std::array<ScreenText, 2>& pageNumbers, const ControllerMap& map,
                size_t index) {
    formatScreenText(thread.templateNumberText, "%02d", static_cast<int>(index + 1));
    setScreenText(thread.templateNameText,
                  map.templateName().empty() ? std::string_view("<unnamed>") : std::string_view(map.templateName()));
    pageHeader(map, 0, thread.pageNumberText, &thread.pageNameText);
    // The number text is kept twice: the copy in pageNumbers is what drawScreen hands to the
    // colour pages, so it has to follow the pageHeader call that writes it.
    pageNumbers[0] = thread.pageNumberText;
    const AssignmentMapCollBase* pages = map.getPageCollection(0, 0);
    formatScreenText(thread.pageCountText, "%02u", static_cast<unsigned>(pages != nullptr ? pages->pageCount() : 0));
    // A missing second page counts as the first and shows "A". The letters repeat after 26 pages:
    // index 27 gives 27 % 26 = 1, so "B".
    const int32_t second = std::max(map.getCurrentPageIndex(1, 0), 0);
    formatScreenText(thread.secondPageLetterText, " %c", static_cast<char>('A' + second % 26));
    pageHeader(map, 1, pageNumbers[1], &thread.secondPageNameText);
}

void fillCollectionFlags(MapHandlerUpdateThread& thread, const ControllerMap* map) {
    // With no map the count is 0 and the flags are all cleared. The index test comes first, so a
    // collection the map does not have is not asked for its option.
    const uint32_t count = map == nullptr ? 0 : map->getPageCollectionCount();
    for (uint32_t i = 0; i < thread.collectionFlags.size(); ++i)
        thread.collectionFlags[i] = i < count && map->isTemplateOptionEnabled(i) ? 1 : 0;
}

// A pad-trigger or pad-pressure control id marks the pad the monitor shows.
bool markPad(MapHandlerUpdateThread& thread, uint32_t controlId) {
    // The top four bits are the control class and the low byte is the pad: 0x50000003 gives class
    // 5 and pad 3. For another class the pad marked earlier stays marked.
    const uint32_t kind = controlId >> 28;
    if (kind != 5 && kind != 6)
        return false;
    thread.infoPad = controlId & 0xFFu;
    thread.infoIsPad = true;
    return true;
}

void fillColourPads(MapHandlerUpdateThread& thread, const ControllerMap* map) {
    for (uint32_t slot = 0; slot < MapHandlerUpdateThread::kPads; ++slot) {
        const Assignment* a = enabledPad(map, kPadTrigger + padIndexOfSlot(slot));
        setDisplayName(thread.padNames[slot], a);
        thread.padLit[slot] = static_cast<uint8_t>(litState(a));
        // An empty or disabled pad gets 0, while an enabled pad without a usable LED colour gets
        // the no-fixed-colour value from padColour.
        thread.padColours[slot] = a != nullptr ? padColour(*a) : 0;
    }
}

// A pad's lit state (unlit without an assignment); true when it changed.
bool refreshPadLit(uint8_t& lit, const Assignment* a) {
    const uint8_t now = static_cast<uint8_t>(litState(a));
    const bool changed = now != lit;
    lit = now;
    return changed;
}

// The template list as the base drawList builds it, without its header texts.
void rebuildTemplateList(MapHandlerUpdateThread& thread, const MapHandlerUpdateThread::TemplateList& templates,
                         size_t index) {
    thread.templateList.clear();
    thread.templateList.selected = static_cast<uint32_t>(index);
    for (const auto& entry : templates) {
        // A missing entry still takes a row, because the row number is the template index:
        // handleScreenButton returns the cursor of this list as the template to load.
        if (entry == nullptr)
            thread.templateList.add("Error in List");
        else
            thread.templateList.add(entry->templateName().empty() ? std::string_view("<unnamed>")
                                                                  : std::string_view(entry->templateName()));
    }
}

// An encoder in the values mode only asks for a draw and is left to its assignment; true when the mode is that one.
// No screen data is read: the mode is read as the worker reads it (setScreenMode stores it atomically), so that the
// encoder's MIDI does not wait for the screen-data lock.
bool requestForValuesMode(MapHandlerUpdateThread& thread) {
    if (std::atomic_ref<uint32_t>(thread.screenMode).load(std::memory_order_relaxed) != ScreenValues)
        return false;
    thread.requestUpdate(0);
    return true;
}

// The list encoder rows both colour models share; true when the mode has them.
bool scrollColourList(MapHandlerUpdateThread& thread, uint32_t encoder, float delta, bool& consumed,
                      const std::array<DisplayList*, 4>& collections) {
    // The caller holds the screen-data lock, since the mode, the lists and the flags are read and
    // changed here. When the mode is not one of these, false is returned and consumed is left
    // alone.
    switch (thread.screenMode) {
    case ScreenStart:
        // Tiny movements are ignored. The sign alone decides: a turn up sets knobMode to 1, a turn
        // down to 0, whatever it was before.
        if (encoder == 4 && std::fabs(delta) > 0.00001f) {
            thread.knobMode = delta > 0.0f ? 1 : 0;
            thread.requestUpdate(0);
        }
        consumed = true;
        return true;
    case ScreenInstances:
        if (encoder >= 4 && encoder <= 7 && thread.instanceList.scrollBy(delta)) {
            thread.requestUpdate(0);
            thread.wake();
        }
        consumed = true;
        return true;
    // Reached when the mode became ScreenValues between the unlocked test in requestForValuesMode
    // and the taking of the lock. The answer is the same as there: ask for a draw and leave the
    // encoder to its assignment.
    case ScreenValues:
        thread.requestUpdate(0);
        consumed = false;
        return true;
    case ScreenTemplateList:
        if (encoder >= 4 && encoder <= 7 && thread.templateList.scrollBy(delta))
            thread.requestUpdate(0);
        consumed = true;
        return true;
    case ScreenPageList: {
        // Two neighbouring encoders share a list: 0 and 1 scroll collection 0, 6 and 7 collection
        // 3. The null test covers the MK3, which passes lists for the first two collections alone,
        // and a collection whose flag is 0 does not scroll.
        const uint32_t collection = encoder / 2;
        if (collection < collections.size() && collections[collection] != nullptr &&
            thread.collectionFlags[collection] != 0 && collections[collection]->scrollBy(delta))
            thread.requestUpdate(0);
        consumed = true;
        return true;
    }
    default:
        return false;
    }
}

// The record bit of a control whose record a values refresh reads (0 for any other control): page buttons 0-7,
// knobs 8-15, group buttons 16-23, pad slots 24-39.
uint64_t studioRecordBitOfControl(uint32_t controlId) {
    // Built at compile time as the inverse of the two Studio button tables. Record 0 is valid, so
    // buttons without a record need -1 as their mark. Button 0x47 gives record 1 and button 0x13,
    // the second group button, record 17.
    static constexpr auto kRecordOfButton = [] {
        std::array<int8_t, 0x48> records{};
        records.fill(-1);
        for (int8_t i = 0; i < 8; ++i) {
            records[kStudioPageButtons[i] & 0xFFu] = i;
            records[kStudioGroupButtons[i] & 0xFFu] = static_cast<int8_t>(16 + i);
        }
        return records;
    }();
    const uint32_t number = controlId & ~ControlClass::Mask;
    // The bit numbers must match the order in which lookUpRefreshSources fills its assignments.
    // Pad 1 sits in slot 4 and so gives bit 28; knob 2 gives bit 10.
    switch (controlId & ControlClass::Mask) {
    case ControlClass::Button:
        return number < kRecordOfButton.size() && kRecordOfButton[number] >= 0 ? uint64_t(1) << kRecordOfButton[number]
                                                                               : 0;
    case ControlClass::Knob:
        return number < 8 ? uint64_t(1) << (8 + number) : 0;
    case ControlClass::PadTrigger:
        // The slot numbering is its own inverse: pad p sits in slot padIndexOfSlot(p).
        return number < MapHandlerUpdateThread::kPads ? uint64_t(1) << (24 + padIndexOfSlot(number)) : 0;
    default:
        return 0;
    }
}

} // namespace

// --- MK3 and Plus ---

namespace BrakkaMK3 {

MapUpdateThread::MapUpdateThread(ControllerBase* controller) : GrooveUpdateThread(controller) {
    knobMode = 0;
    templateList.visibleRows = 8;
    pageList.visibleRows = 8;
    m_shared.padPageList.visibleRows = 8;
    // Until the first fill the columns have no fixed colour, which differs from the colour 0 that
    // a fill stores when there is no knob page.
    m_shared.columnColours.fill(kNoFixedColour);
    m_shared.columnColoursB.fill(kNoFixedColour);
    m_shared.screenInterface = controller != nullptr ? controller->getLCDDisplay() : nullptr;
}

// Stops the thread while the members that drawScreen uses still exist. Naming the base class
// passes over the setRunning of this class and of GrooveUpdateThread.
MapUpdateThread::~MapUpdateThread() {
    ControllerUpdateThread::setRunning(false);
}

// The touch mask is cleared before the thread starts, so that touches left from an earlier run do
// not count in the new one. Stopping leaves the mask alone.
void MapUpdateThread::setRunning(bool run) {
    if (run)
        knobTouchMask.store(0);
    GrooveUpdateThread::setRunning(run);
}

void MapUpdateThread::setController(ControllerBase* proxy) {
    GrooveUpdateThread::setController(proxy);
    {
        // drawScreen copies this pointer under the same lock, so a frame uses either the old
        // display or the new one throughout. The block ends before onStateChanged, which is called
        // without the lock held here.
        const auto data = lockScreenData();
        m_shared.screenInterface = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    }
    onStateChanged(false);
}

void MapUpdateThread::onControlEvent(const ControllerMap* map, uint32_t controlId) {
    {
        const auto data = lockScreenData();
        // Pads are filled again when a pad event arrives in the values mode; other modes just
        // remember the marked pad. The lock is released before the base class handles the event.
        if (markPad(*this, controlId) && screenMode == ScreenValues)
            fillPads(map);
    }
    GrooveUpdateThread::onControlEvent(map, controlId);
}

void MapUpdateThread::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    const auto data = lockScreenData();
    // An index past the list and an empty entry both give a null map. The value and pad fills
    // accept it and show empty records, while the page lists and the header texts keep what they
    // had.
    const ControllerMap* map = index < templates.size() ? templates[index].get() : nullptr;
    if (map != nullptr)
        fillPageList(map);
    if (listKind == ScreenValues || listKind == ScreenPads) {
        fillValues(map);
        fillPads(map);
    } else if (listKind == ScreenTemplateList) {
        rebuildTemplateList(*this, templates, index);
    }
    if (map != nullptr)
        fillHeader(*this, m_shared.pageNumberTexts, *map, index);
}

void MapUpdateThread::setListWrap(bool wrap) {
    const auto data = lockScreenData();
    GrooveUpdateThread::setListWrap(wrap);
    // The base class does not know this list, so the wrap setting has to be repeated for it here.
    m_shared.padPageList.wrap = wrap ? 1 : 0;
}

void MapUpdateThread::fillPageList(const ControllerMap* map) {
    const auto data = lockScreenData();
    GrooveUpdateThread::fillPageList(map);
    fillWithPageNames(m_shared.padPageList, map, 1);
    fillCollectionFlags(*this, map);
}

void MapUpdateThread::fillValues(const ControllerMap* map) {
    const auto data = lockScreenData();
    mcuSeen = false;
    const ColumnColourPage* knobPage = currentKnobPage(map);
    for (uint32_t i = 0; i < 8; ++i) {
        // fillButton fills the record and returns its assignment; the record's value is then
        // replaced by 1 for lit or 0 for unlit. The order matters, because the fill would
        // otherwise overwrite the lit state.
        buttonValues[i].value = litState(fillButton(*this, buttonValues[i], map, kMK3PageButtons[i]));
        fillKnob(*this, knobValues[i], map, kKnobs + i);
        // Without a knob page the column takes colour index 0 and not the no-fixed-colour mark.
        // The false selects the MK3 rule, under which an index above 18 also falls back to 0.
        m_shared.columnColours[i] = columnColour(knobPage != nullptr ? knobPage->columnColors[i] : 0, false);
        m_shared.columnColoursB[i] = columnColour(knobPage != nullptr ? knobPage->columnColorsB[i] : 0, false);
        const Assignment* group = fillButton(*this, m_shared.groupButtonValues[i], map, kMK3GroupButtons[i]);
        m_shared.groupButtonValues[i].value = litState(group);
        m_shared.groupButtonColours[i] = groupButtonColour(group);
    }
    fillPageColours(m_shared.padPageColours, map);
    knobPageExplicitMcu = knobPage != nullptr && knobPage->explicitMCU ? 1 : 0;
    fillMcuDisplay(*this, map);
    fillWithPageNames(m_shared.padPageList, map, 1);
}

void MapUpdateThread::fillPads(const ControllerMap* map) {
    const auto data = lockScreenData();
    fillWithPageNames(m_shared.padPageList, map, 1);
    fillColourPads(*this, map);
}

uint32_t MapUpdateThread::handleScreenButton(uint32_t button, bool pressed, int32_t& out) {
    const auto data = lockScreenData();
    // Returns what the caller has to do, and writes out only together with a load action. In the
    // list modes a handled button is reported even when nothing follows from it, so that it does
    // not reach its assignment as an unused one would.
    switch (screenMode) {
    case ScreenTemplateList:
        if (button == 69 && pressed) {
            // The template under the cursor is loaded already, so the press is used up without a
            // load.
            if (templateList.cursor == templateList.selected)
                return ScreenActionHandled;
            out = static_cast<int32_t>(templateList.cursor);
            return ScreenActionLoadTemplate;
        }
        return button == 7 || (button >= 64 && button <= 70) ? ScreenActionHandled : ScreenActionNone;
    case ScreenPageList:
        if (!pressed)
            return ScreenActionHandled;
        // Button 65 loads from the knob page list and 67 from the pad page list. The collection
        // goes into the upper 16 bits: pad page 3 gives 0x10003, knob page 3 gives 3.
        if (button == 65 && pageList.cursor != pageList.selected) {
            out = static_cast<int32_t>(pageList.cursor);
            return ScreenActionLoadPage;
        }
        if (button == 67 && m_shared.padPageList.cursor != m_shared.padPageList.selected) {
            out = static_cast<int32_t>(m_shared.padPageList.cursor | 0x10000u);
            return ScreenActionLoadPage;
        }
        return ScreenActionHandled;
    default:
        return ScreenActionNone;
    }
}

bool MapUpdateThread::handleScreenEncoder(uint32_t encoder, float delta) {
    // Tested before the lock is taken, so an encoder in the values mode does not wait for a fill
    // or for the copying of a frame.
    if (requestForValuesMode(*this))
        return false;
    const auto data = lockScreenData();
    bool consumed = false;
    if (!scrollColourList(*this, encoder, delta, consumed, {&pageList, &m_shared.padPageList, nullptr, nullptr}))
        return false;
    return consumed;
}

void MapUpdateThread::drawScreen(uint32_t mode) {
    // Held for the whole frame, because m_snapshot and m_family are reused from frame to frame and
    // two draws at once would mix them. The order is frame lock first, then the screen-data lock,
    // which is given back before the font lock is taken.
    std::lock_guard frame(frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        m_family.hasKnobPages = collectionFlags[0] != 0;
        m_family.hasPadPages = collectionFlags[1] != 0;
        m_family.knobPageNumberText = m_shared.pageNumberTexts[0];
        m_family.padPageNumberText = m_shared.pageNumberTexts[1];
        m_family.padPageList = m_shared.padPageList;
        for (size_t i = 0; i < 8; ++i) {
            // The B colours go to the buttons and the others to the knobs. The cast keeps the
            // bits, so a colour of -1 arrives as 0xFFFFFFFF.
            m_family.buttonColours[i] = static_cast<uint32_t>(m_shared.columnColoursB[i]);
            m_family.knobColours[i] = static_cast<uint32_t>(m_shared.columnColours[i]);
            m_family.padPageColours[i] = static_cast<uint32_t>(m_shared.padPageColours[i]);
            m_family.secondRowColours[i] = static_cast<uint32_t>(m_shared.groupButtonColours[i]);
        }
        m_family.secondRow = m_shared.groupButtonValues;
        m_snapshot.takeFrom(*this);
        display = m_shared.screenInterface;
        // The flag is read and cleared in one locked step with the copy. A full redraw asked for
        // while this frame is drawn sets it again and is kept for the next frame.
        full = std::exchange(redrawAll, false);
    }
    ColorScreenPages pages(m_snapshot, m_family, *this, display);
    {
        // Drawing uses the copies and not the screen-data lock, so fills and control events can go
        // on meanwhile.
        std::lock_guard<std::mutex> fonts(fontMutex());
        pages.drawPage(mode);
    }
    {
        const auto data = lockScreenData();
        m_snapshot.returnListWindows(*this);
        // Only the first visible row goes back. The cursor and the rows of the shared list may
        // have changed during the drawing, and copying the whole list would undo that.
        m_shared.padPageList.top = m_family.padPageList.top;
    }
    // Sent after the screen-data and font locks are released, so that a slow display holds up the
    // next frame but not the fills.
    pages.sendChanges(full);
}

} // namespace BrakkaMK3

// --- Studio ---

namespace BrakkaStudio {

MapUpdateThread::MapUpdateThread(ControllerBase* controller) : GrooveUpdateThread(controller) {
    templateList.visibleRows = 8;
    pageList.visibleRows = 8;
    for (DisplayList& list : m_shared.collectionLists)
        list.visibleRows = 8;
    m_shared.columnColours.fill(kNoFixedColour);
    m_shared.columnColoursB.fill(kNoFixedColour);
    m_shared.screenInterface = controller != nullptr ? controller->getLCDDisplay() : nullptr;
}

// Stops the thread before the members that it draws from are destroyed. The base class is named
// directly, so the setRunning of this class does not run and no settings are committed here.
MapUpdateThread::~MapUpdateThread() {
    ControllerUpdateThread::setRunning(false);
}

// The storage order differs from the collection order: collection 2 is in slot 2 and collection 3
// in slot 1. Callers should come through here instead of computing a slot. A number above 3 gives
// null.
DisplayList* MapUpdateThread::listOfCollection(uint32_t collection) {
    switch (collection) {
    case 0:
        return &pageList;
    case 1:
        return &m_shared.collectionLists[0];
    case 2:
        return &m_shared.collectionLists[2];
    case 3:
        return &m_shared.collectionLists[1];
    default:
        return nullptr;
    }
}

void MapUpdateThread::setRunning(bool run) {
    if (run)
        knobTouchMask.store(0);
    GrooveUpdateThread::setRunning(run);
    // Settings are committed after the base class has handled the stop. commitSettings does
    // nothing when no setting was changed.
    if (!run)
        commitSettings();
}

void MapUpdateThread::setController(ControllerBase* proxy) {
    GrooveUpdateThread::setController(proxy);
    {
        const auto data = lockScreenData();
        m_shared.screenInterface = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    }
    onStateChanged(false);
}

void MapUpdateThread::onThreadStart() {
    GrooveUpdateThread::onThreadStart();
    const auto data = lockScreenData();
    m_shared.hardwareInfoFresh = 1;
}

void MapUpdateThread::onControlEvent(const ControllerMap* map, uint32_t controlId) {
    // Held over the base call as well, so the marked pad, the pad records and the new generation
    // appear together to a drawing thread. recordsRewritten comes last: the next refresh then
    // takes the lock and copies the marked pad again.
    const auto data = lockScreenData();
    if (markPad(*this, controlId) && screenMode == ScreenValues)
        fillPads(map);
    GrooveUpdateThread::onControlEvent(map, controlId);
    recordsRewritten(); // the monitor's pad
}

bool MapUpdateThread::refreshValues(const ControllerMap* map, uint32_t controlId, uint32_t mode) {
    // False tells the caller that nothing was refreshed and a full fill is needed; true means that
    // the records are up to date.
    if (map == nullptr || (mode != ScreenValues && mode != ScreenPads))
        return false;
    // While nothing wrote the records in full since the last refresh (and the mode is the one the records were
    // checked in), they still hold the copy that refresh left: the moved records are compared with the copy, and the
    // screen-data lock is taken only when one changed. A record that did not move is not read at all.
    if (m_shown.generation == recordsGeneration() && m_shown.map == map && m_shown.mode == mode &&
        std::atomic_ref<uint32_t>(screenMode).load(std::memory_order_relaxed) == mode) {
        // m_shown and m_sources are used here without the lock, so calls of refreshValues must not
        // overlap. The result has one bit for each record whose values differ from the copy.
        const uint64_t changed = refreshShown(map);
        // A pad event needs the lock only when it marks another pad. With pad 3 marked, 0x50000003
        // gives false here and 0x50000004 gives true.
        const bool marks = (controlId >> 28 == 5 || controlId >> 28 == 6) &&
                           !(m_shown.infoIsPad && m_shown.infoPad == (controlId & 0xFFu));
        if (changed == 0 && !marks)
            return true;
        return showRefreshed(map, controlId, mode, changed);
    }
    return refreshLocked(map, controlId, mode);
}

bool MapUpdateThread::showRefreshed(const ControllerMap* map, uint32_t controlId, uint32_t mode, uint64_t changed) {
    const auto data = lockScreenData();
    // The generation is compared again, because the first comparison was made without the lock and
    // a fill may have come in between. If so, the copy is built on old records and must not be
    // written over the new ones.
    if (m_shown.generation == recordsGeneration()) {
        showChanged(changed);
        if (markPad(*this, controlId)) {
            m_shown.infoPad = infoPad;
            m_shown.infoIsPad = infoIsPad;
        }
        // A draw asked for and not yet taken reads these records: the worker takes the request first, then
        // copies the records under this lock.
        if (changed != 0 && !isUpdatePending(0))
            requestUpdate(0);
        return true;
    }
    // The records were written in full meanwhile: the whole refresh in place reads every record again.
    return refreshInPlace(map, controlId, mode);
}

bool MapUpdateThread::refreshLocked(const ControllerMap* map, uint32_t controlId, uint32_t mode) {
    const auto data = lockScreenData();
    return refreshInPlace(map, controlId, mode);
}

uint64_t MapUpdateThread::refreshShown(const ControllerMap* map) {
    // A moved record's values are computed from its assignment on a scratch record (its text is not looked at), as a
    // full fill computes them: every field but a knob's centre is written from the assignment; the centre starts from
    // the copy. A record without an assignment stays as the last fill left it; a pad without one is unlit.
    uint64_t changed = 0;
    // The sources are looked up first, since movedRecords compares the journal with them. The loop
    // clears the lowest set bit each time: for binary 10100 it handles record 2, then record 4.
    for (uint64_t moved = movedRecords(lookUpRefreshSources(map)); moved != 0; moved &= moved - 1) {
        const size_t i = static_cast<size_t>(std::countr_zero(moved));
        const Assignment* a = m_sources.assignments[i];
        // Pads are handled first because the copied values cover records 0 to 23 alone; record 24
        // is pad slot 0.
        if (i >= 24) {
            changed |= uint64_t(refreshPadLit(m_shown.padLit[i - 24], a)) << i;
            continue;
        }
        if (a == nullptr)
            continue;
        RecordValues& shown = m_shown.values[i];
        RecordValues now;
        if (i >= 8 && i < 16) {
            KnobValueRecord& knob = m_scratchKnob;
            // The centre is the one field that the assignment may leave unset. Without this line
            // the scratch record would carry in the centre of the knob computed before, and the
            // comparison would report a false change.
            knob.centre = shown.centre;
            knob.setValuesFromAssignment(*a);
            now = RecordValues::of(knob);
        } else {
            ButtonValueRecord& button = m_scratchButton;
            button.setValuesFromAssignment(*a);
            // The same replacement as in fillValues. Without it the raw assignment value would be
            // compared with a lit state of 0 or 1.
            button.value = litState(a);
            now = RecordValues::of(button);
        }
        changed |= uint64_t(now != shown) << i;
        // Stored even when no lock follows, so the copy holds the newest values; the returned bits
        // tell which records still have to be brought into line with it.
        shown = now;
    }
    return changed;
}

// Maps record numbers 0 to 7 to page buttons, 8 to 15 to knobs and 16 to 23 to group buttons. Pads
// have no such record, so the number must be below 24. The callable is a generic lambda because
// buttons and knobs have different record types.
template <class F> void MapUpdateThread::withValueRecord(size_t i, F&& f) {
    if (i < 8)
        f(buttonValues[i]);
    else if (i < 16)
        f(knobValues[i - 8]);
    else
        f(m_shared.groupButtonValues[i - 16]);
}

void MapUpdateThread::takeShownFromRecords() {
    // Needs the screen-data lock, as it reads the shared records. It overwrites the whole copy,
    // including values that an abandoned refresh had computed.
    for (size_t i = 0; i < m_shown.values.size(); ++i)
        withValueRecord(i, [&](const auto& record) { m_shown.values[i] = RecordValues::of(record); });
    m_shown.padLit = padLit;
}

// The opposite direction: the caller holds the lock, and records without a set bit are not
// written. Asking for a draw is left to the caller.
void MapUpdateThread::showChanged(uint64_t changed) {
    for (; changed != 0; changed &= changed - 1) {
        const size_t i = static_cast<size_t>(std::countr_zero(changed));
        if (i < 24)
            withValueRecord(i, [&](auto& record) { m_shown.values[i].writeTo(record); });
        else
            padLit[i - 24] = m_shown.padLit[i - 24];
    }
}

bool MapUpdateThread::refreshInPlace(const ControllerMap* map, uint32_t controlId, uint32_t mode) {
    // Names, colours and texts are not refreshed here, so both the values and the pads must have
    // been filled from this very map. Otherwise the copy is marked as belonging to no generation,
    // which keeps the next refresh from taking the way without the lock.
    if (screenMode != mode || valuesFilledFrom != map || padsFilledFrom != map) {
        m_shown.generation = ShownRecords::kNone;
        return false;
    }
    markPad(*this, controlId); // shown by the monitor page only
    // Only the values of the records whose assignments moved: the names, colours, page lists and MCU texts of the
    // last fill still hold. After a fill every record is read again. The copy starts from what the records hold (a
    // fill may have written them, and a refresh that found them rewritten left its copy half computed); the moved
    // records are computed into it as without the lock, and only those that changed are written back. A draw is
    // asked for only when a record changed.
    const uint64_t generation = recordsGeneration();
    // Forgetting the map makes lookUpRefreshSources look everything up again and return true, and
    // movedRecords then reports all records. This also covers control events that an abandoned
    // refresh has already used up.
    if (m_shown.generation != generation)
        m_sources.map = nullptr;
    // The copy has to be taken before the refresh, since refreshShown finds changes by comparing
    // with it.
    takeShownFromRecords();
    const uint64_t changed = refreshShown(map);
    showChanged(changed);
    if (changed != 0)
        requestUpdate(0);
    m_shown.infoPad = infoPad;
    m_shown.infoIsPad = infoIsPad;
    m_shown.map = map;
    m_shown.mode = mode;
    // The generation was read under the lock that is still held, so it belongs to the records just
    // written. Storing it with the map and the mode opens the way without the lock for the next
    // refresh.
    m_shown.generation = generation;
    return true;
}

void MapUpdateThread::noteControlEvent(uint32_t controlId) {
    // Bits are collected over several events until movedRecords takes them. A control that has no
    // record adds 0.
    m_controlEvents |= studioRecordBitOfControl(controlId);
}

uint64_t MapUpdateThread::movedRecords(bool lookedUp) {
    static_assert(kRefreshed <= 64, "one bit a record");
    // A shift by the full width of 64 is undefined, hence the separate case. For 40 records the
    // result has the low 40 bits set.
    constexpr uint64_t kAll = kRefreshed == 64 ? ~uint64_t(0) : (uint64_t(1) << kRefreshed) - 1;
    // Taken and cleared before the early return, so that events do not pile up for a template
    // without a journal.
    uint64_t moved = std::exchange(m_controlEvents, 0);
    if (m_sources.groove == nullptr)
        return kAll; // a template that keeps no journal: every record
    ValueJournal& journal = m_sources.groove->shownValuesJournal();
    // After a new lookup the old entries say nothing about the new sources, and an overflowed
    // journal has lost entries; in both cases all records are read.
    if (lookedUp || journal.overflowed()) {
        moved = kAll;
    } else {
        for (const ValueJournal::Entry& entry : journal.entries()) {
            // Most moved assignments are read by no record (pages that are not current): the filter turns them away.
            if (entry.assignment == nullptr || !m_sources.filter.test(RefreshSources::filterBit(entry.assignment)))
                continue;
            // There is no early exit, because one assignment may serve several records. The filter
            // can let a wrong assignment through when two share a bit, but this pointer comparison
            // then finds no match.
            for (size_t i = 0; i < kRefreshed; ++i)
                moved |= uint64_t(m_sources.assignments[i] == entry.assignment) << i;
        }
    }
    // Cleared on the full path too: all records are about to be read, so the old entries would
    // cause needless work next time.
    journal.clear();
    return moved;
}

bool MapUpdateThread::lookUpRefreshSources(const ControllerMap* map) {
    // The stored sources hold as long as the map and its layout generation are the same. False
    // tells movedRecords that the journal can be trusted to name what moved.
    if (m_sources.map == map && m_sources.groove != nullptr && m_sources.layout == m_sources.groove->layoutGeneration())
        return false;
    // Starts from an empty object, so that no filter bit of the former sources stays set and lets
    // foreign assignments through.
    m_sources = RefreshSources{};
    m_sources.groove = dynamic_cast<const GrooveMap*>(map);
    // Only a groove-box template tells when its lookups change; any other one is looked up on every refresh.
    m_sources.map = m_sources.groove != nullptr ? map : nullptr;
    m_sources.layout = m_sources.groove != nullptr ? m_sources.groove->layoutGeneration() : 0;
    for (uint32_t i = 0; i < 8; ++i) {
        m_sources.assignments[i] = assignmentOf(map, kStudioPageButtons[i]);
        m_sources.assignments[8 + i] = assignmentOf(map, kKnobs + i);
        m_sources.assignments[16 + i] = assignmentOf(map, kStudioGroupButtons[i]);
    }
    // Disabled pads are kept as well, unlike in fillColourPads: a pad that is switched on or off
    // later is then found in the journal and its lit state changes.
    for (uint32_t slot = 0; slot < kPads; ++slot) // litState reads enabled
        m_sources.assignments[24 + slot] = assignmentOf(map, kPadTrigger + padIndexOfSlot(slot));
    for (const Assignment* a : m_sources.assignments)
        if (a != nullptr)
            m_sources.filter.set(RefreshSources::filterBit(a));
    return true;
}

void MapUpdateThread::onStateChanged(bool changed) {
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        display = m_shared.screenInterface;
    }
    if (display != nullptr) {
        // The display and the controller are read without the lock, and the results are stored
        // under it afterwards. Device calls may be slow, and a drawing thread should not wait for
        // them.
        const uint32_t level = display->getBrightness(0);
        std::array<float, 6> gains{};
        for (size_t i = 0; i < gains.size(); ++i)
            gains[i] = display->getContrast(kGainSettings[i]);
        ControllerBase* proxy = controller();
        float pads = 0.0f;
        const bool padsRead = proxy != nullptr && proxy->getValueF(PadS, pads);
        uint32_t step = 4;
        // The default is set again because a failed read may have changed the variable. Step 4 is
        // stored as 4 / 7, about 0.57.
        if (proxy == nullptr || !proxy->getValueU(ETSn, step))
            step = 4;
        const auto data = lockScreenData();
        m_shared.brightness = static_cast<float>(std::min<uint32_t>(level, 100)) * 0.01f;
        for (size_t i = 0; i < gains.size(); ++i)
            m_shared.colourGains[i] = std::clamp(gains[i], 0.0f, 1.0f);
        // When the pad sensitivity cannot be read the former value stays, while the touch
        // sensitivity falls back to its default.
        if (padsRead)
            m_shared.padSensitivity = std::clamp(pads, 0.0f, 1.0f);
        m_shared.touchSensitivity = static_cast<float>(std::min<uint32_t>(step, 7)) / 7.0f;
    }
    GrooveUpdateThread::onStateChanged(changed);
}

void MapUpdateThread::onDeviceValueU(uint32_t key, uint32_t value) {
    {
        const auto data = lockScreenData();
        if (key == DisB) {
            // Compared in whole percent: with a brightness of 0.504 an incoming 50 changes
            // nothing, and the finer value is kept. The return leaves the function, so no state
            // change is reported.
            if (static_cast<int64_t>(value) == std::clamp(nearest(double(m_shared.brightness) * 100.0), 0, 100))
                return;
            m_shared.brightness = static_cast<float>(std::min<uint32_t>(value, 100)) * 0.01f;
        } else if (key == ETSn) {
            if (static_cast<int64_t>(value) == std::clamp(nearest(double(m_shared.touchSensitivity) * 7.0), 0, 7))
                return;
            m_shared.touchSensitivity = static_cast<float>(std::min<uint32_t>(value, 7)) / 7.0f;
        } else {
            return;
        }
    }
    // The base version is called by name, because the override in this class would read all
    // settings from the device again. The lock is already released.
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThread::onDeviceValueF(uint32_t key, float value) {
    {
        const auto data = lockScreenData();
        // Other keys and values with the same percentage end here, without a draw.
        if (key != PadS || percentOf(value) == percentOf(m_shared.padSensitivity))
            return;
        m_shared.padSensitivity = std::clamp(value, 0.0f, 1.0f);
    }
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThread::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    const auto data = lockScreenData();
    // A null map still empties the values and pads below, but the header texts of all four
    // collections then stay as they were.
    const ControllerMap* map = index < templates.size() ? templates[index].get() : nullptr;
    if (map != nullptr)
        fillPageList(map);
    if (listKind == ScreenValues || listKind == ScreenPads) {
        fillValues(map);
        fillPads(map);
    } else if (listKind == ScreenTemplateList) {
        rebuildTemplateList(*this, templates, index);
    }
    if (map == nullptr)
        return;
    fillHeader(*this, m_shared.pageNumberTexts, *map, index);
    // fillHeader covers collections 0 and 1; the two that only the Studio shows are added here.
    pageHeader(*map, 2, m_shared.pageNumber2Text, &m_shared.pageName2Text);
    pageHeader(*map, 3, m_shared.pageNumber3Text, &m_shared.pageName3Text);
}

void MapUpdateThread::setListWrap(bool wrap) {
    const auto data = lockScreenData();
    GrooveUpdateThread::setListWrap(wrap);
    for (DisplayList& list : m_shared.collectionLists)
        list.wrap = wrap ? 1 : 0;
}

void MapUpdateThread::fillPageList(const ControllerMap* map) {
    const auto data = lockScreenData();
    GrooveUpdateThread::fillPageList(map);
    // The loop stops at 3 because listOfCollection gives null above that, and the result is
    // dereferenced untested. Collection 0 is not in the loop; the call to the base class comes
    // before it.
    for (uint32_t collection = 1; collection <= 3; ++collection)
        fillWithPageNames(*listOfCollection(collection), map, collection);
    fillCollectionFlags(*this, map);
}

void MapUpdateThread::fillValues(const ControllerMap* map) {
    const auto data = lockScreenData();
    mcuSeen = false;
    const ColumnColourPage* knobPage = currentKnobPage(map);
    for (uint32_t i = 0; i < 8; ++i) {
        buttonValues[i].value = litState(fillButton(*this, buttonValues[i], map, kStudioPageButtons[i]));
        fillKnob(*this, knobValues[i], map, kKnobs + i);
        // The true selects the Studio rule, which looks an index above 18 up as a colour value
        // before falling back to 0.
        m_shared.columnColours[i] = columnColour(knobPage != nullptr ? knobPage->columnColors[i] : 0, true);
        m_shared.columnColoursB[i] = columnColour(knobPage != nullptr ? knobPage->columnColorsB[i] : 0, true);
        const Assignment* group = fillButton(*this, m_shared.groupButtonValues[i], map, kStudioGroupButtons[i]);
        m_shared.groupButtonValues[i].value = litState(group);
        m_shared.groupButtonColours[i] = groupButtonColour(group);
    }
    fillPageColours(m_shared.padPageColours, map);
    knobPageExplicitMcu = knobPage != nullptr && knobPage->explicitMCU ? 1 : 0;
    fillMcuDisplay(*this, map);
    fillWithPageNames(m_shared.collectionLists[0], map, 1);
    // Kept for comparison in refreshInPlace, which accepts the records only if this and
    // padsFilledFrom name the map to be refreshed. The pointer is compared there and not followed.
    valuesFilledFrom = map;
    recordsRewritten(); // a full fill follows every change other than moved values: the next refresh looks up
}

void MapUpdateThread::fillPads(const ControllerMap* map) {
    const auto data = lockScreenData();
    fillWithPageNames(m_shared.collectionLists[0], map, 1);
    fillColourPads(*this, map);
    padsFilledFrom = map;
    recordsRewritten();
}

uint32_t MapUpdateThread::handleScreenButton(uint32_t button, bool pressed, int32_t& out) {
    // The values are collected under the lock and applied after it, because applyCalibration calls
    // the display and the notification callbacks.
    std::array<float, 6> gains{};
    float source = 0.0f;
    {
        const auto data = lockScreenData();
        const uint32_t mode = screenMode;
        const bool inRange = button >= 1 && button <= 8;
        switch (mode) {
        case ScreenCalibration:
        case ScreenDeviceSettings:
            if (!inRange)
                return ScreenActionNone;
            if (mode != ScreenCalibration || !pressed || (button != 7 && button != 8))
                return ScreenActionHandled;
            // Button 7 sets all gains to 1 and the brightness to 0.8; button 8 brings back what
            // keepUndoValues stored. Both go through the same code below.
            gains = button == 7 ? std::array<float, 6>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f} : m_shared.undoGains;
            source = button == 7 ? 0.8f : m_shared.undoBrightness;
            break;
        case ScreenTemplateList:
            if (pressed && (button == 6 || button == 9)) {
                if (templateList.cursor == templateList.selected)
                    return ScreenActionHandled;
                out = static_cast<int32_t>(templateList.cursor);
                return ScreenActionLoadTemplate;
            }
            return inRange ? ScreenActionHandled : ScreenActionNone;
        case ScreenPageList:
            if (!pressed)
                return ScreenActionHandled;
            for (uint32_t collection = 0; collection < 4; ++collection) {
                // Buttons 2, 4, 6 and 8 stand for collections 0 to 3. Button 9 tries them in order
                // and loads the first whose cursor has moved, one page a press. Page 5 of
                // collection 2 gives 0x20005.
                if (button != 9 && button != 2 * (collection + 1))
                    continue;
                const DisplayList* list = listOfCollection(collection);
                if (list->cursor != list->selected) {
                    out = static_cast<int32_t>(list->cursor | (collection << 16));
                    return ScreenActionLoadPage;
                }
            }
            return ScreenActionHandled;
        default:
            return ScreenActionNone;
        }
    }
    applyCalibration(gains, source);
    return ScreenActionHandled;
}

bool MapUpdateThread::handleScreenEncoder(uint32_t encoder, float delta) {
    if (requestForValuesMode(*this))
        return false;
    {
        const auto data = lockScreenData();
        bool consumed = false;
        // The list modes are finished under the lock. For the calibration and settings modes it is
        // released first, since the step methods call the display or the controller.
        if (scrollColourList(*this, encoder, delta, consumed,
                             {&pageList, listOfCollection(1), listOfCollection(2), listOfCollection(3)}))
            return consumed;
    }
    switch (screenMode) {
    case ScreenCalibration:
        // Encoders 0 to 2 step the gains of screen 0, and 4 to 6 become gains 3 to 5 of screen 1.
        // Encoder 3 is the brightness; encoder 7 is used up without effect.
        if (encoder <= 2)
            stepGain(encoder, delta);
        else if (encoder >= 4 && encoder <= 6)
            stepGain(encoder - 1, delta);
        else if (encoder == 3)
            stepBrightness(delta);
        return true;
    case ScreenDeviceSettings:
        if (encoder == 0)
            stepPadSensitivity(delta);
        else if (encoder == 1)
            stepTouchSensitivity(delta);
        return true;
    default:
        return false;
    }
}

bool MapUpdateThread::setGain(size_t index, float value) {
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        const int32_t oldPercent = percentOf(m_shared.colourGains[index]);
        m_shared.colourGains[index] = std::clamp(value, 0.0f, 1.0f);
        // The new gain is stored before this test, so small turns add up until the percentage
        // changes. Only then are the display and the listener told and true returned.
        if (percentOf(m_shared.colourGains[index]) == oldPercent)
            return false;
        value = m_shared.colourGains[index];
        display = m_shared.screenInterface;
    }
    if (display != nullptr)
        display->setContrast(kGainSettings[index], value);
    if (notifyValueF)
        notifyValueF(kGainKeys[index], value);
    return true;
}

void MapUpdateThread::stepGain(size_t index, float delta) {
    float value = 0.0f;
    {
        const auto data = lockScreenData();
        value = m_shared.colourGains[index] + delta;
    }
    // A turn that leaves the percentage as it was marks no setting as changed and asks for no
    // draw.
    if (!setGain(index, value))
        return;
    {
        const auto data = lockScreenData();
        m_shared.settingsChanged = 1;
    }
    requestUpdate(0);
}

void MapUpdateThread::stepBrightness(float delta) {
    int32_t level = 0;
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        // The old level may be 0, as a device value of 0 is accepted, but a step on the screen
        // stays at 1 or above. From 0 even a turn down therefore gives level 1.
        const int32_t oldLevel = std::clamp(nearest(double(m_shared.brightness) * 100.0), 0, 100);
        m_shared.brightness = std::clamp(m_shared.brightness + delta, 0.01f, 1.0f);
        level = std::clamp(nearest(double(m_shared.brightness) * 100.0), 1, 100);
        if (level == oldLevel)
            return;
        m_shared.settingsChanged = 1;
        display = m_shared.screenInterface;
    }
    if (display != nullptr)
        display->setBrightness(0, static_cast<uint32_t>(level));
    if (notifyValueU)
        notifyValueU(DisB, static_cast<uint32_t>(level));
    requestUpdate(0);
}

void MapUpdateThread::stepPadSensitivity(float delta) {
    // The qualified name is needed: inside the class the plain name would find this method and not
    // the shared helper.
    GrooveUpdate::stepPadSensitivity(*this, m_shared.padSensitivity, m_shared.settingsChanged, delta);
}

void MapUpdateThread::stepTouchSensitivity(float delta) {
    int32_t step = 0;
    {
        const auto data = lockScreenData();
        const int32_t oldStep = std::clamp(nearest(double(m_shared.touchSensitivity) * 7.0), 0, 7);
        // The fine value is kept between the eight steps, so small turns add up: from 4 / 7 a turn
        // of 0.1 gives 0.671 * 7 = 4.7, which is step 5.
        m_shared.touchSensitivity = std::clamp(m_shared.touchSensitivity + delta, 0.0f, 1.0f);
        step = std::clamp(nearest(double(m_shared.touchSensitivity) * 7.0), 0, 7);
        if (step == oldStep)
            return;
    }
    requestUpdate(0);
    ControllerBase* proxy = controller();
    // The setting counts as changed, and the listener is told, only after the controller has
    // accepted the step. The draw was already requested, so the screen shows the new value either
    // way.
    if (proxy == nullptr || !proxy->setValueU(ETSn, static_cast<uint32_t>(step)))
        return;
    {
        const auto data = lockScreenData();
        m_shared.settingsChanged = 1;
    }
    if (notifyValueU)
        notifyValueU(ETSn, static_cast<uint32_t>(step));
}

void MapUpdateThread::applyCalibration(const std::array<float, 6>& gains, float sourceBrightness) {
    bool gainChanged = false;
    // The compound assignment does not short-circuit, so the remaining gains are still set after
    // the first change.
    for (size_t i = 0; i < gains.size(); ++i)
        gainChanged |= setGain(i, gains[i]);

    bool brightnessChanged = false;
    int32_t level = -1;
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        // Any difference updates the stored value, but the display is told only when the whole
        // percentage moves; level stays -1 if it does not.
        if (sourceBrightness != m_shared.brightness) {
            brightnessChanged = true;
            const int32_t oldLevel = std::clamp(nearest(double(m_shared.brightness) * 100.0), 0, 100);
            m_shared.brightness = std::clamp(sourceBrightness, 0.01f, 1.0f);
            const int32_t newLevel = std::clamp(nearest(double(m_shared.brightness) * 100.0), 1, 100);
            if (newLevel != oldLevel)
                level = newLevel;
            display = m_shared.screenInterface;
        }
        if (brightnessChanged || gainChanged)
            m_shared.settingsChanged = 1;
    }
    if (level >= 0) {
        if (display != nullptr)
            display->setBrightness(0, static_cast<uint32_t>(level));
        if (notifyValueU)
            notifyValueU(DisB, static_cast<uint32_t>(level));
    }
    if (brightnessChanged || gainChanged) {
        requestUpdate(0);
        wake();
    }
}

void MapUpdateThread::keepUndoValues() {
    const auto data = lockScreenData();
    // Stores the pair that button 8 of the calibration screen restores. Both are copied under one
    // lock, so they belong to the same moment.
    m_shared.undoBrightness = m_shared.brightness;
    m_shared.undoGains = m_shared.colourGains;
}

void MapUpdateThread::commitSettings() {
    {
        const auto data = lockScreenData();
        if (m_shared.settingsChanged == 0)
            return;
        // Tested and cleared in one locked step, so two callers do not commit the same change
        // twice. Clearing before the controller call keeps a change made during that call for the
        // next commit.
        m_shared.settingsChanged = 0;
    }
    if (ControllerBase* proxy = controller())
        proxy->setValueU(FourCC::FUsr, 1);
}

void MapUpdateThread::onScreenModeChanged(uint32_t oldMode, uint32_t newMode) {
    recordsRewritten(); // the records count as checked in one mode
    // A change from one of the two settings screens to the other commits as well; setting the same
    // mode again does not.
    if ((oldMode == ScreenCalibration || oldMode == ScreenDeviceSettings) && newMode != oldMode)
        commitSettings();
}

void MapUpdateThread::drawScreen(uint32_t mode) {
    // The lock order is that of the MK3 class: the frame lock outside, then the screen-data lock
    // for the copy, the font lock for drawing, and the screen-data lock again to return the list
    // positions.
    std::lock_guard frame(frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        m_family.hasKnobPages = collectionFlags[0] != 0;
        m_family.hasPadPages = collectionFlags[1] != 0;
        m_family.hasIoPages = collectionFlags[2] != 0;
        m_family.hasJogPages = collectionFlags[3] != 0;
        m_family.knobPageNumberText = m_shared.pageNumberTexts[0];
        m_family.padPageNumberText = m_shared.pageNumberTexts[1];
        m_family.ioPageNumberText = m_shared.pageNumber2Text;
        m_family.ioPageNameText = m_shared.pageName2Text;
        m_family.jogPageNumberText = m_shared.pageNumber3Text;
        m_family.jogPageNameText = m_shared.pageName3Text;
        // Copied through listOfCollection, because collections 2 and 3 are stored in crossed
        // slots. The tops are written back the same way after drawing.
        m_family.padPageList = *listOfCollection(1);
        m_family.ioPageList = *listOfCollection(2);
        m_family.jogPageList = *listOfCollection(3);
        // The mask is loaded once, so all eight knobs show the same moment. Bit i belongs to knob
        // i: a mask of binary 100 marks knob 2.
        const uint32_t touched = knobTouchMask.load();
        for (size_t i = 0; i < 8; ++i) {
            m_family.buttonColours[i] = static_cast<uint32_t>(m_shared.columnColoursB[i]);
            m_family.knobColours[i] = static_cast<uint32_t>(m_shared.columnColours[i]);
            m_family.padPageColours[i] = static_cast<uint32_t>(m_shared.padPageColours[i]);
            m_family.secondRowColours[i] = static_cast<uint32_t>(m_shared.groupButtonColours[i]);
            m_family.knobTouched[i] = (touched >> i & 1u) != 0;
        }
        m_family.secondRow = m_shared.groupButtonValues;
        // Splits the flat gains into screens and colours: screen 1 with colour 1, green, reads
        // gain 3 * 1 + 1 = 4.
        for (size_t s = 0; s < 2; ++s)
            for (size_t c = 0; c < 3; ++c)
                m_family.calibration[s][c] = m_shared.colourGains[3 * s + c];
        m_family.calibrationBrightness = m_shared.brightness;
        m_family.padSensitivity = m_shared.padSensitivity;
        m_family.touchSensitivity = m_shared.touchSensitivity;
        m_snapshot.takeFrom(*this);
        display = m_shared.screenInterface;
        full = std::exchange(redrawAll, false);
    }
    ColorScreenPages pages(m_snapshot, m_family, *this, display);
    {
        std::lock_guard<std::mutex> fonts(fontMutex());
        pages.drawPage(mode);
    }
    {
        const auto data = lockScreenData();
        m_snapshot.returnListWindows(*this);
        // Only the top rows return, so a cursor moved during the drawing is kept.
        listOfCollection(1)->top = m_family.padPageList.top;
        listOfCollection(2)->top = m_family.ioPageList.top;
        listOfCollection(3)->top = m_family.jogPageList.top;
    }
    pages.sendChanges(full);
}

} // namespace BrakkaStudio

} // namespace OV::QHL2
