#pragma once

// The editor's start-up splash: a progress dialog of 480 x 340 pixels in the middle of the primary monitor's work
// area, without a frame, that shows the headline "Initializing Assignery" and, below its picture bar
// ("pMainBar", style "SplashPicture"), the detail text of the start-up jobs in the label "m_progress". It is shown
// modally while a timer job that it owns runs, and closes when the job ends. UI thread only.

#include "OV/QWL/ProgressDialog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {
class Label;
}

namespace OV {

class AssignerySplashScreen : public QWL::ProgressDialog {
public:
    static constexpr std::int32_t kWidth = 480;
    static constexpr std::int32_t kHeight = 340;
    // Title, text and progress value; no cancel button.
    static constexpr std::int32_t kDisplayOptions = 7;
    // No caption and no frame.
    static constexpr std::uint32_t kWindowStyle = 0xa9;

    AssignerySplashScreen(UIA::WindowBase* owner, std::int32_t displayOptions = kDisplayOptions);
    // The progress label goes before the progress dialog.
    ~AssignerySplashScreen() override;

    // Centres the splash in the work area.
    void configureWindow(UIA::WindowDescription& description) override;
    // The detail text appears in "m_progress".
    void setText(const std::string& text) override;

    QWL::Label* progressLabel() const { return m_progress.get(); }

private:
    std::shared_ptr<QWL::Label> m_progress;
};

} // namespace OV
