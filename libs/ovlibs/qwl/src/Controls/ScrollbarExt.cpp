// The animated scroll bar.

#include "OV/QWL/ScrollbarExt.h"

#include "OV/QWL/Slider.h"

#include <algorithm>

namespace OV::QWL {

// Moves the scroll bar to a target in timed steps. scrollTo holds the target to the valid range,
// then starts the animation and the timer, or sets the position at once when the animation
// declines to run. onTimer applies one step and arms the timer again for the next.
ScrollbarExt::ScrollbarExt() = default;

ScrollbarExt::~ScrollbarExt() = default;

void ScrollbarExt::scrollTo(std::int32_t target, std::int32_t steps, std::int32_t kind, std::int32_t minDistance) {
    Slider& slider = getSlider();
    target = std::max(0, std::min(target, maximumPosition()));
    if (target == slider.getPosition()) {
        stopAnimation();
        return;
    }
    if (m_animation.start(slider.getPosition(), target, steps, kind, minDistance))
        startTimer(1);
    else
        slider.setPosition(target, true);
}

void ScrollbarExt::ensureVisible(std::int32_t start, std::int32_t length, std::int32_t steps, std::int32_t kind,
                                 std::int32_t minDistance) {
    const std::int32_t position = getPosition();
    const std::int32_t page = getPage();
    if (start < position || length > page) {
        scrollTo(start, steps, kind, 0);
    } else if (std::int64_t(start) + length <= std::int64_t(position) + page) {
        stopAnimation();
    } else {
        // The span's last entry becomes the page's last: start 20 with length 3 and page 10 gives
        // 13, which shows 13 to 22.
        const std::int64_t target = std::int64_t(start) + length - page;
        scrollTo(std::int32_t(target), steps, kind, minDistance);
    }
}

void ScrollbarExt::stopAnimation() {
    // The timer goes too: its next expiry would find the run ended and report it as finished.
    m_animation.stop();
    startTimer(0);
}

void ScrollbarExt::onTimer() {
    // The end is noticed one tick after the last move: with 3 steps, three ticks set positions and
    // the fourth calls onFinished without arming the timer again.
    if (m_animation.step()) {
        if (onFinished)
            onFinished();
        return;
    }
    getSlider().setPosition(m_animation.current(), true);
    startTimer(1);
}

} // namespace OV::QWL
