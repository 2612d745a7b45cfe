// The screen update threads of the D2, S5 and S8: the cells of the template screen, the composition and send step,
// and the display settings with their editing on the settings screen.

#include "dj/DirixUpdateThreads.h"

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Palette.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/UIA/PictureCombiner.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV::QHL2::Spindra {

namespace {

// Kind bits added to a control number to form its id, so that equal numbers of different kinds
// stay apart: button 4 is 0x10000004, knob 4 is 0x20000004.
constexpr uint32_t kButton = 0x10000000u;
constexpr uint32_t kKnob = 0x20000000u;
constexpr uint32_t kEncoder = 0x40000000u;

// Key of the brightness in both directions: stepBrightness and applySettings report a percent
// under it, and onDeviceValueU takes one in.
constexpr uint32_t kBrightnessKey = makeFourCC('D', 'i', 's', 'B');
// One gain index g selects kGainKeys[g], kGainParameters[g] and the gains[g] of the settings, so
// the three orders must stay the same. Indices 0-2 belong to screen 0 and 3-5 to screen 1.
constexpr uint32_t kGainKeys[DirixDisplaySettings::kGains] = {
    makeFourCC('D', 'C', 'R', '0'), makeFourCC('D', 'C', 'G', '0'), makeFourCC('D', 'C', 'B', '0'),
    makeFourCC('D', 'C', 'R', '1'), makeFourCC('D', 'C', 'G', '1'), makeFourCC('D', 'C', 'B', '1')};
// The screen parameters of the gains: 64 + c for screen 0, 128 + c for screen 1.
constexpr uint32_t kGainParameters[DirixDisplaySettings::kGains] = {64, 65, 66, 128, 129, 130};

constexpr float kDefaultBrightness = 0.8f;
constexpr float kDefaultGain = 1.0f;
constexpr uint32_t kGrey = 0xFF151515u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Touch levels are 0, 1 and 2 and are kept in the settings as 0, 0.5 and 1.0.
constexpr uint32_t kMaxTouchLevel = 2;

// A value 0-1 as percent: x 100, rounded to nearest with ties to even, limited.
int32_t percentOf(float value, int32_t low) {
    // 0.125 gives 12.5 and so 12. The caller's low bound is 0 where two values are compared and 1
    // where a brightness is sent, which keeps a sent brightness at 1 percent or more.
    return std::clamp(static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * 100.0)), low, 100);
}

uint32_t levelOf(float sensitivity) {
    // Inverse of the level x 0.5 that the settings store: 0.5 gives level 1. A value between the
    // steps is rounded, ties to even, so 0.25 gives level 0.
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(std::nearbyint(sensitivity * 2.0)), 0, 2));
}

// Background of a lower-row cell by the colour index of its first LED child.
uint32_t backgroundOfColour(int32_t index) {
    static constexpr uint32_t kBackgrounds[16] = {
        0xff100000, 0xff100800, 0xff100800, 0xff101000, 0xff101000, 0xff081000, 0xff081008, 0xff001008,
        0xff000810, 0xff000810, 0xff000010, 0xff080010, 0xff080010, 0xff100010, 0xff100008, 0xff100008};
    // An index outside the table gives 0, also when the palette itself is longer than these 16
    // entries.
    return index >= 0 && index < 16 ? kBackgrounds[index] : 0u;
}

} // namespace

// What differs between the three models.
struct DirixUpdateThread::Layout {
    // Cells in use in each row, at most 16. Loops over the ids must stop here, because the rest of
    // the id arrays is 0.
    size_t rowCells;
    std::array<uint32_t, 16> upper;
    std::array<uint32_t, 16> lower;
    // At most 8, the size of the two id arrays below.
    size_t valueCells;                     // per group: model value cells and base value cells (S5: encoder cells)
    std::array<uint32_t, 8> modelValueIds; // D2, S8
    std::array<uint32_t, 8> baseValueIds;  // D2, S8; S5: the encoder cells' ids
    const Interfaces::Palette* palette;
    uint32_t resetUndoButton;
    uint32_t selectionWheel;
    // With 0, handleScreenEncoder refuses every encoder; the S5 edits through stepSettingsColumn
    // and stepSettingsValue instead.
    uint32_t encoderCount; // settings encoders handled (S5: none)
    // 3 for one screen, 6 for two. Gains from this index on are neither read from the screen nor
    // applied.
    size_t gainCount;
    size_t touchItems;
    // The first id is the one read from the device and reported to the listener; a new level is
    // written to both ids that are not 0.
    std::array<std::array<uint32_t, 2>, 4> touchIds; // left (or only) and right id; 0 none
};

