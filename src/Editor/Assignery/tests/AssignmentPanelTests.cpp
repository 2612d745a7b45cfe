// The assignment panel over a groove box's default template: the type menus by control kind and capability, the
// widgets each kind and message type gets in order, the tab bar, the header names, the edits reaching the model's
// setters with their action, the rebuild on scope 1 only, touch strips, key zones, and hostile template values.

#include "PanelTestSupport.h"

#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/TextEdit.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV {
namespace {

using namespace PanelTesting;
using Texts = std::vector<std::string>;
using QHL2::Assignment;

// A change of the selection copies before the panel reads them.
using Mutation = std::function<void(Assignment&)>;

Mutation typed(int32_t type) {
    return [type](Assignment& a) { a.setMessageType(type); };
}
Mutation both(Mutation first, Mutation second) {
    return [first, second](Assignment& a) {
        first(a);
        second(a);
    };
}
Mutation behaving(int32_t behavior) {
    return [behavior](Assignment& a) { a.button.behavior = behavior; };
}

TEST(AssignmentPanelMenus, TypeMenuByControlKindAndCapability) {
    struct Case {
        const char* control;
        bool mcu;
        Mutation change;
        Texts items;
    };
    const Texts knobPlain{"Control Change", "Poly Pressure", "Channel Pressure", "Program Change", "Pitchbend"};
    const auto with = [](Texts texts, std::initializer_list<const char*> more) {
        texts.insert(texts.end(), more.begin(), more.end());
        return texts;
    };
    const std::vector<Case> cases{
        {"Knob1", false, nullptr, with(knobPlain, {"Off"})},
        {"Knob1", true, nullptr, with(knobPlain, {"MCU V-Pot", "MCU Channel", "MCU Master", "Off"})},
        {"Knob1", true, [](Assignment& a) { a.knob.knobType = 1; },
         with(knobPlain, {"MCU Channel", "MCU Master", "Off"})},
        {"Knob1", true, [](Assignment& a) { a.controlFlags = QHL2::FlagLedRing; },
         Texts{"Note", "Control Change", "Off"}},
        {"Knob1", true, [](Assignment& a) { a.kind = QHL2::KindPedal; },
         with(knobPlain, {"MCU Channel", "MCU Master", "Off"})},
        {"Button1", true, nullptr,
         Texts{"Note", "Control Change", "Poly Pressure", "Channel Pressure", "Program Change", "Pitchbend", "Start",
               "Stop", "Continue", "Song Position", "MCU Button", "Off"}},
        {"Button1", false, nullptr,
         Texts{"Note", "Control Change", "Poly Pressure", "Channel Pressure", "Program Change", "Pitchbend", "Off"}},
        {"Dial", true, nullptr,
         Texts{"Note (Relative)", "Control Change", "Poly Pressure", "Channel Pressure", "Program Change",
               "Song Position", "MCU Wheel", "Off"}},
        {"Pressure1", true, nullptr,
         Texts{"Note", "Control Change", "Poly Pressure", "Channel Pressure", "Pitchbend", "Off"}},
        {"Knob1", true, [](Assignment& a) { a.kind = QHL2::KindTouchstrip; },
         Texts{"Control Change", "Pitchbend", "Off"}},
        {"Knob1", true, [](Assignment& a) { a.kind = QHL2::KindLed; }, Texts{"Off"}},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.model.mcu = c.mcu;
        over.select({c.control});
        if (c.change) {
            c.change(over.entry(0));
            over.panel->refresh();
        }
        EXPECT_EQ(menuTexts(typeMenuOf(*over.panel)), c.items) << c.control << (c.mcu ? " mcu" : "");
    }
}

TEST(AssignmentPanelMenus, WheelNoteReadsNoteAfterARebuildAndOffKeepsTheStoredType) {
    PanelOver<> over;
    over.select({"Dial"});
    ASSERT_TRUE(chooseItem(typeMenuOf(*over.panel), "Note (Relative)"));
    EXPECT_EQ(over.entry(0).messageType.value(), QHL2::MsgNote);
    EXPECT_EQ(typeMenuOf(*over.panel)->getText(), "Note");
    EXPECT_EQ(menuTexts(typeMenuOf(*over.panel)).front(), "Note (Relative)");

    ASSERT_TRUE(chooseItem(typeMenuOf(*over.panel), "Off"));
    EXPECT_FALSE(over.entry(0).enabled);
    EXPECT_EQ(over.entry(0).messageType.value(), QHL2::MsgNote);
    EXPECT_EQ(typeMenuOf(*over.panel)->getText(), "Off");
    EXPECT_TRUE(childIds(parametersOf(*over.panel)).empty());
    // Stored in the template too.
    Assignment stored;
    ASSERT_TRUE(over.model.getAssignment("Dial", stored));
    EXPECT_FALSE(stored.enabled);
    EXPECT_EQ(stored.messageType.value(), QHL2::MsgNote);
}

TEST(AssignmentPanelMenus, MixedEnabledShowsDotsButKeepsTheSubPanels) {
    PanelOver<> over;
    over.select({"Button1", "Button2"});
    over.entry(1).enabled = false;
    over.panel->refresh();
    EXPECT_EQ(typeMenuOf(*over.panel)->getText(), "...");
    EXPECT_NE(childById(*parametersOf(*over.panel), "ButtonTypeEdit"), nullptr);
    // A mixed message type shows dots and no sub-panels.
    over.entry(1).enabled = true;
    over.entry(1).setMessageType(QHL2::MsgNote);
    over.panel->refresh();
    EXPECT_EQ(typeMenuOf(*over.panel)->getText(), "...");
    EXPECT_TRUE(childIds(parametersOf(*over.panel)).empty());
}

TEST(AssignmentPanelParameters, WidgetsByKindAndMessageType) {
    struct Case {
        const char* control;
        Mutation change;
        Texts parameters;
    };
    const std::vector<Case> cases{
        {"Button1", behaving(0), {"AssignChannel", "Edit", "ButtonTypeEdit", "RangeEdit", "ButtonReactionEdit"}},
        {"Button1", behaving(2), {"AssignChannel", "Edit", "ButtonTypeEdit", "RangeEdit"}},
        {"Button1", both(typed(QHL2::MsgSongPosition), behaving(1)), {"ButtonTypeEdit", "ValueEdit"}},
        {"Button1",
         both(typed(QHL2::MsgProgramChange), behaving(1)),
         {"AssignChannel", "ButtonTypeEdit", "ValueEdit", "ButtonReactionEdit"}},
        {"Button1",
         behaving(3),
         {"AssignChannel", "Edit", "ButtonTypeEdit", "RangeEdit", "StepEdit", "WarpBar", "ButtonReactionEdit"}},
        {"Button1", typed(QHL2::MsgStart), {"ButtonReactionEdit"}},
        {"Button1", typed(QHL2::MsgStop), {"ButtonReactionEdit"}},
        {"Button1", typed(QHL2::MsgMcuButton), {"Edit"}},
        {"Knob1", nullptr, {"AssignChannel", "Edit", "ControllerModePanel", "RangeEdit", "Edit", "BipolarEdit"}},
        {"Knob1", [](Assignment& a) { a.knob.knobType = 1; }, {"AssignChannel", "Edit", "RangeEdit"}},
        {"Knob1",
         both(typed(QHL2::MsgPitchBend), [](Assignment& a) { a.knob.knobType = 1; }),
         {"AssignChannel", "RangeEdit"}},
        {"Knob1", typed(QHL2::MsgMcuVPot), {"Edit"}},
        {"Knob1", typed(QHL2::MsgMcuMaster), {}},
        {"Knob1", [](Assignment& a) { a.controlFlags = QHL2::FlagLedRing2; }, {"AssignChannel", "Edit"}},
        {"Knob1",
         [](Assignment& a) { a.controllerMode = 1; },
         {"AssignChannel", "Edit", "ControllerModePanel", "StepEdit", "Edit"}},
        {"Dial", typed(QHL2::MsgNote), {"AssignChannel", "RangeEdit"}},
        {"Dial", typed(QHL2::MsgMcuWheel), {}},
        {"Dial", typed(QHL2::MsgChannelPressure), {"AssignChannel", "RangeEdit", "StepEdit", "WarpBar"}},
        {"Pad1", behaving(0), {"AssignChannel", "Edit", "ButtonTypeEdit", "RangeEdit"}},
        {"Pad1", behaving(1), {"AssignChannel", "Edit", "ButtonTypeEdit", "ValueEdit"}},
        {"Pad1", typed(QHL2::MsgMcuButton), {"Edit"}},
        {"Pressure1", nullptr, {"AssignChannel", "Edit", "RangeEdit"}},
        {"Pressure1", typed(QHL2::MsgNote), {"AssignChannel", "Edit", "ValueEdit", "ThresholdEdit"}},
        {"Pressure1", typed(QHL2::MsgChannelPressure), {"AssignChannel", "RangeEdit"}},
        {"Knob1",
         both(typed(QHL2::MsgPitchBend), [](Assignment& a) { a.kind = QHL2::KindTouchstrip; }),
         {"AssignChannel"}},
        {"Knob1",
         both(typed(QHL2::MsgProgramChange), [](Assignment& a) { a.kind = QHL2::KindTouchstrip; }),
         {"AssignChannel"}},
        {"Knob1", [](Assignment& a) { a.kind = QHL2::KindTouchstrip; }, {"AssignChannel", "Edit", "RangeEdit"}},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.select({c.control});
        if (c.change) {
            c.change(over.entry(0));
            over.panel->refresh();
        }
        EXPECT_EQ(childIds(parametersOf(*over.panel)), c.parameters)
            << c.control << " type " << over.entry(0).messageType.value();
    }
}

TEST(AssignmentPanelParameters, TitlesAndTexts) {
    PanelOver<> over;
    over.select({"Button1"});
    const auto caption = [&](const char* id, const char* label = "Label") {
        QWL::Widget* edit = childById(*parametersOf(*over.panel), id);
        auto* text = edit == nullptr ? nullptr : dynamic_cast<QWL::Label*>(findDeep(*edit, label));
        return text == nullptr ? std::string("(missing)") : text->getText();
    };
    EXPECT_EQ(caption("AssignChannel"), "Channel");
    EXPECT_EQ(caption("Edit"), "Number");
    EXPECT_EQ(caption("RangeEdit", "LeftLabel"), "Value");
    EXPECT_EQ(caption("RangeEdit", "MidLabel"), "Off");
    over.entry(0).setMessageType(QHL2::MsgNote);
    over.panel->refresh();
    EXPECT_EQ(caption("Edit"), "Note");
    EXPECT_TRUE(dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "Edit"))->getEdit().isNoteNameMode());
    // A Note button's value edit stands for the maximum.
    EXPECT_EQ(childIds(parametersOf(*over.panel)),
              (Texts{"AssignChannel", "Edit", "ButtonTypeEdit", "ValueEdit", "ButtonReactionEdit"}));
    // The wheel's Note range turns CCW and CW.
    over.select({"Dial"});
    over.entry(0).setMessageType(QHL2::MsgNote);
    over.panel->refresh();
    auto* range = dynamic_cast<RangeEdit*>(childById(*parametersOf(*over.panel), "RangeEdit"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(dynamic_cast<QWL::Label*>(childById(range->getFirstRow(), "MidLabel"))->getText(), "CCW");
    EXPECT_EQ(dynamic_cast<QWL::Label*>(childById(range->getSecondRow(), "MidLabel"))->getText(), "CW");
}

TEST(AssignmentPanelParameters, McuNumbersAreShiftedBothWays) {
    struct Case {
        int32_t type;
        uint8_t stored;
        int32_t shown;
        int32_t entered;
        uint8_t storedAfter;
        int32_t first, count;
    };
    const std::vector<Case> cases{
        {QHL2::MsgMcuVPot, 16, 1, 8, 23, 1, 8},
        {QHL2::MsgMcuChannel, 0, 1, 8, 7, 1, 8},
        {QHL2::MsgMcuButton, 40, 40, 103, 103, 0, 104},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.select({"Button1"});
        over.entry(0).setMessageType(c.type);
        over.entry(0).midiNumber = c.stored;
        over.panel->refresh();
        auto* edit = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "Edit"));
        ASSERT_NE(edit, nullptr) << c.type;
        QWL::Dragger& dragger = edit->getEdit().getDragger();
        EXPECT_EQ(dragger.getValue(), c.shown) << c.type;
        EXPECT_EQ(dragger.getFirst(), c.first) << c.type;
        EXPECT_EQ(dragger.getCount(), c.count) << c.type;
        dragger.setValue(c.entered, true);
        EXPECT_EQ(over.model.getSelectedNumberState(0).value, c.storedAfter) << c.type;
    }
}

