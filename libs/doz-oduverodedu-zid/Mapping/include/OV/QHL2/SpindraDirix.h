#pragma once

// The DJ controller family: one template class, one page class and one map handler per model. The family's
// templates share one shape (one page collection per device section, lookup through the template's own store and
// the current deck pages, events offered to every deck page), described per model by a row of the family table.

#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/DirixModel.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateXml.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class MapHandlerUpdateThread;

// The capability bits of an assignment's control flags under the names the DJ builders use.
namespace ControlFlag {
inline constexpr uint32_t ownLed = FlagLed;              // takes part in LED feedback whatever its kind
inline constexpr uint32_t valueLeds = FlagLedRing;       // a knob whose LEDs show its value
inline constexpr uint32_t ledOutput = FlagLedRing2;      // a knob-kind LED output (with valueLeds)
inline constexpr uint32_t hostLed = FlagKnobLed;         // a knob LED that shows the host value
inline constexpr uint32_t fader = FlagCentre;            // linear fader: pitch bend starts at the centre
inline constexpr uint32_t encoderPush = FlagPush;        // the push of an endless encoder
inline constexpr uint32_t touch = FlagTouch;             // a capacitive touch sensor
inline constexpr uint32_t segmentDisplay = FlagLedRing3; // a knob-kind output to a seven-segment display
} // namespace ControlFlag

// A knob's flavour: 1 for potentiometers, faders and value displays, whose events set the value directly.
inline uint32_t knobFlavour(const Assignment& a) {
    return static_cast<uint32_t>(a.knob.knobType);
}
inline void setKnobFlavour(Assignment& a, uint32_t flavour) {
    a.knob.knobType = static_cast<int32_t>(flavour);
}
// Not 0: a button that has LED feedback only with the ownLed flag.
inline uint32_t buttonWithoutLed(const Assignment& a) {
    return static_cast<uint32_t>(a.button.noLed);
}
inline void setButtonWithoutLed(Assignment& a, uint32_t value) {
    a.button.noLed = static_cast<int32_t>(value);
}

// Integer template properties: 0 when absent.
inline uint32_t getPropertyU(const IMapTemplatePropertiesSupport& properties, uint32_t code) {
    return properties.getIntProperty(code, 0);
}
inline void setPropertyU(IMapTemplatePropertiesSupport& properties, uint32_t code, uint32_t value, uint32_t options) {
    properties.setProperty(TemplateProperty::ofUnsigned(code, value, options));
}

// Appends a page that the caller built, names it and makes it current when asked.
inline AssignmentMap* namePage(AssignmentMapCollBase& collection, std::unique_ptr<AssignmentMap> page,
                               std::string displayName, bool makeCurrent) {
    return collection.appendNamedPage(std::move(page), std::move(displayName), makeCurrent);
}

namespace Spindra {

class DirixControlRoutes;
class DirixUpdateThread;

// The format text with every "%1%" replaced by first and every "%2%" by second, in one pass (an argument that holds a
// placeholder stays as it is). The deck models form control ids from a stem and a side with "%1%_%2%".
std::string formatTwoArguments(std::string_view format, std::string_view first, std::string_view second);

// How a template answers for a page collection given a page set and an index.
enum class PageSetRule : uint8_t {
    AnyArguments,   // one collection for every page set and index
    IndexOnly,      // the collection of the index (0-2); the page set is not looked at
    PageSetZero,    // the collection of the index in page set 0 only
    PageSetZeroOne, // the one collection in page set 0 only
};

// How a default page is made: by the page builder from its hint, from its hint with the unit index added in bits
// 8-15, or as a bare page that no builder fills.
enum class PageFill : uint8_t { Hint, HintAndUnit, Nothing };

struct DirixDefaultPage {
    uint8_t collection;
    const char* name;
    uint32_t hint; // for unit 0
    PageFill fill;
};

// One row of the family table.
struct DirixModelInfo {
    DirixModel model;
    const char* typeName;
    uint32_t sections;
    std::array<const char*, 3> collectionNames;
    PageSetRule pageSetRule;
    std::array<uint32_t, 3> properties; // set in this order, value 0 and options word 1; 0 ends the list
    // Device buttons (control index) of section 0 and section 2: SHIFT, DECK; -1 none.
    std::array<int16_t, 4> stateButtons;
    bool unitReloads;     // setUnitIndex stores the unit and reloads the template file (its name holds the unit)
    bool unitInTemplate;  // the unit index reaches the template builder
    bool updateThread;    // a handler with a screen update thread
    bool mapSetsGate;     // the template builder makes new buttons gate
    bool mapSetsOnIfDown; // the template builder makes new buttons without onIfDown
    std::span<const DirixDefaultPage> pages;
};

const DirixModelInfo& dirixModelInfo(DirixModel model);
std::span<const DirixModelInfo> dirixModels();

// The control ids whose assignments control events have offered values to since the map change report that last
// consumed the record: the report after an event then refreshes only what those controls show. Unknown (everything
// must be refreshed) until the first consumption, after a MIDI word changed an assignment, and when more controls
// moved than the record holds.
class ChangedControls {
public:
    static constexpr size_t kCapacity = 8;