namespace {

// The array of five chars (four and the terminator) makes a literal of another length fail to
// compile.
constexpr uint32_t fourCC(const char (&text)[5]) {
    return makeFourCC(text[0], text[1], text[2], text[3]);
}

// Turns button numbers into full ids by position. Entries from N on stay 0, so a layout built from
// N numbers needs a rowCells of no more than N.
template <size_t N> constexpr std::array<uint32_t, 16> buttons(const uint32_t (&numbers)[N]) {
    std::array<uint32_t, 16> ids{};
    for (size_t i = 0; i < N; ++i)
        ids[i] = kButton + numbers[i];
    return ids;
}

// The position in these lists is the cell index. Where there are 16 entries, the first eight are
// the cells of screen 0 and the other eight those of screen 1, which screenDataChanged relies on.
constexpr uint32_t kD2Upper[] = {0x07, 0x0a, 0x09, 0x08, 0x14, 0x13, 0x12, 0x11};
constexpr uint32_t kD2Lower[] = {0x2b, 0x28, 0x20, 0x21, 0x2d, 0x2e, 0x2f, 0x29};
constexpr uint32_t kS5Upper[] = {0x12, 0x15, 0x13, 0x14, 0x36, 0x31, 0x37, 0x30,
                                 0x50, 0x51, 0x52, 0x53, 0x68, 0x6f, 0x67, 0x60};
constexpr uint32_t kS5Lower[] = {0x34, 0x33, 0x35, 0x32, 0x2e, 0x29, 0x2f, 0x28,
                                 0x63, 0x65, 0x61, 0x6c, 0x64, 0x62, 0x66, 0x6b};
constexpr uint32_t kS8Upper[] = {0x07, 0x0a, 0x09, 0x08, 0x14, 0x13, 0x12, 0x11,
                                 0x47, 0x4a, 0x49, 0x48, 0x54, 0x53, 0x52, 0x51};
constexpr uint32_t kS8Lower[] = {0x23, 0x20, 0x18, 0x19, 0x25, 0x26, 0x27, 0x21,
                                 0x63, 0x60, 0x58, 0x59, 0x65, 0x66, 0x67, 0x61};

using Layout = DirixUpdateThread::Layout;

// The initialisers follow the field order of Layout by position, so a field added or moved there
// has to be added or moved in each of the three layouts.
const Layout kD2Layout{
    8,
    buttons(kD2Upper),
    buttons(kD2Lower),
    4,
    {kKnob + 4, kKnob + 5, kKnob + 6, kKnob + 7},
    {kKnob + 0, kKnob + 1, kKnob + 2, kKnob + 3},
    &Interfaces::Palettes::C,
    3,
    1,
    4,
    3,
    4,
    {{{fourCC("NT0t"), 0}, {fourCC("ET0t"), 0}, {fourCC("PT0t"), 0}, {fourCC("FT0t"), 0}}},
};

// The model value ids stay empty because the S5 has encoder cells in place of faders and knobs;
// their ids stand in the base value list.
const Layout kS5Layout{
    16,
    buttons(kS5Upper),
    buttons(kS5Lower),
    4,
    {},
    {kEncoder + 0, kEncoder + 1, kEncoder + 2, kEncoder + 3},
    &Interfaces::Palettes::S5,
    25,
    0,
    0,
    6,
    2,
    {{{fourCC("NT0l"), fourCC("NT0r")}, {fourCC("PT0l"), fourCC("PT0r")}, {0, 0}, {0, 0}}},
};

// Knobs 8-15 feed the fader cells and knobs 0-7 the knob cells, eight of each over the two
// screens.
const Layout kS8Layout{
    16,
    buttons(kS8Upper),
    buttons(kS8Lower),
    8,
    {kKnob + 8, kKnob + 9, kKnob + 10, kKnob + 11, kKnob + 12, kKnob + 13, kKnob + 14, kKnob + 15},
    {kKnob + 0, kKnob + 1, kKnob + 2, kKnob + 3, kKnob + 4, kKnob + 5, kKnob + 6, kKnob + 7},
    &Interfaces::Palettes::C,
    3,
    1,
    8,
    6,
    4,
    {{{fourCC("NT0l"), fourCC("NT0r")},
      {fourCC("ET0l"), fourCC("ET0r")},
      {fourCC("PT0l"), fourCC("PT0r")},
      {fourCC("FT0l"), fourCC("FT0r")}}},
};

// The layouts have static storage, so the returned reference stays valid while the program runs.
// Every value other than D2 and S5 gets the S8 layout.
const Layout& layoutFor(DirixModel model) {
    switch (model) {
    case DirixModel::D2:
        return kD2Layout;
    case DirixModel::S5:
        return kS5Layout;
    default:
        return kS8Layout;
    }
}

// The current pages of the first collection of the two deck sections, where the cells' assignments come from.
std::array<const AssignmentMap*, 2> currentDeckPages(const ControllerMap& map) {
    // The pointers serve as identities: refreshShownValues compares them with those of the last
    // fill to notice a page switch.
    return {map.getCurrentPage(0, 0), map.getCurrentPage(0, 2)};
}

// A cell's lit state: the assignment's when it exists and is enabled, else 0.
uint32_t litState(const Assignment* a) {
    return a != nullptr && a->enabled && a->isLit() ? 1u : 0u;
}

} // namespace

// --- construction and running ---

DirixUpdateThread::DirixUpdateThread(DirixModel model, ControllerBase* proxy)
    : MapHandlerUpdateThread(nullptr, nullptr, nullptr), m_model(model), m_layout(layoutFor(model)) {
    // Builds the reverse index from control id to cell, so that a moved control can be turned into
    // its cells without a walk over the layout.
    const auto add = [this](uint32_t controlId, CellKind kind, size_t index) {
        m_cellsByControl.push_back(CellOfControl{controlId, kind, static_cast<uint8_t>(index)});
    };
    for (size_t i = 0; i < m_layout.rowCells; ++i) {
        add(m_layout.upper[i], CellKind::Upper, i);
        add(m_layout.lower[i], CellKind::Lower, i);
    }
    for (size_t i = 0; i < m_layout.valueCells; ++i) {
        if (m_model == DirixModel::S5) {
            add(m_layout.baseValueIds[i], CellKind::Encoder, i);
            continue;
        }
        add(m_layout.modelValueIds[i], CellKind::Fader, i);
        add(m_layout.baseValueIds[i], CellKind::Knob, i);
    }
    // forEachCellOf searches this list by bisection, which needs it sorted; in another order,
    // cells would be missed.
    std::stable_sort(m_cellsByControl.begin(), m_cellsByControl.end());
    m_device.store(proxy);
    // The base is called directly and not setDevice, so nothing is read from the device during
    // construction; onThreadStart reads the settings.
    ControllerUpdateThread::setController(proxy);
    m_screen = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    // Lock-free copy of whether m_screen is set, for the quick checks in refreshValues,
    // refreshValuesOf and handleRequest. It has to be stored wherever m_screen changes.
    m_hasScreen.store(m_screen != nullptr);
    // A change in the touch groups has no other path to the worker, so it asks for a new
    // composition itself. The callback holds this, which is why the destructor clears the groups.
    m_touchGroups.setChangeCallback([this] {
        requestUpdate(0);
        wake();
    });
}

// Stops the thread before the touch groups are cleared. When ModelUpdateThread has already stopped
// it, the second commit finds m_settingsChanged false and sends nothing.
DirixUpdateThread::~DirixUpdateThread() {
    setRunning(false);
    m_touchGroups.clear();
}

void DirixUpdateThread::setRunning(bool run) {
    if (run) {
        // Only a start from standstill empties the cells; a repeated call with true while the
        // thread runs leaves the shown values alone.
        if (!isRunning()) {
            const auto data = lockScreenData();
            for (size_t i = 0; i < DirixScreenCells::kRowCells; ++i) {
                m_cells.upper[i] = ButtonValueRecord{};
                m_cells.lower[i] = ButtonValueRecord{};
            }
            m_cells.faders.fill(KnobValueRecord{});
            m_cells.knobs.fill(KnobValueRecord{});
            m_cells.encoders.fill(ButtonValueRecord{});
            knobValues.fill(KnobValueRecord{});
            // Without a source template refreshShownValues refuses to update in place, so the
            // emptied cells wait for drawList to fill in names and colours as well as values.
            valuesFilledFrom = nullptr;
            // Edits made before this start no longer count as uncommitted.
            m_settingsChanged = false;
        }
        MapHandlerUpdateThread::setRunning(true);
        return;
    }
    // Edits still open are committed while the thread is up. The undo point stays where it was, as
    // stopping is not the same as leaving the settings screen.
    commitSettings(false);
    MapHandlerUpdateThread::setRunning(false);
}

void DirixUpdateThread::setController(ControllerBase* proxy) {
    setDevice(proxy);
}

// Swaps the device and its screen. The device pointer is atomic and the screen pointer is guarded
// by the screen-data lock, so the worker picks up the new screen with its next composition.
void DirixUpdateThread::setDevice(ControllerBase* proxy) {
    m_device.store(proxy);
    ControllerUpdateThread::setController(proxy);
    Interfaces::LCDDisplay* screen = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    {
        const auto data = lockScreenData();
        if (screen != m_screen) {
            // A screen that was not sent the pictures gets whole screens first, drawn from cells filled anew: moved
            // values did not reach the cells while there was no screen.
            redrawAll = true;
            forgetFilledTemplate();
        }
        m_screen = screen;
        m_hasScreen.store(screen != nullptr);
    }
    // Called after the lock is released, because onStateChanged queries the screen and the device
    // and takes the lock itself for short spans.
    if (screen != nullptr)
        onStateChanged(false);
}

