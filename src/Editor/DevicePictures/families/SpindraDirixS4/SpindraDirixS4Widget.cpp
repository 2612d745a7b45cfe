/*
 * Builds a widget tree for two side decks and a mixer from constant tables of control rows, and
 * routes label and page requests to the deck concerned. Each deck is constructed and then told to
 * build its pages, which creates the bars that addDecks takes. A side deck also has a page menu,
 * filled when it is about to open; the mixer has none, so a page request there finds null. Label
 * updates first bring the navigation strip and the model to the picture's current section, whereas
 * page names and page widgets go by the model's section.
 */
#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "DeckControls.h"

#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Check.h"
#include "OV/GP/InternedString.h"
#include "OV/QWL/Menu.h"

#include <iterator>

namespace OV {

namespace {

using namespace DeckControls;

// The one page set for which the side decks fill their menu.
constexpr std::uint32_t kDeckPageSet = 0;
// The deck pair of each side deck: the left deck plays A and C, the right deck B and D.
const char* const kDeckPairs[] = {"AC", "BD"};
// Indexed by side; the text stands until setPageName replaces it.
const char* const kMenuTexts[] = {"Deck A - Basic", "Deck B - Basic"};
constexpr const char* kMenuStyle = "AD1PageSelectionStyle";

constexpr StyleSet kFilterKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big", "", ""};
// The footpedal socket: a label pointing up at it, no bar or face style of its own.
constexpr StyleSet kFootpedal{"", "s4_label_up_mid", "", "s4_textbutton_up", "s4_textedit_up"};

// The effect unit's mode button closes its row of knobs.
const FxRow kFxMode[] = {{{"FX1Mode", "FX2Mode"}, "ButtonFX1B4", kBottomToTop, kButtonUpMid}};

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
const ControlRow kPlayRow[] = {
    {"Play1", "ButtonPlay1", kBottomToTop, kSmallButton, Role::plain},
    {"Play2", "ButtonPlay2", kBottomToTop, kSmallButton, Role::plain},
    {"Play3", "ButtonPlay3", kBottomToTop, kSmallButton, Role::plain},
    {"Play4", "ButtonPlay4", kBottomToTop, kSmallButton, Role::plain},
};
// The shift button opens the transport row.
const ControlRow kShiftRow[] = {{"Shift", "ButtonShift", kBottomToTop, kBigButton, Role::inert}};

// Channel strip rows: base names, the channel's letter follows.
const ControlRow kFilterAndCueRows[] = {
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

// The mixer's lower row: each channel's meter and fader in the order C, A, B, D, the crossfader between A and B.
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

} // namespace

// ---- decks ----

SpindraDirixS4DeckWidget::SpindraDirixS4DeckWidget(Model& model, SpindraDirixS4Widget& picture)
    : m_picture(picture), m_model(model) {}

SpindraDirixS4DeckWidget::~SpindraDirixS4DeckWidget() {
    m_controlMap.clear();
    // The menu is held twice, by the page bar as a child and by the deck as a member, so both are
    // let go here.
    m_pageBar.reset();
    m_pageSelectionMenu.reset();
}

// Only group 0 concerns these labels; any other group leaves them untouched.
void SpindraDirixS4DeckWidget::updateLabels(std::int32_t group) {
    if (group == 0)
        relabelControls(*this, m_controlMap);
}

void SpindraDirixS4DeckWidget::setPageName(std::uint32_t pageSet, const std::string& name) {
    // The cast gives null on the mixer, which has no menu, and the name is then dropped. An empty
    // name becomes "<unnamed>", so the button still has something to show.
    if (const auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(getPageWidget(pageSet)))
        menu->setText(name.empty() ? std::string("<unnamed>") : name);
}

// A deck has one menu at most, so the page set number is ignored; the mixer never creates one and
// returns null.
std::shared_ptr<QWL::Widget> SpindraDirixS4DeckWidget::getPageWidget(std::uint32_t /*pageSet*/) {
    return m_pageSelectionMenu;
}

SpindraDirixS4SideDeckWidget::SpindraDirixS4SideDeckWidget(Model& model, SpindraDirixS4Widget& picture, int side)
    : SpindraDirixS4DeckWidget(model, picture) {
    m_side = side;
}

// Child order is display order. On the left it is footpedal, FX rows, menu, jog row, lower page;
// the right deck has no footpedal and ends with a row for HP Mix and Mic Vol. The menu is created
// after the FX rows to land beneath them.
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
    buildUpperRow(addBar(*m_pageBar, "PageUpper", kTopToBottom, false), side);
    buildLowerPage(addBar(*m_pageBar, "PageLower", right ? kRightToLeft : kLeftToRight, false), side);
    if (right) {
        const auto cueMic = addBar(*m_pageBar, "PageCueMic", kLeftToRight, false);
        addControl(m_picture, 2, *cueMic, "HPMix", "HP Mix", "Control", kTopToBottom, kLabelDownMid, Role::plain);
        addControl(m_picture, 2, *cueMic, "MicVol", "Mic Vol", "Control", kTopToBottom, kLabelDownMid, Role::plain);
    }
    // The menu holds the signal and the deck holds the menu: the filling takes the menu weakly.
    const std::weak_ptr<QWL::ButtonMenu> menu = m_pageSelectionMenu;
    // The filling runs before each opening rather than once at build time.
    m_pageSelectionMenu->aboutToOpen.connect([this, menu] { fillPageSetMenu(*this, kDeckPageSet, menu); });
    m_pagesBuilt = 1;
}

void SpindraDirixS4SideDeckWidget::buildFxPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    // Side 0 gives section 0 and side 1 gives section 2; the mixer lies between them as section 1.
    const std::uint32_t section = 2 * side;
    const auto knobs = addBar(*parent, "PageFXKnobs", kLeftToRight, true);
    addFxRows(m_picture, section, *knobs, kFxKnobs, side);
    // Goes into the same bar as the knobs and after them, which is what puts the mode button at
    // the row's end.
    addFxRows(m_picture, section, *knobs, kFxMode, side);
    addFxRows(m_picture, section, *addBar(*parent, "PageFXButtons", kLeftToRight, true), kFxButtons, side);
}

