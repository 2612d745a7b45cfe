#pragma once

// The scroll bar with an eased scroll: scrollTo and ensureVisible run the slider to a target over a number of ticks
// (one step per tick of the widget timer) instead of jumping; onFinished is called when a run has ended.

#include "OV/QWL/ScrollAnimation.h"
#include "OV/QWL/Scrollbar.h"

#include <cstdint>
#include <functional>

namespace OV::QWL {

class ScrollbarExt : public Scrollbar {
public:
    ScrollbarExt();
    ~ScrollbarExt() override;

    // One step of a running animation.
    void onTimer() override;

    // Runs to the target (held to 0 .. total - page) in steps ticks with the easing kind; jumps at once when there is
    // nothing to animate (no steps, kind 0, a distance below minDistance). A new run replaces a running one.
    void scrollTo(std::int32_t target, std::int32_t steps, std::int32_t kind, std::int32_t minDistance);
    // Runs as little as makes start .. start + length visible; stops a running animation when it already is.
    void ensureVisible(std::int32_t start, std::int32_t length, std::int32_t steps, std::int32_t kind,
                       std::int32_t minDistance);
    using Scrollbar::ensureVisible;
    // Ends a run without calling onFinished.
    void stopAnimation();
    const ScrollAnimation& getAnimation() const { return m_animation; }

    // Called on the tick after the last step of a run.
    std::function<void()> onFinished;

private:
    ScrollAnimation m_animation;
};

} // namespace OV::QWL
