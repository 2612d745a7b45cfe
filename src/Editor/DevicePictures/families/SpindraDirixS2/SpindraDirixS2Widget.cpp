/*
 * Turns constant tables of control rows into the picture's widget tree. The picture's constructor
 * makes each deck and has it build its pages: a side deck nests bars and feeds them the tables,
 * while the mixer deck uses strip widgets that fill themselves on construction. A deck's or
 * channel's letter completes the base names of a row, so one table serves both sides. The decks
 * keep a reference to the picture and pass it, with a section number, to the helpers that add
 * controls.
 */
#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "DeckControls.h"

#include "OV/GP/Check.h"
#include "OV/GP/InternedString.h"

#include <iterator>

namespace OV {

namespace {

using namespace DeckControls;

// The tempo reset button: a round button's bar under a label pointing down at it, no face picture of its own.
constexpr StyleSet kTempoReset{"s4_bar_button_round", "s4_label_down_mid", "", "s4_textbutton_down",
                               "s4_textedit_down"};

// Side deck rows: base names, the deck's letter follows.
const ControlRow kJogRow[] = {{"JogTurn", "JogWheel", kTopToBottom, kPlain, Role::selectable}};
const ControlRow kTempoColumn[] = {
    {"TempoRst", "TempoReset", kTopToBottom, kTempoReset, Role::plain},
    {"TempoF", "TempoFader", kTopToBottom, kPlain, Role::plain},
};

// Channel strip rows: base names, the channel's letter follows.
const ControlRow kChannelCueRow[] = {{"MCue", "CUE", kBottomToTop, kChannelCue, Role::plain}};

// Master strip rows: plain names.
const ControlRow kVolumeRow[] = {{"Volume", "Volume", kBottomToTop, kKnob, Role::plain}};
const ControlRow kMasterAssignRow[] = {
    {"AssignC", "AssignC", kBottomToTop, kButtonDownRight, Role::plain},
    {"AssignD", "AssignD", kBottomToTop, kButtonDownLeft, Role::plain},
};
const ControlRow kBrowseRow[] = {{"BrowseT", "Browse", kBottomToTop, kBigKnob, Role::plain}};
const ControlRow kLoadRow[] = {
    {"LoadA", "LoadA", kBottomToTop, kButtonUpRight, Role::plain},
    {"LoadB", "LoadB", kBottomToTop, kButtonUpLeft, Role::plain},
};

const LowerRow kLowerRow[] = {
    {"%1%_A", "LED", "LevelA", kBottomToTop, kLevel, Role::selectable},
    {"%1%_A", "Fader", "FaderA", kTopToBottom, kFader, Role::plain},
    {"%1%", "XFader", "Fader", kTopToBottom, kPlain, Role::plain},
    {"%1%_B", "LED", "LevelB", kBottomToTop, kLevel, Role::selectable},
    {"%1%_B", "Fader", "FaderB", kTopToBottom, kFader, Role::plain},
};

} // namespace

// ---- decks ----

SpindraDirixS2DeckWidget::SpindraDirixS2DeckWidget(Model& model, SpindraDirixS2Widget& picture)
    : m_picture(picture), m_model(model) {}

SpindraDirixS2DeckWidget::~SpindraDirixS2DeckWidget() {
    m_pageBar.reset();
}

SpindraDirixS2SideDeckWidget::SpindraDirixS2SideDeckWidget(Model& model, SpindraDirixS2Widget& picture, int side)
    : SpindraDirixS2DeckWidget(model, picture) {
    m_side = side;
}

// Children are added in display order, top to bottom: FX rows, jog wheel, lower page and, on the
// right deck, HP Mix. All of them hang on m_pageBar, so that bar has to be created first.
void SpindraDirixS2SideDeckWidget::buildPages() {
    const bool right = m_side != 0;
    const auto side = static_cast<std::uint32_t>(m_side);
    setSizeFromChildren();
    m_pageBar = addBar(*this, right ? "PageRight" : "PageLeft", kTopToBottom, true);
    buildFxPage(m_pageBar, side);
    buildUpperRow(addBar(*m_pageBar, "PageUpper", kTopToBottom, false), side);
    // The opposite direction makes the right deck a mirror image: the fader column is the first
    // child on both sides, but starts from opposite edges.
    buildLowerPage(addBar(*m_pageBar, "PageLower", right ? kRightToLeft : kLeftToRight, false), side);
    if (right) {
        const auto cueMic = addBar(*m_pageBar, "PageCueMic", kLeftToRight, false);
        // Section 2 is what 2 * side gives here, as this branch runs for the right deck alone.
        addControl(m_picture, 2, *cueMic, "CueMix", "HP Mix", "HP", kTopToBottom, kLabelDownMid, Role::plain);
    }
    m_pagesBuilt = 1;
}

void SpindraDirixS2SideDeckWidget::buildFxPage(const std::shared_ptr<QWL::Bar>& page, std::uint32_t index) {
    // Sides 0 and 1 map to sections 0 and 2, since section 1 is the mixer's.
    const std::uint32_t section = 2 * index;
    addFxRows(m_picture, section, *addBar(*page, "PageFXKnobs", kLeftToRight, true), kFxKnobs, index);
    addFxRows(m_picture, section, *addBar(*page, "PageFXButtons", kLeftToRight, true), kFxButtons, index);
}

void SpindraDirixS2SideDeckWidget::buildUpperRow(const std::shared_ptr<QWL::Bar>& upper, std::uint32_t side) {
    const auto row = addBar(*upper, "PageRow", side != 0 ? kRightToLeft : kLeftToRight, false);
    addRows(m_picture, 2 * side, *row, kJogRow, kChannelLetters[side]);
}

void SpindraDirixS2SideDeckWidget::buildLowerPage(const std::shared_ptr<QWL::Bar>& lower, std::uint32_t side) {
    const std::uint32_t section = 2 * side;
    const char* letter = kChannelLetters[side];
    const auto faders = addBar(*lower, "PageLowerFader", kTopToBottom, false);
    // Both bars are created before any row is added, which fixes the fader column as the first
    // child and the buttons as the second.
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
    // A strip fills itself in its constructor, so it already has its children when it is added and
    // then sized from them. Channels 0 and 1 take the letters A and B and sit either side of the
    // master strip.
    const auto first = std::make_shared<tChannelStrip>(m_picture, 0);
    upper->addChild(first, "ChannelStrip");
    first->setSizeFromChildren();
    upper->addChild(std::make_shared<tMasterStrip>(m_picture), "MasterStrip");
    const auto second = std::make_shared<tChannelStrip>(m_picture, 1);
    upper->addChild(second, "ChannelStrip");
    second->setSizeFromChildren();
    buildLowerRow();
    // Set last, so that arePagesBuilt reports a finished tree.
    m_pagesBuilt = 1;
}

void SpindraDirixS2MasterDeckWidget::buildLowerRow() {
    addLowerRow(m_picture, *addBar(*m_pageBar, "PageRowLower", kLeftToRight, false), kLowerRow);
}

SpindraDirixS2MasterDeckWidget::tChannelStrip::tChannelStrip(SpindraDirixS2Widget& picture, std::uint32_t channel) {
    initBar(kTopToBottom, nullptr);
    // Checks the index before the letter table is read with it.
    OV_CHECK(channel < std::size(kChannelLetters));
    const char* letter = kChannelLetters[channel];
    addRows(picture, kMixerSection, *this, kGainRow, letter);
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kTopToBottom, false), kAssignRow, letter);
    addRows(picture, kMixerSection, *this, kEqRows, letter);
    addRows(picture, kMixerSection, *this, kChannelCueRow, letter);
}