TEST(AssignmentPanelParameters, PitchbendShowsSignedWhileTheModelStoresFourteenBits) {
    PanelOver<> over;
    over.select({"Knob1"});
    over.entry(0).knob.knobType = 1;
    over.entry(0).setMessageType(QHL2::MsgPitchBend);
    over.entry(0).minValue = 0;
    over.entry(0).maxValue = 16383;
    over.panel->refresh();
    auto* range = dynamic_cast<RangeEdit*>(childById(*parametersOf(*over.panel), "RangeEdit"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->getFirstEdit().getDragger().getValueText(), "-8192");
    EXPECT_EQ(range->getSecondEdit().getDragger().getValueText(), "8191");
    range->getSecondEdit().getDragger().setValue(16000, true);
    EXPECT_EQ(over.entry(0).maxValue, 16000);
}

TEST(AssignmentPanelParameters, RelativeStepAndAbsoluteRangeOfAnEndlessKnob) {
    PanelOver<> over;
    over.select({"Knob1"});
    over.entry(0).controllerMode = 1;
    over.panel->refresh();
    auto* step = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "StepEdit"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->getEdit().getDragger().getFirst(), -32);
    EXPECT_EQ(step->getEdit().getDragger().getCount(), 64);
    // Zero is refused: a stored step of 0 shows 1.
    over.entry(0).increment = 0;
    over.panel->refresh();
    step = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "StepEdit"));
    EXPECT_EQ(step->getEdit().getDragger().getValue(), 1);

    over.entry(0).controllerMode = 0;
    over.panel->refresh();
    auto* range = dynamic_cast<RangeEdit*>(childById(*parametersOf(*over.panel), "RangeEdit"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(dynamic_cast<QWL::Label*>(childById(range->getFirstRow(), "MidLabel"))->getText(), "From");
    EXPECT_EQ(dynamic_cast<QWL::Label*>(childById(range->getSecondRow(), "MidLabel"))->getText(), "To");
}

TEST(AssignmentPanelParameters, WrapSwitchShowsMixedAndOneClickSetsWrapOff) {
    PanelOver<> over;
    over.select({"Button1", "Button2"});
    over.entry(0).button.behavior = 3;
    over.entry(1).button.behavior = 3;
    over.entry(0).wrap = true;
    over.panel->refresh();
    auto* wrap = dynamic_cast<QWL::Switcher*>(findPath(*parametersOf(*over.panel), {"WarpBar", "WrapSwitch"}));
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->getIndex(), 2);
    EXPECT_EQ(wrap->getCount(), 3);
    // A click past the last index comes round to 0: wrap off for all.
    wrap->setIndex(0, true);
    EXPECT_FALSE(over.entry(0).wrap);
    EXPECT_FALSE(over.entry(1).wrap);
    // From "on", the click reaches 2, which counts as 0.
    over.entry(0).wrap = over.entry(1).wrap = true;
    over.panel->refresh();
    wrap = dynamic_cast<QWL::Switcher*>(findPath(*parametersOf(*over.panel), {"WarpBar", "WrapSwitch"}));
    ASSERT_EQ(wrap->getIndex(), 1);
    wrap->setIndex(2, true);
    EXPECT_EQ(wrap->getIndex(), 0);
    EXPECT_FALSE(over.entry(0).wrap);
}

