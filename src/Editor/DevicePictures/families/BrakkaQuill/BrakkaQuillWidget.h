#pragma once

// The device picture of the Brakka Quill and Quill MK2, laid out like the unit by nested bars: on the left the page
// menu over the function buttons, the dial, the navigation buttons and the mode buttons, with the transport panel
// below; in the middle the eight pad-mode buttons; on the right the group menu over the sixteen pads, the top row
// (13 to 16) first as on the unit. Every control is an assignable button under its control name, its bar and its
// face classed by kind ("BQ_bar_btn_small" around "BQ_btn_black" ...); the family's sheet (BrakkaQuill.txt, under
// the panel ids "BrakkaQuillPanel" and "BrakkaQuillMK2Panel") sizes and draws them. The dial's push and the pads'
// pressures have no widget: they are the second action of the dial and the pads.
//
// The navigation arrows are no controls of the template: a click steps the knob pages, with Shift the templates.
// While the pad pages are on, the group button selects pad pages on the unit and not an assignment: it is disabled
// and hidden, the group menu shows, and the upper pads 9 to 16 show which pad page is current.
//
// The MK2 differs in three places: "Control" takes the first row's fourth place and "Main" the third row's, the
// group button leads the fourth row, and its Grid button does not follow the host transport.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/QWL/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace OV {

class BrakkaQuillWidget : public IGuiTransportSupport<ControllerWidget>, public GrooveBoxPageSupport {
public:
    // What tells the two models' pictures apart.
    struct Variant {
        // The transport panel's "forController": the family's code in the sheet.
        const char* controllerCode;
        // The fourth control of the first and the third mode row, with their captions.
        std::string_view firstRowControl, firstRowCaption;
        std::string_view thirdRowControl, thirdRowCaption;
        // The group button leads the fourth mode row (else it is its third).
        bool groupButtonFirst;
        // The Grid button follows the host transport.
        bool gridIsTransport;
    };
    static const Variant kMK1;

    // The picture over the unit's model, built and with its selection boxes.
    static std::shared_ptr<BrakkaQuillWidget> create(Model& model);

    explicit BrakkaQuillWidget(Model& model, const Variant& variant = kMK1);
    // The page widgets go first, then the transport part and the picture base.
    ~BrakkaQuillWidget() override;

    Model& getModel() override { return *model; }

    // Page set 0: the labels of its widgets (none on these pictures). Page set 1: the pads' labels, then the upper
    // pads mark the current pad page: "Pad13" to "Pad16" for pages A to D, "Pad9" to "Pad12" for E to H (a current
    // page not found counts as A). Nothing for another page set.
    void updateLabels(std::int32_t pageSet) override;
    // Page set 1: while on, the group button is disabled, its face and label hidden and it leaves the selection
    // (an empty selection then falls back to "Pad1"); the group button's "mouseInput" and the pad panel's "hasMenu"
    // follow. Every page set: its menu shows while on and hides while off.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    // The pictures keep no page widget of the main window's: the one handed over is let go.
    void setPageWidget(std::shared_ptr<QWL::Widget>, std::uint32_t, std::uint32_t, bool) override {}

    // Shift: the previous (next) template; otherwise the previous (next) knob page.
    void onNavLeft(const QWL::Button::tSignalData* data);
    void onNavRight(const QWL::Button::tSignalData* data);

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

    std::shared_ptr<AssignableWidgetBase> groupButton;
    std::shared_ptr<QWL::Bar> mainPanel;
    std::shared_ptr<QWL::Bar> padPanel;

protected:
    void buildLeftPanel();
    void buildFunctionPanel();
    void buildRightPanel();

private:
    void buildModePanel(QWL::Widget& parent);
    void buildTransportPanel(QWL::Widget& parent);
    // The two navigation arrows, unbound, whose faces take the clicks.
    void addNavigationButton(QWL::Widget& row, const char* id, std::string_view control, bool right);
    // One assignable button under the parent: its own bar classed with the outer style and taking its extent from
    // its face and label as sized, its face classed with the inner style.
    std::shared_ptr<AssignableWidgetBase> addButton(QWL::Widget& parent, const char* id, std::string_view control,
                                                    std::string_view caption, const char* innerStyle,
                                                    const char* outerStyle, bool breadthOnly = false,
                                                    bool bound = true);

    const Variant& m_variant;
};

class BrakkaQuillMK2Widget : public BrakkaQuillWidget {
public:
    static const Variant kMK2;

    static std::shared_ptr<BrakkaQuillMK2Widget> create(Model& model);

    explicit BrakkaQuillMK2Widget(Model& model) : BrakkaQuillWidget(model, kMK2) {}
};

} // namespace OV