void DirixUpdateThread::onThreadStart() {
    // The base reads the versions through a client proxy and ends with the settings; any other device reads only
    // the settings.
    MapHandlerUpdateThread::onThreadStart();
    if (controller() == nullptr)
        onStateChanged(false);
    const auto data = lockScreenData();
    // Taken after the settings were read above, so that Undo leads back to the values found at
    // thread start until a commit or a Reset moves the undo point.
    m_saved = m_settings;
}

// --- the cells of the template screen ---

void DirixUpdateThread::onControlEvent(const ControllerMap* map, uint32_t controlId) {
    MapHandlerUpdateThread::onControlEvent(map, controlId);
}

// The complete fill: names, flags, colours and values of every cell from one template. The
// overload with a mode and refreshValuesOf later move only the values on top of what this left.
void DirixUpdateThread::refreshValues(const ControllerMap* map) {
    if (map == nullptr)
        return;
    const auto data = lockScreenData();
    // Remembers template and deck pages as the source of the names now in the cells. A later
    // update in place is allowed only while both still match.
    valuesFilledFrom = map;
    m_filledPages = currentDeckPages(*map);
    for (size_t i = 0; i < m_layout.rowCells; ++i) {
        const Assignment* upper = map->findAssignmentByControlId(m_layout.upper[i]);
        m_cells.upper[i].setFromAssignment(upper);
        // Replaces the number that setFromAssignment left with 0 or 1, since copyIntoScreenModel
        // passes this field on as the lit state.
        if (upper != nullptr)
            m_cells.upper[i].value = static_cast<int32_t>(litState(upper));

        const Assignment* lower = map->findAssignmentByControlId(m_layout.lower[i]);
        ButtonValueRecord& cell = m_cells.lower[i];
        cell.setFromAssignment(lower);
        // An unassigned or disabled lower cell becomes grey on grey and skips the lit state and
        // the LED lookup, which need a valid, enabled assignment.
        if (lower == nullptr || !lower->enabled) {
            m_cells.ledColours[i] = kGrey;
            m_cells.backgrounds[i] = kGrey;
            continue;
        }
        cell.value = static_cast<int32_t>(litState(lower));
        // Only the first LED child decides the colours; further children are not looked at.
        const Assignment* child = lower->ledChildren.empty() ? nullptr : lower->ledChildren.front();
        // Without an LED child, or with colour mode 2 or 3, the palette index is not used and the
        // cell is white on grey.
        if (child == nullptr || child->led.colorMode == 2 || child->led.colorMode == 3) {
            m_cells.ledColours[i] = kWhite;
            m_cells.backgrounds[i] = kGrey;
            continue;
        }
        const int32_t colour = child->led.colorOnIndex;
        const bool inPalette = colour >= 0 && static_cast<size_t>(colour) < m_layout.palette->size();
        // The two lookups have separate limits. Index 5 gives entry 5 of the palette and
        // background 0xff081000; an index beyond the palette gives 0 here, and one beyond 15 gives
        // background 0.
        m_cells.ledColours[i] = inPalette ? (*m_layout.palette)[static_cast<size_t>(colour)].fullScale : 0u;
        m_cells.backgrounds[i] = backgroundOfColour(colour);
    }
    for (size_t i = 0; i < m_layout.valueCells; ++i) {
        if (m_model == DirixModel::S5) {
            const Assignment* a = map->findAssignmentByControlId(m_layout.baseValueIds[i]);
            m_cells.encoders[i].setFromAssignment(a);
            // A disabled control keeps its name but shows level 0. writeCellValues follows the
            // same rule, so both ways of refreshing agree.
            if (a != nullptr && !a->enabled)
                m_cells.encoders[i].level = 0.0f;
            continue;
        }
        const Assignment* fader = map->findAssignmentByControlId(m_layout.modelValueIds[i]);
        m_cells.faders[i].setFromAssignment(fader);
        if (fader != nullptr && !fader->enabled)
            m_cells.faders[i].level = 0.0f;
        const Assignment* knob = map->findAssignmentByControlId(m_layout.baseValueIds[i]);
        // Knob values go into knobValues and not into m_cells.knobs; copyIntoScreenModel reads
        // them there and cells() merges them into its copy.
        knobValues[i].setFromAssignment(knob);
        if (knob != nullptr && !knob->enabled)
            knobValues[i].level = 0.0f;
    }
    // The choice between Reset and Undo is stored in the template, so a new fill takes it over
    // from there.
    m_cells.undoSelected = map->getIntProperty(PropertyKey::ResetUndoSelection, 0) != 0;
}

// Moves the values of every cell in place. True means there is nothing more to do for the cells;
// false means they were not updated because the mode, the template or a deck page differs from the
// last fill.
bool DirixUpdateThread::refreshValues(const ControllerMap* map, uint32_t, uint32_t mode) {
    if (map != nullptr && mode == kTemplateScreen && !m_hasScreen.load())
        return true; // nothing shows the cells
    return refreshShownValues(map, mode, [&] {
        for (const CellOfControl& cell : m_cellsByControl)
            refreshCellValues(*map, cell);
    });
}

// Calls visit for each cell of the given controls. A control without a cell gives an empty range,
// and a control listed twice is visited twice.
template <class Visit> void DirixUpdateThread::forEachCellOf(std::span<const uint32_t> controls, Visit visit) const {
    for (const uint32_t controlId : controls) {
        // Kind and index of the search key are fillers; the search is for the control id.
        const auto cells = std::equal_range(m_cellsByControl.begin(), m_cellsByControl.end(),
                                            CellOfControl{controlId, CellKind::Upper, 0});
        for (auto cell = cells.first; cell != cells.second; ++cell)
            visit(*cell);
    }
}

// Like refreshValues for a mode, but limited to the cells of the controls that moved. The return
// value has the same meaning.
bool DirixUpdateThread::refreshValuesOf(const ControllerMap* map, uint32_t mode, std::span<const uint32_t> controls) {
    if (map == nullptr || mode != kTemplateScreen)
        return false;
    if (!m_hasScreen.load())
        return true; // nothing shows the cells
    // The cells' assignments and lit states are found before the lock (the worker takes it to copy the cells), so
    // that the lock covers the writes only. More cells than the list holds are refreshed as before, under the lock.
    std::array<CellUpdate, kCellUpdates> updates;
    size_t count = 0;
    bool listed = true;
    forEachCellOf(controls, [&](const CellOfControl& cell) {
        // Once the list is full the flag stays false, which also ends the lookups; the entries
        // collected so far are then not used.
        listed = listed && count < updates.size();
        // Cells without an assignment are left out and keep their contents. The stored cell
        // pointers refer to m_cellsByControl, which is filled in the constructor and must not grow
        // while they are in use.
        if (const Assignment* a = listed ? map->findAssignmentByControlId(cell.controlId) : nullptr)
            updates[count++] = CellUpdate{&cell, a, cellLitState(cell.kind, a)};
    });
    return refreshShownValues(map, mode, [&] {
        // Visits the controls again from the start, so the cells that did fit in the list are
        // covered too.
        if (!listed) {
            forEachCellOf(controls, [&](const CellOfControl& cell) { refreshCellValues(*map, cell); });
            return;
        }
        for (size_t i = 0; i < count; ++i)
            writeCellValues(*updates[i].cell, *updates[i].assignment, updates[i].lit);
    });
}

