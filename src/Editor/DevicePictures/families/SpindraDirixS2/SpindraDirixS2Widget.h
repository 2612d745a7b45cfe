#pragma once

// The device picture of the Spindra Dirix S2: a navigation strip beside a stack of the left deck (section 0), the
// mixer (1) and the right deck (2). Each deck widget builds its tree of assignable labels once, in the picture's
// constructor; sizes, places and pictures come from the family's style sheet (SpindraDirixS2.txt). The picture's
// type name, "SpindraDirixS2Widget", is what the sheet's rules select. UI thread only.

#include "OV/DevicePictures/DeckPicture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace OV {

class SpindraDirixS2Widget;

// A deck of the picture: a bar sized from its children that holds one page bar, which it builds in buildPages.
class SpindraDirixS2DeckWidget : public ControllerWidget {
public:
    SpindraDirixS2DeckWidget(Model& model, SpindraDirixS2Widget& picture);
    // The page bar goes; its controls stay with whoever still holds them.
    ~SpindraDirixS2DeckWidget() override;

    Model& getModel() override { return m_model; }
    // Builds the deck's tree and sets the pages-built flag.
    virtual void buildPages() = 0;

    const std::shared_ptr<QWL::Bar>& getPageBar() const { return m_pageBar; }
    bool arePagesBuilt() const { return m_pagesBuilt != 0; }

protected:
    SpindraDirixS2Widget& m_picture;
    Model& m_model;
    std::shared_ptr<QWL::Bar> m_pageBar;
    int m_side = 0;
    int m_pagesBuilt = 0;
};

// The left (side 0, section 0, letter "A", FX unit 1) or the right deck (side 1, section 2, letter "B", FX unit 2).
class SpindraDirixS2SideDeckWidget final : public SpindraDirixS2DeckWidget {
public:
    SpindraDirixS2SideDeckWidget(Model& model, SpindraDirixS2Widget& picture, int side);

    void buildPages() override;
    // The FX knobs and buttons of FX unit index + 1 into the page.
    void buildFxPage(const std::shared_ptr<QWL::Bar>& page, std::uint32_t index);
    // The jog wheel row into "PageUpper".
    void buildUpperRow(const std::shared_ptr<QWL::Bar>& upper, std::uint32_t side);
    // The tempo column, the loop, cue and transport rows into "PageLower".
    void buildLowerPage(const std::shared_ptr<QWL::Bar>& lower, std::uint32_t side);
};

// The mixer: two channel strips round the master strip, and the row of meters and faders below them.
class SpindraDirixS2MasterDeckWidget final : public SpindraDirixS2DeckWidget {
public:
    SpindraDirixS2MasterDeckWidget(Model& model, SpindraDirixS2Widget& picture);

    void buildPages() override;
    // The level meters, channel faders and crossfader ("PageRowLower").
    void buildLowerRow();

    // One channel (0 to 3, letters "A" to "D"): gain, the two FX assign buttons, the EQ knobs and the cue button.
    class tChannelStrip : public QWL::Bar {
    public:
        tChannelStrip(SpindraDirixS2Widget& picture, std::uint32_t channel);
        ~tChannelStrip() override;
    };
    // Volume, the two assign buttons, browse and the two load buttons.
    class tMasterStrip : public QWL::Bar {
    public:
        explicit tMasterStrip(SpindraDirixS2Widget& picture);
        ~tMasterStrip() override;
    };
};

class SpindraDirixS2Widget final : public DeckPicture {
public:
    explicit SpindraDirixS2Widget(Model& model);
    ~SpindraDirixS2Widget() override;

    GP::InternedString getTypeName() const override;
    std::shared_ptr<QWL::Widget> getCurrentDeckPage() override;

    const std::shared_ptr<SpindraDirixS2DeckWidget>& getDeck(std::uint32_t section) const {
        return m_decks.at(section);
    }

private:
    std::array<std::shared_ptr<SpindraDirixS2DeckWidget>, kSectionCount> m_decks;
};

} // namespace OV