void SpindraDirixS4SideDeckWidget::buildUpperRow(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    const auto row = addBar(*parent, "PageRow", side != 0 ? kRightToLeft : kLeftToRight, false);
    // Side 1 gives section 2 and the pair "BD", which completes base names such as JogTurn; its
    // row runs from right to left to mirror the left deck.
    addRows(m_picture, 2 * side, *row, kJogRow, kDeckPairs[side]);
}

void SpindraDirixS4SideDeckWidget::buildLowerPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side) {
    const std::uint32_t section = 2 * side;
    const char* pair = kDeckPairs[side];
    // Both bars come before the rows so that the fader column is first in the parent, whose
    // direction then puts it on opposite edges of the two decks.
    const auto fader = addBar(*parent, "PageLowerFader", kTopToBottom, false);
    const auto buttons = addBar(*parent, "PageLowerButtons", kTopToBottom, true);
    addRows(m_picture, section, *fader, kPitchColumn, pair);
    addRows(m_picture, section, *addBar(*buttons, "PageRow", kLeftToRight, false), kLoopRow, pair);
    addRows(m_picture, section, *addBar(*buttons, "BarPlayButtons", kLeftToRight, true), kPlayRow, pair);
    addRows(m_picture, section, *addBar(*buttons, "BarCueButtons", kLeftToRight, true), kCueRow, pair);
    // Kept in a variable because two tables share this bar: the shift button has to be added first
    // to open the row.
    const auto transport = addBar(*buttons, "BarCtrlButtons", kLeftToRight, true);
    addRows(m_picture, section, *transport, kShiftRow, pair);
    addRows(m_picture, section, *transport, kTransportRow, pair);
}

SpindraDirixS4MasterDeckWidget::SpindraDirixS4MasterDeckWidget(Model& model, SpindraDirixS4Widget& picture)
    : SpindraDirixS4DeckWidget(model, picture) {}

