// A device preference panel built from every row builder: the widgets each makes (ids, kinds, texts, styles), the
// row map, the value each callback receives; the device-name menu of a four-unit family; and the slider with a
// value label, which calls back once the slider rested on a value for 200 ms.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/DevicePictures/SliderWithLabel.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/GP/Init.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV {
namespace {

// A four-unit family whose registry reports the units the test gives.
class UnitsModel : public SpindraDirixX1MK2Model, public UnitRegistry {
public:
    // Passes the unit on to the base class and also sets unitIndex, which the device-name test
    // later overwrites to turn the model into another unit while the panel lives.
    explicit UnitsModel(uint32_t unit) : SpindraDirixX1MK2Model(unit) { unitIndex = unit; }
    // The model serves as its own registry. A null answer is how the device-name test plays a
    // family without one, so withRegistry can be switched off between two openings of the menu.
    UnitRegistry* getUnitRegistry() override { return withRegistry ? this : nullptr; }
    // Adds to the caller's set and leaves what is already in it. The numbers are zero-based unit
    // indices, the same as the positions of the menu's items.
    void collectUnits(std::set<uint32_t>& units) override { units.insert(reported.begin(), reported.end()); }
    std::set<uint32_t> reported;
    bool withRegistry = true;
};

// The least controller a panel can be built over: it hands out the model and the names made from
// it. The remaining methods do nothing or answer null, false or empty.
class TestController : public IController {
public:
    explicit TestController(Model& model) : m_model(model) {}
    Model* getModel() override { return &m_model; }
    std::string getDisplayName() const override { return m_model.getDisplayName(); }
    // The index counts from 0 and the name from 1, so unit index 2 gives "Spindra Dirix X1 MK2 -
    // 3". The expected menu texts below rely on this shift.
    std::string getName() const override {
        return getDisplayName() + " - " + std::to_string(m_model.getUnitIndex() + 1);
    }
    std::shared_ptr<ControllerWidget> createWidget() override { return nullptr; }
    std::weak_ptr<ControllerWidget> getWidget() const override { return {}; }
    std::string getPanelName() const override { return "TestPanel"; }
    std::shared_ptr<PreferencePanel> createPreferencePanel() override { return nullptr; }
    void showCalibrationDialog(uint32_t) override {}
    void changeUnit(uint32_t) override {}
    void getCalibrationText(uint8_t, int32_t, std::string&) override {}
    void getJogCalibrationText(uint8_t, bool, std::string&) override {}
    bool hasHeaderAction() const override { return false; }
    bool isHeaderActionEnabled() const override { return false; }
    void runHeaderAction() override {}
    void setMainWindow(IMainWindowServices*) override {}
    void setPictureMakers(const DevicePictureMakers*) override {}

private:
    // Held by reference, so the model must outlive the controller. The tests declare model,
    // controller and panel in that order, and C++ destroys them in reverse.
    Model& m_model;
};

// A panel with no rows of its own, so that what a test finds in it comes from the builder it
// called.
class TestPanel : public PreferencePanelWithModelAndController<Model, IController> {
public:
    TestPanel(Model& model, IController& controller) : PreferencePanelWithModelAndController(&model, &controller) {
        initBar(QWL::kDirectionTopToBottom, nullptr);
    }
    // Reads nothing, so the widgets keep the values their builders gave them until a test moves
    // them.
    void updateRows() override {}
};

// "id: Kind 'text' [style]" for the widget and, indented, its children.
std::string describe(const QWL::Widget& widget, int depth = 0) {
    std::string line(size_t(depth) * 2, ' ');
    // A bright slider is a slider by its type name; its parts are the slider's.
    const bool brightSlider = dynamic_cast<const QWL::BrightSlider*>(&widget) != nullptr;
    // The plain type name would not tell a bright slider from an ordinary one, so the kind is
    // written out here; the expected trees name BrightSlider.
    line += std::string(widget.getId().view()) + ": " +
            (brightSlider ? std::string("BrightSlider") : std::string(widget.getTypeName().view()));
    // The casts match derived classes too: a ButtonMenu takes the Button branch, which is why its
    // tree line carries its current text, as in "ButtonMenu 'Tip'". A bright slider likewise
    // reaches the Slider branch and prints its range, "0..100".
    if (const auto* label = dynamic_cast<const QWL::Label*>(&widget))
        line += " '" + label->getText() + "'";
    else if (const auto* button = dynamic_cast<const QWL::Button*>(&widget))
        line += " '" + button->getText() + "'";
    else if (const auto* switcher = dynamic_cast<const QWL::Switcher*>(&widget))
        line += " '" + switcher->getText() + "' " + std::to_string(switcher->getFirst()) + "+" +
                std::to_string(switcher->getCount()) + " at " + std::to_string(switcher->getIndex());
    else if (const auto* slider = dynamic_cast<const QWL::Slider*>(&widget))
        line += " 0.." + std::to_string(slider->maximumPosition());
    if (!widget.getStyleName().view().empty())
        line += " [" + std::string(widget.getStyleName().view()) + "]";
    // A negative flex is left out, while 0 is printed: the row bars in the expected trees end in
    // "flex 0".
    if (const auto* bar = dynamic_cast<const QWL::Bar*>(&widget); bar != nullptr && bar->getFlex() >= 0)
        line += " flex " + std::to_string(bar->getFlex());
    line += "\n";
    // Stops at the two composite sliders, so that a change to their inner parts does not alter the
    // expected trees of the rows that hold them.
    if (dynamic_cast<const SliderWithLabel*>(&widget) == nullptr && !brightSlider) {
        for (const auto& child : widget.getChildren())
            line += describe(*child, depth + 1);
    }
    return line;
}

// One case of the table: the builder to run, the widget tree and filed widget it must leave, and
// what its callbacks must have received once the value widget was worked.
struct Row {
    const char* builder;
    // Gets the vector its callbacks append to. Values are stored as text so that int, unsigned,
    // float and argument-less callbacks fit one table.
    std::function<void(TestPanel&, std::vector<std::string>&)> build;
    std::string tree;
    uint32_t code;          // 0: none
    const char* registered; // the id of the widget filed under the code
    // Works the value widget and answers what the callback received.
    std::function<void(TestPanel&)> work;
    // Compared with everything received since the panel was built, so a callback that runs during
    // building fails the case as well.
    std::vector<std::string> received;
};

std::shared_ptr<QWL::Widget> filed(TestPanel& panel, uint32_t code) {
    return panel.rowWidget(code);
}

// A code with no widget and a widget of another type both end as a null cast and throw. The
// function returns a reference, so it cannot use ASSERT, which needs a void function; GoogleTest
// reports the exception as a failure.
template <class T> T& filedAs(TestPanel& panel, uint32_t code) {
    auto* widget = dynamic_cast<T*>(filed(panel, code).get());
    if (widget == nullptr)
        throw std::runtime_error("no such row widget");
    return *widget;
}

TEST(PreferencePanel, EveryRowBuilderMakesItsWidgetsFilesItsValueWidgetAndCallsBackWithTheValue) {
    const uint32_t kCode = GP::fourCC('T', 's', 't', '1');
    const std::vector<Row> rows = {
        {"addLabelRow",
         [](TestPanel& p, auto&) { p.addLabelRow("Note", "Pads react to touch"); },
         "Note: Label 'Pads react to touch'\n",
         0,
         nullptr,
         nullptr,
         {}},
        {"addCalibrationRow",
         [](TestPanel& p, auto& got) {
             p.addCalibrationRow("Calibrate", "Pedals", [&got] { got.push_back("pressed"); });
         },
         "CalibrationRow: Bar flex 0\n  RecalibrateLabel: Label 'Pedals'\n"
         "  RecalibrateButton: Button 'Calibrate' [prefs_btn_large]\n",
         0,
         nullptr,
         [](TestPanel& p) {
             // A calibration row files nothing under a code, so the button is found by position,
             // as the last child of the first row. Raising the signal directly stands for a click.
             auto& button = static_cast<QWL::Button&>(*p.getChildren().front()->getChildren().back());
             button.clicked(nullptr);
         },
         {"pressed"}},
        {"addStartInMidiModeRow",
         [](TestPanel& p, auto& got) { p.addStartInMidiModeRow([&got](int v) { got.push_back(std::to_string(v)); }); },
         "MIDISwitch: Switcher 'Start in MIDI Mode' 0+2 at 0\n",
         PreferencePanel::kStartInMidiModeCode,
         "MIDISwitch",
         [](TestPanel& p) { filedAs<QWL::Switcher>(p, PreferencePanel::kStartInMidiModeCode).setIndex(1, true); },
         {"1"}},
        {"addFootswitchRows",
         [](TestPanel& p, auto& got) { p.addFootswitchRows([&got](int v) { got.push_back(std::to_string(v)); }); },
         "Brightness: Bar flex 0\n  FootswitchActive: Label 'Active'\n"
         "  PrefFootswitchMode: ButtonMenu 'Tip' [PrefMenuSm]\n",
         PreferencePanel::kFootswitchModeCode,
         "PrefFootswitchMode",
         [](TestPanel& p) {
             auto& menu = filedAs<QWL::ButtonMenu>(p, PreferencePanel::kFootswitchModeCode);
             // An ASSERT leaves just this lambda. The choice is then missing from the received
             // values, so the comparison in the loop fails too.
             ASSERT_TRUE(menu.isLabelFollowingChoice());
             ASSERT_EQ(menu.getMenu()->items.size(), 2u);
             EXPECT_EQ(menu.getMenu()->items[0].label, "Tip");
             EXPECT_EQ(menu.getMenu()->items[1].label, "Ring");
             // Runs the item's action as a choice from the open menu would. The callback gets the
             // item's index, so "Ring", the second item, arrives as 1.
             menu.getMenu()->items[1].action();
         },
         {"1"}},
        {"addSensitivityRow",
         [&](TestPanel& p, auto& got) {
             // The callback receives the index into this list of labels: "High" is item 2. The row
             // and its label share the given id, while the menu has the fixed id SensitivityMenu.
             p.addSensitivityRow(kCode, "Pad Sensitivity", "PadSensitivity", {"Low", "Medium", "High"},
                                 [&got](unsigned v) { got.push_back(std::to_string(v)); });
         },
         "PadSensitivity: Bar flex 0\n  PadSensitivity: Label 'Pad Sensitivity'\n"
         "  SensitivityMenu: ButtonMenu 'Low' [PrefMenuSm]\n",
         kCode,
         "SensitivityMenu",
         [&](TestPanel& p) { filedAs<QWL::ButtonMenu>(p, kCode).getMenu()->items[2].action(); },
         {"2"}},
        {"addSliderRow",
         [&](TestPanel& p, auto& got) {
             // Row, label and slider share one id, so the id check in the loop cannot tell which
             // of them was filed. The cast to Slider in the work step settles that.
             p.addSliderRow(kCode, "Velocity", "VelocityRow", [&got](int v) { got.push_back(std::to_string(v)); });
         },
         "VelocityRow: Bar flex 0\n  VelocityRow: Label 'Velocity'\n  VelocityRow: BrightSlider 0..100\n",
         kCode,
         "VelocityRow",
         [&](TestPanel& p) { filedAs<QWL::Slider>(p, kCode).setPosition(100, true); },
         {"100"}},
        {"addFractionSliderRow",
         [&](TestPanel& p, auto& got) {
             // The slider still runs over 0..100, and the callback gets the position as a
             // fraction: 37 arrives as 0.37. Both sides pass through to_string, so they are
             // compared to six decimals.
             p.addFractionSliderRow(kCode, "Curve", "CurveRow", [&got](float v) { got.push_back(std::to_string(v)); });
         },
         "CurveRow: Bar flex 0\n  CurveRow: Label 'Curve'\n  CurveRow: BrightSlider 0..100\n",
         kCode,
         "CurveRow",
         [&](TestPanel& p) { filedAs<QWL::Slider>(p, kCode).setPosition(37, true); },
         {std::to_string(0.37f)}},
        {"addBrightnessRows",
         [](TestPanel& p, auto& got) {
             // Makes two rows and files two codes, but a case holds one code. The off-state slider
             // is checked through it, and the on-state slider by the work step, which would throw
             // if it were not filed.
             p.addBrightnessRows([&got](int v) { got.push_back("on " + std::to_string(v)); },
                                 [&got](int v) { got.push_back("off " + std::to_string(v)); });
         },
         "Brightness: Bar flex 0\n  OnStateBrightness: Label 'On-State Brightness'\n"
         "  OnStateBrightness: BrightSlider 0..100\n"
         "Brightness: Bar flex 0\n  OffStateBrightness: Label 'Off-State Brightness'\n"
         "  OffStateBrightness: BrightSlider 0..100\n",
         PreferencePanel::kOffBrightnessCode,
         "OffStateBrightness",
         [](TestPanel& p) {
             filedAs<QWL::Slider>(p, PreferencePanel::kOnBrightnessCode).setPosition(60, true);
             filedAs<QWL::Slider>(p, PreferencePanel::kOffBrightnessCode).setPosition(5, true);
         },
         {"on 60", "off 5"}},
        {"addTouchSensitivityRow",
         [&](TestPanel& p, auto& got) {
             // The value widget is a slider with a label, which reports a value after it has
             // rested. The case therefore has no work step; the SliderWithLabel test drives that
             // delay with a clock of its own.
             p.addTouchSensitivityRow(
                 kCode, "Touch", 1, 10, [&got](unsigned v) { got.push_back(std::to_string(v)); }, false);
         },
         "TouchSensitivity: Bar flex 0\n  TouchSensitivity: Label 'Touch'\n"
         "  SliderWithLabelForTouchSensitivity: Bar flex 0\n",
         kCode,
         "SliderWithLabelForTouchSensitivity",
         nullptr,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.builder);
        // A fresh model, controller and panel for each case. Rows left from an earlier builder
        // would otherwise show up in the tree and in the row map, which must be empty for builders
        // without a code.
        UnitsModel model(0);
        TestController controller(model);
        TestPanel panel(model, controller);
        std::vector<std::string> received;
        row.build(panel, received);
        std::string tree;
        for (const auto& child : panel.getChildren())
            tree += describe(*child);
        EXPECT_EQ(tree, row.tree);
        if (row.code != 0) {
            // ASSERT rather than EXPECT, since the next line dereferences the widget. A failure
            // here ends the whole test, so the later cases do not run.
            ASSERT_NE(filed(panel, row.code), nullptr);
            EXPECT_EQ(filed(panel, row.code)->getId().view(), row.registered);
        } else {
            EXPECT_TRUE(panel.rowMap().empty());
        }
        // Every label and value widget is a row widget.
        for (const auto& child : panel.getChildren()) {
            // A row without children, such as a lone label or switcher, stands for itself;
            // otherwise its direct children are checked and the bar around them is not. The
            // conditional yields a list by value, which the range-for keeps alive for the loop.
            for (const auto& part :
                 child->getChildren().empty() ? QWL::Widget::ChildList{child} : child->getChildren()) {
                // Searches by pointer and not by id, because a row and its parts may share an id.
                EXPECT_NE(std::find(panel.rowWidgets().begin(), panel.rowWidgets().end(), part),
                          panel.rowWidgets().end())
                    << part->getId().view();
            }
        }
        // Cases without a work step hold an empty function, and calling one would throw
        // std::bad_function_call.
        if (row.work)
            row.work(panel);
        EXPECT_EQ(received, row.received);
    }
}

TEST(PreferencePanel, TheRowMapKeepsTheLaterWidgetOfACodeAndMovesRowsWithoutCallingBack) {
    UnitsModel model(0);
    TestController controller(model);
    TestPanel panel(model, controller);
    std::vector<int> received;
    const uint32_t code = GP::fourCC('V', 'e', 'l', 'o');
    panel.addSliderRow(code, "First", "First", [&](int v) { received.push_back(v); });
    // The same code again: the second slider replaces the first in the map, so values for that
    // code now go to the second one.
    panel.addSliderRow(code, "Second", "Second", [&](int v) { received.push_back(v); });
    ASSERT_EQ(panel.rowMap().size(), 1u);
    EXPECT_EQ(panel.rowWidget(code)->getId().view(), "Second");
    panel.setSliderRowValue(code, 42);
    EXPECT_EQ(static_cast<QWL::Slider&>(*panel.rowWidget(code)).getPosition(), 42);
    auto midi = panel.addStartInMidiModeRow([&](int v) { received.push_back(v); });
    panel.setSwitcherRowValue(PreferencePanel::kStartInMidiModeCode, 1);
    EXPECT_EQ(midi->getIndex(), 1);
    panel.setSwitcherRowValue(code, 1) /* a slider: nothing */;
    EXPECT_TRUE(received.empty()) << "values from the device never call back";
}

TEST(PreferencePanel, TheDeviceNameMenuListsEveryUnitEnablesTheReportedOnesAndTheTitleShowsTheUnit) {
    UnitsModel model(2);
    // Units 0 and 2 are present, which leaves gaps at 1 and 3. An implementation that enabled the
    // first two items by count would fail.
    model.reported = {0, 2};
    TestController controller(model);
    TestPanel panel(model, controller);
    std::vector<int> chosen;
    panel.addDeviceNameRow(controller, [&](int unit) { chosen.push_back(unit); });
    const std::string tree = describe(*panel.getChildren().front());
    EXPECT_EQ(tree, "DeviceName: Bar flex 0\n  DeviceNameLabel: Label 'Device Name'\n"
                    "  PrefDeviceNameMenu: ButtonMenu 'Spindra Dirix X1 MK2 - 3' [PrefMenuMed]\n");
    auto& menu = static_cast<QWL::ButtonMenu&>(*panel.rowWidget(PreferencePanel::kUnitNumberCode));
    EXPECT_TRUE(menu.isLabelFollowingChoice());
    EXPECT_TRUE(menu.getMenu()->items.empty()) << "filled as it opens";

    for (int opening = 0; opening < 2; ++opening) {
        // Fills the menu as an opening would. The second pass shows that the old items are cleared
        // first: appending would give 8 items and not 4.
        menu.aboutToOpen();
        const auto& items = menu.getMenu()->items;
        ASSERT_EQ(items.size(), 4u) << "refilled, not appended";
        for (uint32_t unit = 0; unit < 4; ++unit) {
            EXPECT_EQ(items[unit].label, "Spindra Dirix X1 MK2 - " + std::to_string(unit + 1));
            EXPECT_EQ(items[unit].enabled, unit == 0 || unit == 2) << unit;
        }
    }
    // Unit 3 was not reported, so its item is disabled, but running the action directly still
    // delivers 3. The action carries the zero-based unit index and not the number shown in the
    // label, which is 4.
    menu.getMenu()->items[3].action();
    EXPECT_EQ(chosen, std::vector<int>{3});

    // Overwrites the title first, so that the text checked below can only come from showUnitTitle
    // reading the model's new unit.
    menu.setText("something else");
    model.unitIndex = 1;
    panel.showUnitTitle();
    EXPECT_EQ(menu.getText(), "Spindra Dirix X1 MK2 - 2");

    // Without a registry the menu stays as it was.
    model.withRegistry = false;
    menu.aboutToOpen();
    EXPECT_EQ(menu.getMenu()->items.size(), 4u);
}

TEST(SliderWithLabel, ASettledValueCallsBackOnceTheLabelFollowsAtOnceAndSetValueNeverCallsBack) {
    // The slider takes its time from a function, so the test moves the clock by hand and never
    // sleeps. One unit is 100 ns, which makes the 300'000 below 30 ms; the starting value has no
    // meaning of its own.
    int64_t now = 1'000'000'000;
    std::vector<int32_t> received;
    SliderWithLabel slider(
        1, 10, [&](int32_t v) { received.push_back(v); }, [&] { return now; });
    const auto label = slider.valueLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "1") << "the slider's position 0, plus one";
    // Labels 1 to 10 are ten values, so the positions run from 0 to 9 and the label shows the
    // position plus one.
    EXPECT_EQ(slider.slider()->maximumPosition(), 9);

