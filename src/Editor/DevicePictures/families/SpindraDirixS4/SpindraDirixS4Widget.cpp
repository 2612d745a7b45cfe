#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "Brakka/BrakkaWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/GP/Check.h"
#include "OV/GP/InternedString.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"

#include <iterator>

namespace OV {

namespace {

constexpr std::int32_t kLeftToRight = QWL::kDirectionLeftToRight;
constexpr std::int32_t kTopToBottom = QWL::kDirectionTopToBottom;
constexpr std::int32_t kBottomToTop = QWL::kDirectionBottomToTop;
constexpr std::int32_t kRightToLeft = QWL::kDirectionRightToLeft;

constexpr std::uint32_t kMixerSection = 1;
constexpr std::uint32_t kDeckPageSet = 0;
constexpr const char* kNamePattern = "%1%_%2%";
const char* const kChannelLetters[] = {"A", "B", "C", "D"};
// The deck pair of each side deck: the left deck plays A and C, the right deck B and D.
const char* const kDeckPairs[] = {"AC", "BD"};
const char* const kMenuTexts[] = {"Deck A - Basic", "Deck B - Basic"};
constexpr const char* kMenuStyle = "AD1PageSelectionStyle";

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
constexpr StyleSet kFilterKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big", "", ""};
constexpr StyleSet kBigKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big_noind", "", ""};
constexpr StyleSet kButtonDownLeft{"s4_bar_button_round", "s4_label_down_left", "s4_btn_round_left",
                                   "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kButtonDownRight{"s4_bar_button_round", "s4_label_down_right", "s4_btn_round_right",
                                    "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kButtonUpLeft{"s4_bar_button_round", "s4_label_up_left", "s4_btn_round_left", "s4_textbutton_up",
                                 "s4_textedit_up"};
constexpr StyleSet kButtonUpRight{"s4_bar_button_round", "s4_label_up_right", "s4_btn_round_right",
                                  "s4_textbutton_up", "s4_textedit_up"};
constexpr StyleSet kButtonUpMid{"s4_bar_button_round", "s4_label_up_mid", "s4_btn_round_mid", "s4_textbutton_up",
                                "s4_textedit_up"};
constexpr StyleSet kFootpedal{"", "s4_label_up_mid", "", "s4_textbutton_up", "s4_textedit_up"};
constexpr StyleSet kFrontControl{"", "s4_label_down_mid", "", "s4_textbutton_down", "s4_textedit_down"};
constexpr StyleSet kChannelCue{"s4_bar_btn_cue", "s4_label_normal", "", "", ""};
constexpr StyleSet kSmallButton{"s4_bar_btn_small", "s4_label_normal", "s4_btn_small", "", ""};
constexpr StyleSet kBigButton{"s4_bar_btn_big", "s4_label_normal", "s4_btn_big", "", ""};
constexpr StyleSet kLevel{"s4_bar_level", "s4_label_up_mid", "s4_btn_level", "s4_textbutton_up", "s4_textedit_up"};
constexpr StyleSet kFader{"s4_bar_fader", "s4_label_fader", "", "s4_textbutton_fader", "s4_textedit_fader"};
constexpr StyleSet kPlain{"", "", "", "", ""};

// How a control takes part in the picture beyond its styles.
enum class Role {
    plain,
    // Appended to the selectable list: it shows its own selection.
    selectable,
    // Disabled and without its label part: the button only switches the device's own layers.
    inert,
};

// One control of a tree: its name (or the base of a name with a letter), child id, direction and styles.
struct ControlRow {
    const char* name;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    Role role;
};

// The effect unit rows: the names of effect unit 1 and 2, the same child ids on both decks.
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
    {{"FX1Mode", "FX2Mode"}, "ButtonFX1B4", kBottomToTop, kButtonUpMid},
};
const FxRow kFxButtons[] = {
    {{"FX1On", "FX2On"}, "ButtonFX1B0", kTopToBottom, kButtonDownRight},
    {{"FX1B1", "FX2B1"}, "ButtonFX1B1", kTopToBottom, kButtonDownRight},
    {{"FX1B2", "FX2B2"}, "ButtonFX1B2", kTopToBottom, kButtonDownRight},
    {{"FX1B3", "FX2B3"}, "ButtonFX1B3", kTopToBottom, kButtonDownRight},
};

// Side deck rows: base names, the deck pair follows.
const ControlRow kJogRow[] = {
    {"Assign", "ButtonB03", kBottomToTop, kButtonUpMid, Role::inert},
    {"JogTurn", "JogWheel", kTopToBottom, kPlain, Role::selectable},
    {"JogMode", "ButtonB04", kBottomToTop, kButtonUpMid, Role::plain},
};
const ControlRow kPitchColumn[] = {
    {"PitchDn", "PitchRangeDown", kTopToBottom, kButtonDownLeft, Role::selectable},
    {"PitchUp", "PitchRangeUp", kBottomToTop, kButtonUpRight, Role::selectable},
    {"PitchF", "PitchFader", kTopToBottom, kPlain, Role::plain},
};
const ControlRow kLoopRow[] = {
    {"LoopMT", "Control", kBottomToTop, kBigKnob, Role::plain},
    {"LoopIn", "ButtonLoopIn", kBottomToTop, kSmallButton, Role::plain},
    {"LoopOut", "ButtonLoopOut", kBottomToTop, kSmallButton, Role::plain},
    {"LoopST", "Control", kBottomToTop, kBigKnob, Role::plain},
};
const ControlRow kPlayRow[] = {
    {"Play1", "ButtonPlay1", kBottomToTop, kSmallButton, Role::plain},
    {"Play2", "ButtonPlay2", kBottomToTop, kSmallButton, Role::plain},
    {"Play3", "ButtonPlay3", kBottomToTop, kSmallButton, Role::plain},
    {"Play4", "ButtonPlay4", kBottomToTop, kSmallButton, Role::plain},
};
const ControlRow kCueRow[] = {
    {"Cue1", "ButtonCue1", kBottomToTop, kBigButton, Role::plain},
    {"Cue2", "ButtonCue2", kBottomToTop, kBigButton, Role::plain},
    {"Cue3", "ButtonCue3", kBottomToTop, kBigButton, Role::plain},
    {"Cue4", "ButtonCue4", kBottomToTop, kBigButton, Role::plain},
};
const ControlRow kTransportRow[] = {
    {"Shift", "ButtonShift", kBottomToTop, kBigButton, Role::inert},
    {"Sync", "ButtonSync", kBottomToTop, kBigButton, Role::plain},
    {"Cue", "ButtonCue", kBottomToTop, kBigButton, Role::plain},
    {"Play", "ButtonPlay", kBottomToTop, kBigButton, Role::plain},
};

// Channel strip rows: base names, the channel's letter follows.
const ControlRow kGainRow[] = {{"GainT", "Control", kBottomToTop, kGainKnob, Role::plain}};
const ControlRow kAssignRow[] = {
    {"FX1", "FX1", kTopToBottom, kButtonDownLeft, Role::selectable},
    {"FX2", "FX2", kBottomToTop, kButtonUpRight, Role::selectable},
};
const ControlRow kEqRows[] = {
    {"EqHi", "HI", kBottomToTop, kKnob, Role::plain},
    {"EqMid", "MID", kBottomToTop, kKnob, Role::plain},
    {"EqLow", "LOW", kBottomToTop, kKnob, Role::plain},
    {"EqFilt", "Filter", kBottomToTop, kFilterKnob, Role::plain},
    {"Cue", "CUE", kBottomToTop, kChannelCue, Role::plain},
};

// Master strip rows: plain names.
const ControlRow kTempoRows[] = {
    {"TempoT", "Tempo", kBottomToTop, kBigKnob, Role::plain},
    {"D/W", "DW", kBottomToTop, kKnob, Role::plain},
};
const ControlRow kSizeDeleteRow[] = {
    {"MSize", "Size", kBottomToTop, kButtonUpRight, Role::plain},
    {"MDelete", "Delete", kBottomToTop, kButtonUpLeft, Role::plain},
};
const ControlRow kRecordPlayRow[] = {
    {"MRecord", "Record", kBottomToTop, kButtonUpRight, Role::plain},
    {"MPlay", "Play", kBottomToTop, kButtonUpLeft, Role::plain},
};
const ControlRow kCopyRow[] = {{"MCopy", "Copy", kBottomToTop, kButtonUpMid, Role::plain}};

// The mixer's lower row: names from one-argument patterns, or plain.
struct LowerRow {
    const char* pattern;
    const char* base;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    Role role;
};
const LowerRow kLowerRow[] = {
    {"%1%_C", "LED", "LevelC", kBottomToTop, kLevel, Role::selectable},
    {"%1%_C", "Fader", "FaderC", kTopToBottom, kFader, Role::plain},
    {"%1%_A", "LED", "LevelA", kBottomToTop, kLevel, Role::selectable},
    {"%1%_A", "Fader", "FaderA", kTopToBottom, kFader, Role::plain},
    {"%1%", "XFader", "Fader", kTopToBottom, kPlain, Role::plain},
    {"%1%_B", "LED", "LevelB", kBottomToTop, kLevel, Role::selectable},
    {"%1%_B", "Fader", "FaderB", kTopToBottom, kFader, Role::plain},
    {"%1%_D", "LED", "LevelD", kBottomToTop, kLevel, Role::selectable},
    {"%1%_D", "Fader", "FaderD", kTopToBottom, kFader, Role::plain},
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
// label edit styles that its kind has, then its role.
void addControl(SpindraDirixS4Widget& picture, std::uint32_t section, QWL::Bar& parent, const std::string& name,
                const std::string& faceText, const char* childId, std::int32_t direction, const StyleSet& styles,
                Role role) {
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
    if (role == Role::selectable)
        picture.addSelectableWidget(widget);
    if (role == Role::inert) {
        widget->setEnabled(false);
        if (const auto label = assignable.getLabelEditor())
            label->setVisible(false);
    }
}

// Rows whose names are a base name and a suffix ("" keeps the name as it is).
template <std::size_t N>
void addRows(SpindraDirixS4Widget& picture, std::uint32_t section, QWL::Bar& parent, const ControlRow (&rows)[N],
             const char* suffix) {
    for (const ControlRow& row : rows) {
        const std::string name =
            *suffix == '\0' ? std::string(row.name) : QHL2::Spindra::formatTwoArguments(kNamePattern, row.name, suffix);
        addControl(picture, section, parent, name, std::string(), row.childId, row.direction, row.styles, row.role);
    }
}

} // namespace

// ---- decks ----

SpindraDirixS4DeckWidget::SpindraDirixS4DeckWidget(Model& model, SpindraDirixS4Widget& picture)
    : m_picture(picture), m_model(model) {}

SpindraDirixS4DeckWidget::~SpindraDirixS4DeckWidget() {
    m_pageSelectionMenu.reset();
    m_pageBar.reset();
}

SpindraDirixS4SideDeckWidget::SpindraDirixS4SideDeckWidget(Model& model, SpindraDirixS4Widget& picture, int side)
    : SpindraDirixS4DeckWidget(model, picture) {
    m_side = side;
}

void SpindraDirixS4SideDeckWidget::buildPages() {
    const bool right = m_side != 0;
    const auto side = static_cast<std::uint32_t>(m_side);
    setSizeFromChildren();
    m_pageBar = addBar(*this, right ? "PageRight" : "PageLeft", kTopToBottom, true);
    if (!right) {
        const auto footpedal = addBar(*m_pageBar, "PageFootpedal", kLeftToRight, false);
        addControl(m_picture, 0, *footpedal, "FootSw", "Footpedal", "Control", kBottomToTop, kFootpedal, Role::plain);
    }
    buildFxPage(m_pageBar, side);
    m_pageSelectionMenu = std::make_shared<QWL::ButtonMenu>();
    m_pageBar->addChild(m_pageSelectionMenu, "PageSelectionMenu");
    m_pageSelectionMenu->initTextPanel(kMenuTexts[side], kMenuStyle);
    const auto upper = addBar(*m_pageBar, "PageUpper", kTopToBottom, false);
    buildUpperRow(upper, side);
    const auto lower = addBar(*m_pageBar, "PageLower", right ? kRightToLeft : kLeftToRight, false);
    buildLowerPage(lower, side);
    if (right) {
        const auto cueMic = addBar(*m_pageBar, "PageCueMic", kLeftToRight, false);
        addControl(m_picture, 2, *cueMic, "HPMix", "HP Mix", "Control", kTopToBottom, kFrontControl, Role::plain);
        addControl(m_picture, 2, *cueMic, "MicVol", "Mic Vol", "Control", kTopToBottom, kFrontControl, Role::plain);
    }
    // The menu is held weakly: the deck owns it, and the signal lives in the menu itself.
    const std::weak_ptr<QWL::ButtonMenu> menu = m_pageSelectionMenu;
    m_pageSelectionMenu->aboutToOpen.connect([this, menu] { fillPageSetMenu(*this, kDeckPageSet, menu); });
    m_pagesBuilt = 1;
}

void SpindraDirixS4SideDeckWidget::buildFxPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    const std::uint32_t section = 2 * side;
    const auto knobs = addBar(*parent, "PageFXKnobs", kLeftToRight, true);
    for (const FxRow& row : kFxKnobs)
        addControl(m_picture, section, *knobs, row.names[side], std::string(), row.childId, row.direction, row.styles,
                   Role::plain);
    const auto buttons = addBar(*parent, "PageFXButtons", kLeftToRight, true);
    for (const FxRow& row : kFxButtons)
        addControl(m_picture, section, *buttons, row.names[side], std::string(), row.childId, row.direction,
                   row.styles, Role::plain);
}