// The common gate of both in-place updates: it checks that the cells still belong to this
// template, then runs refresh under the lock and asks for a composition. On false, refresh was not
// called and the cells are unchanged.
template <class Refresh>
bool DirixUpdateThread::refreshShownValues(const ControllerMap* map, uint32_t mode, Refresh refresh) {
    if (map == nullptr || mode != kTemplateScreen)
        return false;
    // What the template alone decides is read before the lock, which the worker takes to copy the cells.
    const std::array<const AssignmentMap*, 2> pages = currentDeckPages(*map);
    const bool undoSelected = map->getIntProperty(PropertyKey::ResetUndoSelection, 0) != 0;
    const auto data = lockScreenData();
    // A deck page switched without a change report (the handler does so without the focus) needs the names too.
    if (screenMode != mode || valuesFilledFrom != map || m_filledPages != pages)
        return false;
    refresh();
    // Values and selection change under the same lock, so one composition cannot show the new
    // state of one with the old state of the other.
    m_cells.undoSelected = undoSelected;
    requestUpdate(0);
    return true;
}

// Needs the screen-data lock held by the caller. A control that has lost its assignment keeps its
// old values until the next complete fill.
void DirixUpdateThread::refreshCellValues(const ControllerMap& map, const CellOfControl& cell) {
    if (const Assignment* a = map.findAssignmentByControlId(cell.controlId))
        writeCellValues(cell, *a, cellLitState(cell.kind, a));
}

// Faders, knobs and encoders have no lit state; the 0 they get is ignored by writeCellValues.
uint32_t DirixUpdateThread::cellLitState(CellKind kind, const Assignment* assignment) {
    return kind == CellKind::Upper || kind == CellKind::Lower ? litState(assignment) : 0u;
}

// The caller holds the screen-data lock. The lit state comes in as a parameter so that it can be
// worked out before the lock is taken.
void DirixUpdateThread::writeCellValues(const CellOfControl& cell, const Assignment& assignment, uint32_t lit) {
    // Only what values move: lit states and levels. Names, flags of settings and colours stay as the last fill left
    // them.
    const Assignment* a = &assignment;
    // Generic, because fader and knob records differ in type from encoder records while both have
    // a level and setValuesFromAssignment.
    const auto level = [a](auto& record) {
        record.setValuesFromAssignment(*a);
        if (!a->enabled)
            record.level = 0.0f;
    };
    switch (cell.kind) {
    case CellKind::Upper:
        m_cells.upper[cell.index].setValuesFromAssignment(*a);
        // Must follow setValuesFromAssignment, so that the lit state is what remains in the field.
        m_cells.upper[cell.index].value = static_cast<int32_t>(lit);
        break;
    case CellKind::Lower:
        m_cells.lower[cell.index].setValuesFromAssignment(*a);
        // A disabled lower cell keeps the number set just above, as refreshValues also skips the
        // lit state for it.
        if (a->enabled)
            m_cells.lower[cell.index].value = static_cast<int32_t>(lit);
        break;
    case CellKind::Fader:
        level(m_cells.faders[cell.index]);
        break;
    case CellKind::Knob:
        level(knobValues[cell.index]);
        break;
    case CellKind::Encoder:
        level(m_cells.encoders[cell.index]);
        break;
    }
}

// Fills the cells for the template at index and sets its number, name and neighbours. An index
// past the end, an empty slot or a list of another kind changes nothing.
void DirixUpdateThread::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    if (listKind != kTemplateScreen || index >= templates.size() || templates[index] == nullptr)
        return;
    const ControllerMap& map = *templates[index];
    // Held until the end, so the worker cannot copy new cells together with the old name.
    // refreshValues takes the same lock again inside, so the lock has to be re-entrant.
    const auto data = lockScreenData();
    refreshValues(&map);
    // Counts from one with at least two digits: index 0 gives "01", index 99 gives "100". The cap
    // bounds the length of the text and keeps the value within int.
    formatScreenText(m_cells.templateNumber, "%02d", static_cast<int>(std::min<size_t>(index + 1, 999999)));
    setScreenText(m_cells.templateName,
                  map.templateName().empty() ? std::string_view("<unnamed>") : std::string_view(map.templateName()));
    templateNumberText = m_cells.templateNumber;
    templateNameText = m_cells.templateName;
    // With three templates, index 0 has only a next one, index 1 has both and index 2 has only a
    // previous one.
    m_cells.hasPrevious = index != 0;
    m_cells.hasNext = index + 1 < templates.size();
}

// --- composing and sending ---

void DirixUpdateThread::copyIntoScreenModel(uint32_t mode) {
    // Copies the shared cells and settings into the worker's own model, so that drawing can go on
    // without the screen-data lock. The caller holds that lock during the copy.
    DirixScreenModel& out = m_screenModel;
    out.screenType = mode;
    out.pageName = m_cells.templateName;
    for (size_t i = 0; i < DirixScreenCells::kRowCells; ++i) {
        // The model has 16 entries per row for every device. On a D2, entries 8-15 get flags 0 and
        // so do not count as shown.
        const bool inRow = i < m_layout.rowCells;
        const ButtonValueRecord& upper = m_cells.upper[i];
        const ButtonValueRecord& lower = m_cells.lower[i];
        out.buttons[i].label = upper.text;
        out.buttons[i].flags = inRow ? static_cast<uint32_t>(upper.flags) & DirixScreenModel::kFlagShown : 0;
        out.buttons[i].lit = static_cast<uint32_t>(upper.value);
        out.pads[i].label = lower.text;
        out.pads[i].flags = inRow ? static_cast<uint32_t>(lower.flags) & DirixScreenModel::kFlagShown : 0;
        out.pads[i].lit = static_cast<uint32_t>(lower.value);
        out.padColours[i] = m_cells.ledColours[i];
        // One array holds two sets: LED colours at 0-15 and backgrounds at 16-31. Cell 3 uses
        // entries 3 and 19.
        out.padColours[i + 16] = m_cells.backgrounds[i];
    }
    for (size_t i = 0; i < DirixScreenCells::kValueCells; ++i) {
        out.faders[i].label = m_cells.faders[i].text;
        out.faders[i].value = m_cells.faders[i].level;
        // The S5 shows its encoders through the knob entries. Entries past the last encoder are
        // blanked, so nothing is read beyond the encoder array.
        if (m_model == DirixModel::S5) {
            const bool encoder = i < m_cells.encoders.size();
            out.knobs[i].label = encoder ? m_cells.encoders[i].text : ScreenText{};
            out.knobs[i].flags = 0;
            out.knobs[i].value = encoder ? m_cells.encoders[i].level : 0.0f;
            continue;
        }
        out.knobs[i].label = knobValues[i].text;
        out.knobs[i].flags = static_cast<uint32_t>(knobValues[i].flags) & DirixScreenModel::kFlagBipolar;
        out.knobs[i].value = knobValues[i].level;
    }
    // Gains are split by screen, three each: 0-2 for screen 0, 3-5 for screen 1.
    out.colours[0] = {m_settings.gains[0], m_settings.gains[1], m_settings.gains[2]};
    out.colours[1] = {m_settings.gains[3], m_settings.gains[4], m_settings.gains[5]};
    out.brightness = m_settings.brightness;
    out.touchSensitivities = m_settings.touch;

    // These states live in the drawer and not in the model, so screenDataChanged compares them
    // with m_drawnFlags separately.
    DirixScreen& screens = drawer();
    screens.previousPageExists = m_cells.hasPrevious;
    screens.nextPageExists = m_cells.hasNext;
    screens.undoAvailable = m_cells.undoSelected;
    screens.settingsShowsTouch = false;
    screens.selectedColorColumn = m_selectedColumn;
}

