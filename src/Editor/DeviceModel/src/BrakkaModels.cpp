// Family classes of the groove boxes: the Brakka controllers, Quills, Studio and Rove.

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/ControlNames.h"

namespace OV {

template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus, 1>;
template class BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard>;
template class BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller, QHL2::BrakkaQuillMK1::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller, QHL2::BrakkaQuillMK2::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller, QHL2::BrakkaQuillMK3::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler, 1>;
template class IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1>;

BrakkaModelBase::BrakkaModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaMK2ModelBase::BrakkaMK2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaMK3StandardModelBase::BrakkaMK3StandardModelBase(uint32_t) : BrakkaMK3ModelBase(kFamilyIndex) {}

BrakkaMK3PlusModelBase::BrakkaMK3PlusModelBase(uint32_t) : BrakkaMK3ModelBase(kFamilyIndex) {}

BrakkaQuillModelBase::BrakkaQuillModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaQuillMK2ModelBase::BrakkaQuillMK2ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaQuillMK3ModelBase::BrakkaQuillMK3ModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaStudioModelBase::BrakkaStudioModelBase(uint32_t) : IModelWithControllerAndMap(kFamilyIndex, 0) {}

BrakkaRoveModelBase::BrakkaRoveModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

bool BrakkaModelBase::initLinkedControls() {
    excludedKnobNames.insert(std::string(QHL2::BrakkaMK1::Volume));
    excludedKnobNames.insert(std::string(QHL2::BrakkaMK1::Swing));
    excludedKnobNames.insert(std::string(QHL2::BrakkaMK1::Tempo));
    return true;
}

bool BrakkaMK2ModelBase::initLinkedControls() {
    return true;
}

bool BrakkaMK3StandardModelBase::initLinkedControls() {
    return true;
}

bool BrakkaMK3PlusModelBase::initLinkedControls() {
    return true;
}

bool BrakkaQuillModelBase::initLinkedControls() {
    return true;
}

bool BrakkaQuillMK2ModelBase::initLinkedControls() {
    return true;
}

bool BrakkaQuillMK3ModelBase::initLinkedControls() {
    return true;
}

bool BrakkaStudioModelBase::initLinkedControls() {
    return true;
}

bool BrakkaRoveModelBase::initLinkedControls() {
    return true;
}

} // namespace OV