void SpindraDirixS4SideDeckWidget::buildUpperRow(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    const auto row = addBar(*parent, "PageRow", side != 0 ? kRightToLeft : kLeftToRight, false);
    addRows(m_picture, 2 * side, *row, kJogRow, kDeckPairs[side]);
}

void SpindraDirixS4SideDeckWidget::buildLowerPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    const std::uint32_t section = 2 * side;
    const char* pair = kDeckPairs[side];
    const auto fader = addBar(*parent, "PageLowerFader", kTopToBottom, false);
    const auto buttons = addBar(*parent, "PageLowerButtons", kTopToBottom, true);
    addRows(m_picture, section, *fader, kPitchColumn, pair);
    addRows(m_picture, section, *addBar(*buttons, "PageRow", kLeftToRight, false), kLoopRow, pair);
    addRows(m_picture, section, *addBar(*buttons, "BarPlayButtons", kLeftToRight, true), kPlayRow, pair);
    addRows(m_picture, section, *addBar(*buttons, "BarCueButtons", kLeftToRight, true), kCueRow, pair);
    addRows(m_picture, section, *addBar(*buttons, "BarCtrlButtons", kLeftToRight, true), kTransportRow, pair);
}

SpindraDirixS4MasterDeckWidget::SpindraDirixS4MasterDeckWidget(Model& model, SpindraDirixS4Widget& picture)
    : SpindraDirixS4DeckWidget(model, picture) {}

