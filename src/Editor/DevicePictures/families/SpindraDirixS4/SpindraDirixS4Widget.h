#pragma once

// The device picture of the Spindra Dirix S4: a navigation strip beside a stack of the left deck (section 0), the
// mixer (1) and the right deck (2). Each deck widget builds its tree of assignable labels once, in the picture's
// constructor; sizes, places and pictures come from the family's style sheet. The side decks carry a page-selection
// menu that lists the current template's pages of page set 0 each time it opens and names the current page; the
// picture passes the main window's page calls to the shown deck. The picture's type name, "SpindraDirixS4Widget", is
// what the family's sheet (SpindraDirixS4.txt) selects. UI thread only.

#include "OV/DevicePictures/DeckPicture.h"
#include "OV/DevicePictures/SectionPictures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace OV {

namespace QWL {
class ButtonMenu;
}

class SpindraDirixS4Widget;

// The page support of the picture and its decks: a side deck makes its page-selection menu itself and always shows
// it, so the main window's calls that show, hide or hand over page widgets change nothing.
class SpindraDirixS4PageSupport : public IGuiSinglePageSupport {
public:
    void setPageWidgetVisible(std::uint32_t /*pageSet*/, bool /*visible*/) override {}
    void setPageWidget(std::shared_ptr<QWL::Widget> /*widget*/, std::uint32_t /*pageSet*/, std::uint32_t /*section*/,
                       bool /*active*/) override {}
};

// A deck of the picture: a bar sized from its children that holds one page bar, which it builds in buildPages, and
// on the side decks the page-selection menu, which is its page widget.
class SpindraDirixS4DeckWidget : public ControllerWidget, public SpindraDirixS4PageSupport {
public:
    SpindraDirixS4DeckWidget(Model& model, SpindraDirixS4Widget& picture);
    // The control map, the page bar and the menu go; the controls stay with whoever still holds them.
    ~SpindraDirixS4DeckWidget() override;

    Model& getModel() override { return m_model; }
    // Builds the deck's tree and sets the pages-built flag.
    virtual void buildPages() = 0;

    const std::shared_ptr<QWL::Bar>& getPageBar() const { return m_pageBar; }
    // The side deck's page-selection menu; none on the mixer.
    const std::shared_ptr<QWL::ButtonMenu>& getPageSelectionMenu() const { return m_pageSelectionMenu; }
    bool arePagesBuilt() const { return m_pagesBuilt != 0; }

    // Group 0 only: relabels the deck's own control map from the assignments.
    void updateLabels(std::int32_t group) override;
    // The page widget shows the name, "<unnamed>" for an empty one; nothing on the mixer.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    // The page-selection menu, whatever the page set; none on the mixer.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;

protected:
    SpindraDirixS4Widget& m_picture;
    Model& m_model;
    std::shared_ptr<QWL::Bar> m_pageBar;
    std::shared_ptr<QWL::ButtonMenu> m_pageSelectionMenu;
    // The controls the deck relabels itself; the builders enter theirs in the picture's maps.
    DeckPicture::ControlMap m_controlMap;
    int m_side = 0;
    int m_pagesBuilt = 0;
};

// The left (side 0, section 0, pair "AC", FX unit 1, footpedal) or the right deck (side 1, section 2, pair "BD",
// FX unit 2, headphone mix and microphone volume).
class SpindraDirixS4SideDeckWidget final : public SpindraDirixS4DeckWidget {
public:
    SpindraDirixS4SideDeckWidget(Model& model, SpindraDirixS4Widget& picture, int side);

    void buildPages() override;
    // The effect unit's knob and button bars into the parent.
    void buildFxPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side);
    // The assign button, jog wheel and jog mode row into "PageUpper".
    void buildUpperRow(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side);
    // The pitch column, the loop, play, cue and transport rows into "PageLower".
    void buildLowerPage(const std::shared_ptr<QWL::Bar>& parent, std::uint32_t side);
};

// The mixer: four channel strips C, A, B, D round the master strip, and the row of meters and faders below them.
class SpindraDirixS4MasterDeckWidget final : public SpindraDirixS4DeckWidget {
public:
    SpindraDirixS4MasterDeckWidget(Model& model, SpindraDirixS4Widget& picture);

    void buildPages() override;
    // The level meters, channel faders and crossfader ("PageRowLower").
    void buildLowerRow();

    // One channel (0 to 3, letters "A" to "D"): gain, the two FX assign buttons, the EQ and filter knobs, cue.
    class tChannelStrip : public QWL::Bar {
    public:
        tChannelStrip(SpindraDirixS4Widget& picture, std::uint32_t channel);
        ~tChannelStrip() override;
    };
    // Tempo, dry/wet, and the loop recorder's size, delete, record, play and copy buttons.
    class tMasterStrip : public QWL::Bar {
    public:
        explicit tMasterStrip(SpindraDirixS4Widget& picture);
        ~tMasterStrip() override;
    };
};

class SpindraDirixS4Widget final : public DeckPicture, public SpindraDirixS4PageSupport {
public:
    explicit SpindraDirixS4Widget(Model& model);
    ~SpindraDirixS4Widget() override;

    // Whatever the group: relabels the shown deck's controls from the current page's assignments, then the strip
    // shows the picture's section again and the model follows when it shows another one.
    void updateLabels(std::int32_t group) override;
    // Passed to the deck of the model's section; ignored while the mixer is the model's section.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    // The page widget of the deck of the model's section: its menu, none on the mixer.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;

    GP::InternedString getTypeName() const override;
    std::shared_ptr<QWL::Widget> getCurrentDeckPage() override;

    const std::shared_ptr<SpindraDirixS4DeckWidget>& getDeck(std::uint32_t section) const {
        return m_decks.at(section);
    }

private:
    std::array<std::shared_ptr<SpindraDirixS4DeckWidget>, kSectionCount> m_decks;
};

} // namespace OV