TEST(AssignmentPanelParameters, StartStopContinueShowOnlyTheReactionAndNoLedWidgets) {
    for (const int32_t type : {QHL2::MsgStart, QHL2::MsgStop, QHL2::MsgContinue}) {
        PanelOver<> over;
        over.select({"Play"});
        over.entry(0).setMessageType(type);
        over.panel->refresh();
        EXPECT_EQ(childIds(parametersOf(*over.panel)), Texts{"ButtonReactionEdit"}) << type;
        EXPECT_TRUE(childIds(&over.panel->getVisualPanel()).empty()) << type;
        EXPECT_FALSE(over.panel->getVisualPanel().isVisible()) << type;
    }
}

TEST(AssignmentPanelLeds, VisualPanelByLedKindAndBehaviour) {
    struct Case {
        const char* control;
        Mutation change;
        bool visible;
        Texts widgets;
    };
    const auto flags = [](uint32_t bits) { return [bits](Assignment& a) { a.controlFlags = bits; }; };
    const std::vector<Case> cases{
        // A toggle's LED follows the button itself: no LED mode to choose.
        {"Button1", behaving(0), false, {}},
        {"Button1", behaving(1), true, {"ButtonLEDMode"}},
        {"Button1", both(behaving(1), typed(QHL2::MsgSongPosition)), false, {}},
        // Colour LEDs: the LED mode where it applies, the colour mode and one colour for colour mode 0.
        {"Pad1", behaving(2), true, {"ButtonLEDMode", "ButtonTypeEdit", "ButtonColorMenu"}},
        {"GroupA", behaving(0), true, {"ButtonTypeEdit", "ButtonColorMenu"}},
        // Knobs with a ring: the LED mode and the ring's style.
        {"Knob1", flags(QHL2::FlagLedRing), true, {"ButtonLEDMode", "ButtonLEDStyle"}},
        {"Knob1", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.select({c.control});
        if (c.change) {
            c.change(over.entry(0));
            over.panel->refresh();
        }
        EXPECT_EQ(over.panel->getVisualPanel().isVisible(), c.visible) << c.control;
        EXPECT_EQ(childIds(&over.panel->getVisualPanel()), c.widgets) << c.control;
    }
}

TEST(AssignmentPanelLeds, ColourEditsReachTheTemplatesLedChild) {
    PanelOver<> over;
    over.select({"Pad1"});
    auto* colour = dynamic_cast<ColorValueEdit*>(childById(over.panel->getVisualPanel(), "ButtonColorMenu"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getMenuButton().getText().substr(0, 5), "     ");
    colour->onMatrixClicked(30, 30);
    EXPECT_EQ(over.model.getSelectedColorOnIndexState().value, 5);
    // The mode edit offers the colour modes of the map's update mode; "Dual" gives an on and an off colour.
    auto* mode = dynamic_cast<ColorModeEdit*>(childById(over.panel->getVisualPanel(), "ButtonTypeEdit"));
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->pickOption(1));
    EXPECT_EQ(over.model.getSelectedLedColorModeState(0).value, 1);
    EXPECT_EQ(childIds(&over.panel->getVisualPanel()),
              (Texts{"ButtonLEDMode", "ButtonTypeEdit", "ButtonColorMenu", "ButtonColorMenu"}));
}

TEST(AssignmentPanelFamilies, DjControllerControls) {
    struct Case {
        const char* control;
        Texts parameters;
        Texts visual;
    };
    const std::vector<Case> cases{
        {"EndKnob1Left", {"AssignChannel", "Edit", "ControllerModePanel", "RangeEdit", "Edit", "BipolarEdit"}, {}},
        {"EncLoopKnobLeft", {"AssignChannel", "Edit", "ControllerModePanel", "StepEdit"}, {}},
        {"BtnPlayButtonLeft", {"AssignChannel", "Edit", "ButtonTypeEdit", "RangeEdit"}, {"ButtonLEDMode"}},
        // A knob with a position LED: no resolution, the ring's LED widgets.
        {"TstTouchstripLeft",
         {"AssignChannel", "Edit", "ControllerModePanel", "RangeEdit"},
         {"ButtonLEDMode", "ButtonLEDStyle"}},
    };
    for (const Case& c : cases) {
        PanelOver<SpindraDirixS8ModelBase> over;
        over.select({c.control});
        EXPECT_EQ(childIds(parametersOf(*over.panel)), c.parameters) << c.control;
        EXPECT_EQ(childIds(&over.panel->getVisualPanel()), c.visual) << c.control;
        EXPECT_EQ(over.model.kind, 21u);
        EXPECT_EQ(*over.panel->getNamePanel().findProperty(WidgetPropertyNames::dimension), "normal");
    }
}

// The n-th child of the parameter panel with the id, as a widget of type W.
template <class W> W* parameterWidget(const MidiAssignmentPanel& panel, const std::string& id, std::size_t n = 0) {
    QWL::Widget* parameters = parametersOf(panel);
    if (parameters == nullptr)
        return nullptr;
    for (const auto& child : parameters->getChildren())
        if (idOf(*child) == id && n-- == 0)
            return dynamic_cast<W*>(child.get());
    return nullptr;
}

TEST(AssignmentPanelSetters, EachEditWritesItsFieldOfTheAction) {
    struct Case {
        const char* what;
        const char* control;
        Mutation change;
        std::function<void(MidiAssignmentPanel&)> edit;
        std::function<bool(const Assignment&)> stored;
    };
    const auto drag = [](QWL::DraggerableValueEdit& field, int32_t v) { field.getDragger().setValue(v, true); };
    const std::vector<Case> cases{
        {"bipolar", "Knob1", nullptr,
         [](MidiAssignmentPanel& p) { parameterWidget<KnobBipolarDisplayEdit>(p, "BipolarEdit")->pickOption(1); },
         [](const Assignment& a) { return a.knob.bipolar == 1; }},
        {"degrees", "Knob1", nullptr,
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "Edit", 1)->getEdit(), 400); },
         [](const Assignment& a) { return a.knob.range == 400; }},
        {"resolution", "Knob1", [](Assignment& a) { a.controllerMode = 1; },
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "Edit", 1)->getEdit(), 50); },
         [](const Assignment& a) { return a.knob.steps == 50; }},
        {"relative step", "Knob1", [](Assignment& a) { a.controllerMode = 1; },
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "StepEdit")->getEdit(), -5); },
         [](const Assignment& a) { return a.increment == -5; }},
        {"minimum", "Knob1", nullptr,
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<RangeEdit>(p, "RangeEdit")->getFirstEdit(), 9); },
         [](const Assignment& a) { return a.minValue == 9; }},
        {"note-off pressure", "Pressure1", typed(QHL2::MsgNote),
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<RangeEdit>(p, "ThresholdEdit")->getFirstEdit(), 20); },
         [](const Assignment& a) { return a.pad.noteOffPressure > 0.19f && a.pad.noteOffPressure < 0.21f; }},
        {"note-on pressure", "Pressure1", typed(QHL2::MsgNote),
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<RangeEdit>(p, "ThresholdEdit")->getSecondEdit(), 80); },
         [](const Assignment& a) { return a.pad.noteOnPressure > 0.79f && a.pad.noteOnPressure < 0.81f; }},
        {"reaction", "Button1", behaving(0),
         [](MidiAssignmentPanel& p) { parameterWidget<ButtonReactionEdit>(p, "ButtonReactionEdit")->pickOption(1); },
         [](const Assignment& a) { return a.button.reaction == 1; }},
        {"button value", "Button1", both(typed(QHL2::MsgNote), behaving(0)),
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "ValueEdit")->getEdit(), 64); },
         [](const Assignment& a) { return a.maxValue == 64; }},
        {"number", "Button1", nullptr,
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "Edit")->getEdit(), 77); },
         [](const Assignment& a) { return a.midiNumber.value() == 77; }},
        {"ticks", "Dial", [](Assignment& a) { a.wheel.wheelMode = 1; },
         [&](MidiAssignmentPanel& p) { drag(parameterWidget<OneValueEdit>(p, "StepEdit", 1)->getEdit(), 300); },
         [](const Assignment& a) { return a.wheel.ticks == 300; }},
        {"led style", "Knob1", [](Assignment& a) { a.controlFlags = QHL2::FlagLedRing; },
         [](MidiAssignmentPanel& p) {
             dynamic_cast<ButtonLEDStyle*>(childById(p.getVisualPanel(), "ButtonLEDStyle"))->pickOption(1);
         },
         [](const Assignment& a) { return a.knob.ledPattern == 0; }},
        {"led mode", "Button1", behaving(1),
         [](MidiAssignmentPanel& p) {
             dynamic_cast<ButtonLEDControl*>(childById(p.getVisualPanel(), "ButtonLEDMode"))->pickOption(0);
         },
         [](const Assignment& a) { return !a.isLedOnIfDown(); }},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.select({c.control});
        if (c.change) {
            c.change(over.entry(0));
            over.panel->refresh();
        }
        c.edit(*over.panel);
        EXPECT_TRUE(c.stored(over.entry(0))) << c.what;
        Assignment stored;
        ASSERT_TRUE(over.model.getAssignment(c.control, stored));
        EXPECT_TRUE(c.stored(stored)) << c.what << " in the template";
    }
}

