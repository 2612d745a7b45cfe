#pragma once

// The main window's content once the main widget exists: the device events and the service watch reach the main
// widget's refresh, the shown picture and the error overlay, and the MIDI lamps through the window. UI thread only.

#include "OV/Assignery/MainWindowContent.h"

#include <string>

namespace OV {

class AssigneryWindow;

// The address of a help-centre article in the user's support language; a full address stays as it is.
std::string helpCentreLink(const std::string& article);

class MainWidgetContent : public MainWindowContent {
public:
    explicit MainWidgetContent(AssigneryWindow& window) : m_window(window) {}

    void refreshAll() override;
    void onConnectionChanged(IController& selected) override;
    bool isErrorOverlayShown() const override;
    void showErrorOverlay(const ErrorOverlayDescription& overlay) override;
    void hideErrorOverlay() override;
    void onMidiActivity(uint32_t midiIn, uint32_t midiOut) override;
    // The window's open preferences dialog.
    bool isPreferencesOpen() const override;
    void refreshControllerViews() override;
    void refreshPreferencePanel(Model& model, const PropertyRecord& property) override;
    void onAnyCapacitiveTouch(bool touched) override;

private:
    AssigneryWindow& m_window;
};

} // namespace OV
