// The editor controllers of every family, in the order the editor lists them.

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

namespace {

// The list's controllers build their models when they are first needed.
template <class Controller> void addSingleUnit(ControllerManager& manager) {
    // For families with one controller, whose constructor takes no unit number.
    manager.addController(std::make_unique<Controller>(ModelBuild::OnFirstUse));
}

// Unit numbers start at zero: a count of 4 adds controllers for units 0, 1, 2 and 3, next to each
// other in the list.
template <class Controller> void addUnits(ControllerManager& manager, uint32_t units) {
    for (uint32_t unit = 0; unit < units; ++unit)
        manager.addController(std::make_unique<Controller>(unit, ModelBuild::OnFirstUse));
}

} // namespace

// The order of these calls is the order of the list, so a new family has to be put where it should
// appear. One call adds 38 controllers: 16 single ones and 22 from the six families with several
// units.
void ControllerManager::createFamilyControllers() {
    addUnits<PlenaraDirixController>(*this, 4);
    addSingleUnit<BrakkaController>(*this);
    addSingleUnit<BrakkaMK2Controller>(*this);
    addSingleUnit<BrakkaMK3StandardController>(*this);
    addSingleUnit<BrakkaQuillController>(*this);
    addSingleUnit<BrakkaQuillMK2Controller>(*this);
    addSingleUnit<BrakkaQuillMK3Controller>(*this);
    // Placed after the Quill controllers and before Studio, not beside the MK3 standard one; the
    // file-type table has the same sequence in rows 9, 10 and 11.
    addSingleUnit<BrakkaMK3PlusController>(*this);
    addSingleUnit<BrakkaStudioController>(*this);
    addUnits<BrakkaRoveController>(*this, 4);
    addUnits<SpindraDirixD2Controller>(*this, 2);
    addUnits<SpindraDirixF1Controller>(*this, 4);
    addSingleUnit<SpindraDirixS2Controller>(*this);
    addSingleUnit<SpindraDirixS2MK2Controller>(*this);
    addSingleUnit<SpindraDirixS4Controller>(*this);
    addSingleUnit<SpindraDirixS4MK2Controller>(*this);
    addSingleUnit<SpindraDirixS5Controller>(*this);
    addSingleUnit<SpindraDirixS8Controller>(*this);
    addUnits<SpindraDirixX1Controller>(*this, 4);
    addUnits<SpindraDirixX1MK2Controller>(*this, 4);
    addSingleUnit<SpindraDirixZ1Controller>(*this);
    addSingleUnit<SpindraDirixZ2Controller>(*this);
}

} // namespace OV
