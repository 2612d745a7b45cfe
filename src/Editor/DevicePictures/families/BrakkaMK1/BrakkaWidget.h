#pragma once

// The device picture of the Brakka Controller (MK1), laid out like the device: in the upper panel the six buttons
// beside the screens with the two step buttons, the page menu, the eight page buttons, the two screens and the
// eight knobs; in the lower panel the master knobs with note repeat, the group buttons, the transport panel, the
// eight pad-mode buttons and the sixteen pads under the group menu. Every control is an assignable widget under its
// control name; the family's sheet (Brakka.txt, under the panel id "BrakkaControllerPanel") places and draws them.
//
// The step buttons step the knob pages, or with Shift the templates. While the pad pages are on, the group buttons
// select pad pages instead of carrying assignments: their stack shows the group selection buttons, the group menu
// shows beside the pads, and the pad area's frame is selected.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/QWL/Button.h"

#include <memory>
#include <string>

namespace OV {

class BrakkaWidget : public IGuiTransportSupport<ControllerWidget>, public GrooveBoxPageSupport {
public:
    // The transport panel's "forController": the family's code in the groove-box sheet.
    static constexpr const char* kControllerCode = "BCMK1";

    // The picture over the unit's model, built and with its selection boxes.
    static std::shared_ptr<BrakkaWidget> create(Model& model);

    // Gives a control's face (its child "Button") the style name; the control's bar and label keep theirs. The
    // pictures that build their controls as assignable buttons share it; a control without a face is left alone.
    static void setSubPanelStyle(AssignableWidgetBase& control, const std::string& styleName);

    explicit BrakkaWidget(Model& model);
    // The page widgets go first, then the transport part and the picture base.
    ~BrakkaWidget() override;

    Model& getModel() override { return *model; }
    // Page set 1: the group stacks show the group selection buttons and the group menu while shown, else the
    // assignable group buttons and the empty header; the pad frame's "selected" follows, and once shown the group
    // buttons "A" to "H" leave the selection. Every page set: its menu shows or hides.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;

    // Shift: the previous (next) template; otherwise the previous (next) page of the knob pages.
    void onPreviousButtonClicked(const QWL::Button::tSignalData* data);
    void onNextButtonClicked(const QWL::Button::tSignalData* data);

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

private:
    void buildUpperPanel();
    void buildPageArea(QWL::Widget& parent);
    void buildLowerPanel();
    void buildMasterAndGroups(QWL::Widget& parent);
    void buildTransportPanel(QWL::Widget& parent);
    void buildPadModeButtons(QWL::Widget& parent);
    void buildPads(QWL::Widget& parent);
};

} // namespace OV
