#pragma once

// The device picture of the Brakka Controller MK2, laid out like the device: in the upper panel the six buttons
// beside the screens, the page menu over the eight screen buttons, the two screens and the eight encoders; in the
// lower panel the master section with the dial, the group buttons, the transport panel, the eight pad-mode buttons
// and the sixteen pads under the group menu. Every control is an assignable button under its control name, its face
// classed by its kind (BrakkaWidget::setSubPanelStyle: "BRK2_button_slim", "BRK2_dial", "BRK2_button_pad" ...); the
// groove-box sheet (Brakka.txt, under the panel id "BrakkaControllerMK2Panel") places and draws them. The dial's
// push and the pads' pressures have no face of their own: they are the second action of the dial and the pads.
//
// While the pad pages are on, the group buttons select pad pages instead of carrying assignments: their stack shows
// the plain group buttons, the group menu shows over the pads, and the pad area's frame is selected.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"

#include <memory>
#include <string>

namespace OV {

class BrakkaMK2Widget : public IGuiTransportSupport<ControllerWidget>, public GrooveBoxPageSupport {
public:
    // The transport panel's "forController": the family's code in the groove-box sheet.
    static constexpr const char* kControllerCode = "BCMK2";

    // The picture over the unit's model, built and with its selection boxes.
    static std::shared_ptr<BrakkaMK2Widget> create(Model& model);

    explicit BrakkaMK2Widget(Model& model);
    // The page widgets go first, then the transport part and the picture base.
    ~BrakkaMK2Widget() override;

    Model& getModel() override { return *model; }
    // Page set 1: the group stacks show the plain group buttons and the group menu while shown, else the assignable
    // group buttons and the empty header; the pad frame's "selected" follows, and once shown "GroupA" to "GroupH"
    // leave the selection. Every page set: its menu shows or hides.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

private:
    void buildNorthPanel();
    void buildScreenArea(QWL::Widget& parent);
    void buildSouthPanel();
    void buildMasterSection(QWL::Widget& parent);
    void buildGroupButtons(QWL::Widget& parent);
    void buildTransportPanel(QWL::Widget& parent);
    void buildPadModeButtons(QWL::Widget& parent);
    void buildPads(QWL::Widget& parent);
    // One assignable button under the parent, its face classed with the style.
    std::shared_ptr<IAssignable> addControl(QWL::Widget& parent, const char* id, std::string_view control,
                                            const std::string& caption, const char* faceStyle,
                                            std::int32_t direction = QWL::kDirectionTopToBottom);
};

} // namespace OV