namespace {

bool sameEntry(const DirixScreenModel::Entry& a, const DirixScreenModel::Entry& b) {
    return a.flags == b.flags && a.lit == b.lit && screenText(a.label) == screenText(b.label);
}

} // namespace

// Tells whether screen s would look different from its last drawing. On false, drawScreen neither
// draws nor sends that screen, so everything newly drawn from the model or the drawer has to be
// compared here.
bool DirixUpdateThread::screenDataChanged(size_t s) {
    const DirixScreen& screens = drawer();
    const DirixScreenModel& now = m_screenModel;
    const DirixScreenModel& then = m_drawnModel;
    const DrawnFlags& flags = m_drawnFlags[s];
    // The touch settings ask the touch groups while drawing: never taken as unchanged.
    if (!m_drawnValid || screens.settingsShowsTouch || flags.touch)
        return true;
    // Values shared by both screens; a difference redraws each of them. The selected column is the
    // exception and is compared for screen s alone.
    if (now.screenType != then.screenType || screenText(now.pageName) != screenText(then.pageName) ||
        now.brightness != then.brightness || now.colours != then.colours ||
        now.touchSensitivities != then.touchSensitivities || screens.previousPageExists != flags.previous ||
        screens.nextPageExists != flags.next || screens.undoAvailable != flags.undo ||
        screens.selectedColorColumn[s] != flags.column)
        return true;
    // Screen 1 covers cells 8-15, so a change in cell 9 leaves screen 0 alone.
    for (size_t i = 8 * s; i < 8 * s + 8; ++i)
        if (!sameEntry(now.buttons[i], then.buttons[i]) || !sameEntry(now.pads[i], then.pads[i]) ||
            now.padColours[i] != then.padColours[i] || now.padColours[i + 16] != then.padColours[i + 16])
            return true;
    // Faders and knobs are few: any change redraws every screen.
    for (size_t i = 0; i < DirixScreenCells::kValueCells; ++i)
        if (now.faders[i].value != then.faders[i].value || now.knobs[i].value != then.knobs[i].value ||
            now.knobs[i].flags != then.knobs[i].flags ||
            screenText(now.faders[i].label) != screenText(then.faders[i].label) ||
            screenText(now.knobs[i].label) != screenText(then.knobs[i].label))
            return true;
    return false;
}

// Makes the current model the reference for the next comparison. It must run after
// screenDataChanged has been asked for each screen, or the changes of this composition would be
// compared with themselves.
void DirixUpdateThread::keepDrawnState() {
    const DirixScreen& screens = drawer();
    m_drawnModel = m_screenModel;
    for (size_t s = 0; s < m_drawnFlags.size(); ++s)
        m_drawnFlags[s] = DrawnFlags{screens.previousPageExists, screens.nextPageExists, screens.undoAvailable,
                                     screens.settingsShowsTouch, screens.selectedColorColumn[s]};
    // Until the first composition is kept here, screenDataChanged answers true.
    m_drawnValid = true;
}

void DirixUpdateThread::handleRequest(uint32_t mask) {
    // Pictures that no screen takes are not composed, save for a screenshot; a whole-screen send stays pending for a
    // screen that comes later.
    if (!m_screenshotRequested.load() && !m_hasScreen.load()) {
        // The check above reads an atomic without the lock; this second look settles it, since
        // setDevice may have set a screen in between.
        const auto data = lockScreenData(); // the screen may have come meanwhile
        if (m_screen == nullptr) {
            // This request is dropped here, so the next composition has to be a complete one to
            // make up for it.
            redrawAll = true;
            return;
        }
    }
    MapHandlerUpdateThread::handleRequest(mask);
}

// One composition: copy the state, draw the changed screens, remember what was drawn, send, and
// save a requested screenshot.
void DirixUpdateThread::drawScreen(uint32_t mode) {
    if (mode != kTemplateScreen && mode != kSettingsScreen)
        return; // nothing drawn; a pending whole-screen send stays pending
    DirixScreen& screens = drawer();
    // Held to the end, so the pictures and their last-sent copies stay consistent for whoever else
    // takes this mutex. The screen-data lock is taken inside it, for short spans only.
    std::lock_guard frame(screens.frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        copyIntoScreenModel(mode);
        // Read and cleared under the lock. A request for whole screens that arrives during drawing
        // sets the flag again and is served by the next composition.
        full = redrawAll;
        redrawAll = false;
        display = m_screen;
    }
    std::array<bool, 2> drawn{};
    {
        // The fonts are locked for the drawing only; sending to the display goes on without them.
        std::lock_guard<std::mutex> fonts(screens.fontMutex());
        for (size_t s = 0; s < screens.screenCount(); ++s) {
            drawn[s] = full || screenDataChanged(s);
            if (drawn[s])
                screens.drawPage(s);
        }
    }
    // Kept even when the send below fails. The comparison would then find nothing changed, and
    // redrawAll is what brings the screen up to date.
    keepDrawnState();
    if (!sendScreens(display, full, drawn)) {
        // Not shown as drawn: the next composition sends whole screens again.
        const auto data = lockScreenData();
        redrawAll = true;
    }
    // Tests and clears the request in one step, so a request made while the file is saved leads to
    // another screenshot.
    if (m_screenshotRequested.exchange(false))
        saveScreenshot();
    m_compositions.fetch_add(1);
}

