// The main window's "Preferences" dialog: one page per opening, modal over the window.

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/Dialog.h"

namespace OV {

namespace {

constexpr const char* kPreferencesTitle = "Preferences";
constexpr const char* kPreferencesRootId = "PreferenceRoot";
// A fixed-size dialog with a caption and a close box, owned by this window.
constexpr std::uint32_t kPreferencesWindowOptions = 0x51;

} // namespace

void AssigneryWindow::showPreferences() {
    if (m_preferencesWidget)
        return;
    QWL::Dialog dialog;
    m_preferencesWidget = std::make_shared<PreferenceWidget>(dialog);
    m_preferencesWidget->setAcceptsInput(true);
    m_preferencesWidget->setFocusable(true);
    dialog.setContent(m_preferencesWidget, kPreferencesRootId);

    UIA::WindowDescription description;
    description.style |= kPreferencesWindowOptions;
    description.flags |= UIA::kDescParentGiven;
    description.parent = this;
    description.setTitle(kPreferencesTitle);
    dialog.show(description);

    m_preferencesWidget->setClosing(true);
    for (PreferencePanel* panel : m_preferencesWidget->devicePanels())
        panel->onPreferencesClosed();
    // The page goes with the dialog's content.
    const std::shared_ptr<PreferenceWidget> page = std::move(m_preferencesWidget);
    m_preferencesWidget.reset();
}

} // namespace OV