    void add(uint32_t controlId) {
        if (!m_known || std::find(m_ids.begin(), m_ids.begin() + m_count, controlId) != m_ids.begin() + m_count)
            return;
        if (m_count == kCapacity)
            m_known = false;
        else
            m_ids[m_count++] = controlId;
    }
    void markUnknown() { m_known = false; }
    // Known and empty: what a map change report leaves.
    void consume() {
        m_count = 0;
        m_known = true;
    }
    bool known() const { return m_known; }
    std::span<const uint32_t> ids() const { return {m_ids.data(), m_known ? m_count : 0}; }

private:
    std::array<uint32_t, kCapacity> m_ids{};
    size_t m_count = 0;
    bool m_known = false;
};

// The template of every model: its collections, lookup and event routing, and its content in template files.
class DirixMap : public ControllerMap, public IXmlDeviceContent {
public:
    ~DirixMap() override;

    // The template element's content: properties, "controls", then the collections the model keeps in files (the
    // mixer collection of the S2 and S4 models never). The S2 MK1 and S4 MK1 write their deck collections with
    // "current_index" and a hint from the collection's hint table before each page; the S4 MK1 writes its
    // footswitch "FootSw" as a button, converted in a copy.
    void writeDeviceXml(XmlOutput& out, bool withValues) const override;
    // Replaces the pages of the collections the model reads and the properties, reads what the element holds and
    // brings it up to date (F1 knob flavour, S2 MK2/S4 MK2 cue LEDs, S4 MK1 footswitch kind). A page or collection
    // that fails to read is left out; the rest still reads. Always true.
    bool readDeviceXml(XmlNode element, bool withValues) override;
    // The label of a control: the F1, S2 MK2, S4 MK1, S4 MK2, S8 and Z2 shorten or replace the control name (kind
    // prefix, section suffix, a few other labels); the other models keep it. True when the name changed.
    bool stripControlNamePrefix(std::string& controlName) const override;

    const DirixModelInfo& modelInfo() const { return m_info; }

    // The own store, then the current page of the first collection, then (three sections) of the third.
    Assignment* findAssignmentById(std::string_view id) const override;
    Assignment* findAssignmentByControlId(uint32_t controlId) const override;
    // Every enabled assignment of the own store and of every page of the first (and third) collection acts on the
    // event, so that pages that are not current follow the hardware; only what the lookup found sends MIDI. Taken
    // when the own store or a current page took it. The mixer collection never sees events.
    // The event's control id joins changedControls().
    bool processControlEvent(const ControlEvent& event, MidiWords& out) override;
    // Whether events find their holders through the index of which stores hold each control (the default) or by
    // asking every store; both offer the event to the same assignments in the same order. With the index, lookups
    // by control id use it too while it is built for the current layout. Tests compare the two.
    void setControlRoutesUsed(bool used) { m_routesUsed = used; }
    // As the store does; an assignment that changed leaves changedControls() unknown.
    bool processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) override;
    ChangedControls& changedControls() { return m_changedControls; }
    // The own assignments without pad triggers, then those of the current deck pages.
    void collectAssignments(std::vector<Assignment*>& list) const;

    uint32_t getSectionCount() const override { return m_info.sections; }
    uint32_t getPageCollectionCount() const override { return 1; } // one page set
    uint32_t getPageSetCount() const { return 1; }
    // (page set, index) by the model's page-set rule.
    AssignmentMapCollBase* getPageCollection(uint32_t pageSet, uint32_t index) const override;
    // The one collection for editing: the X1 MK2 answers for any arguments here.
    AssignmentMapCollBase* getPageCollectionForEdit(uint32_t pageSet, uint32_t index) const;
    AssignmentMapCollBase* collectionAt(size_t index) const {
        return index < m_collections.size() ? m_collections[index].get() : nullptr;
    }