// Returns true only if every needed transfer succeeded; without a display it is false, which
// leaves whole screens pending. An unchanged screen counts as sent.
bool DirixUpdateThread::sendScreens(Interfaces::LCDDisplay* display, bool full, const std::array<bool, 2>& drawn) {
    if (display == nullptr)
        return false;
    DirixScreen& screens = drawer();
    bool allSent = true;
    for (size_t s = 0; s < screens.screenCount(); ++s) {
        UIA::Picture& current = screens.screen(s);
        UIA::Picture& previous = screens.lastSent(s);
        const auto screen = static_cast<uint32_t>(s);
        // A whole screen goes out with no rectangle and no previous picture. The last-sent copy is
        // renewed only on success, so that it keeps matching what the display took.
        if (full) {
            if (display->sendPictureChanges(screen, current, nullptr, nullptr))
                UIA::copyPicture(previous, 0, 0, current, 0);
            else
                allSent = false;
            continue;
        }
        Rect changed;
        // A redrawn screen may still have the same pixels, and then nothing is transferred.
        // Otherwise changed receives the bounds of the difference.
        if (!drawn[s] || !differenceBounds(previous, current, changed))
            continue;
        // Only the changed rectangle is copied back, as the rest of the two pictures is equal
        // already. After a failure the old copy stays and the difference remains.
        if (display->sendPictureChanges(screen, current, &changed, &previous))
            UIA::copyPictureRect(previous, changed.x0, changed.y0, changed.width(), changed.height(), current,
                                 changed.x0, changed.y0);
        else
            allSent = false;
    }
    return allSent;
}

void DirixUpdateThread::requestScreenshot() {
    // Set before the wake, so the woken worker finds the request and handleRequest composes even
    // without a screen.
    m_screenshotRequested.store(true);
    requestUpdate(0);
    wake();
}

void DirixUpdateThread::saveScreenshot() {
    DirixScreen& screens = drawer();
    UIA::Picture picture;
    const auto count = static_cast<int32_t>(screens.screenCount());
    // The screens are put side by side: with two, the picture is twice kWidth wide and screen 1
    // starts at x = kWidth. If the picture cannot be sized, nothing is saved and the request is
    // used up.
    if (!picture.setSize(DirixScreen::kWidth * count, DirixScreen::kHeight))
        return;
    for (int32_t s = 0; s < count; ++s)
        UIA::copyPicture(picture, DirixScreen::kWidth * s, 0, screens.screen(static_cast<size_t>(s)), 0);
    Display::DataDefs::saveScreenshot(picture, false);
}

// --- display settings ---

void DirixUpdateThread::onStateChanged(bool redraw) {
    // Reads brightness, gains and touch levels anew, stores them and then lets the base go on. The
    // screen pointer is fetched under the lock first, since setDevice can replace it.
    Interfaces::LCDDisplay* screen = nullptr;
    {
        const auto data = lockScreenData();
        screen = m_screen;
    }
    ControllerBase* device = m_device.load();
    // Read without the lock (the device answers over the service), then stored field by field, so that an edit
    // made meanwhile to another setting stays.
    uint32_t percent = 0;
    const bool brightnessKnown = screen != nullptr && screen->readBrightness(0, percent);
    std::array<float, DirixDisplaySettings::kGains> gains{};
    std::array<bool, DirixDisplaySettings::kGains> gainKnown{};
    // A gain that cannot be read, or that is not a finite number, counts as unknown. Its old value
    // stays in the settings but is no longer marked as known.
    for (size_t g = 0; g < m_layout.gainCount && screen != nullptr; ++g)
        gainKnown[g] = screen->readContrast(kGainParameters[g], gains[g]) && std::isfinite(gains[g]);
    std::array<uint32_t, DirixDisplaySettings::kTouchItems> levels{};
    std::array<bool, DirixDisplaySettings::kTouchItems> touchKnown{};
    for (size_t item = 0; item < m_layout.touchItems; ++item) {
        levels[item] = 1;
        // Only the first id is asked, and its answer stands for both sides.
        touchKnown[item] = device != nullptr && device->getValueU(m_layout.touchIds[item][0], levels[item]);
    }
    {
        const auto data = lockScreenData();
        m_settings.brightnessKnown = brightnessKnown;
        // 80 percent becomes 0.8 and anything above 100 becomes 1.0. A failed read leaves the
        // number as it was and clears only the known mark.
        if (brightnessKnown)
            m_settings.brightness = static_cast<float>(std::min<uint32_t>(percent, 100)) * 0.01f;
        for (size_t g = 0; g < m_layout.gainCount; ++g) {
            m_settings.gainKnown[g] = gainKnown[g];
            if (gainKnown[g])
                m_settings.gains[g] = std::clamp(gains[g], 0.0f, 1.0f);
        }
        for (size_t item = 0; item < m_layout.touchItems; ++item) {
            m_settings.touchKnown[item] = touchKnown[item];
            if (touchKnown[item])
                m_settings.touch[item] = std::clamp(static_cast<float>(levels[item]) * 0.5f, 0.0f, 1.0f);
        }
    }
    // Runs after the new settings are stored and the lock is released, so a redraw it starts
    // already shows them.
    MapHandlerUpdateThread::onStateChanged(redraw);
}

// Left and right id lead to the same item. Empty slots hold 0 and are skipped, so key 0 matches
// nothing; -1 means the key is not a touch setting.
int32_t DirixUpdateThread::touchItemOf(uint32_t key) const {
    for (size_t item = 0; item < m_layout.touchItems; ++item)
        for (const uint32_t id : m_layout.touchIds[item])
            if (id != 0 && id == key)
                return static_cast<int32_t>(item);
    return -1;
}

// Takes a value reported by the device. A brightness is only stored: it is not sent back, not
// reported to the listener and not marked as an edit. Unknown keys are ignored.
void DirixUpdateThread::onDeviceValueU(uint32_t key, uint32_t value) {
    if (key == kBrightnessKey) {
        {
            const auto data = lockScreenData();
            m_settings.brightness = static_cast<float>(std::min<uint32_t>(value, 100)) * 0.01f;
            m_settings.brightnessKnown = true;
        }
        MapHandlerUpdateThread::onStateChanged(true);
        return;
    }
    const int32_t item = touchItemOf(key);
    if (item < 0)
        return;
    // Levels above 2 are limited first: setTouchLevel stores half the level, and 2 gives the
    // highest value, 1.0.
    setTouchLevel(static_cast<size_t>(item), std::min(value, kMaxTouchLevel));
    MapHandlerUpdateThread::onStateChanged(true);
}

void DirixUpdateThread::setTouchLevel(size_t item, uint32_t level) {
    {
        const auto data = lockScreenData();
        // Ends the round trip: when the device reports back the level just written below, nothing
        // is left to do. A level not yet known is always written.
        if (m_settings.touchKnown[item] && levelOf(m_settings.touch[item]) == level)
            return;
        m_settings.touch[item] = static_cast<float>(level) * 0.5f;
        m_settings.touchKnown[item] = true;
        m_settingsChanged = true;
    }
    const std::array<uint32_t, 2>& ids = m_layout.touchIds[item];
    if (ControllerBase* device = m_device.load()) {
        // Both sides get the same level, outside the lock; the listener below hears of it once,
        // under the first id.
        for (const uint32_t id : ids)
            if (id != 0)
                device->setValueU(id, level);
    }
    if (notifyValueU)
        notifyValueU(ids[0], level);
    requestUpdate(0);
    wake();
}

