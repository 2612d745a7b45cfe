/*
 * Builds the rows of a preference panel and later moves their controls to values that come from
 * the device. The add methods create a caption with a menu, slider or switcher, put the widgets in
 * m_rowWidgets for enabling as a group, and register most controls in m_rowMap under a setting
 * code. User changes go out through the callback given to the add method. Values come back in
 * through the set and show methods, which find the control by its code and do nothing if the panel
 * has no such row.
 */
#include "OV/DevicePictures/PreferencePanel.h"

#include "OV/DevicePictures/SliderWithLabel.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Controller.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace OV {

namespace {

// With 101 positions a slider runs from 0 to 100, which is what lets addFractionSliderRow divide a
// position by 100.
constexpr std::int32_t kSliderPositions = 101;
constexpr const char* kSmallMenuStyle = "PrefMenuSm";
constexpr const char* kMediumMenuStyle = "PrefMenuMed";
// A percentage's steps across a slider: 1 to 100 in 99 steps, as one ninety-ninth in single precision.
constexpr float kPercentStep = 0.01010101f;
// The dimmed brightness scale: 'LED0' from 25 to 50, 'LED1' from 50 to 100, each across positions 0 to 100.
constexpr std::uint32_t kOffStateLowest = 25;
constexpr std::uint32_t kOffStateHighest = 50;
constexpr std::uint32_t kOnStateLowest = 50;
constexpr std::uint32_t kOnStateHighest = 100;

// "<display name> - <unit number>".
std::string unitTitle(const std::string& displayName, std::uint32_t unitIndex) {
    // Units count from 0 inside and from 1 on screen, so unit 0 of "Name" reads "Name - 1".
    // Widening to 64 bits first keeps the largest index from wrapping to 0.
    return displayName + " - " + std::to_string(std::uint64_t(unitIndex) + 1);
}

} // namespace

PreferencePanel::PreferencePanel() = default;

PreferencePanel::~PreferencePanel() = default;

// Both links have to be up: the model's own connection and that of the controller it holds.
bool PreferencePanel::isUnitPresent() {
    const Model* model = getModel();
    if (model == nullptr || !model->isConnected())
        return false;
    const std::shared_ptr<QHL2::Controller> proxy = model->getControllerShared();
    return proxy != nullptr && proxy->isConnected();
}

// UnitFocused asks for more than a connection: the controller must also have the focus. Any other
// condition is met by a unit that is present. If the condition fails, proxy stays null and nothing
// is sent.
void PreferencePanel::requestSettingsStore(StoreCondition condition) {
    std::shared_ptr<QHL2::Controller> proxy;
    if (condition == StoreCondition::UnitFocused)
        proxy = focusedProxyOf(getModel());
    else if (isUnitPresent())
        proxy = getModel()->getControllerShared();
    if (proxy != nullptr)
        static_cast<void>(proxy->sendDsAt()); // the proxy sends only over a live connection; no answer is used
}

std::shared_ptr<QWL::Label> PreferencePanel::addCaption(QWL::Widget& parent, const std::string& id,
                                                        const std::string& text) {
    auto caption = std::make_shared<QWL::Label>();
    caption->autoSize = true;
    parent.addChild(caption, id);
    caption->initLabel(text, nullptr);
    // Being in this list is what lets enableRows grey the caption together with its control.
    m_rowWidgets.push_back(caption);
    return caption;
}

// The bar is neither listed in m_rowWidgets nor registered under a code here; a caller that wants
// the bar itself enabled and disabled has to add it, as addSensitivityRow does.
std::shared_ptr<QWL::Bar> PreferencePanel::addRowBar(const std::string& id, bool breadthFromChildren) {
    auto row = std::make_shared<QWL::Bar>();
    addChild(row, id);
    row->initBar(QWL::kDirectionLeftToRight, nullptr);
    if (breadthFromChildren)
        row->setBreadthFromChildren();
    return row;
}

// The menu starts with the given text and no items. Callers fill it themselves, either at once or
// when it is about to open, and register it if its value has to be set later.
std::shared_ptr<QWL::ButtonMenu> PreferencePanel::addChoiceMenu(QWL::Widget& parent, const std::string& id,
                                                                const std::string& text, const char* style) {
    auto menu = std::make_shared<QWL::ButtonMenu>();
    parent.addChild(menu, id);
    menu->initTextPanel(text, style);
    menu->setLabelFollowsChoice(true);
    m_rowWidgets.push_back(menu);
    return menu;
}