TEST(AssignmentPanelTabs, TabBarByActions) {
    PanelOver<> over;
    over.model.addLinkedControl("Pad1", "Pressure1");
    over.model.addLinkedControl("Pad2", "Pressure2", "Button1");
    const auto tabBar = [&] { return childById(over.panel->getValueEditWidget(), "TabBar"); };

    over.select({"Pad1"});
    ASSERT_NE(tabBar(), nullptr);
    EXPECT_EQ(childIds(tabBar()), (Texts{"TabPanel", "PushButton", "PushButton"}));
    EXPECT_EQ(dynamic_cast<QWL::Label*>(childById(*tabBar(), "TabPanel"))->getText(), "Action");
    EXPECT_EQ(childIds(childById(over.panel->getValueEditWidget(), "AssignmentTabStack")).size(), 2u);

    over.select({"Pad2"});
    EXPECT_EQ(childIds(tabBar()), (Texts{"TabPanel", "PushButton", "PushButton", "PushButton"}));
    auto* caption = dynamic_cast<QWL::Label*>(childById(*tabBar(), "TabPanel"));
    EXPECT_EQ(caption->getText(), "");
    EXPECT_EQ(caption->getSize().width, 6);

    // Controls with and without a special action: one tab, no tab bar.
    over.select({"Pad1", "Pad3"});
    EXPECT_EQ(tabBar(), nullptr);
    EXPECT_NE(childById(over.panel->getValueEditWidget(), "TabLabel"), nullptr);
    EXPECT_EQ(childIds(childById(over.panel->getValueEditWidget(), "AssignmentTabStack")).size(), 1u);
}

