// The touch-strip panel (the strip's message range and physical behaviour) and the key-zone panel (the selected key
// zones of a keyboard with key zones).

#include "AssignmentSubPanels.h"

#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/Editor/KeyZoneEditing.h"
#include "OV/GP/NoteNames.h"
#include "OV/QWL/Label.h"

namespace OV {

using Inspector::makeBar;
using Inspector::scanSelected;
using Inspector::Sizing;
using QHL2::Assignment;

namespace {

// The first firmware version whose touch strips know relative touch.
constexpr uint32_t kRelativeTouchFirmware = 67;

// The list is a function-local static because the button built from it is handed its address, not
// the list itself. The address stays valid until the program ends, so a button may live longer
// than the call that made it.
const SelectionOptions& touchstripModes() {
    static const SelectionOptions options{{0, "Standard"}, {1, "Spring"}, {2, "Ball"}, {3, "Stepped"}};
    return options;
}

const SelectionOptions& offOn() {
    static const SelectionOptions options{{0, "Off"}, {1, "On"}};
    return options;
}

// Adds a button that picks one entry of an option list. The current value is put in before the
// setter is connected, so filling in the panel cannot write that value back to the selected
// assignments. The button receives the whole TriState, so it also learns when the selection is
// mixed.
template <class Setter>
void addSelection(QWL::Bar& target, const std::string& id, const std::string& title, const SelectionOptions& options,
                  const TriState& value, Setter setter) {
    auto button = std::make_shared<SelectionButton>(title, &options);
    button->setValue(value);
    button->valueChanged.connect(std::move(setter));
    target.addChild(button, id);
}

// Works like addSelection, but hands over only the number: the mixed state of the value is dropped
// here, and the slider stands at value.value. With inverted set, the slider shows maximum minus
// the value and converts back before the setter sees it.
template <class Setter>
void addSlider(QWL::Bar& target, const std::string& id, const std::string& title, int32_t maximum, bool inverted,
               const TriState& value, Setter setter) {
    auto slider = std::make_shared<SliderEdit>(title, maximum, inverted ? SliderEdit::kInverted : 0);
    slider->setValue(value.value);
    slider->valueChanged.connect(std::move(setter));
    target.addChild(slider, id);
}

// The mixed check comes first, so the number is turned into a note name only when all selected
// zones agree on it.
std::string keyText(const TriState& key) {
    return key.mixed() ? std::string(kMixedText) : GP::noteName(static_cast<uint32_t>(key.value));
}

} // namespace

// Builds the controls for one message type. Control change first gets its parameter and range
// edits in m_parameters; control change and pitch bend then both get the strip behaviour, and
// other types add nothing. The controls below the mode are chosen once, from the mode read during
// this call.
void AssignmentSubPanels::touchstripPanel(int32_t type, QWL::Bar& strip) {
    if (type == QHL2::MsgControlChange) {
        m_parameters.addChild(parameterIdEdit(type), "Edit");
        rangeEdit(type, m_parameters, 1);
    }
    if (type != QHL2::MsgControlChange && type != QHL2::MsgPitchBend)
        return;
    // The setters copy this pointer and the action instead of capturing the panel object, so they
    // do not depend on the panel staying alive. They do depend on the model, which must outlive
    // the controls.
    Model* model = &m_model;
    const uint8_t action = m_action;
    // Reads one member across the selected assignments for the current action and gives it back as
    // a TriState.
    const auto field = [this](auto read) { return scanSelected(m_model, m_action, read); };
    const TriState mode = field([](const Assignment& a) { return a.touchstrip.mode; });
    addSelection(strip, "TouchstripModeEdit", "Mode", touchstripModes(), mode,
                 [model, action](uint32_t v) { model->setSelectedTouchstripMode(static_cast<uint16_t>(v), action); });

    auto config = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    strip.addChild(config, "TouchstripModeConfigBar");
    QWL::Bar& bar = *config;
    // Shared by modes 0, 1 and 2. It captures locals by reference and so may run only during this
    // call, while the setter it creates holds its own copies of model and action.
    const auto ledMode = [&] {
        static const SelectionOptions options{{0, "Bar"}, {1, "Dot"}};
        addSelection(bar, "TouchstripLedMode", "LED Mode", options,
                     field([](const Assignment& a) { return a.touchstrip.ledMode; }), [model, action](uint32_t v) {
                         model->setSelectedTouchstripLedMode(static_cast<uint16_t>(v), action);
                     });
    };
    // Only the number decides which controls appear. A value outside 0 to 3 leaves the
    // configuration bar empty, with the mode button still there to choose another.
    switch (mode.value) {
    case 0: {
        static const SelectionOptions display{{0, "Unipolar"}, {1, "Bipolar"}};
        addSelection(bar, "TouchstripDisplayMode", "Display", display,
                     field([](const Assignment& a) { return a.touchstrip.display; }), [model, action](uint32_t v) {
                         model->setSelectedTouchstripDisplay(static_cast<uint8_t>(v), action);
                     });
        ledMode();
        break;
    }
    case 1:
        // Inverted with a maximum of 8: a stored strength of 8 stands at position 0, and moving
        // the slider to position 3 stores 5.
        addSlider(bar, "TouchstripSpringStrength", "Strength", 8, true,
                  field([](const Assignment& a) { return a.touchstrip.springStrength; }), [model, action](int v) {
                      model->setSelectedTouchstripSpringStrength(static_cast<uint16_t>(v), action);
                  });
        ledMode();
        break;
    case 2:
        addSlider(bar, "TouchstripFriction", "Friction", 10, true,
                  field([](const Assignment& a) { return a.touchstrip.friction; }),
                  [model, action](int v) { model->setSelectedTouchstripFriction(static_cast<uint16_t>(v), action); });
        // Not inverted, unlike friction above: the slider position, 0 to 19, is the stored number.
        addSlider(bar, "TouchstripGravity", "Gravity", 19, false,
                  field([](const Assignment& a) { return a.touchstrip.gravity; }),
                  [model, action](int v) { model->setSelectedTouchstripGravity(static_cast<uint16_t>(v), action); });
        addSelection(
            bar, "TouchstripWalls", "Walls", offOn(), field([](const Assignment& a) { return a.touchstrip.walls; }),
            [model, action](uint32_t v) { model->setSelectedTouchstripWalls(static_cast<uint16_t>(v), action); });
        ledMode();
        break;
    case 3: {
        auto steps = std::make_shared<OneValueEdit>("Divisions", std::string(), false);
        // The second argument is a count, not an upper limit: four values from 2 give 2 to 5
        // divisions. The range is set before the value so that the value does not meet the default
        // range of 0 to 127.
        steps->setRange(2, 4, false);
        steps->setValue(field([](const Assignment& a) { return a.touchstrip.stripSteps; }), false);
        steps->valueChanged.connect(
            [model, action](int v) { model->setSelectedTouchstripSteps(static_cast<uint16_t>(v), action); });
        bar.addChild(steps, "TouchstripSteps");
        break;
    }
    default:
        break;
    }

    uint32_t firmware = 0;
    // The version is compared only if it could be read, so without a known firmware the touch
    // control is left out. Version 66 hides it, 67 shows it.
    if (m_panel.firmwareVersion(m_model, firmware) && firmware >= kRelativeTouchFirmware) {
        static const SelectionOptions touch{{0, "Absolute"}, {1, "Relative"}};
        addSelection(strip, "TouchstripAbsRelEdit", "Touch Control", touch,
                     field([](const Assignment& a) { return a.touchstrip.relative; }), [model, action](uint32_t v) {
                         model->setSelectedTouchstripRelative(static_cast<uint8_t>(v), action);
                     });
    }
}

// Shows the key limits of the selected zones as plain labels and adds edits for channel,
// transpose, velocity curve and colour. Each edit writes straight to the zones object.
void AssignmentSubPanels::keyZonePanel(IKeyZoneEditing& zones, QWL::Bar& tab) {
    auto parameters = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    tab.addChild(parameters, "KeyZoneParameterPanel");
    for (const bool low : {true, false}) {
        auto row = makeBar(QWL::kDirectionLeftToRight, Sizing::Breadth);
        auto caption = std::make_shared<QWL::Label>();
        caption->initLabel(low ? "Low Key" : "High Key", "LeftColumn");
        row->addChild(caption, "KeyLabel");
        auto value = std::make_shared<QWL::Label>();
        value->initLabel(
            keyText(low ? zones.getSelectedKeyZonesLowKeyState() : zones.getSelectedKeyZonesHighKeyState()),
            "InspectorDisplay");
        row->addChild(value, "KeyValue");
        parameters->addChild(row, "KeyRow");
    }
    // The handlers keep this pointer after the call returns, so the zones object must outlive the
    // controls in the tab.
    IKeyZoneEditing* target = &zones;
    auto channel = std::make_shared<OneValueEdit>("Channel", std::string(), false);
    channel->setRange(1, 16, false);
    const TriState stored = zones.getSelectedKeyZonesChannelState();
    // Channels are stored from 0 but shown from 1: stored 0 appears as 1 and stored 15 as 16, and
    // the handler below subtracts 1 again. Both conversions must change together. The state is
    // passed on unchanged so that a mixed selection still shows as mixed.
    channel->setValue({stored.value + 1, stored.state}, false);
    channel->valueChanged.connect([target](int v) { target->setSelectedKeyZonesChannel(v - 1); });
    parameters->addChild(channel, "AssignChannel");

    auto transpose = std::make_shared<OneValueEdit>("Transpose", std::string(), false);
    // 255 values starting at -127 end at 127, so the range is symmetric around zero.
    transpose->setRange(-127, 255, false);
    transpose->setValue(zones.selectedKeyZonesTranspose(), false);
    transpose->valueChanged.connect([target](int v) { target->setSelectedKeyZonesTranspose(v); });
    parameters->addChild(transpose, "Transpose");

    static const SelectionOptions curves{{0, "Soft 3"}, {1, "Soft 2"}, {2, "Soft 1"}, {3, "Linear"},
                                         {4, "Hard 1"}, {5, "Hard 2"}, {6, "Hard 3"}, {7, "Fixed to Max"}};
    addSelection(*parameters, "ButtonKeyVelocityCurve", "Velocity", curves, zones.selectedKeyZonesVelocityCurve(),
                 [target](uint32_t v) { target->setSelectedKeyZonesVelocityCurve(static_cast<int32_t>(v)); });

    auto colourPanel = makeBar(QWL::kDirectionTopToBottom, Sizing::Length);
    tab.addChild(colourPanel, "KeyZoneColorPanel");
    auto colour = std::make_shared<ColorValueEdit>("Color");
    colour->setAllowWhite(false);
    colour->setAllowBlack(true);
    colour->setColorChosenHandler([target](int32_t index) { target->setSelectedKeyZonesColour(index); });
    const TriState current = zones.getSelectedKeyZonesColorState();
    // A mixed selection is always passed on, whatever its number. A common colour is shown only if
    // its index lies between 0 and kLastColour; otherwise the edit is left without a current
    // colour.
    if (current.mixed() || (current.value >= 0 && current.value <= ColorValueEdit::kLastColour))
        colour->setCurrentColor(current.value, current.mixed());
    colourPanel->addChild(colour, "KeyZoneColorEdit");
}

} // namespace OV