    using Pages = TemplatePages;
    // True for the collections a file holds (all but the mixer collection of the S2 and S4 models).
    bool isFileCollection(size_t index) const;

protected:
    using Collections = std::array<std::unique_ptr<AssignmentMapCollBase>, 3>;
    // Takes the model's collections and builds the template: builder defaults, properties, display name and the
    // default pages for the unit. The defaults are restored on every exit.
    DirixMap(DirixModel model, Collections collections, uint8_t unit, Pages pages);

private:
    // The deck collections whose pages events reach, in offering order (after the own store).
    std::span<const AssignmentMapCollBase* const> eventCollections() const {
        return {m_eventCollections.data(), m_eventCollectionCount};
    }

    const DirixModelInfo& m_info;
    Collections m_collections;
    std::array<const AssignmentMapCollBase*, 2> m_eventCollections{};
    size_t m_eventCollectionCount = 0;
    ChangedControls m_changedControls;
    // Advanced by every assignment stored in the own store or on a deck page, and by every change of a deck
    // collection's page list (not by a change of its current page).
    uint64_t m_layoutGeneration = 0;
    std::unique_ptr<DirixControlRoutes> m_routes;
    bool m_routesUsed = true;
    // The words of the assignments that follow an event without sending (pages that are not current).
    MidiWords m_silentWords;
};

template <class Page> class DirixMapOf : public DirixMap {
protected:
    DirixMapOf(DirixModel model, uint8_t unit, Pages pages = Pages::Default)
        : DirixMap(model, makeCollections(model), unit, pages) {}

private:
    static Collections makeCollections(DirixModel model) {
        const DirixModelInfo& info = dirixModelInfo(model);
        Collections collections;
        for (uint32_t i = 0; i < info.sections; ++i)
            collections[i] = std::make_unique<AssignmentMapColl<Page>>(info.collectionNames[i]);
        return collections;
    }
};

// The handler of every model.
class DirixMapHandler : public MapHandler {
public:
    // The screens of the D2, S5 and S8.
    static constexpr uint32_t kTemplateScreen = 4;
    static constexpr uint32_t kSettingsScreen = 8;

    ~DirixMapHandler() override;

    const DirixModelInfo& modelInfo() const { return m_info; }
    uint32_t getSectionCount() const override { return m_info.sections; }
    // The unit models store a new unit and load their template file again; the same unit changes nothing.
    void setUnitIndex(uint32_t unit) override;
    uint32_t getUnitIndex() const override;
    void updateTransportState(bool on, bool connected) override;
    void onValueChangedU(uint32_t key, uint32_t value) override;
    void reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) override;
    bool isTemplateOptionEnabled(uint32_t option) const override;
    void setTemplateOptionEnabled(uint32_t option, bool on) override;

    // ---- LED feedback (DirixLeds.cpp) ----
    // Records the first change kind 1-5 as pending, then writes the model's LEDs and segment displays from the
    // current template: the screenless models send the buffer themselves, the screen models ask their update thread
    // for an LED refresh. Nothing is written without a device proxy with LEDs, a connected device and a template.
    void onMapChanged(const MapChange& change) override;
    using MapHandler::updateMappedLEDs;
    using MapHandler::updateNavigationLEDs;
    // The screen models' LED steps (D2, S5, S8; the others answer false): the shift and deck LEDs, the LEDs of the
    // mapped buttons and pads, the settings and template-arrow buttons, and the LEDs held dark (S8). Each answers
    // whether the LED buffer changed.
    virtual bool updateSectionLEDs(const ControllerMap* map);
    virtual bool updateMappedLEDs(const ControllerMap* map);
    virtual bool updateScreenButtonLEDs(const ControllerMap* map);
    virtual bool updateNavigationLEDs(const ControllerMap* map);
    // The screen models hand template changes, device values and the settings screen's controls to their update
    // thread. Encoders and wheels: true when the thread consumed them (a Reset/Undo selection change is stored in
    // the template property 'MpRS'; the S5's wheels 1 and 3 step its settings in the settings screen).
    bool handleNavigationEncoder(uint32_t encoder, float delta) override;
    bool handleNavigationWheel(uint32_t wheel, int32_t rows) override;

    // S4 MK2: the deck and shift LEDs of both decks; the level meters and the status LEDs of the host values.
    bool updateDeckLEDs(const ControllerMap* map);
    bool updateMeterLEDs(const ControllerMap* map);

    // ---- navigation controls (DirixNavigation.cpp) ----
    // D2, S5, S8: the capacitive touch sensors of the settings screen.
    bool isTouchControl(uint32_t button) const override;
    // After the base: the settings, template-arrow and touch buttons of the screen models, the S4 MK2's footswitch
    // inputs (buttons 3 and 4, chosen by 'FSMd') and the Z2's mode buttons 10 and 11. True: consumed.
    bool handleNavigationButton(uint32_t button, bool pressed) override;
    // The S4 MK2 reads its footswitch mode 'FSMd' once from a new proxy.
    void setController(ControllerBase* proxy) override;
    void stopThreads() override;
    // The milliseconds clock of the device's up time and the settings button's early-press window (the
    // performance counter unless set). Set before the handler is in use.
    void setClock(std::function<uint64_t()> milliseconds) { m_clock = std::move(milliseconds); }

    // D2, S5, S8: the screen shown (4 the template screen, 8 the display settings screen), also on the update
    // thread's screens.
    uint32_t displayMode() const { return m_displayMode.load(); }
    void setDisplayMode(uint32_t mode);

    // The unit index as stored (D2: 32 bits; the other unit models use its low byte).
    uint32_t storedUnitIndex() const { return m_unit.load(); }
    MapHandlerUpdateThread* updateThread() const;
    // The D2's, S5's and S8's screen update thread; null for the other models.
    DirixUpdateThread* screenThread() const { return m_thread.get(); }

    // D2, S5, S8: when the connected device last came up (ms), and the navigation buttons' press state.
    std::atomic<uint32_t> deviceUpTime{0};
    std::atomic<bool> earlyPress{false};
    std::atomic<bool> firstPressPending{true};
    // S2 MK1: the SHIFT LEDs' brightness values 'LED0' and 'LED1'.
    std::atomic<uint32_t> led0{0};
    std::atomic<uint32_t> led1{100};

