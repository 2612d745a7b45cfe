#pragma once

// What the Cubase keyboard callbacks and the mixer page see of the Cubase client: the actions, each one or a few
// control changes to the plug-in and no state kept; the state the plug-in reported; the mixer slots; and the
// device and focus notifications.

#include "OV/dawcontrol/Tracks.h"

#include <cstdint>

namespace OV::dawcontrol::cubase {

class ICubaseClient {
public:
    virtual ~ICubaseClient() = default;

    // --- actions ---
    virtual void selectPreviousTrack() = 0;
    virtual void selectNextTrack() = 0;
    virtual void regionLeft() = 0;
    virtual void regionRight() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void forward() = 0;
    virtual void rewind() = 0;
    virtual void play() = 0;
    virtual void restart() = 0;
    virtual void stop() = 0;
    virtual void record() = 0;
    virtual void toggleLoop() = 0;
    virtual void toggleMetronome() = 0;
    virtual void toggleCountIn() = 0;
    virtual void movePlayhead(bool right) = 0;
    virtual void moveLoop(bool right) = 0;
    virtual void toggleAutomation() = 0;
    virtual void quantize() = 0;
    virtual void toggleMute() = 0;
    virtual void toggleSolo() = 0;
    virtual void muteSelect() = 0;
    virtual void soloSelect() = 0;
    // Button 0-7 above the displays.
    virtual void pressScreenButton(uint8_t button) = 0;
    // Slot 0-7; down turns the value down.
    virtual void turnVolume(uint8_t slot, bool down) = 0;
    virtual void turnPan(uint8_t slot, bool down) = 0;
    virtual void bankRight() = 0;
    virtual void bankLeft() = 0;
    virtual void showAudioChannels() = 0;
    virtual void showMasterChannels() = 0;

    // --- what the plug-in reported ---
    virtual bool countInLed() const = 0;
    virtual bool forwardLed() const = 0;
    virtual bool loopLed() const = 0;
    virtual bool metronomeLed() const = 0;
    virtual bool playLed() const = 0;
    virtual bool recordLed() const = 0;
    virtual bool rewindLed() const = 0;
    virtual bool stopLed() const = 0;
    virtual bool muteLed() const = 0;
    virtual bool soloLed() const = 0;
    virtual bool automationLed() const = 0;
    virtual bool muteLayer() const = 0;
    virtual bool soloLayer() const = 0;
    // A copy of the eight mixer slots as they are now (the plug-in rewrites them on its own thread).
    virtual Tracks tracks() const = 0;

    // The device was attached (arriving: the state flags start over) or went.
    virtual void onDeviceStateChanged(bool attached) = 0;
    // The client gained (true: the state flags start over while the device is attached) or lost the focus.
    virtual void onConnectionStateChanged(bool focus) = 0;
};

} // namespace OV::dawcontrol::cubase