void SpindraDirixS4MasterDeckWidget::buildPages() {
    setSizeFromChildren();
    m_pageBar = addBar(*this, "PageMaster", kTopToBottom, true);
    const auto upper = addBar(*m_pageBar, "PageRowUpper", kLeftToRight, false);
    const auto addStrip = [&](std::uint32_t channel) {
        const auto strip = std::make_shared<tChannelStrip>(m_picture, channel);
        upper->addChild(strip, "ChannelStrip");
        strip->setSizeFromChildren();
    };
    addStrip(2);
    addStrip(0);
    upper->addChild(std::make_shared<tMasterStrip>(m_picture), "MasterStrip");
    addStrip(1);
    addStrip(3);
    buildLowerRow();
    m_pagesBuilt = 1;
}

void SpindraDirixS4MasterDeckWidget::buildLowerRow() {
    const auto row = addBar(*m_pageBar, "PageRowLower", kLeftToRight, false);
    for (const LowerRow& control : kLowerRow)
        addControl(m_picture, kMixerSection, *row, formatOneArgument(control.pattern, control.base), std::string(),
                   control.childId, control.direction, control.styles, control.role);
}

SpindraDirixS4MasterDeckWidget::tChannelStrip::tChannelStrip(SpindraDirixS4Widget& picture, std::uint32_t channel) {
    initBar(kTopToBottom, nullptr);
    OV_CHECK(channel < std::size(kChannelLetters));
    const char* letter = kChannelLetters[channel];
    addRows(picture, kMixerSection, *this, kGainRow, letter);
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kTopToBottom, false), kAssignRow, letter);
    addRows(picture, kMixerSection, *this, kEqRows, letter);
}

