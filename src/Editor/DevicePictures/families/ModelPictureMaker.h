#pragma once

// The picture maker of a family whose picture is made over the controller's model alone: no picture without a model.
// A family with a preference panel too adds its panel maker to modelPictureMaker's; preferencePanelMaker makes the
// panel of a family whose panel takes the family's controller and its instance model.

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"

#include <functional>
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

// Panel derives from PreferencePanelWithModelAndController and is constructed from (controller, instance model).
template <class Panel> std::function<std::shared_ptr<PreferencePanel>(IController&)> preferencePanelMaker() {
    return [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& family = static_cast<typename Panel::ControllerType&>(controller);
        return std::make_shared<Panel>(&family, static_cast<typename Panel::ModelType*>(family.getModel()));
    };
}

template <class Picture> void addModelPictureMaker(DevicePictureMakers& makers, std::string_view familyName) {
    makers.add(std::string(familyName), modelPictureMaker<Picture>());
}

} // namespace OV