    // Five values within 200 ms.
    for (int32_t value : {2, 3, 4, 5, 6}) {
        now += 300'000; // 30 ms
        slider.slider()->setPosition(value, true);
        EXPECT_EQ(label->getText(), std::to_string(value + 1));
        // The timer also runs between the changes. As each change restarts the wait and only 30 ms
        // pass from one to the next, none of the values in between may be reported.
        slider.onTimer();
    }
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(slider.isPending());
    // One unit short of the settling time, counted from the last change and not from the first.
    // Counted from the first, the wait would have ended here, as 120 ms had passed by the last
    // change.
    now += SliderWithLabel::kSettleTicks - 1;
    slider.onTimer();
    EXPECT_TRUE(received.empty()) << "199.9999 ms after the last change";
    now += 1;
    slider.onTimer();
    // One call for the five moves, with the last value. It is the position 6, not the 7 that the
    // label shows.
    EXPECT_EQ(received, std::vector<int32_t>{6});
    EXPECT_FALSE(slider.isPending());
    slider.onTimer();
    EXPECT_EQ(received.size(), 1u);

    // From the device: shown, moved, never called back.
    slider.setValue(8);
    EXPECT_EQ(label->getText(), "9");
    EXPECT_EQ(slider.slider()->getPosition(), 8);
    slider.setValue(8);
    // Two seconds, ten times the settling time, so a wait started by setValue would have ended and
    // shown up as a second call.
    now += 10 * SliderWithLabel::kSettleTicks;
    slider.onTimer();
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(slider.isPending());

    slider.setHighlighted(true);
    EXPECT_EQ(*label->findProperty(GP::InternedString::fromString("ShowActive")), "true");
}

} // namespace
} // namespace OV
