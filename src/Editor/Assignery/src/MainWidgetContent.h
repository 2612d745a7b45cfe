#pragma once

// The main window's content once the main widget exists: the device events and the service watch reach the main
// widget's refresh, the shown picture and the error overlay, and the MIDI lamps through the window. UI thread only.

#include "OV/Assignery/MainWindowContent.h"

namespace OV {

class AssigneryWindow;

class MainWidgetContent : public MainWindowContent {
public:
    explicit MainWidgetContent(AssigneryWindow& window) : m_window(window) {}

    void refreshAll() override;
    void onConnectionChanged(IController& selected) override;
    bool isErrorOverlayShown() const override;
    void showErrorOverlay(const ErrorOverlayDescription& overlay) override;
    void hideErrorOverlay() override;
    void onMidiActivity(uint32_t midiIn, uint32_t midiOut) override;

private:
    AssigneryWindow& m_window;
};

} // namespace OV
