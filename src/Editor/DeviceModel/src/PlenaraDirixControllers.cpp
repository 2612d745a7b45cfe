// The templates of the editor controllers of the first keyboard generation, built once here.

#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/MultiControllerModelsImpl.h"

namespace OV {

OV_MULTI_UNIT_FAMILY_TEMPLATES(, PlenaraDirixModelBase, QHL2::Plenara::DirixMK1::Subscription, PlenaraDirixWidget,
                               PlenaraDirixMasterModel, PlenaraDirixInstanceModel);

} // namespace OV
