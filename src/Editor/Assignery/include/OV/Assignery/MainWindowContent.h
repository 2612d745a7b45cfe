#pragma once

// What the device events and the hardware-service watch ask of the main window's content: the main widget (its
// refresh, the device picture's connection change and the error overlay over the controller picture), the MIDI
// lamps, and the device pages of the preferences dialog. The main window hands out one (AssigneryWindow::content).
//
// This base is the content of a window that holds none of those widgets yet: every operation does nothing, no
// preferences dialog is open and no overlay is shown. The main widget and the preferences dialog answer through a
// class of their own in its place. UI thread only.

#include "OV/Editor/AsynchronousEvents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV {

class IController;
class Model;

// The error overlay as the service watch describes it: a title, body lines, one link and a bar with one button
// that only closes it.
struct ErrorOverlayDescription {
    std::string title;
    std::vector<std::string> bodyLines;
    std::string linkLabel;
    std::string linkTarget;
    std::string buttonLabel;
};

class MainWindowContent {
public:
    virtual ~MainWindowContent() = default;

    // ---- the main widget ----
    // Rebuilds every view of the selected device.
    virtual void refreshAll() {}
    // The selected controller's device picture hears that its device came or went.
    virtual void onConnectionChanged(IController& /*selected*/) {}
    // Whether the error overlay is both active and visible.
    virtual bool isErrorOverlayShown() const { return false; }
    // Shows the overlay over the controller picture, in place of one shown before.
    virtual void showErrorOverlay(const ErrorOverlayDescription& /*overlay*/) {}
    virtual void hideErrorOverlay() {}

    // ---- the lamps ----
    virtual void onMidiActivity(uint32_t /*midiIn*/, uint32_t /*midiOut*/) {}

    // ---- the preferences dialog ----
    virtual bool isPreferencesOpen() const { return false; }
    // Rebuilds the dialog's device pages.
    virtual void refreshControllerViews() {}
    // The device page of the model shows the property's new value.
    virtual void refreshPreferencePanel(Model& /*model*/, const PropertyRecord& /*property*/) {}
    virtual void onAnyCapacitiveTouch(bool /*touched*/) {}
};

} // namespace OV