std::shared_ptr<QWL::Label> PreferencePanel::addLabelRow(const std::string& id, const std::string& text) {
    auto label = std::make_shared<QWL::Label>();
    addChild(label, id);
    label->initLabel(text, nullptr);
    m_rowWidgets.push_back(label);
    return label;
}

// This row has no setting code, as it shows no value: rowWidget cannot find it, but enableRows
// still reaches its label and button.
std::shared_ptr<QWL::Bar> PreferencePanel::addCalibrationRow(const std::string& buttonText,
                                                             const std::string& labelText,
                                                             std::function<void()> callback) {
    auto row = addRowBar("CalibrationRow", true);
    auto label = std::make_shared<QWL::Label>();
    row->addChild(label, "RecalibrateLabel");
    label->initLabel(labelText, nullptr);
    m_rowWidgets.push_back(label);
    auto button = std::make_shared<QWL::Button>();
    row->addChild(button, "RecalibrateButton");
    button->initTextPanel(buttonText, "prefs_btn_large");
    button->clicked.connect([callback = std::move(callback)](QWL::Button::tSignalData*) {
        if (callback)
            callback();
    });
    m_rowWidgets.push_back(button);
    row->setFlexChild(label.get());
    return row;
}

// The switcher gets its starting index before the callback is connected, so building the row
// cannot report a change. The switcher itself is registered, which lets setSwitcherRowValue find
// it by the same code.
std::shared_ptr<QWL::Switcher> PreferencePanel::addMidiModeSwitchRow(std::uint32_t code, const std::string& text,
                                                                     IndexCallback callback) {
    auto switcher = std::make_shared<QWL::Switcher>();
    addChild(switcher, "MIDISwitch");
    switcher->initSwitcher(text, 0, 2, nullptr);
    switcher->setIndex(0, false);
    switcher->valueChanged.connect([callback = std::move(callback)](int index) {
        if (callback)
            callback(index);
    });
    m_rowWidgets.push_back(switcher);
    registerRow(switcher, code);
    return switcher;
}

std::shared_ptr<QWL::Switcher> PreferencePanel::addStartInMidiModeRow(IndexCallback callback) {
    return addMidiModeSwitchRow(kStartInMidiModeCode, "Start in MIDI Mode", std::move(callback));
}

std::shared_ptr<QWL::Bar> PreferencePanel::addDeviceNameRow(IController& controller, IndexCallback callback) {
    auto row = addRowBar("DeviceName", false);
    auto caption = addCaption(*row, "DeviceNameLabel", "Device Name");
    auto menu = addChoiceMenu(*row, "PrefDeviceNameMenu", controller.getName(), kMediumMenuStyle);
    // The menu is captured as a raw pointer because the slot belongs to the menu's own signal; a
    // shared pointer there would make the menu keep itself alive. The controller is held by
    // reference and must outlive the menu. The items are built at each opening, so that they match
    // the units known at that moment.
    menu->aboutToOpen.connect([menu = menu.get(), &controller, callback = std::move(callback)] {
        onDeviceNameMenuOpen(*menu, controller, callback);
    });
    // The menu is registered, not the row, because showUnitTitle looks under this code for a
    // button to write on.
    registerRow(menu, kUnitNumberCode);
    row->setFlexChild(caption.get());
    return row;
}

std::shared_ptr<QWL::Bar> PreferencePanel::addFootswitchRows(IndexCallback callback) {
    auto row = addRowBar("Brightness", true);
    auto caption = addCaption(*row, "FootswitchActive", "Active");
    auto menu = addChoiceMenu(*row, "PrefFootswitchMode", "Tip", kSmallMenuStyle);
    // Both items need the callback, which is moved in once and then shared between them instead of
    // being copied into each.
    const std::shared_ptr<IndexCallback> shared = std::make_shared<IndexCallback>(std::move(callback));
    // The callback gets 0 for "Tip" and 1 for "Ring", the same order in which showFootswitchMode
    // reads its flag.
    for (int index : {0, 1}) {
        menu->getMenu()->addItem(index == 0 ? "Tip" : "Ring", [shared, index] {
            if (*shared)
                (*shared)(index);
        });
    }
    registerRow(menu, kFootswitchModeCode);
    row->setFlexChild(caption.get());
    return row;
}

