#pragma once

// What the editor controllers ask of the main window, as the application installs it on them: the model's name in
// the preferences, a refresh of the views, the modal multi-instance dialog, and the two calibration wizards over the
// steps a family's controller describes. UI thread only.

#include "OV/Editor/EditorController.h"

#include <functional>

namespace OV {

class MainWindowServices final : public IMainWindowServices {
public:
    // refreshViews rebuilds the main window's views (nothing when empty).
    explicit MainWindowServices(std::function<void()> refreshViews);

    void showModelName(Model& model) override;
    void refreshListSelection() override;
    void runMultiInstanceDialog(uint32_t kind, Model& master, uint32_t unit) override;
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override;
    void runJogwheelCalibrationDialog(const CalibrationSteps& steps) override;

private:
    std::function<void()> m_refreshViews;
};

} // namespace OV
