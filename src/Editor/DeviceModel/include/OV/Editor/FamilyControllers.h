#pragma once

// What the families' editor controllers are made of. A single-unit family's controller edits unit 0 through the
// generic master and instance model. A multi-unit family has one controller per unit and master and instance
// classes of its own: its master binds each arriving device to the unit stored in it, and its instances bind a fresh
// proxy like the single-unit ones.

#include "OV/Editor/EditorController.h"
#include "OV/Editor/MultiControllerMaster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace OV {

// The editor controller of a single-unit family (base B, subscription S, device picture W).
template <class B, class S, class W>
class SingleUnitController
    : public IControllerWithMCSModelsAndWidget<
          ISingleController<B, S, typename B::ControllerType, typename B::MapHandlerType>,
          ISingleControllerInstanceModel<B, typename B::ControllerType, typename B::MapHandlerType>, W> {
public:
    explicit SingleUnitController(ModelBuild build = ModelBuild::WithController)
        : IControllerWithMCSModelsAndWidget<
              ISingleController<B, S, typename B::ControllerType, typename B::MapHandlerType>,
              ISingleControllerInstanceModel<B, typename B::ControllerType, typename B::MapHandlerType>, W>(0, build) {}

    std::string getDisplayName() const override { return std::string(B::kDisplayName); }
};

template <class B>
class MultiUnitInstanceModel
    : public IMultiControllerInstance<B, typename B::ControllerType, typename B::MapHandlerType> {
public:
    explicit MultiUnitInstanceModel(uint32_t unit)
        : IMultiControllerInstance<B, typename B::ControllerType, typename B::MapHandlerType>(unit) {}

    bool initLinkedControls() override { return this->initLinkedControlsWithFreshProxy(); }
};

template <class Derived, class B, class Instance, class S>
class MultiUnitMasterModel
    : public IMultiControllerMaster<Derived, B, Instance, S, typename B::ControllerType, typename B::MapHandlerType> {};

// The editor controller of one unit of a multi-unit family; unit 0 unless told.
template <class Master, class Instance, class W>
class MultiUnitController : public IControllerWithMCSModelsAndWidget<Master, Instance, W> {
public:
    explicit MultiUnitController(uint32_t unit = 0, ModelBuild build = ModelBuild::WithController)
        : IControllerWithMCSModelsAndWidget<Master, Instance, W>(unit, build) {}

    std::string getDisplayName() const override { return std::string(Instance::kDisplayName); }
};

// The templates of one family, instantiated once in the family's source (PREFIX empty) and declared `extern` in its
// header (PREFIX extern), so that the units that use the family's controllers do not build them again.
#define OV_SINGLE_UNIT_FAMILY_TEMPLATES(PREFIX, B, S, W)                                                               \
    PREFIX template class IMultiControllerInstance<B, B::ControllerType, B::MapHandlerType>;                           \
    PREFIX template class ISingleControllerInstanceModel<B, B::ControllerType, B::MapHandlerType>;                     \
    PREFIX template class IMultiControllerMaster<                                                                      \
        ISingleController<B, S, B::ControllerType, B::MapHandlerType>, B,                                              \
        ISingleControllerInstanceModel<B, B::ControllerType, B::MapHandlerType>, S, B::ControllerType,                 \
        B::MapHandlerType>;                                                                                            \
    PREFIX template class ISingleController<B, S, B::ControllerType, B::MapHandlerType>;                               \
    PREFIX template class IControllerWithMCSModelsAndWidget<                                                           \
        ISingleController<B, S, B::ControllerType, B::MapHandlerType>,                                                 \
        ISingleControllerInstanceModel<B, B::ControllerType, B::MapHandlerType>, W>;                                   \
    PREFIX template class SingleUnitController<B, S, W>

#define OV_MULTI_UNIT_FAMILY_TEMPLATES(PREFIX, B, S, W, MASTER, INSTANCE)                                              \
    PREFIX template class IMultiControllerInstance<B, B::ControllerType, B::MapHandlerType>;                           \
    PREFIX template class MultiUnitInstanceModel<B>;                                                                   \
    PREFIX template class IMultiControllerMaster<MASTER, B, INSTANCE, S, B::ControllerType, B::MapHandlerType>;        \
    PREFIX template class MultiUnitMasterModel<MASTER, B, INSTANCE, S>;                                                \
    PREFIX template class IControllerWithMCSModelsAndWidget<MASTER, INSTANCE, W>;                                      \
    PREFIX template class MultiUnitController<MASTER, INSTANCE, W>

} // namespace OV