std::shared_ptr<QWL::Bar> PreferencePanel::addSensitivityRow(std::uint32_t code, const std::string& captionText,
                                                             const std::string& rowId,
                                                             const std::vector<std::string>& itemTexts,
                                                             std::function<void(unsigned)> callback) {
    auto row = addRowBar(rowId, true);
    // The bar is listed too, so enableRows acts on the row as a whole as well as on its caption
    // and menu.
    m_rowWidgets.push_back(row);
    auto caption = addCaption(*row, rowId, captionText);
    auto menu =
        addChoiceMenu(*row, "SensitivityMenu", itemTexts.empty() ? std::string() : itemTexts.front(), kSmallMenuStyle);
    // The caption takes the row's room, so that the menu stands in the value column at the right, as in every row.
    row->setFlexChild(caption.get());
    // One callback serves all items, and each item adds its own index: with three texts, choosing
    // the last one reports 2. An empty list leaves a menu with no text and no items.
    const auto shared = std::make_shared<std::function<void(unsigned)>>(std::move(callback));
    for (size_t index = 0; index < itemTexts.size(); ++index) {
        menu->getMenu()->addItem(itemTexts[index], [shared, index] {
            if (*shared)
                (*shared)(unsigned(index));
        });
    }
    registerRow(menu, code);
    return row;
}

// Common base of the plain, fraction and brightness slider rows. The caption and the slider both
// get childId, while the bar gets rowId; the slider is what is registered, so the setters act on
// it directly.
std::shared_ptr<QWL::Bar> PreferencePanel::addSliderRowWith(std::uint32_t code, const std::string& captionText,
                                                            const std::string& rowId, const std::string& childId,
                                                            std::function<void(std::int32_t)> onPosition) {
    auto row = addRowBar(rowId, true);
    auto caption = addCaption(*row, childId, captionText);
    auto slider = std::make_shared<QWL::BrightSlider>();
    row->addChild(slider, childId);
    slider->initSlider(true, kSliderPositions, 1, nullptr);
    // onPosition is called without a test, so it must not be empty. The callers here pass a lambda
    // that tests the panel user's callback itself.
    slider->positionChanged.connect(
        [onPosition = std::move(onPosition)](std::int32_t position, float) { onPosition(position); });
    m_rowWidgets.push_back(slider);
    registerRow(slider, code);
    row->setFlexChild(caption.get());
    return row;
}

std::shared_ptr<QWL::Bar> PreferencePanel::addSliderRow(std::uint32_t code, const std::string& captionText,
                                                        const std::string& rowId, IndexCallback callback) {
    return addSliderRowWith(code, captionText, rowId, rowId, [callback = std::move(callback)](std::int32_t position) {
        if (callback)
            callback(position);
    });
}

// Reports the position as a fraction from 0 to 1: position 37 gives 0.37. setSliderPosition is the
// way back, from a fraction to a position.
std::shared_ptr<QWL::Bar> PreferencePanel::addFractionSliderRow(std::uint32_t code, const std::string& captionText,
                                                                const std::string& rowId,
                                                                std::function<void(float)> callback) {
    return addSliderRowWith(code, captionText, rowId, rowId, [callback = std::move(callback)](std::int32_t position) {
        if (callback)
            callback(float(position) / 100.0f);
    });
}

std::shared_ptr<QWL::Bar> PreferencePanel::addBrightnessRows(IndexCallback onStateCallback,
                                                             IndexCallback offStateCallback) {
    // Both rows share the bar id "Brightness" and differ in the id of their caption and slider, so
    // a lookup by id has to use the latter to tell them apart.
    const auto rowOf = [this](std::uint32_t code, const char* id, const char* caption, IndexCallback callback) {
        return addSliderRowWith(code, caption, "Brightness", id,
                                [callback = std::move(callback)](std::int32_t position) {
                                    if (callback)
                                        callback(position);
                                });
    };
    // Only the off-state row is returned. The on-state slider is reached through
    // kOnBrightnessCode.
    rowOf(kOnBrightnessCode, "OnStateBrightness", "On-State Brightness", std::move(onStateCallback));
    return rowOf(kOffBrightnessCode, "OffStateBrightness", "Off-State Brightness", std::move(offStateCallback));
}

