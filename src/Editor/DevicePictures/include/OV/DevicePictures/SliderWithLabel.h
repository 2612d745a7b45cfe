#pragma once

// A horizontal slider with a value label before it ("Touch Sensitivity" until the first value, then the value plus
// one). The label follows the slider at once; the owner's callback hears a change only once the slider has rested
// on it for 200 ms, so that a drag through many values sends the device one value. setValue (a value from the
// device) moves the slider without calling back. UI thread only; the pending flag changes by atomic exchanges.

#include "OV/QWL/Bar.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace OV::QWL {
class BrightSlider;
class Label;
} // namespace OV::QWL

namespace OV {

class SliderWithLabel : public QWL::Bar {
public:
    using Callback = std::function<void(std::int32_t)>;
    // The platform's 100-nanosecond ticks; tests give their own clock.
    using Clock = std::function<std::int64_t()>;

    // How long the slider must rest on a value before the callback hears it, in ticks (200 ms).
    static constexpr std::int64_t kSettleTicks = 2'000'000;

    // The slider's page is the initial value and its total the step count (a page below 1 counts as 1).
    SliderWithLabel(std::int32_t initialValue, std::int32_t stepCount, Callback callback, Clock clock = {});
    ~SliderWithLabel() override;

    void onTimer() override;

    // The label shows the value plus one, sized to its text.
    void showValue(std::int32_t value);
    // The slider moved: the label follows, and the callback hears the value once it settled.
    void onSliderValue(std::int32_t value);
    // A value from the device: shown, and the slider moves without a signal.
    void setValue(std::int32_t value);
    // The label's "ShowActive" property, which the style sheet highlights while the device reports a touch.
    void setHighlighted(bool highlighted);

    std::shared_ptr<QWL::Label> valueLabel() const { return m_valueLabel.lock(); }
    std::shared_ptr<QWL::BrightSlider> slider() const { return m_slider.lock(); }
    std::int32_t currentValue() const { return m_currentValue; }
    bool isPending() const { return m_pending.load() != 0; }

private:
    void build();

    std::weak_ptr<QWL::Label> m_valueLabel;
    std::weak_ptr<QWL::BrightSlider> m_slider;
    Callback m_callback;
    std::int32_t m_page;
    std::int32_t m_total;
    std::int32_t m_currentValue;
    std::atomic<std::int32_t> m_pending{0};
    std::int64_t m_lastChange = 0;
    Clock m_clock;
};

} // namespace OV