protected:
    DirixMapHandler(DirixModel model, std::unique_ptr<ControllerMap> first, ControllerBase* proxy, uint32_t unit);
    // The unit byte a new template is built for.
    uint8_t templateUnit() const { return m_info.unitInTemplate ? static_cast<uint8_t>(m_unit.load() & 0xFFu) : 0; }
    // One line of the update trace; every line of the LED steps goes through here.
    virtual void writeTrace(const char* category, const std::string& message) const;
    // The device proxy's LED part when the LED steps may run (see onMapChanged), else null.
    Interfaces::LEDsV1* ledsForUpdate() const;

private:
    const DirixModelInfo& m_info;
    std::atomic<uint32_t> m_unit;
    std::unique_ptr<DirixUpdateThread> m_thread;
    std::atomic<uint32_t> m_displayMode{4};

    std::function<uint64_t()> m_clock;
    // 'FSMd' as last reported; -1 until known.
    std::atomic<int64_t> m_footswitchMode{-1};

    // What the last whole LED pass was made for. While it still holds and its template allowed it, the pass after
    // control events that moved values only rewrites just the LEDs of the controls they moved (the same bytes).
    struct LedPassKey {
        const ControllerMap* map = nullptr;
        std::array<const AssignmentMap*, 2> deckPages{};
        const Interfaces::LEDsV1* leds = nullptr;
        uint32_t displayMode = 0;
        size_t templateCount = 0;
        size_t templateIndex = 0;
        bool operator==(const LedPassKey&) const = default;
    };
    LedPassKey m_lastLedPass;
    bool m_movedLEDsOnly = false; // the last whole pass allows passes over moved controls only
    // The last whole mapped-LED pass met an RGB button that could not show its colour (a line it may trace).
    bool m_ledFailures = false;

    LedPassKey ledPassKey(const Interfaces::LEDsV1& leds) const;
    // The whole pass of the model; true when a byte changed.
    bool updateAllLEDs(const ControllerMap& map, Interfaces::LEDsV1& leds);
    // Whether the template as the last whole pass found it lets passes over moved controls alone give its bytes.
    bool allowsMovedLEDsOnly(const ControllerMap& map) const;
    // The LEDs of the moved controls alone; false (nothing written) when one of them needs the whole pass.
    bool updateMovedLEDs(const ControllerMap& map, Interfaces::LEDsV1& leds, std::span<const uint32_t> moved,
                         bool& changed);
    // The mapped-LED step over every button (moved null) or over the moved buttons only.
    bool writeMappedLEDs(const ControllerMap& map, Interfaces::LEDsV1& leds, const std::span<const uint32_t>* moved);
    bool updateScreenlessLEDs(const ControllerMap& map, Interfaces::LEDsV1& leds);
    // The update thread's cells, template texts and arrows after a change (writer lock held), then a wake. moved:
    // the controls that events moved since the last change, when known.
    void updateScreens(const MapChange& change, const std::span<const uint32_t>* moved);
    // A capacitive touch in the settings screen, recorded by touch group.
    bool recordTouch(uint32_t button, bool pressed);
    uint64_t nowMilliseconds() const;
    bool handleScreenModelButton(uint32_t button, bool pressed);
    bool handleSettingsButton(bool pressed);
    // Shows a screen (4 or 8) and refreshes the LEDs under the writer lock.
    void switchDisplayMode(uint32_t mode);
    bool handleFootswitchButton(uint32_t button, bool pressed);
    bool handleZ2ModeButton(bool pressed);
};