// Changes one gain and returns whether its whole percent changed. Smaller steps are stored but
// neither sent nor reported.
bool DirixUpdateThread::stepGain(size_t gain, float delta) {
    Interfaces::LCDDisplay* screen = nullptr;
    float value = 0.0f;
    {
        const auto data = lockScreenData();
        const int32_t oldPercent = percentOf(m_settings.gains[gain], 0);
        const bool wasKnown = m_settings.gainKnown[gain];
        value = std::clamp(m_settings.gains[gain] + delta, 0.0f, 1.0f);
        // Stored before the comparison, so that small turns add up: three steps of 0.002 from 0.5
        // reach 0.506, and only the third moves the percent from 50 to 51.
        m_settings.gains[gain] = value;
        // The first step on an unknown gain is always sent, even when the percent stays the same.
        if (wasKnown && percentOf(value, 0) == oldPercent)
            return false;
        m_settings.gainKnown[gain] = true;
        m_settingsChanged = true;
        screen = m_screen;
    }
    if (screen != nullptr)
        screen->setContrast(kGainParameters[gain], value);
    if (notifyValueF)
        notifyValueF(kGainKeys[gain], value);
    requestUpdate(0);
    return true;
}

// Works like stepGain, but the screen and the listener get whole percents and the value does not
// go below 0.01.
bool DirixUpdateThread::stepBrightness(float delta) {
    Interfaces::LCDDisplay* screen = nullptr;
    int32_t percent = 0;
    {
        const auto data = lockScreenData();
        // Compared with a low bound of 0, so a stored brightness of 0 counts as 0 percent and the
        // limit of 1 below registers as a change.
        const int32_t oldPercent = percentOf(m_settings.brightness, 0);
        const bool wasKnown = m_settings.brightnessKnown;
        m_settings.brightness = std::clamp(m_settings.brightness + delta, 0.01f, 1.0f);
        percent = percentOf(m_settings.brightness, 1);
        if (wasKnown && percent == oldPercent)
            return false;
        m_settings.brightnessKnown = true;
        m_settingsChanged = true;
        screen = m_screen;
    }
    if (screen != nullptr)
        screen->setBrightness(0, static_cast<uint32_t>(percent));
    if (notifyValueU)
        notifyValueU(kBrightnessKey, static_cast<uint32_t>(percent));
    requestUpdate(0);
    return true;
}

// True means the turn belongs to the settings screen and is used up, even if it changed nothing.
// The lock is released before the step functions, which call the screen and the listener.
bool DirixUpdateThread::handleScreenEncoder(uint32_t encoder, float delta) {
    {
        const auto data = lockScreenData();
        if (screenMode != kSettingsScreen || encoder >= m_layout.encoderCount)
            return false;
    }
    if (!std::isfinite(delta))
        return true; // a broken turn changes nothing
    // D2: 0-2 the gains, 3 the brightness. S8: 0-2 the gains of screen 0, 4-6 of screen 1, 3 and 7 the brightness.
    const uint32_t column = encoder % 4;
    // The fourth encoder of each group is the brightness. On an S8, encoder 5 is column 1 of the
    // second group and so gain 3 x 1 + 1 = 4.
    if (column == 3)
        stepBrightness(delta);
    else
        stepGain(3 * (encoder / 4) + column, delta);
    return true;
}

// Sets brightness and gains to the target in one go, for Reset and Undo. The touch settings are
// not touched. What to send is decided under the lock, and the sending follows after it.
void DirixUpdateThread::applySettings(const DirixDisplaySettings& target) {
    Interfaces::LCDDisplay* screen = nullptr;
    std::array<bool, DirixDisplaySettings::kGains> sendGain{};
    std::array<float, DirixDisplaySettings::kGains> gains{};
    // -1 means nothing to send; a real value is at least 1.
    int32_t brightnessPercent = -1;
    {
        const auto data = lockScreenData();
        screen = m_screen;
        for (size_t g = 0; g < m_layout.gainCount; ++g) {
            // An undo point may hold gains that were never read; their numbers must not reach the
            // screen.
            if (!target.gainKnown[g])
                continue; // never sent while unknown
            const int32_t oldPercent = percentOf(m_settings.gains[g], 0);
            const bool wasKnown = m_settings.gainKnown[g];
            m_settings.gains[g] = target.gains[g];
            m_settings.gainKnown[g] = true;
            gains[g] = target.gains[g];
            // The exact value is stored in any case, but it goes out only when its whole percent
            // differs or the gain was unknown before.
            sendGain[g] = !wasKnown || percentOf(target.gains[g], 0) != oldPercent;
        }
        if (target.brightnessKnown && (!m_settings.brightnessKnown || target.brightness != m_settings.brightness)) {
            const int32_t oldPercent = percentOf(m_settings.brightness, 0);
            const bool wasKnown = m_settings.brightnessKnown;
            m_settings.brightness = target.brightness;
            m_settings.brightnessKnown = true;
            const int32_t percent = percentOf(target.brightness, 1);
            if (!wasKnown || percent != oldPercent)
                brightnessPercent = percent;
        }
        const bool any = brightnessPercent >= 0 || std::find(sendGain.begin(), sendGain.end(), true) != sendGain.end();
        // With no visible change the settings do not count as edited, so no commit follows and no
        // redraw is asked for.
        if (!any)
            return;
        m_settingsChanged = true;
    }
    for (size_t g = 0; g < m_layout.gainCount; ++g) {
        if (!sendGain[g])
            continue;
        if (screen != nullptr)
            screen->setContrast(kGainParameters[g], gains[g]);
        if (notifyValueF)
            notifyValueF(kGainKeys[g], gains[g]);
    }
    if (brightnessPercent >= 0) {
        if (screen != nullptr)
            screen->setBrightness(0, static_cast<uint32_t>(brightnessPercent));
        if (notifyValueU)
            notifyValueU(kBrightnessKey, static_cast<uint32_t>(brightnessPercent));
    }
    requestUpdate(0);
    wake();
}

// The one button used here runs Reset or Undo on the settings screen, whichever is selected. In
// other modes it is left to its normal function.
uint32_t DirixUpdateThread::handleScreenButton(uint32_t button, bool pressed, int32_t&) {
    if (button != m_layout.resetUndoButton)
        return ScreenActionNone; // every other button, before anything is set up
    DirixDisplaySettings target;
    bool reset = false;
    {
        const auto data = lockScreenData();
        if (screenMode != kSettingsScreen)
            return ScreenActionNone;
        // The release is reported as handled without an action, so that it belongs to the same
        // screen as the press.
        if (!pressed)
            return ScreenActionHandled;
        reset = !m_cells.undoSelected;
        if (reset) {
            target.brightness = kDefaultBrightness;
            target.brightnessKnown = true;
            target.gains.fill(kDefaultGain);
            target.gainKnown.fill(true);
        } else {
            // Copied under the lock; applySettings then works on the copy and takes the lock
            // itself.
            target = m_saved;
        }
    }
    applySettings(target);
    if (reset) {
        // After a Reset the defaults are the undo point of the brightness and the gains.
        const auto data = lockScreenData();
        m_saved.brightness = kDefaultBrightness;
        m_saved.brightnessKnown = true;
        m_saved.gains.fill(kDefaultGain);
        m_saved.gainKnown.fill(true);
    }
    return ScreenActionHandled;
}

