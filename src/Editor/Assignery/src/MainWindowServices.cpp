/*
 * Passes requests on to where they are carried out: a model's name to the open preferences page, a
 * list refresh to the callback given at construction, and each dialog to an object that lives for
 * one call.
 */
#include "OV/Assignery/MainWindowServices.h"

#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/Assignery/JogwheelCalibrationDialog.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/Assignery/PreferenceWidget.h"

#include <utility>

namespace OV {

MainWindowServices::MainWindowServices(std::function<void()> refreshViews) : m_refreshViews(std::move(refreshViews)) {}

void MainWindowServices::showModelName(Model& model) {
    PreferenceWidget::showModelName(model);
}

void MainWindowServices::refreshListSelection() {
    // Calling an empty std::function throws std::bad_function_call, so without a callback the
    // refresh does nothing.
    if (m_refreshViews)
        m_refreshViews();
}

void MainWindowServices::runMultiInstanceDialog(uint32_t kind, Model& master, uint32_t unit) {
    IMultiInstanceDialog dialog(std::uint8_t(kind), &master, std::int32_t(unit));
    dialog.run();
}

void MainWindowServices::runPotiCalibrationDialog(const CalibrationSteps& steps) {
    PotiCalibrationDialog dialog(steps.actions(), steps.conditions(), steps.texts());
    dialog.start();
}

void MainWindowServices::runJogwheelCalibrationDialog(const CalibrationSteps& steps) {
    JogwheelCalibrationDialog dialog(steps.actions(), steps.conditions(), steps.texts());
    dialog.start();
}

} // namespace OV
