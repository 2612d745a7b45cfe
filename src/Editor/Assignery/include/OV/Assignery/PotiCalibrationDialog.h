#pragma once

// The potentiometer and fader wizard: the minimum page, the maximum page, the centre page unless query 1 skips it,
// then the finish page; BACK goes one page down. Keys: action 1 at the start, 3, 4 and 5 as the minimum, maximum and
// centre pages show, 0 as the finish page shows, 2 on cancel; texts 1 (the opening words of each instruction), 2 and
// 3 (the words for the minimum and maximum direction). See ICalibrationDialog.h for the page and the closing rules.

#include "OV/Assignery/ICalibrationDialog.h"

namespace OV {

class PotiCalibrationDialog : public ICalibrationDialog {
public:
    using ICalibrationDialog::ICalibrationDialog;
    ~PotiCalibrationDialog() override;

    void start() override;
    void cancel() override;
    void buildPage() override;
    // 1 forward, 0 back.
    void step(std::int32_t direction) override;

    std::int32_t currentStep() const { return m_step; }

protected:
    // Cancels unless the finish page has shown.
    void closeRequested() override;

private:
    void showPage(const std::string& message);

    std::int32_t m_step = -1;
    std::shared_ptr<QWL::Bar> m_footer;
    std::shared_ptr<QWL::Button> m_back;
    std::shared_ptr<QWL::Button> m_next;
    std::shared_ptr<QWL::Button> m_cancel;
    std::shared_ptr<QWL::MultilineLabel> m_message;
};

} // namespace OV