// Unlike the other slider rows this one uses SliderWithLabel, which takes its start value, step
// count and callback in the constructor. setSliderRowValue has a branch of its own for that type.
std::shared_ptr<QWL::Bar> PreferencePanel::addTouchSensitivityRow(std::uint32_t code, const std::string& captionText,
                                                                  std::int32_t initialValue, std::int32_t stepCount,
                                                                  std::function<void(unsigned)> callback,
                                                                  bool showValue) {
    auto row = addRowBar("TouchSensitivity", true);
    m_rowWidgets.push_back(row);
    auto caption = addCaption(*row, "TouchSensitivity", captionText);
    auto slider = std::make_shared<SliderWithLabel>(initialValue, stepCount,
                                                    [callback = std::move(callback)](std::int32_t value) {
                                                        if (callback)
                                                            callback(unsigned(value));
                                                    });
    row->addChild(slider, "SliderWithLabelForTouchSensitivity");
    // The value label is only hidden, not removed, when showValue is false.
    if (const auto label = slider->valueLabel())
        label->setVisible(showValue);
    m_rowWidgets.push_back(slider);
    registerRow(slider, code);
    // As in the other slider rows, the caption takes the row's room and the slider stands at the right.
    row->setFlexChild(caption.get());
    return row;
}

void PreferencePanel::registerRow(const std::shared_ptr<QWL::Widget>& widget, std::uint32_t code) {
    // A code stands for one control: registering a second widget under the same code replaces the
    // first, which the setters then no longer reach.
    m_rowMap[code] = widget;
}

std::shared_ptr<QWL::Widget> PreferencePanel::rowWidget(std::uint32_t code) const {
    const auto found = m_rowMap.find(code);
    // The map holds weak references, so an unknown code and a widget that is already gone both
    // give null. A dynamic_cast of null is null again, which is how the setters skip rows this
    // panel lacks.
    return found != m_rowMap.end() ? found->second.lock() : nullptr;
}

void PreferencePanel::showUnitTitle() {
    auto* button = dynamic_cast<QWL::Button*>(rowWidget(kUnitNumberCode).get());
    IController* controller = getController();
    Model* model = getModel();
    // The title needs the button, the controller for the name and the model for the unit number;
    // if one of them is missing the old text stays.
    if (button == nullptr || controller == nullptr || model == nullptr)
        return;
    button->setText(unitTitle(controller->getDisplayName(), model->getUnitIndex()));
}

void PreferencePanel::setSliderRowValue(std::uint32_t code, std::int32_t value) {
    const std::shared_ptr<QWL::Widget> widget = rowWidget(code);
    // SliderWithLabel is tried first so that its value goes through its own setValue; other
    // sliders get the value as a position.
    if (auto* withLabel = dynamic_cast<SliderWithLabel*>(widget.get()))
        withLabel->setValue(value);
    else if (auto* slider = dynamic_cast<QWL::Slider*>(widget.get()))
        slider->setPosition(value, false);
}

void PreferencePanel::setSliderPosition(std::uint32_t code, float fraction) {
    const std::shared_ptr<QWL::Widget> widget = rowWidget(code);
    auto* slider = dynamic_cast<QWL::BrightSlider*>(widget.get());
    if (slider == nullptr)
        return;
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // turned into 0 first.
    const float within = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    // Adding 0.5 before the cut rounds to the nearest position: with a maximum of 100, a fraction
    // of 0.376 gives 38.1 and so position 38.
    const auto position = static_cast<std::int32_t>(float(slider->maximumPosition()) * within + 0.5f);
    slider->setPosition(position, false);
}

void PreferencePanel::setPercentSliderRowValue(std::uint32_t code, std::uint32_t percentage) {
    const std::shared_ptr<QWL::Widget> widget = rowWidget(code);
    auto* slider = dynamic_cast<QWL::BrightSlider*>(widget.get());
    if (slider == nullptr)
        return;
    // Percentages start at 1, so 1 maps to position 0 and 100 to the maximum. The max keeps 0 from
    // wrapping round in the unsigned subtraction and treats it as 1. With a maximum of 100, 50 per
    // cent gives 49 * 100 / 99, about 49.49, and so position 49.
    const float steps = float(std::max(percentage, 1u) - 1) * float(slider->maximumPosition()) * kPercentStep;
    slider->setPosition(static_cast<std::int32_t>(steps + 0.5f), false);
}

