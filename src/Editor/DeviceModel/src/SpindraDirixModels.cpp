// Family classes of the DJ controllers: construction, and the links of the families that have none yet (the deck
// and section families are in SpindraDirixDeckFamilies.cpp).

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixD2::Controller, QHL2::Spindra::DirixD2::MapHandler,
                                          1>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixF1::Controller, QHL2::Spindra::DirixF1::MapHandler,
                                          1>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK1::Controller,
                                          QHL2::Spindra::DirixS2MK1::MapHandler, 3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS2MK2::Controller,
                                          QHL2::Spindra::DirixS2MK2::MapHandler, 3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK1::Controller,
                                          QHL2::Spindra::DirixS4MK1::MapHandler, 3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS4MK2::Controller,
                                          QHL2::Spindra::DirixS4MK2::MapHandler, 3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS5::Controller, QHL2::Spindra::DirixS5::MapHandler,
                                          3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixS8::Controller, QHL2::Spindra::DirixS8::MapHandler,
                                          3>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK1::Controller,
                                          QHL2::Spindra::DirixX1MK1::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixX1MK2::Controller,
                                          QHL2::Spindra::DirixX1MK2::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ1::Controller, QHL2::Spindra::DirixZ1::MapHandler,
                                          1>;
template class IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ2::Controller, QHL2::Spindra::DirixZ2::MapHandler,
                                          1>;

SpindraDirixD2ModelBase::SpindraDirixD2ModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

SpindraDirixF1ModelBase::SpindraDirixF1ModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

SpindraDirixS2ModelBase::SpindraDirixS2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixS2MK2ModelBase::SpindraDirixS2MK2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixS4ModelBase::SpindraDirixS4ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixS4MK2ModelBase::SpindraDirixS4MK2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixS5ModelBase::SpindraDirixS5ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixS8ModelBase::SpindraDirixS8ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixX1ModelBase::SpindraDirixX1ModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

SpindraDirixX1MK2Model::SpindraDirixX1MK2Model(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

SpindraDirixZ1ModelBase::SpindraDirixZ1ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

SpindraDirixZ2ModelBase::SpindraDirixZ2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

} // namespace OV