SpindraDirixS4MasterDeckWidget::tChannelStrip::~tChannelStrip() = default;

SpindraDirixS4MasterDeckWidget::tMasterStrip::tMasterStrip(SpindraDirixS4Widget& picture) {
    initBar(kTopToBottom, nullptr);
    addRows(picture, kMixerSection, *this, kTempoRows, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kSizeDeleteRow, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kRecordPlayRow, "");
    addRows(picture, kMixerSection, *this, kCopyRow, "");
}

SpindraDirixS4MasterDeckWidget::tMasterStrip::~tMasterStrip() = default;

// ---- the picture ----

SpindraDirixS4Widget::SpindraDirixS4Widget(Model& model) : DeckPicture(model) {
    buildFrame();
    m_decks[0] = std::make_shared<SpindraDirixS4SideDeckWidget>(model, *this, 0);
    m_decks[0]->buildPages();
    m_decks[1] = std::make_shared<SpindraDirixS4MasterDeckWidget>(model, *this);
    m_decks[1]->buildPages();
    m_decks[2] = std::make_shared<SpindraDirixS4SideDeckWidget>(model, *this, 1);
    m_decks[2]->buildPages();
    addDecks({m_decks[0], m_decks[1], m_decks[2]},
             {m_decks[0]->getPageBar(), m_decks[1]->getPageBar(), m_decks[2]->getPageBar()});
}

SpindraDirixS4Widget::~SpindraDirixS4Widget() {
    for (auto& deck : m_decks)
        deck.reset();
}

GP::InternedString SpindraDirixS4Widget::getTypeName() const {
    static const GP::InternedString name = GP::InternedString::fromString("SpindraDirixS4Widget");
    return name;
}

std::shared_ptr<QWL::Widget> SpindraDirixS4Widget::getCurrentDeckPage() {
    return m_decks.at(currentSection)->getPageBar();
}

} // namespace OV
