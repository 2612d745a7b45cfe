/*
 * Builds the strip above the inspector: an invisible splitter, the MIDI in and out lamps and a
 * logo button whose clicks go out as logoPressed. showMidiActivity lights the lamps and starts a
 * timer, and the timer pass darkens them again.
 */
#include "OV/Assignery/InspectorHeader.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Splitter.h"

namespace OV {

namespace {

// Host ticks until the lamps go dark: the next timer pass.
constexpr std::int32_t kLampTicks = 2;

} // namespace

MidiMeter::~MidiMeter() = default;

void MidiMeter::onTimer() {
    if (midiInLamp)
        midiInLamp->setSelected(false);
    if (midiOutLamp)
        midiOutLamp->setSelected(false);
}

InspectorHeader::InspectorHeader() {
    initBar(QWL::kDirectionLeftToRight, nullptr);

    dummy = std::make_shared<QWL::Splitter>();
    dummy->initSplitter("Dummy");
    dummy->setVisible(false);
    addChild(dummy, "InspectorHeaderDummy");
    setFlexChild(dummy.get());

    midiInOut = std::make_shared<QWL::Bar>();
    midiInOut->initBar(QWL::kDirectionLeftToRight, nullptr);
    midiInOut->setSizeLimitsFromChildren();
    addChild(midiInOut, "MidiInOut");
    auto addLabel = [this](const char* text, const char* id) {
        auto label = std::make_shared<QWL::Label>();
        label->initLabel(text, nullptr);
        midiInOut->addChild(label, id);
        return label;
    };
    addLabel("In", "MidiInLabel");
    midiInLamp = addLabel("", "MidiInMeter");
    addLabel("Out", "MidiOutLabel");
    midiOutLamp = addLabel("", "MidiOutMeter");

    logoButton = std::make_shared<QWL::Button>();
    logoButton->initTextPanel("OV", nullptr);
    addChild(logoButton, "OVButton");
    // The handler captures this while the button is held by a shared pointer, so the destructor
    // disconnects it and a button that lives longer cannot call into a destroyed header.
    logoButton->clicked.connect([this](QWL::Button::tSignalData*) { logoPressed(); });
}

InspectorHeader::~InspectorHeader() {
    if (logoButton)
        logoButton->clicked.disconnectAll();
}

void InspectorHeader::showMidiActivity(bool input, bool output) {
    midiInLamp->setSelected(input);
    midiOutLamp->setSelected(output);
    // Only activity arms the timer; a call with both flags false has already darkened both lamps
    // and needs no later pass.
    if (input || output)
        startTimer(kLampTicks);
}

} // namespace OV