void PreferencePanel::setBrightnessRowValue(std::uint32_t value, bool offState) {
    const std::uint32_t lowest = offState ? kOffStateLowest : kOnStateLowest;
    const std::uint32_t highest = offState ? kOffStateHighest : kOnStateHighest;
    // The off-state range spans 25 values and the on-state range 50, which gives 4 and 2 positions
    // per value. Both divide 100 evenly, so the highest value lands exactly on position 100.
    const std::uint32_t positionsPerStep = 100 / (highest - lowest);
    // Values outside the range stop at its ends; the test against lowest also keeps the unsigned
    // subtraction from wrapping. An off-state value of 30 gives (30 - 25) * 4 = 20, an on-state
    // value of 75 gives (75 - 50) * 2 = 50.
    const std::uint32_t position = value < lowest ? 0 : (std::min(value, highest) - lowest) * positionsPerStep;
    setSliderRowValue(offState ? kOffBrightnessCode : kOnBrightnessCode, std::int32_t(position));
}

void PreferencePanel::showFootswitchMode(bool ring) {
    // Only the text on the button changes here; no item is chosen, so the row's callback does not
    // run.
    if (auto* menu = dynamic_cast<QWL::ButtonMenu*>(rowWidget(kFootswitchModeCode).get()))
        menu->setText(ring ? "Ring" : "Tip");
}

void PreferencePanel::setSwitcherRowValue(std::uint32_t code, std::int32_t index) {
    if (auto* switcher = dynamic_cast<QWL::Switcher*>(rowWidget(code).get()))
        switcher->setIndex(index, false);
}

// Handles the settings that panels have in common and tells by its result whether the code was one
// of them, so that a caller can go on with its own codes on false. True means the code was
// recognised, even if this panel has no such row.
bool PreferencePanel::refreshBrightnessOrStartMode(std::uint32_t value, std::uint32_t code) {
    switch (code) {
    case kOffBrightnessCode:
        setOffStateBrightnessRow(std::int32_t(value));
        return true;
    case kOnBrightnessCode:
        setOnStateBrightnessRow(std::int32_t(value));
        return true;
    case kStartInMidiModeCode:
        // Any value other than 0 counts as on and becomes index 1.
        setSwitcherRowValue(kStartInMidiModeCode, value != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Gives the controller only while the model is connected and the controller has the focus,
// otherwise null, so callers need just one null test.
std::shared_ptr<QHL2::Controller> PreferencePanel::focusedProxyOf(const Model* model) {
    if (model == nullptr || !model->isConnected())
        return nullptr;
    std::shared_ptr<QHL2::Controller> proxy = model->getControllerShared();
    return proxy != nullptr && proxy->hasFocus() ? proxy : nullptr;
}

// Reaches just the widgets that the add methods put in m_rowWidgets. A control added to the panel
// in another way keeps its state unless it is listed there too.
void PreferencePanel::enableRows(bool enabled) {
    for (const std::shared_ptr<QWL::Widget>& widget : m_rowWidgets)
        widget->setEnabled(enabled);
}

void PreferencePanel::onDeviceNameMenuOpen(QWL::ButtonMenu& menu, IController& controller,
                                           const IndexCallback& callback) {
    Model* model = controller.getModel();
    UnitRegistry* registry = model != nullptr ? model->getUnitRegistry() : nullptr;
    // Without a model or a registry the menu keeps the text and items it had.
    if (registry == nullptr)
        return;
    std::set<std::uint32_t> units;
    registry->collectUnits(units);
    const std::uint32_t count = model->getUnitCount();
    // The menu is refilled at every opening, so the old items have to go first or the units would
    // be listed again each time.
    menu.getMenu()->items.clear();
    const std::string name = controller.getDisplayName();
    menu.setText(unitTitle(name, model->getUnitIndex()));
    for (std::uint32_t unit = 0; unit < count; ++unit) {
        // The callback is copied into each item, since the items stay in the menu after this call
        // returns and its reference parameter has ended.
        QWL::MenuItem* item = menu.getMenu()->addItem(unitTitle(name, unit), [callback, unit] {
            if (callback)
                callback(int(unit));
        });
        // Units missing from the registry stay in the list but cannot be chosen, so an item's
        // place always matches its unit number: with 4 units and only 0 and 2 registered, the
        // second and fourth items are disabled.
        item->enabled = units.contains(unit);
    }
}

} // namespace OV
