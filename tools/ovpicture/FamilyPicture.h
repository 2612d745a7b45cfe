#pragma once

// The picture ovpicture shows: one assignable button per control of the model's current template, in rows of twelve,
// in template order, each with the face of its kind (the bar's property "face", which the shared device-picture sheet
// reads). The control's upper-cased name is the button's text, its assignment's name the label; the selected controls
// are marked through the "selected" property. A band dragged over the picture's background
// selects the controls under it.

#include "OV/DevicePictures/SectionPictures.h"
#include "OV/GP/Signal.h"

#include <memory>
#include <string>
#include <vector>

namespace OV::OvPicture {

// The ids of the model's selection in its current section, in selection order; while a keyboard's key zones hold
// the selection, their names ("KeyZone 1" for zone 0) in index order.
std::vector<std::string> selectedControls(const Model& model);

class FamilyPicture : public IGuiSingleSectionSupport {
public:
    explicit FamilyPicture(Model& model);

    // Lays out the controls; call once the picture is held by a shared pointer.
    void build();
    Model& getModel() override { return m_model; }

private:
    void showSelection();

    Model& m_model;
    GP::ScopedConnection m_selectionChanged;
};

} // namespace OV::OvPicture
