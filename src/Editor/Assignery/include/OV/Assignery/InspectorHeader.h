#pragma once

// The bar over the inspector: the MIDI In and MIDI Out lamps and the logo button "OVButton". A lamp is lit by its
// label's selected state, which the style sheet draws; whoever reports MIDI activity lights them and starts the
// header's widget timer, whose next expiry puts both out again. A click on the logo emits logoPressed.
// UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <memory>

namespace OV::QWL {
class Button;
class Label;
class Splitter;
} // namespace OV::QWL

namespace OV {

class MidiMeter : public QWL::Bar, public IWidgetCreator {
public:
    ~MidiMeter() override;

    // Both lamps go dark.
    void onTimer() override;

    std::shared_ptr<QWL::Label> midiInLamp;
    std::shared_ptr<QWL::Label> midiOutLamp;
    GP::Signal<void()> logoPressed;
};

class InspectorHeader : public MidiMeter {
public:
    // A left-to-right bar: the invisible flexible "InspectorHeaderDummy", "MidiInOut" and "OVButton".
    InspectorHeader();
    ~InspectorHeader() override;

    // Each lamp shows whether its activity was reported; for any, the timer that puts them out starts.
    void showMidiActivity(bool input, bool output);

    std::shared_ptr<QWL::Splitter> dummy;
    std::shared_ptr<QWL::Bar> midiInOut;
    std::shared_ptr<QWL::Button> logoButton;
};

} // namespace OV
