#pragma once

// The picture maker of a family whose picture is made over the controller's model alone: no picture without a model.
// A family with a preference panel too adds its panel maker to modelPictureMaker's.

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace OV {

template <class Picture> FamilyPictureMaker modelPictureMaker() {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return std::make_shared<Picture>(*model);
    };
    return maker;
}

template <class Picture> void addModelPictureMaker(DevicePictureMakers& makers, std::string_view familyName) {
    makers.add(std::string(familyName), modelPictureMaker<Picture>());
}

} // namespace OV
