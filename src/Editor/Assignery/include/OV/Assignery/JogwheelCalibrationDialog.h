#pragma once

// The jog-wheel wizard: the first page, then a press at 12, 3, 6 and 9 o'clock, then the success page; RESTORE goes
// from the first page straight to the success page of the factory settings. Keys: actions 6, 7, 8, 9 and 10 as the
// first and the four position pages are left, 11 for the restore, 0 as the success or failure page shows and on
// cancel; query 0 tells whether the device accepted the last step (a false answer leads to the failure page). See
// ICalibrationDialog.h for the page and the closing rules.

#include "OV/Assignery/ICalibrationDialog.h"

namespace OV {

class JogwheelCalibrationDialog : public ICalibrationDialog {
public:
    using ICalibrationDialog::ICalibrationDialog;
    ~JogwheelCalibrationDialog() override;

    void start() override;
    void cancel() override;
    void buildPage() override;
    // One way only: the direction is not read.
    void step(std::int32_t direction) override;

    std::int32_t currentStep() const { return m_step; }

protected:
    // Cancels unless the success or failure page has shown.
    void closeRequested() override;

private:
    void showFinalPage(const std::string& message);
    void showFailurePage();

    std::int32_t m_step = -1;
    std::int32_t m_restore = 0;
    std::shared_ptr<QWL::Bar> m_body;
    std::shared_ptr<QWL::Bar> m_footer;
    std::shared_ptr<QWL::Button> m_cancel;
    std::shared_ptr<QWL::Button> m_next;
    std::shared_ptr<QWL::Button> m_restoreButton;
    std::shared_ptr<QWL::MultilineLabel> m_message;
};

} // namespace OV
