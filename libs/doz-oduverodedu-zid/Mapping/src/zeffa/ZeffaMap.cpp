// The Zeffa template: the fixed controls in its own store and the knob pages, each built with the page defaults.

#include "OV/QHL2/ZeffaMaps.h"

namespace OV::QHL2::ZEFFA {

namespace {

// A row feeds one call of addZeffaControl. The number counts only for MsgControlChange rows, so
// the 0 given for Stop, Start and Record is never applied.
struct ZeffaControl {
    const char* id;
    int32_t kind;
    uint32_t controlId;
    int32_t messageType;
    uint8_t number;
    int32_t behavior = -1; // -1: the kind's default
};

// clang-format off
constexpr ZeffaControl kZeffaFixedControls[] = {
    {"Pedal1", KindPedal, ControlClass::Pedal | 2, MsgControlChange, 4},
    {"Pedal2", KindPedal, ControlClass::Pedal | 3, MsgControlChange, 7},
    {"Fsw1", KindFootswitch, ControlClass::Pedal | 0, MsgControlChange, 64},
    {"Fsw2", KindFootswitch, ControlClass::Pedal | 1, MsgControlChange, 69},
    {"Stop", KindButton, ControlClass::Button | Buttons::Stop, MsgStop, 0, IButtonAssignment::BehaviorTrigger},
    {"Start", KindButton, ControlClass::Button | Buttons::Start, MsgStart, 0, IButtonAssignment::BehaviorTrigger},
    {"Record", KindButton, ControlClass::Button | Buttons::Record, MsgContinue, 0, IButtonAssignment::BehaviorTrigger},
    {"Prehear", KindButton, ControlClass::Button | Buttons::Prehear, MsgControlChange, 63},
    {"Control", KindButton, ControlClass::Button | Buttons::Control, MsgControlChange, 85},
    {"Sound", KindButton, ControlClass::Button | Buttons::Sound, MsgControlChange, 86},
    {"Enter", KindButton, ControlClass::Button | Buttons::Enter, MsgControlChange, 87},
    {"Esc", KindButton, ControlClass::Button | Buttons::Esc, MsgControlChange, 88},
    {"Wheel", KindWheel, ControlClass::Wheel | 0, MsgControlChange, 89},
};
// clang-format on

constexpr uint8_t kZeffaSoftKeyNumbers[8] = {80, 81, 82, 83, 76, 77, 78, 79};
constexpr uint8_t kZeffaFirstKnobNumber = 12;

void addZeffaControl(AssignmentMap& map, const ZeffaControl& row, bool enabled) {
    auto a = std::make_unique<Assignment>(row.kind, row.id);
    a->setMessageType(row.messageType); // before the number: the type sets its own number
    // A negative behavior leaves what the assignment got on construction, which depends on the
    // defaults scope that the Map constructor holds open around this call.
    if (row.behavior >= 0)
        a->setBehavior(row.behavior, true);
    if (row.messageType == MsgControlChange)
        a->setMcuNumberRecursive(row.number);
    // The map takes the assignment over here, so a is empty afterwards and its settings must be
    // made before this line.
    map.addAssignment(std::move(a), row.controlId, 0, enabled);
}

} // namespace

// The argument is unused, so two new pages start with the same eight knobs, touch buttons and soft
// keys.
SoundPage::SoundPage(uint32_t) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    for (uint32_t k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k + 1);
        auto knob = std::make_unique<Assignment>(KindKnob, "Knob" + n);
        knob->setMessageType(MsgControlChange);
        // Knob1 to Knob8 get 12 to 19: k = 7 gives 12 + 7.
        knob->setMcuNumberRecursive(kZeffaFirstKnobNumber + k);
        addAssignment(std::move(knob), ControlClass::Knob | k, 0, true);

        auto touch = std::make_unique<Assignment>(KindButton, "Touch" + n);
        touch->setBehavior(IButtonAssignment::BehaviorGate, true);
        // Touch assignments go in switched off (last argument false), unlike the knob and the soft
        // key.
        addAssignment(std::move(touch), ControlClass::Button | Buttons::Touches[k], 0, false);

        auto key = std::make_unique<Assignment>(KindButton, "Button" + n);
        key->setMessageType(MsgControlChange);
        // The table is not in rising order: Button4 gets 83, but Button5 (k = 4) gets 76.
        key->setMcuNumberRecursive(kZeffaSoftKeyNumbers[k]);
        addAssignment(std::move(key), ControlClass::Button | Buttons::SoftKeys[k], 0, true);
    }
}

Map::Map(TemplatePages pages)
    : ControllerMap(kTypeName), m_pages(std::make_unique<AssignmentMapColl<SoundPage>>(kPagesName)) {
    // New buttons react on press while the defaults are built (restored when the scope ends).
    ScopedAssignmentDefaults defaults(true);
    setTemplateName("Template 1");
    for (const ZeffaControl& row : kZeffaFixedControls)
        addZeffaControl(*this, row, true);
    // Any other value of pages adds no page here, which is why collectAssignments tests
    // currentPage for null.
    if (pages == TemplatePages::Default)
        m_pages->addPage("Page 1", true, 0);
}

Map::~Map() {
    // Frees the pages first, while the other members and the ControllerMap base still exist,
    // whatever the order of the member declarations.
    m_pages.reset();
}

AssignmentMapCollBase* Map::getPageCollection(uint32_t, uint32_t) const {
    return m_pages.get();
}

// Appends to list without clearing it: the fixed controls first, then those of the current page.
// Other pages are left out, and the pointers stay owned by their maps.
void Map::collectAssignments(std::vector<Assignment*>& list) const {
    for (Assignment* a : assignments())
        list.push_back(a);
    if (const AssignmentMap* page = m_pages->currentPage())
        for (Assignment* a : page->assignments())
            list.push_back(a);
}

} // namespace OV::QHL2::ZEFFA
