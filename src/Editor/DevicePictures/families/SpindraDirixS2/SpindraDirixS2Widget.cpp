#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/GP/Check.h"
#include "OV/GP/FormatText.h"
#include "OV/GP/InternedString.h"
#include "OV/QHL2/SpindraDirix.h"

#include <iterator>

namespace OV {

namespace {

constexpr std::int32_t kLeftToRight = QWL::kDirectionLeftToRight;
constexpr std::int32_t kTopToBottom = QWL::kDirectionTopToBottom;
constexpr std::int32_t kBottomToTop = QWL::kDirectionBottomToTop;
constexpr std::int32_t kRightToLeft = QWL::kDirectionRightToLeft;

constexpr std::uint32_t kMixerSection = 1;
constexpr const char* kNamePattern = "%1%_%2%";
const char* const kChannelLetters[] = {"A", "B", "C", "D"};

// The style names of one kind of control; an empty name is not set.
struct StyleSet {
    const char* bar;
    const char* label;
    const char* face;
    const char* labelButton;
    const char* labelEdit;
};

constexpr StyleSet kKnob{"s4_bar_knob", "s4_label_knob", "s4_knob", "", ""};
constexpr StyleSet kGainKnob{"s4_bar_knob", "s4_label_knob", "s4_knob_noind", "", ""};
constexpr StyleSet kBigKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big_noind", "", ""};
constexpr StyleSet kButtonDownLeft{"s4_bar_button_round", "s4_label_down_left", "s4_btn_round_left",
                                   "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kButtonDownRight{"s4_bar_button_round", "s4_label_down_right", "s4_btn_round_right",
                                    "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kButtonUpLeft{"s4_bar_button_round", "s4_label_up_left", "s4_btn_round_left", "s4_textbutton_up",
                                 "s4_textedit_up"};
constexpr StyleSet kButtonUpRight{"s4_bar_button_round", "s4_label_up_right", "s4_btn_round_right",
                                  "s4_textbutton_up", "s4_textedit_up"};
constexpr StyleSet kTempoReset{"s4_bar_button_round", "s4_label_down_mid", "", "s4_textbutton_down",
                               "s4_textedit_down"};
constexpr StyleSet kCueMix{"", "s4_label_down_mid", "", "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kChannelCue{"s4_bar_btn_cue", "s4_label_normal", "", "", ""};
constexpr StyleSet kSmallButton{"s4_bar_btn_small", "s4_label_normal", "s4_btn_small", "", ""};
constexpr StyleSet kBigButton{"s4_bar_btn_big", "s4_label_normal", "s4_btn_big", "", ""};
constexpr StyleSet kLevel{"s4_bar_level", "s4_label_up_mid", "s4_btn_level", "s4_textbutton_up", "s4_textedit_up"};
constexpr StyleSet kFader{"s4_bar_fader", "s4_label_fader", "", "s4_textbutton_fader", "s4_textedit_fader"};
constexpr StyleSet kPlain{"", "", "", "", ""};

// One control of a tree: its name (or the base of a name with a letter), child id, direction and styles.
struct ControlRow {
    const char* name;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    bool selectable;
};

// The FX unit rows: the names of FX unit 1 and 2, the same child ids on both decks.
struct FxRow {
    const char* names[2];
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
};

const FxRow kFxKnobs[] = {
    {{"FX1D/W", "FX2D/W"}, "KnobFX1K0", kBottomToTop, kKnob},
    {{"FX1K1", "FX2K1"}, "KnobFX1K1", kBottomToTop, kKnob},
    {{"FX1K2", "FX2K2"}, "KnobFX1K2", kBottomToTop, kKnob},
    {{"FX1K3", "FX2K3"}, "KnobFX1K3", kBottomToTop, kKnob},
};
const FxRow kFxButtons[] = {
    {{"FX1On", "FX2On"}, "ButtonFX1B0", kTopToBottom, kButtonDownRight},
    {{"FX1B1", "FX2B1"}, "ButtonFX1B1", kTopToBottom, kButtonDownRight},
    {{"FX1B2", "FX2B2"}, "ButtonFX1B2", kTopToBottom, kButtonDownRight},
    {{"FX1B3", "FX2B3"}, "ButtonFX1B3", kTopToBottom, kButtonDownRight},
};

// Side deck rows: base names, the deck's letter follows.
const ControlRow kJogRow[] = {{"JogTurn", "JogWheel", kTopToBottom, kPlain, true}};
const ControlRow kTempoColumn[] = {
    {"TempoRst", "TempoReset", kTopToBottom, kTempoReset, false},
    {"TempoF", "TempoFader", kTopToBottom, kPlain, false},
};
const ControlRow kLoopRow[] = {
    {"LoopMT", "Control", kBottomToTop, kBigKnob, false},
    {"LoopIn", "ButtonLoopIn", kBottomToTop, kSmallButton, false},
    {"LoopOut", "ButtonLoopOut", kBottomToTop, kSmallButton, false},
    {"LoopST", "Control", kBottomToTop, kBigKnob, false},
};
const ControlRow kCueRow[] = {
    {"Cue1", "ButtonCue1", kBottomToTop, kBigButton, false},
    {"Cue2", "ButtonCue2", kBottomToTop, kBigButton, false},
    {"Cue3", "ButtonCue3", kBottomToTop, kBigButton, false},
    {"Cue4", "ButtonCue4", kBottomToTop, kBigButton, false},
};
const ControlRow kTransportRow[] = {
    {"Sync", "ButtonSync", kBottomToTop, kBigButton, false},
    {"Cue", "ButtonCue", kBottomToTop, kBigButton, false},
    {"Play", "ButtonPlay", kBottomToTop, kBigButton, false},
};

// Channel strip rows: base names, the channel's letter follows.
const ControlRow kGainRow[] = {{"GainT", "Control", kBottomToTop, kGainKnob, false}};
const ControlRow kAssignRow[] = {
    {"FX1", "FX1", kTopToBottom, kButtonDownLeft, true},
    {"FX2", "FX2", kBottomToTop, kButtonUpRight, true},
};
const ControlRow kEqRows[] = {
    {"EqHi", "HI", kBottomToTop, kKnob, false},
    {"EqMid", "MID", kBottomToTop, kKnob, false},
    {"EqLow", "LOW", kBottomToTop, kKnob, false},
    {"MCue", "CUE", kBottomToTop, kChannelCue, false},
};

// Master strip rows: plain names.
const ControlRow kVolumeRow[] = {{"Volume", "Volume", kBottomToTop, kKnob, false}};
const ControlRow kMasterAssignRow[] = {
    {"AssignC", "AssignC", kBottomToTop, kButtonDownRight, false},
    {"AssignD", "AssignD", kBottomToTop, kButtonDownLeft, false},
};
const ControlRow kBrowseRow[] = {{"BrowseT", "Browse", kBottomToTop, kBigKnob, false}};
const ControlRow kLoadRow[] = {
    {"LoadA", "LoadA", kBottomToTop, kButtonUpRight, false},
    {"LoadB", "LoadB", kBottomToTop, kButtonUpLeft, false},
};

// The mixer's lower row: names from one-argument patterns, or plain.
struct LowerRow {
    const char* pattern;
    const char* base;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    bool selectable;
};
const LowerRow kLowerRow[] = {
    {"%1%_A", "LED", "LevelA", kBottomToTop, kLevel, true},
    {"%1%_A", "Fader", "FaderA", kTopToBottom, kFader, false},
    {"%1%", "XFader", "Fader", kTopToBottom, kPlain, false},
    {"%1%_B", "LED", "LevelB", kBottomToTop, kLevel, true},
    {"%1%_B", "Fader", "FaderB", kTopToBottom, kFader, false},
};

// A layout bar under the parent: the id, the direction and, when asked, the size of its children.
std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* childId, std::int32_t direction,
                                 bool sizedFromChildren) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(direction, nullptr);
    parent.addChild(bar, childId);
    if (sizedFromChildren)
        bar->setSizeFromChildren();
    return bar;
}

// The steps of every control: made in its section's map with its bar style, then the label, face, label button and
// label edit styles that its kind has, and the selectable list when it marks its own selection.
void addControl(SpindraDirixS2Widget& picture, std::uint32_t section, QWL::Bar& parent, const std::string& name,
                const std::string& faceText, const char* childId, std::int32_t direction, const StyleSet& styles,
                bool selectable) {
    const std::shared_ptr<IAssignable> control =
        picture.addDeckControl(section, parent, name, faceText, childId, styles.bar, direction);
    const std::shared_ptr<QWL::Widget> widget = control->getWidget();
    auto& assignable = static_cast<AssignableWidgetBase&>(*widget);
    if (*styles.label != '\0')
        setAssignableLabelStyle(assignable, styles.label);
    if (*styles.face != '\0')
        BrakkaWidget::setSubPanelStyle(assignable, styles.face);
    if (*styles.labelButton != '\0')
        setAssignableLabelButtonStyle(assignable, styles.labelButton);
    if (*styles.labelEdit != '\0')
        setAssignableLabelEditStyle(assignable, styles.labelEdit);
    if (selectable)
        picture.addSelectableWidget(widget);
}

// Rows whose names are a base name and a letter ("" keeps the name as it is).
template <std::size_t N>
void addRows(SpindraDirixS2Widget& picture, std::uint32_t section, QWL::Bar& parent, const ControlRow (&rows)[N],
             const char* letter) {
    for (const ControlRow& row : rows) {
        const std::string name =
            *letter == '\0' ? std::string(row.name) : QHL2::Spindra::formatTwoArguments(kNamePattern, row.name, letter);
        addControl(picture, section, parent, name, std::string(), row.childId, row.direction, row.styles,
                   row.selectable);
    }
}

} // namespace