SpindraDirixS2MasterDeckWidget::tChannelStrip::~tChannelStrip() = default;

SpindraDirixS2MasterDeckWidget::tMasterStrip::tMasterStrip(SpindraDirixS2Widget& picture) {
    initBar(kTopToBottom, nullptr);
    addRows(picture, kMixerSection, *this, kVolumeRow, "");
    // This bar and the one for the load buttons share the name PageAssign, so the name alone does
    // not tell them apart.
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kMasterAssignRow, "");
    addRows(picture, kMixerSection, *this, kBrowseRow, "");
    addRows(picture, kMixerSection, *addBar(*this, "PageAssign", kLeftToRight, false), kLoadRow, "");
}

SpindraDirixS2MasterDeckWidget::tMasterStrip::~tMasterStrip() = default;

// ---- the picture ----

SpindraDirixS2Widget::SpindraDirixS2Widget(Model& model) : DeckPicture(model) {
    buildFrame();
    // The decks get a reference to a picture still under construction. Each must have built its
    // pages before addDecks below, because getPageBar returns null until then.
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
    // Releases the decks in the destructor's body, while the picture they refer to still has its
    // members and base.
    for (auto& deck : m_decks)
        deck.reset();
}

GP::InternedString SpindraDirixS2Widget::getTypeName() const {
    // Created once, on the first call; later calls return the stored name.
    static const GP::InternedString name = GP::InternedString::fromString("SpindraDirixS2Widget");
    return name;
}

std::shared_ptr<QWL::Widget> SpindraDirixS2Widget::getCurrentDeckPage() {
    // The checked at() throws std::out_of_range for a section outside the array instead of reading
    // past it.
    return m_decks.at(currentSection)->getPageBar();
}

} // namespace OV