TEST(AssignmentPanelTabs, SelectingATabStoresTheActionAndRebuildsOnce) {
    PanelOver<> over;
    over.model.addLinkedControl("Pad1", "Pressure1");
    over.select({"Pad1"});
    const uint64_t before = over.panel->getRebuildCount();
    QWL::Widget* tabBar = childById(over.panel->getValueEditWidget(), "TabBar");
    over.panel->selectAction(1, std::static_pointer_cast<QWL::Bar>(tabBar->shared_from_this()));
    EXPECT_EQ(over.model.currentAction, 1);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 1);
    EXPECT_EQ(over.panel->getCurrentTab(), 1);
    EXPECT_FALSE(tabOf(*over.panel, 0)->isActive());
    EXPECT_TRUE(tabOf(*over.panel, 1)->isActive());
    tabBar = childById(over.panel->getValueEditWidget(), "TabBar");
    EXPECT_FALSE(tabBar->getChildren()[1]->isSelected());
    EXPECT_TRUE(tabBar->getChildren()[2]->isSelected());

    // An edit in the special tab reaches action 1 only.
    auto* channel = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel, 1), "AssignChannel"));
    ASSERT_NE(channel, nullptr);
    channel->getEdit().getDragger().setValue(16, true);
    EXPECT_EQ(over.entry(0, 1).midiChannel.value(), 15);
    EXPECT_NE(over.entry(0, 0).midiChannel.value(), 15);

    // A special action that the selection no longer has falls back to the default tab.
    over.select({"Pad3"});
    EXPECT_EQ(over.model.currentAction, 0);
    EXPECT_EQ(over.panel->getCurrentTab(), 0);
}

