// The eight groove-box templates: their fixed controls (compact tables, in creation order), collections, options,
// default pages and labels; the Studio's RGB visitors and the Rove's host feedback.

#include "OV/QHL2/BrakkaMaps.h"

#include "OV/DeviceIds.h"

#include "GrooveBuild.h"

#include <array>
#include <cstring>

namespace OV::QHL2 {

using namespace Groove;

namespace {

constexpr uint32_t B = ControlClass::Button;

// --- fixed controls ---

// The tables keep several rows to a line.
// clang-format off

constexpr FixedControl kMK1Controls[] = {
    {B | 0x18, "Control", 85},   {B | 0x1F, "Step", 86},          {B | 0x19, "Browse", 87},
    {B | 0x1E, "Sample", 88},    {B | 0x1B, "F1", 89},            {B | 0x1C, "F2", 90},
    {ControlClass::Knob | 0, "Volume", 7, KindKnob},              {ControlClass::Knob | 1, "Tempo", 3, KindKnob},
    {ControlClass::Knob | 2, "Swing", 9, KindKnob},               {B | 0x28, "Repeat", 111},
    {B | 0x17, "A", 80},         {B | 0x16, "B", 81},             {B | 0x15, "C", 82},
    {B | 0x14, "D", 83},         {B | 0x10, "E", 91},             {B | 0x11, "F", 92},
    {B | 0x12, "G", 93},         {B | 0x13, "H", 94},             {B | 0x0F, "Loop", 104},
    {B | 0x0E, "Prev.", 105},    {B | 0x0D, "Next", 106},         {B | 0x0C, "Grid", 107},
    {B | 0x29, "Play", 108},     {B | 0x09, "Record", 109},       {B | 0x0A, "Erase", 110},
    {B | 0x07, "Scene", 112},    {B | 0x06, "Pattern", 113},      {B | 0x05, "Keyboard", 114},
    {B | 0x04, "Navigate", 115}, {B | 0x03, "Duplicate", 116},    {B | 0x02, "Select", 117},
    {B | 0x01, "Solo", 118},     {B | 0x00, "Mute", 119},
};

constexpr FixedControl group9(uint32_t controlId, const char* id, uint8_t number, uint16_t h) {
    return {controlId, id, number, KindButton, 0, LedSource::Rgb, {h, uint16_t(h + 1), uint16_t(h + 2)}, 4, 9, 9};
}

constexpr FixedControl kMK2Controls[] = {
    {B | 0x08, "Control", 85},   {B | 0x09, "Step", 86},    {B | 0x0A, "Browse", 87},   {B | 0x0B, "Sampling", 88},
    {B | 0x0E, "All", 89},       {B | 0x0F, "AutoWrite", 90}, {B | 0x10, "Volume", 7}, {B | 0x12, "Tempo", 3},
    {B | 0x11, "Swing", 9},      {B | 0x16, "NoteRep", 111}, {B | 0x13, "MasterL", 98}, {B | 0x14, "MasterR", 99},
    {B | 0x15, "Enter", 100},    {ControlClass::Wheel | 0, "Dial", 101, KindWheel},
    {B | 0x17, "Push", 102, KindButton, Push},
    group9(B | 0x18, "GroupA", 80, 51), group9(B | 0x19, "GroupB", 81, 57), group9(B | 0x1A, "GroupC", 82, 63),
    group9(B | 0x1B, "GroupD", 83, 69), group9(B | 0x1C, "GroupE", 91, 75), group9(B | 0x1D, "GroupF", 92, 81),
    group9(B | 0x1E, "GroupG", 93, 87), group9(B | 0x1F, "GroupH", 94, 93),
    {B | 0x20, "Restart", 104},  {B | 0x21, "StepL", 105},  {B | 0x22, "StepR", 106},  {B | 0x23, "Grid", 107},
    {B | 0x24, "Play", 108},     {B | 0x25, "Rec", 109},    {B | 0x26, "Erase", 110},  {B | 0x28, "Scene", 112},
    {B | 0x29, "Pattern", 113},  {B | 0x2A, "PadMode", 114}, {B | 0x2B, "Navigate", 115},
    {B | 0x2C, "Duplicate", 116}, {B | 0x2D, "Select", 117}, {B | 0x2E, "Solo", 118}, {B | 0x2F, "Mute", 119},
};

constexpr FixedControl direction(uint32_t index, const char* id, uint8_t number) {
    return {B | index, id, number, KindButton, Gate, LedSource::TableButton, {uint16_t(index), 0, 0}, 0};
}

// The MK3 rows before the group buttons; row 2 is the one the Plus renames.
constexpr size_t kMK3ArrangerRow = 2;
constexpr FixedControl kMK3ControlsBeforeGroups[] = {
    {B | 0x38, "Channel", 34},  {B | 0x35, "Plugin", 35},   {B | 0x39, "Arranger", 36}, {B | 0x34, "Mixer", 37},
    {B | 0x3A, "Browser", 38},  {B | 0x33, "Sampling", 39}, {B | 0x3B, "Left", 110},    {B | 0x32, "Right", 111},
    {B | 0x3C, "File", 40},     {B | 0x31, "Setting", 41},  {B | 0x3D, "Auto", 42},     {B | 0x30, "Macro", 43},
    {B | 0x00, "EncoderPush", 7, KindButton, Push},
    {B | 0x47, "EncoderCap", 9, KindButton, Touch | Disabled},
    {ControlClass::Wheel | 0, "Encoder", 8, KindWheel},
    direction(2, "EncoderUp", 30), direction(3, "EncoderRight", 31), direction(4, "EncoderDown", 32),
    direction(5, "EncoderLeft", 33),
    {B | 0x11, "Volume", 44},   {B | 0x12, "Swing", 45},    {B | 0x14, "NoteRep", 46},  {B | 0x13, "Tempo", 47},
    {B | 0x15, "Lock", 48},     {B | 0x26, "Pitch", 49},    {B | 0x27, "Mod", 50},      {B | 0x28, "Perform", 51},
    {B | 0x10, "Notes", 52},
    {ControlClass::Touchstrip | 0, "Touchstrip", 1, KindKnob, Strip, LedSource::TableStrip, {0, 0, 0}, 5},
    {B | 0x3E8, "TouchstripCap", 2, KindButton, Touch | PolyPressure | Disabled},
};
constexpr FixedControl kMK3ControlsAfterGroups[] = {
    {B | 0x29, "Restart", 53},  {B | 0x2A, "Erase", 54},    {B | 0x2B, "Tap", 55},      {B | 0x2C, "Follow", 56},
    {B | 0x2D, "Play", 57},     {B | 0x2E, "Rec", 58},      {B | 0x2F, "Stop", 59},     {B | 0x1D, "Scene", 85},
    {B | 0x1E, "Pattern", 86},  {B | 0x1F, "Events", 87},   {B | 0x21, "Variation", 88}, {B | 0x22, "Duplicate", 89},
    {B | 0x23, "Select", 90},   {B | 0x24, "Solo", 91},     {B | 0x25, "Mute", 92},     {B | 0x18, "PadMode", 81},
    {B | 0x1C, "FixedVel", 80}, {B | 0x19, "Keyboard", 82}, {B | 0x1B, "Step", 83},     {B | 0x1A, "Chords", 84},
    {ControlClass::Pedal | 0, "Pedal", 11, KindPedal},
    {B | 0x16, "FSwTip", 64, KindFootswitch, NoLed | Gate},
    {B | 0x17, "FSwRing", 65, KindFootswitch, NoLed | Gate},
};

// The first five rows of the Quill MK1 and MK2 templates, then the rows both share.
constexpr FixedControl kQuillMK1Head[] = {
    {B | 0x14, "Main", 92}, {B | 0x10, "Enter", 93}, {B | 0x0F, "Browse", 87}, {B | 0x0E, "Sampling", 88},
    {B | 0x0D, "Group", 86},
};
constexpr FixedControl kQuillMK2Head[] = {
    {B | 0x14, "Control", 92}, {B | 0x10, "Main", 93}, {B | 0x0E, "Browse", 87}, {B | 0x0D, "Sampling", 88},
    group9(B | 0x0F, "Group", 86, 8),
};
constexpr FixedControl kQuillShared[] = {
    {B | 0x0C, "Repeat", 111},   {B | 0x07, "Restart", 104}, {B | 0x06, "Prev", 105},     {B | 0x05, "Next", 106},
    {B | 0x04, "Grid", 107},     {B | 0x03, "Play", 108},    {B | 0x02, "Rec", 109},      {B | 0x01, "Erase", 110},
    {B | 0x1F, "Scene", 112},    {B | 0x1E, "Pattern", 113}, {B | 0x1D, "Pad Mode", 114}, {B | 0x1C, "Navigate", 115},
    {B | 0x1B, "Duplicate", 116}, {B | 0x1A, "Select", 117}, {B | 0x19, "Solo", 118},     {B | 0x18, "Mute", 119},
};

constexpr FixedControl kQuillMK3Controls[] = {
    {B | 0x00, "Brakka", 38},   {B | 0x01, "Star", 39},     {B | 0x02, "Browser", 40},
    {ControlClass::Wheel | 0, "Navigation", 7, KindWheel},
    {B | 0x27, "Navigation Push", 8, KindButton, Push},
    {B | 0x28, "Navigation Touch", 9, KindButton, Touch | Disabled},
    {B | 0x03, "Volume", 44},   {B | 0x04, "Swing", 46},    {B | 0x05, "Tempo", 48},    {B | 0x06, "Plugin", 45},
    {B | 0x07, "Sampling", 47}, {B | 0x0A, "Pitch", 49},    {B | 0x0B, "Mod", 50},      {B | 0x0C, "Perform", 51},
    {B | 0x0D, "Notes", 52},
    {ControlClass::Touchstrip | 0, "Touchstrip", 1, KindKnob, Strip, LedSource::TableStrip, {0, 0, 0}, 5},
    {B | 0x3E8, "TouchstripCap", 2, KindButton, Touch | PolyPressure | Disabled},
    {B | 0x0E, "Group", 34},
    {B | 15, "Auto", 35},       {B | 16, "Lock", 36},       {B | 17, "NoteRep", 37},    {B | 18, "Restart", 53},
    {B | 19, "Erase", 54},      {B | 20, "Tap", 55},        {B | 21, "Follow", 56},     {B | 22, "Play", 57},
    {B | 23, "Rec", 58},        {B | 24, "Stop", 59},       {B | 26, "FixedVel", 80},   {B | 27, "PadMode", 81},
    {B | 28, "Keyboard", 82},   {B | 29, "Chords", 84},     {B | 30, "Step", 83},       {B | 31, "Scene", 85},
    {B | 32, "Pattern", 86},    {B | 33, "Events", 87},     {B | 34, "Variation", 88},  {B | 35, "Duplicate", 89},
    {B | 36, "Select", 90},     {B | 37, "Solo", 91},       {B | 38, "Mute", 92},
};

constexpr FixedControl t(uint32_t index, const char* id, uint8_t number) {
    return {B | index, id, number, KindButton, Toggle};
}
constexpr FixedControl kStudioControls[] = {
    {B | 0x3C, "FSw1", 64, KindButton, NoLed},   {B | 0x3B, "FSw1Ring", 65, KindButton, NoLed},
    {B | 0x39, "FSw2", 66, KindButton, NoLed},   {B | 0x3D, "FSw2Ring", 67, KindButton, NoLed},
    t(0x07, "ButtonChannel", 85),     t(0x00, "ButtonPlugin", 86),      t(0x06, "ButtonArrange", 87),
    t(0x01, "ButtonMix", 88),         t(0x05, "ButtonBrowse", 89),      t(0x02, "ButtonSampling", 90),
    t(0x0D, "ButtonAll", 91),         t(0x0C, "ButtonAutowrite", 92),   t(0x48, "ButtonIn1", 6),
    t(0x49, "ButtonIn2", 7),          t(0x4A, "ButtonIn3", 8),          t(0x4B, "ButtonIn4", 9),
    t(0x4F, "ButtonMaster", 10),      t(0x4E, "ButtonGroup", 11),       t(0x4D, "ButtonSound", 12),
    t(0x4C, "ButtonPrehear", 13),     t(0x08, "ButtonTap", 111),        t(0x09, "ButtonSnap", 112),
    t(0x0A, "ButtonMacro", 113),      t(0x0B, "ButtonNoterepeat", 114), t(0x10, "ButtonGroupA", 81),
    t(0x13, "ButtonGroupB", 82),      t(0x14, "ButtonGroupC", 83),      t(0x17, "ButtonGroupD", 84),
    t(0x11, "ButtonGroupE", 93),      t(0x12, "ButtonGroupF", 94),      t(0x15, "ButtonGroupG", 95),
    t(0x16, "ButtonGroupH", 96),      t(0x1C, "ButtonTrnsploop", 104),  t(0x1F, "ButtonTrnspmetro", 105),
    t(0x18, "ButtonTrnspselect", 106), t(0x1B, "ButtonTrnspgrid", 107), t(0x1D, "ButtonTrnspplay", 108),
    t(0x1E, "ButtonTrnsprec", 109),   t(0x19, "ButtonTrnsperase", 110), t(0x23, "ButtonScene", 115),
    t(0x22, "ButtonPattern", 116),    t(0x21, "ButtonPadmode", 117),    t(0x20, "ButtonNavigate", 118),
    t(0x27, "ButtonDuplicate", 119),  t(0x26, "ButtonSelect", 120),     t(0x25, "ButtonSolo", 121),
    t(0x24, "ButtonMute", 122),       t(0x2B, "ButtonCopy", 65),        t(0x28, "ButtonPaste", 67),
    t(0x2F, "ButtonNote", 68),        t(0x2C, "ButtonNudge", 69),       t(0x2A, "ButtonUndo", 70),
    t(0x29, "ButtonRedo", 71),        t(0x2E, "ButtonQuantize", 72),    t(0x2D, "ButtonClear", 73),
    t(0x37, "ButtonBack", 77),        t(0x36, "ButtonNavleft", 78),     t(0x35, "ButtonNavright", 79),
    t(0x34, "ButtonEnter", 80),
};

constexpr FixedControl m(uint32_t index, const char* id, uint8_t number, uint16_t more = 0) {
    return {B | index, id, number, KindButton, uint16_t(McuButton | more)};
}
constexpr FixedControl kRoveFixedButtons[] = {
    {B | 0x00, "BtnArrange", 16},   {B | 0x09, "BtnStep", 17},       {B | 0x0A, "BtnPadMode", 18},
    {B | 0x0B, "BtnClear", 19},     {B | 0x0C, "BtnDuplicate", 20},  {B | 0x0D, "BtnDpad1", 21},
    {B | 0x0E, "BtnDpad4", 22},     {B | 0x0F, "BtnDpad2", 23},      {B | 0x10, "BtnDpad3", 24},
    {B | 0x11, "BtnArpRepeat", 25}, {B | 0x5F, "BtnMacro", 26},      {B | 0x60, "BtnLevel", 27},
    {B | 0x61, "BtnAux", 28},       {B | 0x62, "BtnControl", 29},    {B | 0x63, "BtnAuto", 30},
    {B | 0x5E, "BtnBrowse", 31},    {B | 0x64, "BtnPerform", 32},    {B | 0x65, "BtnVariation", 33},
    {B | 0x66, "BtnLock", 34},      {B | 0x67, "BtnTune", 35},       {B | 0x68, "BtnSwing", 36},
    {B | 0x72, "BtnSelect", 37, KindButton, Disabled},
    {B | 0x5A, "BtnMst", 38},       {B | 0x5B, "BtnGrp", 39},        {B | 0x5C, "BtnIn1", 40},
    {B | 0x5D, "BtnCue", 41},
    m(0x6A, "BtnPlay", 94),         m(0x6B, "BtnRecord", 95),        m(0x6C, "BtnArrowLeft", 91),
    m(0x6D, "BtnArrowRight", 92),   m(0x6E, "BtnTempo", 93),         m(0x6F, "BtnGrid", 73, Disabled),
    m(0x70, "BtnSolo", 16, Disabled), m(0x71, "BtnMute", 24, Disabled),
    {B | 0x75, "FswTip", 64, KindFootswitch, NoLed}, {B | 0x76, "FswRing", 65, KindFootswitch, NoLed},
};

// clang-format on

// --- labels and flag elements ---

constexpr ControlLabel kMK1Labels[] = {{"Keyboard", "Pad Mode"}, {"F1", "Snap"}, {"F2", "Auto Write"}};
constexpr ControlLabel kMK2Labels[] = {{"Tap", "Enter"}};
constexpr ControlLabel kQuillLabels[] = {{"Keyboard", "Pad Mode"}, {"Navigate", "View"}};
constexpr ControlLabel kRoveLabels[] = {{"BtnVariation", "BtnNote"}, {"BtnArrange", "BtnSong"}};
constexpr ControlLabel kStudioLabels[] = {
    {"ButtonPlugin", "Plug-in"}, {"ButtonAutowrite", "Auto"},     {"ButtonPrehear", "Prehear"},
    {"ButtonSnap", "Step"},      {"ButtonTrnsperase", "Erase"},   {"ButtonTrnspgrid", "Grid"},
    {"ButtonTrnsploop", "Loop"}, {"ButtonTrnspmetro", "Metro"},   {"ButtonTrnspplay", "Play"},
    {"ButtonTrnsprec", "Rec"},   {"ButtonTrnspselect", "Events"}, {"DialJogwheelTurn", "Jog Wheel"},
};

constexpr GrooveFlagElement kGroupFlag[] = {{"handleGroupControls", 1}};
constexpr GrooveFlagElement kMK3Flags[] = {{"handleGroupControls", 1}, {"handleKnobControls", 0}};
constexpr GrooveFlagElement kStudioFlags[] = {
    {"handleGroupControls", 1}, {"disableMasterPages", 2}, {"disableJogwheelPages", 3}};
constexpr GrooveFlagElement kRoveFlags[] = {{"disableMatrixButtonPages", 0},
                                            {"disableIOLevelPages", 1},
                                            {"disableTouchstripPages", 2},
                                            {"liveScriptMode", GrooveFlagElement::kLiveScriptMode}};

constexpr GrooveMapTraits kMK1Traits{ControlLookupRule::MK, 0b10, 0b01, kMK1Labels, kGroupFlag, false, true};
constexpr GrooveMapTraits kMK2Traits{ControlLookupRule::MK, 0b10, 0b01, kMK2Labels, kGroupFlag, false, false};
constexpr GrooveMapTraits kMK3Traits{ControlLookupRule::Loop, 0b11, 0, {}, kMK3Flags, false, false};
constexpr GrooveMapTraits kQuillTraits{ControlLookupRule::Quill, 0b10, 0b01, kQuillLabels, kGroupFlag, false, false};
constexpr GrooveMapTraits kStudioTraits{
    ControlLookupRule::Loop, 0b1110, 0b0001, kStudioLabels, kStudioFlags, true, false};
constexpr GrooveMapTraits kRoveTraits{ControlLookupRule::Loop, 0b111, 0, kRoveLabels, kRoveFlags, false, false};

// --- default pages ---

constexpr const char* kPadPages[] = {"Pad Page A", "Pad Page B", "Pad Page C", "Pad Page D",
                                     "Pad Page E", "Pad Page F", "Pad Page G", "Pad Page H"};
constexpr const char* kSoundPages[] = {"Page 1", "Page 2"};
constexpr const char* kKnobPages[] = {"Knob Page 1", "Knob Page 2"};
constexpr const char* kQuillKnobPages[] = {"Knob Page"};
constexpr const char* kStudioMasterPages[] = {"Input 1",  "Input 2",  "Input 3",  "Input 4",
                                              "Output 1", "Output 2", "Output 3", "Output 4"};
constexpr const char* kStudioJogwheelPages[] = {"Edit", "Channel", "Browse", "Tune", "Swing", "Volume"};
constexpr const char* kRoveMatrixPages[] = {"Matrix Page 1", "Matrix Page 2", "Matrix Page 3", "Matrix Page 4",
                                            "Matrix Page 5", "Matrix Page 6", "Matrix Page 7", "Matrix Page 8"};
constexpr const char* kRoveLevelPages[] = {"Master", "Group", "Input", "Cue"};
constexpr const char* kRoveStripPages[] = {"Touch Strip Page A", "Touch Strip Page B", "Touch Strip Page C",
                                           "Touch Strip Page D", "Touch Strip Page E", "Touch Strip Page F",
                                           "Touch Strip Page G", "Touch Strip Page H"};

constexpr uint8_t kTransportAppliedMK2 = 1;

} // namespace

// --- the eight templates ---

BrakkaMK1::Map::Map(TemplatePages pages) : GrooveMap("Brakka", kMK1Traits, pages) {
    addCollection<SoundPage>("pages");
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    addFixedControls(*this, kMK1Controls, {});
    addDefaultPages(0, kSoundPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

BrakkaMK2::Map::Map(TemplatePages pages) : GrooveMap("BrakkaMK2", kMK2Traits, pages) {
    addCollection<SoundPage>("pages");
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(kTransportAppliedMK2, true);
    addFixedControls(*this, kMK2Controls, {});
    addDefaultPages(0, kSoundPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

BrakkaMK3::Map::Map(bool plus, TemplatePages pages)
    : GrooveMap(plus ? "BrakkaPlus" : "BrakkaMK3", kMK3Traits, pages), m_plus(plus) {
    addCollection<KnobPage>("pages");
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    const FixedControlContext context{0, plus ? &LEDTables::BrakkaPlus : &LEDTables::BrakkaMK3};
    const std::span<const FixedControl> head(kMK3ControlsBeforeGroups);
    addFixedControls(*this, head.first(kMK3ArrangerRow), context);
    FixedControl arranger = head[kMK3ArrangerRow];
    if (plus)
        arranger.id = "Ideas"; // the only control that differs between the two models
    addFixedControls(*this, std::span(&arranger, 1), context);
    addFixedControls(*this, head.subspan(kMK3ArrangerRow + 1), context);
    static constexpr const char* kGroupIds[] = {"GroupA", "GroupB", "GroupC", "GroupD",
                                                "GroupE", "GroupF", "GroupG", "GroupH"};
    for (uint16_t g = 0; g < 8; ++g) {
        const FixedControl group{B | (8u + g),
                                 kGroupIds[g],
                                 uint8_t(100 + g),
                                 KindButton,
                                 0,
                                 LedSource::TableButton,
                                 {uint16_t(8 + g), 0, 0},
                                 5};
        addFixedControls(*this, std::span(&group, 1), context);
    }
    addFixedControls(*this, kMK3ControlsAfterGroups, context);
    addDefaultPages(0, kKnobPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

BrakkaQuillMK1::Map::Map(TemplatePages pages) : GrooveMap("Brakka", kQuillTraits, pages) {
    addCollection<SoundPage>("pages");
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    addFixedControls(*this, kQuillMK1Head, {});
    addFixedControls(*this, kQuillShared, {});
    addDefaultPages(0, kSoundPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

BrakkaQuillMK2::Map::Map(TemplatePages pages) : GrooveMap("BrakkaQuillMK2", kQuillTraits, pages) {
    addCollection<SoundPage>("pages");
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    addFixedControls(*this, kQuillMK2Head, {});
    addFixedControls(*this, kQuillShared, {});
    addDefaultPages(0, kSoundPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

namespace {
// The Quill MK3's knob-page collection makes empty pages named "page" whatever the argument.
class QuillMK3KnobPages : public AssignmentMapCollBase {
public:
    QuillMK3KnobPages() : AssignmentMapCollBase("pages") {}
    std::unique_ptr<AssignmentMap> createPage(uint32_t) override {
        return std::make_unique<BrakkaQuillMK3::KnobPage>(0);
    }
};
} // namespace

BrakkaQuillMK3::Map::Map(TemplatePages pages) : GrooveMap("BrakkaQuillMK3", kMK3Traits, pages) {
    GrooveMap::addCollection(std::make_unique<QuillMK3KnobPages>());
    addCollection<PadGroup>("groups");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    addFixedControls(*this, kQuillMK3Controls, {0, &LEDTables::BrakkaQuillMK3});
    addDefaultPages(0, kQuillKnobPages, 0);
    addDefaultPages(1, kPadPages, 0);
}

BrakkaStudio::Map::Map(uint32_t unit, TemplatePages pages) : GrooveMap("BrakkaStudio", kStudioTraits, pages) {
    addCollection<Knob>("knob");
    addCollection<Group>("group");
    addCollection<Master>("master");
    addCollection<Jogwheel>("jogwheel");
    ScopedAssignmentDefaults defaults(true);
    setDefaultProperties(0, true);
    addFixedControls(*this, kStudioControls, {});
    DETAIL::AdjustRGBAssignmentsOfGroupButtons adjust(*this);
    forEachAssignment(adjust);
    const uint32_t base = unit * 256;
    addDefaultPages(0, kKnobPages, base);
    addDefaultPages(1, kPadPages, base);
    addDefaultPages(2, kStudioMasterPages, base);
    addDefaultPages(3, kStudioJogwheelPages, base);
}

bool BrakkaStudio::Map::stripControlNamePrefix(std::string& controlName) const {
    if (GrooveMap::stripControlNamePrefix(controlName))
        return true;
    const auto startsWith = [&](std::string_view prefix, size_t minimum) {
        return controlName.size() >= minimum && controlName.compare(0, prefix.size(), prefix) == 0;
    };
    if (startsWith("Button", 8))
        controlName.erase(0, 6);
    else if (startsWith("Pad", 9))
        controlName.erase(controlName.size() - 8);
    else if (startsWith("Encoder", 8))
        controlName.erase(0, 7);
    else if (startsWith("Ledchain", 9))
        controlName.erase(0, 8);
    else if (startsWith("Levelmeter", 11))
        controlName.erase(0, 10);
    else
        return false;
    return true;
}

BrakkaRove::Map::Map(uint8_t unit, TemplatePages pages) : GrooveMap("BrakkaRove", kRoveTraits, pages), m_unit(unit) {
    addCollection<MatrixButton>("scenePages");
    addCollection<IOLevel>("iolevelPages");
    addCollection<Touchstrip>("touchstripPages");
    ScopedAssignmentDefaults defaults(IButtonAssignment::BehaviorGate, true);
    setDefaultProperties(0, false);
    const FixedControlContext context{uint8_t(unit < 16 ? unit : 15), &LEDTables::BrakkaRove};
    static constexpr const char* kSceneIds[] = {"BtnScene1", "BtnScene2", "BtnScene3", "BtnScene4",
                                                "BtnScene5", "BtnScene6", "BtnScene7", "BtnScene8"};
    static constexpr const char* kGroupIds[] = {"BtnGroupA", "BtnGroupB", "BtnGroupC", "BtnGroupD",
                                                "BtnGroupE", "BtnGroupF", "BtnGroupG", "BtnGroupH"};
    for (uint16_t s = 1; s <= 8; ++s) {
        const FixedControl scene{
            B | s, kSceneIds[s - 1], uint8_t(s - 1), KindButton, 0, LedSource::TableButtonOrZero, {s, 0, 0}, 0};
        addFixedControls(*this, std::span(&scene, 1), context);
    }
    for (uint16_t g = 0; g < 8; ++g) {
        const FixedControl group{B | (0x52u + g),
                                 kGroupIds[g],
                                 uint8_t(8 + g),
                                 KindButton,
                                 0,
                                 LedSource::TableButtonOrZero,
                                 {uint16_t(0x52 + g), 0, 0},
                                 0};
        addFixedControls(*this, std::span(&group, 1), context);
    }
    addFixedControls(*this, kRoveFixedButtons, context);
    const uint32_t base = uint32_t(unit) * 256;
    addDefaultPages(0, kRoveMatrixPages, base);
    addDefaultPages(1, kRoveLevelPages, base);
    addDefaultPages(2, kRoveStripPages, base);
}

// --- the Rove's host feedback ---

namespace {
constexpr uint8_t kFeedbackButtons[] = {0,   9,   10,  11,  12,  13,  14,  15,  16,  17,  90,  91,
                                        92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103,
                                        104, 106, 107, 108, 109, 110, 111, 112, 113, 114};
constexpr size_t kPayloadLimits[] = {0, sizeof kFeedbackButtons, 80, 8, 8, 16};

// A touch strip's LED-child colour from the host's colour byte / 4.
int32_t stripColour(uint32_t value) {
    if (value == 0)
        return 16;
    if (value <= 19)
        return static_cast<int32_t>(value) - 1;
    return value == 30 ? 17 : 18;
}
} // namespace

bool BrakkaRove::Map::handleSysex(const SysExRecord& sysex) {
    if ((sysex.manufacturerId & 0x00FFFFFFu) != DeviceIds::kSysExManufacturerId)
        return false;
    std::span<const uint8_t> data(sysex.data);
    if (!data.empty() && data.back() == 0xF7)
        data = data.first(data.size() - 1); // the closing byte is no data byte
    const uint16_t product = DeviceIds::Product::kBrakkaRove;
    if (data.size() < kHeaderBytes + 1 || data[0] != (product >> 8) || data[1] != (product & 0xFF) || data[2] != 0x4D ||
        data[3] != 0x50 || data[4] != 0x00 || data[5] != 0x01)
        return false;
    const uint8_t command = data[6];
    const std::span<const uint8_t> payload = data.subspan(kHeaderBytes);
    if (command < 1 || command > 5 || payload.size() > kPayloadLimits[command])
        return false;

    const auto enabledTarget = [&](uint32_t controlId) -> Assignment* {
        Assignment* a = findAssignmentByControlId(controlId);
        return a != nullptr && a->enabled ? a : nullptr;
    };
    for (size_t i = 0; i < payload.size(); ++i) {
        const int32_t value = payload[i];
        switch (command) {
        case 1:
            if (Assignment* a = enabledTarget(ControlClass::Button + kFeedbackButtons[i]))
                a->receiveValue(value);
            break;
        case 2: {
            const uint32_t controlId =
                i < 8 ? ControlClass::Button + 1 + uint32_t(i) : ControlClass::Button + uint32_t(i) + 10;
            if (Assignment* a = enabledTarget(controlId))
                a->receiveValue(value);
            break;
        }
        case 3:
            if (Assignment* a = enabledTarget(ControlClass::Touchstrip + uint32_t(i)))
                a->receiveValue(value);
            break;
        case 4:
            if (Assignment* a = enabledTarget(ControlClass::Touchstrip + uint32_t(i)))
                a->setValue(value, false);
            break;
        case 5:
            if (i % 2 == 0 && i + 1 < payload.size()) {
                Assignment* strip = findAssignmentByControlId(ControlClass::Touchstrip + uint32_t(i / 2));
                if (strip == nullptr)
                    break;
                strip->touchstrip.display = static_cast<uint8_t>(payload[i] & 3);
                strip->touchstrip.relative = 0;
                if (!strip->ledChildren.empty()) // a strip without an LED child keeps no colour
                    strip->ledChildren.front()->led.colorOnIndex = stripColour(payload[i + 1] / 4u);
            }
            break;
        }
    }
    return true;
}

// --- the Studio's RGB visitors ---

namespace {
constexpr uint8_t kStudioRgbLeds[24] = {74, 77, 80, 83, 62,  65,  68,  71,  12,  15,  18,  21,
                                        0,  3,  6,  9,  106, 118, 121, 109, 112, 124, 127, 115};

void addStudioRgbChildren(AssignmentMap& store, Assignment& a) {
    if (store.findAssignmentById(a.id + "H") != nullptr)
        return;
    const uint32_t n = a.controlId & 0x0FFFFFFFu;
    if (n == 0x0FFFFFFFu)
        return;
    std::array<uint32_t, 3> leds{BrakkaStudio::ledIndexOfButton(n), 0, 0};
    if (n < 24)
        leds = {kStudioRgbLeds[n], kStudioRgbLeds[n] + 1u, kStudioRgbLeds[n] + 2u};
    store.addRGBLEDAssignments(a, RGBLEDMode{2, 1, true}, leds, 5);
}
} // namespace

void BrakkaStudio::DETAIL::AdjustRGBAssignments::visit(Assignment& assignment) {
    if (assignment.kind == KindPadTrigger)
        addStudioRgbChildren(m_store, assignment);
}

void BrakkaStudio::DETAIL::AdjustRGBAssignmentsOfGroupButtons::visit(Assignment& assignment) {
    if (assignment.kind == KindButton && assignment.id.size() == 12 && assignment.id.starts_with("ButtonGroup"))
        addStudioRgbChildren(m_store, assignment);
}

uint32_t BrakkaStudio::ledIndexOfButton(uint32_t button) {
    struct Entry {
        uint8_t button;
        uint8_t led;
    };
    static constexpr Entry kLeds[] = {
        {0, 41},   {1, 43},   {2, 45},   {3, 47},   {4, 46},   {5, 44},   {6, 42},   {7, 40},   {8, 138},  {9, 139},
        {10, 140}, {11, 141}, {12, 49},  {13, 48},  {24, 144}, {25, 148}, {26, 149}, {27, 145}, {28, 142}, {29, 146},
        {30, 147}, {31, 143}, {32, 153}, {33, 152}, {34, 151}, {35, 150}, {36, 157}, {37, 156}, {38, 155}, {39, 154},
        {40, 95},  {41, 99},  {42, 98},  {43, 94},  {44, 97},  {45, 101}, {46, 100}, {47, 96},  {52, 105}, {53, 104},
        {54, 103}, {55, 102}, {64, 32},  {65, 35},  {66, 37},  {67, 39},  {68, 38},  {69, 36},  {70, 34},  {71, 33},
        {72, 54},  {73, 55},  {74, 56},  {75, 57},  {76, 61},  {77, 60},  {78, 59},  {79, 58},
    };
    static constexpr uint8_t kNoLed = 213;
    // Indexed by button number: the first entry of a button wins, every other button has LED 213.
    static constexpr auto kByButton = [] {
        std::array<uint8_t, 256> byButton{};
        byButton.fill(kNoLed);
        for (size_t i = std::size(kLeds); i-- > 0;)
            byButton[kLeds[i].button] = kLeds[i].led;
        return byButton;
    }();
    return button < kByButton.size() ? kByButton[button] : kNoLed;
}

} // namespace OV::QHL2
