#pragma once

// The device picture of one Spindra Dirix F1 unit, laid out like the device by its bars: the page menu, the four
// knobs, the four faders, the small buttons with the display and the dial, the SHIFT switch among the second row of
// small buttons, the 4 x 4 pads and the four mute buttons. Every control but the SHIFT button and the dial's push is
// an assignable button under its control name, its face and its bar classed by the control's kind ("F1_knob" in
// "F1_bar_knob" ...); the family's sheet (SpindraDirixF1.txt, under the panel id "SpindraDirixF1Panel") sizes and
// draws them. Ids repeat across panels ("Button1", "Pad1"): an id is unique within its parent only.
//
// The SHIFT switch is the picture's own: a click flips page set 0 between its first two pages (from any other page
// back to the first), and it shows selected while a page other than the first is selected. UI thread only.

#include "OV/DevicePictures/ShiftPagePicture.h"

#include <memory>
#include <string>
#include <string_view>

namespace OV {

class Model;

class SpindraDirixF1Widget final : public ShiftPagePicture {
public:
    explicit SpindraDirixF1Widget(Model& model);

    std::shared_ptr<QWL::Bar> mainPanel;

private:
    void buildUpperPanels();
    void buildLowerPanels();
    // One assignable button under the parent with its face's and its bar's style.
    void addControl(QWL::Widget& parent, const std::string& id, std::string_view control, const char* faceStyle,
                    const char* barStyle);
};

} // namespace OV