// Turning up selects Undo and turning down, or 0 rows, selects Reset. True keeps the turn on the
// settings screen; the S5 template screen asks for a redraw but still returns false.
bool DirixUpdateThread::scrollList(uint32_t wheel, int32_t rows) {
    const auto data = lockScreenData();
    if (wheel != m_layout.selectionWheel)
        return false;
    if (screenMode == kSettingsScreen) {
        const bool undo = rows > 0;
        if (undo != m_cells.undoSelected) {
            m_cells.undoSelected = undo;
            requestUpdate(0);
            wake();
        }
        return true;
    }
    if (m_model == DirixModel::S5 && screenMode == kTemplateScreen) {
        requestUpdate(0);
        wake();
    }
    return false;
}

// Tells the device once that edited settings are final. With moveUndoPoint the known settings also
// become the target of the next Undo.
void DirixUpdateThread::commitSettings(bool moveUndoPoint) {
    {
        const auto data = lockScreenData();
        if (!m_settingsChanged)
            return;
        // Cleared under the lock, so two callers do not commit the same edits, and an edit made
        // after this point counts for the next commit.
        m_settingsChanged = false;
        if (moveUndoPoint) {
            // Only what is known becomes the undo point.
            if (m_settings.brightnessKnown) {
                m_saved.brightness = m_settings.brightness;
                m_saved.brightnessKnown = true;
            }
            for (size_t g = 0; g < DirixDisplaySettings::kGains; ++g)
                if (m_settings.gainKnown[g]) {
                    m_saved.gains[g] = m_settings.gains[g];
                    m_saved.gainKnown[g] = true;
                }
            for (size_t t = 0; t < DirixDisplaySettings::kTouchItems; ++t)
                if (m_settings.touchKnown[t]) {
                    m_saved.touch[t] = m_settings.touch[t];
                    m_saved.touchKnown[t] = true;
                }
        }
    }
    // Sent after the lock is released, as it is a call to the device.
    if (ControllerBase* device = m_device.load())
        device->setValueU(FourCC::FUsr, 1);
}

void DirixUpdateThread::onScreenModeChanged(uint32_t oldMode, uint32_t) {
    // Runs under the screen-data lock: the commit goes out from setDisplayMode once the lock is released.
    if (oldMode == kSettingsScreen || oldMode == ScreenCalibration)
        m_commitPending = true;
}

void DirixUpdateThread::setDisplayMode(uint32_t mode) {
    // May run onScreenModeChanged, which only leaves a mark; the mark is collected below.
    setScreenMode(mode, false, false);
    bool commit = false;
    {
        const auto data = lockScreenData();
        // Taken and cleared in one step under the lock, so that one departure from the settings
        // leads to one commit.
        commit = std::exchange(m_commitPending, false);
    }
    if (commit)
        commitSettings(true);
}

// --- S5 stepping ---

void DirixUpdateThread::stepSettingsColumn(uint32_t screen, bool up) {
    {
        // Moves the selected column of one screen around the four columns. The array has two
        // entries, so other screen numbers are refused.
        const auto data = lockScreenData();
        if (screenMode != kSettingsScreen || screen > 1)
            return;
        uint32_t& column = m_selectedColumn[screen];
        // Adding 3 is a step down in a ring of four: from 0 to 3, from 2 to 1.
        column = up ? (column + 1) % 4 : (column + 3) % 4;
    }
    requestUpdate(0);
    wake();
}

void DirixUpdateThread::stepSettingsValue(uint32_t screen, bool up) {
    uint32_t column = 0;
    {
        const auto data = lockScreenData();
        if (screenMode != kSettingsScreen || screen > 1)
            return;
        column = m_selectedColumn[screen];
    }
    // One step is one percent. Columns are arranged as for the encoders: screen 1, column 2
    // changes gain 3 x 1 + 2 = 5, and column 3 the brightness.
    const float step = up ? 0.01f : -0.01f;
    if (column == 3)
        stepBrightness(step);
    else
        stepGain(3 * screen + column, step);
    wake();
}

// --- readers ---

bool DirixUpdateThread::undoSelected() const {
    const auto data = lockScreenData();
    return m_cells.undoSelected;
}

// Returns a copy, so the caller reads one consistent state without holding the lock. The knob
// records are merged in because the worker keeps them in knobValues.
DirixScreenCells DirixUpdateThread::cells() const {
    const auto data = lockScreenData();
    DirixScreenCells copy = m_cells;
    copy.knobs = knobValues;
    return copy;
}

DirixDisplaySettings DirixUpdateThread::displaySettings() const {
    const auto data = lockScreenData();
    return m_settings;
}

DirixDisplaySettings DirixUpdateThread::savedSettings() const {
    const auto data = lockScreenData();
    return m_saved;
}

bool DirixUpdateThread::settingsChanged() const {
    const auto data = lockScreenData();
    return m_settingsChanged;
}

bool DirixUpdateThread::fullRefreshPending() const {
    const auto data = lockScreenData();
    return redrawAll;
}

std::array<uint32_t, 2> DirixUpdateThread::selectedColumns() const {
    const auto data = lockScreenData();
    return m_selectedColumn;
}

// --- the three models ---

template <DirixModel Model>
ModelUpdateThread<Model>::ModelUpdateThread(ControllerBase* proxy)
    : DirixUpdateThread(Model, proxy), DirixDrawer<Model, ModelUpdateThread>(this) {}

// The stop has to stand in this destructor: by the time the one of DirixUpdateThread runs, the
// drawer base is already destroyed.
template <DirixModel Model> ModelUpdateThread<Model>::~ModelUpdateThread() {
    // Stopped before the drawer goes, which the worker draws through.
    setRunning(false);
}

// The member definitions of the template stand in this source file, so other sources link against
// these three instantiations. A new model needs its own line here.
template class ModelUpdateThread<DirixModel::D2>;
template class ModelUpdateThread<DirixModel::S5>;
template class ModelUpdateThread<DirixModel::S8>;

// Returns null for a model outside the three, so the caller has to check the result. The caller
// owns the thread object, which is not started here.
std::unique_ptr<DirixUpdateThread> makeDirixUpdateThread(DirixModel model, ControllerBase* proxy) {
    switch (model) {
    case DirixModel::D2:
        return std::make_unique<DirixD2::MapUpdateThread>(proxy);
    case DirixModel::S5:
        return std::make_unique<DirixS5::MapUpdateThread>(proxy);
    case DirixModel::S8:
        return std::make_unique<DirixS8::MapUpdateThread>(proxy);
    default:
        return nullptr;
    }
}

} // namespace OV::QHL2::Spindra