#define OV_DIRIX_MODEL_CLASSES(Model)                                                                                  \
    namespace Dirix##Model {                                                                                           \
        class Page : public AssignmentMap {                                                                            \
        public:                                                                                                        \
            explicit Page(uint32_t hint);                                                                              \
        };                                                                                                             \
        class Map : public DirixMapOf<Page> {                                                                          \
        public:                                                                                                        \
            explicit Map(uint8_t unit = 0, Pages pages = Pages::Default);                                              \
        };                                                                                                             \
        class MapHandler : public DirixMapHandler {                                                                    \
        public:                                                                                                        \
            explicit MapHandler(ControllerBase* proxy = nullptr, uint32_t unit = 0);                                   \
            std::unique_ptr<ControllerMap> createTemplate() override;                                                  \
            std::unique_ptr<ControllerMap> createTemplateForReading() override;                                        \
        };                                                                                                             \
    }

OV_DIRIX_MODEL_CLASSES(D2)
OV_DIRIX_MODEL_CLASSES(F1)
OV_DIRIX_MODEL_CLASSES(S2MK1)
OV_DIRIX_MODEL_CLASSES(S2MK2)
OV_DIRIX_MODEL_CLASSES(S4MK1)
// The S4 MK2 as the other models, with the colour step of its RGB and single LEDs.
namespace DirixS4MK2 {
class Page : public AssignmentMap {
public:
    explicit Page(uint32_t hint);
};
class Map : public DirixMapOf<Page> {
public:
    explicit Map(uint8_t unit = 0, Pages pages = Pages::Default);
};
class MapHandler : public DirixMapHandler {
public:
    // The LED-bearing controls: button control ids 0x10000000 + 0 ... 84.
    static constexpr uint32_t kLedControlCount = 85;

    explicit MapHandler(ControllerBase* proxy = nullptr, uint32_t unit = 0);
    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
    // Sets the LEDs of the LED-bearing controls from their assignments in the page's own store (by control id): an
    // RGB LED from its LED children's colour mode, a single LED from the lit state. A control without an assignment
    // keeps its LEDs. True when any LED changed. Runs inside the writer lock.
    bool updateRGBLEDs(const AssignmentMap& page);
    // The same for one LED-bearing control (0 ... 84) of the page's own store.
    bool updateRGBLEDsOf(const AssignmentMap& page, uint32_t control);
};
} // namespace DirixS4MK2
OV_DIRIX_MODEL_CLASSES(S5)
OV_DIRIX_MODEL_CLASSES(S8)
OV_DIRIX_MODEL_CLASSES(X1MK1)
OV_DIRIX_MODEL_CLASSES(X1MK2)
OV_DIRIX_MODEL_CLASSES(Z1)
OV_DIRIX_MODEL_CLASSES(Z2)

#undef OV_DIRIX_MODEL_CLASSES

namespace DETAIL {

// A cue button with an RGB LED and the LED numbers of its hue, saturation and brightness.
struct CueLeds {
    const char* name;
    std::array<uint32_t, 3> leds;
};

// Gives the cue buttons of an S2 MK2 or S4 MK2 page that have no LED children their RGB LED children (older files
// and new pages hold none); buttons with children and other controls are left alone, so a second pass changes
// nothing. Bound to the page that takes the children.
class AddMissingRGBAssignments : public AssignmentModifier {
public:
    AddMissingRGBAssignments(AssignmentMap& page, DirixModel model);
    void visit(Assignment& assignment) override;

private:
    AssignmentMap& m_page;
    std::span<const CueLeds> m_table;
};

// Gives every knob knobFlavour 1 (the template file does not keep it).
class AdjustKnobFlavour : public AssignmentModifier {
public:
    void visit(Assignment& assignment) override;
};

} // namespace DETAIL

// A new handler of the model for the unit (the type names' factory of the tools).
std::unique_ptr<DirixMapHandler> makeDirixMapHandler(DirixModel model, ControllerBase* proxy, uint32_t unit);
// The page hints the S2 MK1 and S4 MK1 write before the n-th page of a deck collection (empty for other models
// and for the mixer collection, which files never hold).
std::span<const uint32_t> pageHints(DirixModel model, size_t collection);

// The model of a type name ("SpindraDirixF1"); false for other names.
bool findDirixModel(std::string_view typeName, DirixModel& model);

} // namespace Spindra
} // namespace OV::QHL2
