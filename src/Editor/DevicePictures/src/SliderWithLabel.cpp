/*
 * Shows a slider beside a label with its value and reports a change once the slider has come to
 * rest. A move updates the label at once, notes the time and starts a timer, which is restarted
 * until kSettleTicks have passed since the last move; then the callback gets the latest value.
 * setValue moves the display without starting that wait. Label and slider are held weakly here, as
 * children of the bar.
 */
#include "OV/DevicePictures/SliderWithLabel.h"

#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Label.h"

#include <chrono>
#include <string>
#include <utility>

namespace OV {

namespace {

constexpr const char* kRowId = "SliderWithLabel";
constexpr const char* kInitialText = "Touch Sensitivity";

const GP::InternedString& showActiveProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("ShowActive");
    return name;
}

// Counts in steps of 100 ns, so 1 ms is 10,000 ticks. A clock passed to the constructor must use
// the unit of kSettleTicks too.
std::int64_t steadyTicks() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           100;
}

} // namespace

SliderWithLabel::SliderWithLabel(std::int32_t initialValue, std::int32_t stepCount, Callback callback, Clock clock)
    : m_callback(std::move(callback)), m_page(initialValue), m_total(stepCount), m_currentValue(initialValue),
      m_clock(clock ? std::move(clock) : Clock(&steadyTicks)) {
    build();
}

SliderWithLabel::~SliderWithLabel() = default;

void SliderWithLabel::build() {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setBreadthFromChildren();
    auto label = std::make_shared<QWL::Label>();
    addChild(label, kRowId);
    label->initLabel(kInitialText, nullptr);
    label->setProperty(showActiveProperty(), "false");
    m_valueLabel = label;
    auto slider = std::make_shared<QWL::BrightSlider>();
    addChild(slider, kRowId);
    slider->initSlider(true, m_total, m_page, nullptr);
    m_slider = slider;
    slider->positionChanged.connect([this](std::int32_t position, float) { onSliderValue(position); });
    // Needs m_valueLabel to be set already. The position is read back from the slider, so the
    // label agrees with what the slider holds.
    showValue(slider->getPosition());
    setFlexChild(label.get());
}

// Values count from 0 but are shown from 1, so 0 reads "1". Widening to 64 bits before adding
// keeps 2147483647 from overflowing.
void SliderWithLabel::showValue(std::int32_t value) {
    const std::shared_ptr<QWL::Label> label = m_valueLabel.lock();
    if (!label)
        return;
    // setText repaints the label when its text changed.
    label->setText(std::to_string(std::int64_t(value) + 1));
    QWL::DETAIL::fitSizeToText(*label, label->getText(), 0);
}

void SliderWithLabel::onSliderValue(std::int32_t value) {
    if (value == m_currentValue)
        return;
    m_currentValue = value;
    showValue(value);
    m_pending.exchange(1);
    m_lastChange = m_clock();
    startTimer(1);
}

void SliderWithLabel::onTimer() {
    if (m_pending.load() == 0)
        return;
    const std::int64_t now = m_clock();
    // Each move resets m_lastChange, so a slider still in motion keeps putting the callback off.
    if (now - m_lastChange < kSettleTicks) {
        startTimer(1);
        return;
    }
    m_lastChange = now;
    if (m_callback)
        m_callback(m_currentValue);
    m_pending.exchange(0);
}

void SliderWithLabel::setValue(std::int32_t value) {
    showValue(value);
    if (value == m_currentValue)
        return;
    // Stored before the slider moves, so that a position signal with this value would be dropped
    // by onSliderValue as no change.
    m_currentValue = value;
    if (const std::shared_ptr<QWL::BrightSlider> shown = m_slider.lock())
        shown->setPosition(value, false);
}

void SliderWithLabel::setHighlighted(bool highlighted) {
    if (const std::shared_ptr<QWL::Label> label = m_valueLabel.lock())
        label->setProperty(showActiveProperty(), highlighted ? "true" : "false");
}

} // namespace OV
