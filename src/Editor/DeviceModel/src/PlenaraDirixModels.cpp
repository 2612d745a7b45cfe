// Family class of the first keyboard generation.

#include "OV/Editor/PlenaraDirixModels.h"

namespace OV {

template class IModelWithControllerAndMap<Model, QHL2::Plenara::DirixMK1::Controller,
                                          QHL2::Plenara::DirixMK1::MapHandler, 1>;

PlenaraDirixModelBase::PlenaraDirixModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

bool PlenaraDirixModelBase::initLinkedControls() {
    return true;
}

} // namespace OV