// ---- decks ----

SpindraDirixS2DeckWidget::SpindraDirixS2DeckWidget(Model& model, SpindraDirixS2Widget& picture)
    : m_picture(picture), m_model(model) {}

SpindraDirixS2DeckWidget::~SpindraDirixS2DeckWidget() { m_pageBar.reset(); }

SpindraDirixS2SideDeckWidget::SpindraDirixS2SideDeckWidget(Model& model, SpindraDirixS2Widget& picture, int side)
    : SpindraDirixS2DeckWidget(model, picture) {
    m_side = side;
}

void SpindraDirixS2SideDeckWidget::buildPages() {
    const bool right = m_side != 0;
    const auto side = static_cast<std::uint32_t>(m_side);
    setSizeFromChildren();
    m_pageBar = addBar(*this, right ? "PageRight" : "PageLeft", kTopToBottom, true);
    buildFxPage(m_pageBar, side);
    buildUpperRow(addBar(*m_pageBar, "PageUpper", kTopToBottom, false), side);
    buildLowerPage(addBar(*m_pageBar, "PageLower", right ? kRightToLeft : kLeftToRight, false), side);
    if (right) {
        const auto cueMic = addBar(*m_pageBar, "PageCueMic", kLeftToRight, false);
        addControl(m_picture, 2, *cueMic, "CueMix", "HP Mix", "HP", kTopToBottom, kCueMix, false);
    }
    m_pagesBuilt = 1;
}