TEST(AssignmentPanelTabs, ControllerModeFromTheSpecialTabChangesTheDefaultAction) {
    PanelOver<> over;
    over.model.addLinkedControl("Knob1", "Button1");
    over.select({"Knob1"});
    over.model.currentAction = 1;
    over.panel->refresh();
    ASSERT_EQ(over.panel->getCurrentTab(), 1);
    auto* menu = dynamic_cast<QWL::ButtonMenu*>(
        findPath(*parametersOf(*over.panel, 0), {"ControllerModePanel", "ControllerModeMenu"}));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTexts(menu), (Texts{"Absolute", "Relative", "Relative (Offset)"}));
    ASSERT_TRUE(chooseItem(menu, "Relative"));
    EXPECT_EQ(over.entry(0, 0).controllerMode, 1);
    over.panel->onControllerModeChosen(2, 1);
    EXPECT_EQ(over.entry(0, 0).controllerMode, 1) << "only action 0 takes a controller mode";
}

TEST(AssignmentPanelHeader, ControlNamesAsTheHeaderShowsThem) {
    struct Case {
        SelectionState<std::string> name;
        std::string shown;
    };
    using S = SelectionState<std::string>;
    const std::vector<Case> cases{
        {{"Button12", S::kOne}, "Button 12"}, {{"Buttons12", S::kOne}, "Buttons12"}, {{"Knob1", S::kOne}, "Knob 1"},
        {{"Pad16", S::kOne}, "Pad 16"},       {{"Padding", S::kOne}, "Padding"},     {{"Button", S::kOne}, "Button"},
        {{"Pad1", S::kMixed}, "multi"},       {{"Dial", S::kOne}, "Dial"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiAssignmentPanel::formatControlName(c.name), c.shown) << c.name.value;
}

TEST(AssignmentPanelHeader, EmptySelectionAndNameField) {
    PanelOver<> over;
    over.select({"Button1"});
    EXPECT_EQ(over.panel->getControlName().getText(), "Button 1");
    EXPECT_TRUE(over.panel->getNameEdit().isEffectivelyEnabled());
    over.panel->onNameCommitted("Loop");
    EXPECT_EQ(over.model.getSelectedNameState().value, "Loop");
    EXPECT_EQ(over.panel->getNameEdit().getText(), "Loop");

    over.select({"Button1", "Button2"});
    EXPECT_EQ(over.panel->getControlName().getText(), "multi");
    EXPECT_EQ(over.panel->getNameEdit().getText(), "...");
    over.panel->onNameEditingStarted();
    EXPECT_EQ(over.panel->getNameEdit().getText(), "") << "typing replaces a mixed name";

    over.select({});
    EXPECT_EQ(over.panel->getControlName().getText(), "(none)");
    EXPECT_EQ(over.panel->getNameEdit().getText(), "");
    EXPECT_FALSE(over.panel->getNameEdit().isEffectivelyEnabled());
    EXPECT_FALSE(over.panel->getValueEditWidget().isActive());
    // A commit without a selection renames nothing.
    over.panel->onNameCommitted("Nothing");
    Assignment stored;
    ASSERT_TRUE(over.model.getAssignment("Button1", stored));
    EXPECT_EQ(stored.name, "Loop");
}

TEST(AssignmentPanelHeader, PageColourFamilyMarksItsHeaderLarge) {
    PanelOver<> over;
    over.select({"Pad1"});
    const std::string* dimension = over.panel->getNamePanel().findProperty(WidgetPropertyNames::dimension);
    ASSERT_NE(dimension, nullptr);
    EXPECT_EQ(*dimension, over.model.kind == 5 ? "large" : "normal");
    EXPECT_TRUE(over.panel->getPageColorPanel().isActive());
}

TEST(AssignmentPanelRefresh, ScopeOneRebuildsOnceScopeZeroRefreshesTheNameOnly) {
    PanelOver<> over;
    over.select({"Button1"});
    const uint64_t before = over.panel->getRebuildCount();
    over.model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 1);
    over.entry(0).name = "Renamed";
    QWL::Widget* oldParameters = parametersOf(*over.panel);
    over.model.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 1);
    EXPECT_EQ(parametersOf(*over.panel), oldParameters);
    EXPECT_EQ(over.panel->getNameEdit().getText(), "Renamed");

    // A value setter (scope 0) leaves the widgets; a behaviour setter (scope 1) rebuilds once.
    auto* channel = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "AssignChannel"));
    channel->getEdit().getDragger().setValue(3, true);
    EXPECT_EQ(over.entry(0).midiChannel.value(), 2);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 1);
    auto* type = dynamic_cast<ButtonTypeEdit*>(childById(*parametersOf(*over.panel), "ButtonTypeEdit"));
    ASSERT_TRUE(type->pickOption(2)); // Gate
    EXPECT_EQ(over.entry(0).button.behavior, 2);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 2);
    // A hidden panel skips the rebuild.
    over.panel->setVisible(false);
    over.model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    EXPECT_EQ(over.panel->getRebuildCount(), before + 2);
}

