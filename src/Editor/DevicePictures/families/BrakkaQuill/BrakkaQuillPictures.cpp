/*
 * Pairs each of the three units' display names with two functions, one building its picture and
 * one its preference panel. Registering builds neither; that waits until a maker is called with a
 * controller.
 */
#include "BrakkaQuill/BrakkaQuillPictures.h"

#include "BrakkaQuill/BrakkaQuillMK3Widget.h"
#include "BrakkaQuill/BrakkaQuillPreferencePanel.h"
#include "BrakkaQuill/BrakkaQuillWidget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

namespace {

template <class Picture, class Panel, class Controller> FamilyPictureMaker makerOf() {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        // Without a model there is no picture. The preference panel is made even then, and its
        // null model stays null through the cast.
        if (model == nullptr)
            return nullptr;
        return Picture::create(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // Neither cast checks anything, so display name, Panel and Controller of one registration
        // must belong to the same unit.
        auto& family = static_cast<Controller&>(controller);
        return std::make_shared<Panel>(static_cast<typename Panel::ModelType*>(family.getModel()), &family);
    };
    return maker;
}

} // namespace

void registerBrakkaQuillPictures(DevicePictureMakers& makers) {
    makers.add(std::string(BrakkaQuillModelBase::kDisplayName),
               makerOf<BrakkaQuillWidget, BrakkaQuillPreferencePanel, BrakkaQuillController>());
    makers.add(std::string(BrakkaQuillMK2ModelBase::kDisplayName),
               makerOf<BrakkaQuillMK2Widget, BrakkaQuillMK2PreferencePanel, BrakkaQuillMK2Controller>());
    makers.add(std::string(BrakkaQuillMK3ModelBase::kDisplayName),
               makerOf<BrakkaQuillMK3Widget, BrakkaQuillMK3PreferencePanel, BrakkaQuillMK3Controller>());
}

} // namespace OV