void SpindraDirixS2SideDeckWidget::buildFxPage(const std::shared_ptr<QWL::Bar>& page, std::uint32_t index) {
    const std::uint32_t section = 2 * index;
    for (const auto* rows : {&kFxKnobs, &kFxButtons}) {
        const auto bar = addBar(*page, rows == &kFxKnobs ? "PageFXKnobs" : "PageFXButtons", kLeftToRight, true);
        for (const FxRow& row : *rows)
            addControl(m_picture, section, *bar, row.names[index], std::string(), row.childId, row.direction,
                       row.styles, false);
    }
}

void SpindraDirixS2SideDeckWidget::buildUpperRow(const std::shared_ptr<QWL::Bar>& upper, std::uint32_t side) {
    const auto row = addBar(*upper, "PageRow", side != 0 ? kRightToLeft : kLeftToRight, false);
    addRows(m_picture, 2 * side, *row, kJogRow, kChannelLetters[side]);
}

void SpindraDirixS2SideDeckWidget::buildLowerPage(const std::shared_ptr<QWL::Bar>& lower, std::uint32_t side) {
    const std::uint32_t section = 2 * side;
    const char* letter = kChannelLetters[side];
    const auto faders = addBar(*lower, "PageLowerFader", kTopToBottom, false);
    const auto buttons = addBar(*lower, "PageLowerButtons", kTopToBottom, true);
    addRows(m_picture, section, *faders, kTempoColumn, letter);
    addRows(m_picture, section, *addBar(*buttons, "PageRow", kLeftToRight, false), kLoopRow, letter);
    addRows(m_picture, section, *addBar(*buttons, "BarCueButtons", kLeftToRight, true), kCueRow, letter);
    addRows(m_picture, section, *addBar(*buttons, "BarCtrlButtons", kLeftToRight, true), kTransportRow, letter);
}