TEST(AssignmentPanelRefresh, AFieldWhoseOwnChangeRebuildsThePanelOutlivesItsSignal) {
    PanelOver<> over;
    over.select({"Button1"});
    auto* channel = dynamic_cast<OneValueEdit*>(childById(*parametersOf(*over.panel), "AssignChannel"));
    ASSERT_NE(channel, nullptr);
    // As a setter that notifies scope 1 would: the rebuild runs inside the field's own value change.
    channel->valueChanged.connect(
        [&](int) { over.model.selectionContentUpdated(SelectionContentUpdateScope::Templates); });
    QWL::Dragger& dragger = channel->getEdit().getDragger();
    dragger.setValue(5, true);
    EXPECT_EQ(dragger.getValue(), 5);
    EXPECT_EQ(over.entry(0).midiChannel.value(), 4);
    EXPECT_NE(childById(*parametersOf(*over.panel), "AssignChannel"), channel) << "rebuilt with a new field";
}

TEST(AssignmentPanelTouchstrip, ModeWidgetsAndTouchControlByFirmware) {
    struct Case {
        uint16_t mode;
        Texts config;
    };
    const std::vector<Case> cases{
        {0, {"TouchstripDisplayMode", "TouchstripLedMode"}},
        {1, {"TouchstripSpringStrength", "TouchstripLedMode"}},
        {2, {"TouchstripFriction", "TouchstripGravity", "TouchstripWalls", "TouchstripLedMode"}},
        {3, {"TouchstripSteps"}},
        {7, {}},
    };
    for (const Case& c : cases) {
        PanelOver<> over;
        over.select({"Knob1"});
        over.entry(0).kind = QHL2::KindTouchstrip;
        over.entry(0).setMessageType(QHL2::MsgPitchBend);
        over.entry(0).touchstrip.mode = c.mode;
        over.panel->refresh();
        QWL::Widget* strip = childById(*tabOf(*over.panel, 0), "TouchstripPanel");
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(childIds(childById(*strip, "TouchstripModeConfigBar")), c.config) << c.mode;
        EXPECT_EQ(childIds(strip), (Texts{"TouchstripModeEdit", "TouchstripModeConfigBar"})) << "no firmware";
    }
    for (const uint32_t firmware : {66u, 67u}) {
        PanelOver<> over;
        over.panel->setFirmwareSource([firmware](Model&, uint32_t& v) {
            v = firmware;
            return true;
        });
        over.select({"Knob1"});
        over.entry(0).kind = QHL2::KindTouchstrip;
        over.panel->refresh();
        QWL::Widget* strip = childById(*tabOf(*over.panel, 0), "TouchstripPanel");
        EXPECT_EQ(childById(*strip, "TouchstripAbsRelEdit") != nullptr, firmware >= 67) << firmware;
    }
}