void SpindraDirixS4MasterDeckWidget::buildPages() {
    setSizeFromChildren();
    m_pageBar = addBar(*this, "PageMaster", kTopToBottom, true);
    const auto upper = addBar(*m_pageBar, "PageRowUpper", kLeftToRight, false);
    // A strip has its controls once constructed, so it can be sized from them right after joining
    // the row.
    const auto addStrip = [&](std::uint32_t channel) {
        const auto strip = std::make_shared<tChannelStrip>(m_picture, channel);
        upper->addChild(strip, "ChannelStrip");
        strip->setSizeFromChildren();
    };
    // Channels 2 and 0, the master strip, then channels 1 and 3 give C, A, master, B, D from left
    // to right, matching the channel order of the lower row.
    addStrip(2);
    addStrip(0);
    upper->addChild(std::make_shared<tMasterStrip>(m_picture), "MasterStrip");
    addStrip(1);
    addStrip(3);
    buildLowerRow();
    m_pagesBuilt = 1;
}

void SpindraDirixS4MasterDeckWidget::buildLowerRow() {
    addLowerRow(m_picture, *addBar(*m_pageBar, "PageRowLower", kLeftToRight, false), kLowerRow);
}

SpindraDirixS4MasterDeckWidget::tChannelStrip::tChannelStrip(SpindraDirixS4Widget& picture, std::uint32_t channel) {
    initBar(kTopToBottom, nullptr);
    OV_CHECK(channel < std::size(kChannelLetters));
    const char* letter = kChannelLetters[channel];
    addRows(picture, kMixerSection, *this, kGainRow, letter);
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kTopToBottom, false), kAssignRow, letter);
    addRows(picture, kMixerSection, *this, kEqRows, letter);
    addRows(picture, kMixerSection, *this, kFilterAndCueRows, letter);
}

SpindraDirixS4MasterDeckWidget::tChannelStrip::~tChannelStrip() = default;

SpindraDirixS4MasterDeckWidget::tMasterStrip::tMasterStrip(SpindraDirixS4Widget& picture) {
    initBar(kTopToBottom, nullptr);
    addRows(picture, kMixerSection, *this, kTempoRows, "");
    // Two separate bars under one name, each with a pair of buttons, put size and delete above
    // record and play.
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kSizeDeleteRow, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kRecordPlayRow, "");
    addRows(picture, kMixerSection, *this, kCopyRow, "");
}

SpindraDirixS4MasterDeckWidget::tMasterStrip::~tMasterStrip() = default;

// ---- the picture ----

SpindraDirixS4Widget::SpindraDirixS4Widget(Model& model) : DeckPicture(model) {
    buildFrame();
    // The decks receive a reference to a picture still under construction, and getPageBar is null
    // until buildPages has run, so each deck builds its pages before addDecks.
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
    // Drops the decks while the picture they refer to still has its members and base.
    for (auto& deck : m_decks)
        deck.reset();
}

GP::InternedString SpindraDirixS4Widget::getTypeName() const {
    static const GP::InternedString name = GP::InternedString::fromString("SpindraDirixS4Widget");
    return name;
}

std::shared_ptr<QWL::Widget> SpindraDirixS4Widget::getCurrentDeckPage() {
    // at() throws std::out_of_range for a section past the last deck.
    return m_decks.at(currentSection)->getPageBar();
}

void SpindraDirixS4Widget::updateLabels(std::int32_t /*group*/) {
    // The assignments of a deck's controls are found only while their section is the model's: the strip and the
    // model are brought to the picture's section before the labels are read.
    Model& model = getModel();
    getNavigationWidget()->selectSection(currentSection, true);
    // The test spares the model a switch to the section it already has.
    if (model.getCurrentSection() != currentSection)
        model.setCurrentSection(currentSection);
    // Relabels the controls of the current section only; the others wait for an update that runs
    // with their section current.
    relabelControls(*this, getControlMap(currentSection));
}

// Goes by the model's section, not by currentSection. With section 0 or 2 the name reaches that
// side deck; the mixer has no page to name, and a section beyond the last is ignored.
void SpindraDirixS4Widget::setPageName(std::uint32_t pageSet, const std::string& name) {
    const std::uint32_t section = getModel().getCurrentSection();
    if (section != kMixerSection && section < kSectionCount)
        m_decks[section]->setPageName(pageSet, name);
}

std::shared_ptr<QWL::Widget> SpindraDirixS4Widget::getPageWidget(std::uint32_t pageSet) {
    const std::uint32_t section = getModel().getCurrentSection();
    // On the mixer this gives its deck's menu pointer, which is null; a section past the last
    // gives null without touching the array.
    return section < kSectionCount ? m_decks[section]->getPageWidget(pageSet) : nullptr;
}

} // namespace OV