SpindraDirixS2MasterDeckWidget::SpindraDirixS2MasterDeckWidget(Model& model, SpindraDirixS2Widget& picture)
    : SpindraDirixS2DeckWidget(model, picture) {}

void SpindraDirixS2MasterDeckWidget::buildPages() {
    setSizeFromChildren();
    m_pageBar = addBar(*this, "PageMaster", kTopToBottom, true);
    const auto upper = addBar(*m_pageBar, "PageRowUpper", kLeftToRight, false);
    const auto first = std::make_shared<tChannelStrip>(m_picture, 0);
    upper->addChild(first, "ChannelStrip");
    first->setSizeFromChildren();
    upper->addChild(std::make_shared<tMasterStrip>(m_picture), "MasterStrip");
    const auto second = std::make_shared<tChannelStrip>(m_picture, 1);
    upper->addChild(second, "ChannelStrip");
    second->setSizeFromChildren();
    buildLowerRow();
    m_pagesBuilt = 1;
}

void SpindraDirixS2MasterDeckWidget::buildLowerRow() {
    const auto row = addBar(*m_pageBar, "PageRowLower", kLeftToRight, false);
    for (const LowerRow& control : kLowerRow)
        addControl(m_picture, kMixerSection, *row, formatOneArgument(control.pattern, control.base), std::string(),
                   control.childId, control.direction, control.styles, control.selectable);
}

SpindraDirixS2MasterDeckWidget::tChannelStrip::tChannelStrip(SpindraDirixS2Widget& picture, std::uint32_t channel) {
    initBar(kTopToBottom, nullptr);
    OV_CHECK(channel < std::size(kChannelLetters));
    const char* letter = kChannelLetters[channel];
    addRows(picture, kMixerSection, *this, kGainRow, letter);
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kTopToBottom, false), kAssignRow, letter);
    addRows(picture, kMixerSection, *this, kEqRows, letter);
}

SpindraDirixS2MasterDeckWidget::tChannelStrip::~tChannelStrip() = default;

SpindraDirixS2MasterDeckWidget::tMasterStrip::tMasterStrip(SpindraDirixS2Widget& picture) {
    initBar(kTopToBottom, nullptr);
    addRows(picture, kMixerSection, *this, kVolumeRow, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kMasterAssignRow, "");
    addRows(picture, kMixerSection, *this, kBrowseRow, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kLoadRow, "");
}

SpindraDirixS2MasterDeckWidget::tMasterStrip::~tMasterStrip() = default;

// ---- the picture ----

SpindraDirixS2Widget::SpindraDirixS2Widget(Model& model) : DeckPicture(model) {
    buildFrame();
    m_decks[0] = std::make_shared<SpindraDirixS2SideDeckWidget>(model, *this, 0);
    m_decks[0]->buildPages();
    m_decks[1] = std::make_shared<SpindraDirixS2MasterDeckWidget>(model, *this);
    m_decks[1]->buildPages();
    m_decks[2] = std::make_shared<SpindraDirixS2SideDeckWidget>(model, *this, 1);
    m_decks[2]->buildPages();
    addDecks({m_decks[0], m_decks[1], m_decks[2]},
             {m_decks[0]->getPageBar(), m_decks[1]->getPageBar(), m_decks[2]->getPageBar()});
}

SpindraDirixS2Widget::~SpindraDirixS2Widget() {
    for (auto& deck : m_decks)
        deck.reset();
}

GP::InternedString SpindraDirixS2Widget::getTypeName() const {
    static const GP::InternedString name = GP::InternedString::fromString("SpindraDirixS2Widget");
    return name;
}

std::shared_ptr<QWL::Widget> SpindraDirixS2Widget::getCurrentDeckPage() {
    return m_decks.at(currentSection)->getPageBar();
}

} // namespace OV
