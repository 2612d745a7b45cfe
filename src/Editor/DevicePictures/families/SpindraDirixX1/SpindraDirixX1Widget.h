#pragma once

// The device picture of one Spindra Dirix X1 unit, laid out like the device by its bars: the page menu over the
// unit's four columns of effect controls (side A's buttons and knobs, side B's knobs and buttons), the encoder rows
// (the browse encoders round the SHIFT switch, the four FX buttons, the size encoders round the "Hotcue" caption)
// and the two decks' buttons in two columns each. The 24 buttons and 16 draggers are assignables under their
// control names; the knobs share the id "LoopFXKnob" and the encoders "LoopFXDial", so that one rule of the
// family's sheet (SpindraDirixX1.txt, under the panel id "SpindraDirixX1Panel") dresses each kind. The encoders'
// buttons have no widget: a click on an encoder reaches its button through the encoder's link.
//
// The SHIFT switch flips page set 0 between the "Basic" and "Shift" pages of the unit's map. UI thread only.

#include "OV/DevicePictures/ShiftPagePicture.h"

#include <string_view>

namespace OV {

class Model;

class SpindraDirixX1Widget final : public ShiftPagePicture {
public:
    explicit SpindraDirixX1Widget(Model& model);

private:
    void buildEffectPanels(QWL::Widget& page);
    void buildEncoderPanels(QWL::Widget& page);
    void buildDeckPanels(QWL::Widget& page);
    // One assignable under the parent, a button or a dragger, laid out top to bottom and sized from its face and
    // label; filed in the page-support map under its control name.
    void addButton(QWL::Widget& parent, const char* id, std::string_view control);
    void addDragger(QWL::Widget& parent, const char* id, std::string_view control);
};

} // namespace OV