TEST(AssignmentPanelTouchstrip, ChoosingSteppedRebuildsWithDivisionsAndSlidersInvert) {
    PanelOver<> over;
    over.select({"Knob1"});
    over.entry(0).kind = QHL2::KindTouchstrip;
    over.entry(0).touchstrip.mode = 2;
    over.entry(0).touchstrip.friction = 3;
    over.panel->refresh();
    QWL::Widget* config = findPath(*tabOf(*over.panel, 0), {"TouchstripPanel", "TouchstripModeConfigBar"});
    auto* friction = dynamic_cast<SliderEdit*>(childById(*config, "TouchstripFriction"));
    ASSERT_NE(friction, nullptr);
    EXPECT_EQ(friction->getSlider().getPosition(), 7);
    friction->getSlider().setPosition(10, true);
    EXPECT_EQ(over.entry(0).touchstrip.friction, 0);

    auto* mode =
        dynamic_cast<SelectionButton*>(findPath(*tabOf(*over.panel, 0), {"TouchstripPanel", "TouchstripModeEdit"}));
    ASSERT_TRUE(mode->pickOption(3));
    EXPECT_EQ(over.entry(0).touchstrip.mode, 3);
    config = findPath(*tabOf(*over.panel, 0), {"TouchstripPanel", "TouchstripModeConfigBar"});
    EXPECT_EQ(childIds(config), Texts{"TouchstripSteps"});
}

TEST(AssignmentPanelKeyZones, ZonesTabShowsMixedKeysAndStoresChannelsMinusOne) {
    PanelOver<> over;
    over.model.target = 1;
    over.model.zones = {FakeZone{}, FakeZone{}};
    over.model.zones[1].low = 40;
    over.panel->refresh();
    EXPECT_EQ(over.panel->getControlName().getText(), "Key Zone");
    QWL::Widget* tab = tabOf(*over.panel, 0);
    ASSERT_NE(tab, nullptr);
    QWL::Widget* parameters = childById(*tab, "KeyZoneParameterPanel");
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(childIds(parameters),
              (Texts{"KeyRow", "KeyRow", "AssignChannel", "Transpose", "ButtonKeyVelocityCurve"}));
    const auto keyText = [&](std::size_t row) {
        return dynamic_cast<QWL::Label*>(childById(*parameters->getChildren()[row], "KeyValue"))->getText();
    };
    EXPECT_EQ(keyText(0), "...");
    EXPECT_EQ(keyText(1), "C3");
    auto* channel = dynamic_cast<OneValueEdit*>(childById(*parameters, "AssignChannel"));
    channel->getEdit().getDragger().setValue(16, true);
    EXPECT_EQ(over.model.calls.back(), "channel 15");
    auto* colour = dynamic_cast<ColorValueEdit*>(findPath(*tab, {"KeyZoneColorPanel", "KeyZoneColorEdit"}));
    ASSERT_NE(colour, nullptr);
    colour->onMatrixClicked(10, 115);
    EXPECT_EQ(over.model.calls.back(), "colour 16") << "key zones offer black, not white";
    auto* type = dynamic_cast<SelectionButton*>(findPath(*tab, {"TypePanel", "MessageTypePanel"}));
    EXPECT_EQ(type->getShownText(), "Note Range");
    ASSERT_TRUE(type->pickOption(0));
    EXPECT_EQ(over.model.calls.back(), "off 1");
    over.panel->onNameCommitted("Bass");
    EXPECT_EQ(over.model.calls.back(), "rename Bass");

    // Zones that are all off show no zone panel.
    over.model.zones[0].off = over.model.zones[1].off = true;
    over.panel->refresh();
    EXPECT_EQ(childById(*tabOf(*over.panel, 0), "KeyZoneParameterPanel"), nullptr);
    over.model.zones.clear();
    over.panel->refresh();
    EXPECT_FALSE(over.panel->getValueEditWidget().isActive());
    EXPECT_FALSE(over.panel->getNameEdit().isEffectivelyEnabled());
}

TEST(AssignmentPanelHostile, OutOfRangeTemplateValuesBuildWithoutThrowing) {
    PanelOver<> over;
    over.model.colorValue = true;
    over.model.colorValueState = {40, SelectionState<int32_t>::kOne};
    over.select({"Knob1"});
    Assignment& a = over.entry(0);
    a.kind = QHL2::KindTouchstrip;
    a.touchstrip.mode = 2;
    a.touchstrip.walls = 5;
    a.touchstrip.friction = 900;
    EXPECT_NO_THROW(over.panel->refresh());
    a.setMessageType(99);
    EXPECT_NO_THROW(over.panel->refresh());
    EXPECT_EQ(typeMenuOf(*over.panel)->getText(), "");
    over.select({"Button1"});
    over.entry(0).button.behavior = 9;
    over.entry(0).controllerMode = 9;
    EXPECT_NO_THROW(over.panel->refresh());
    over.select({"Dial"});
    over.entry(0).controllerMode = -4;
    EXPECT_NO_THROW(over.panel->refresh());

    over.model.target = 1;
    over.model.zones = {FakeZone{}};
    over.model.zones[0].curve = 9;
    over.model.zones[0].colour = 40;
    over.model.zones[0].low = 300;
    EXPECT_NO_THROW(over.panel->refresh());
    over.model.target = 7;
    EXPECT_NO_THROW(over.panel->refresh());
}

} // namespace
} // namespace OV
