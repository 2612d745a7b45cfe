#pragma once

// An integer position within a range, shown by a draggable thumb (a grip) on a track. The range has total
// positions of which page are visible at once; the position stays within 0 .. max(0, total - page) and the thumb
// covers page / total of the track. The slider moves by steps (step, wheel), by pages (a press on the track beside
// the thumb, repeated while held), by a jump to the pointer (jump mode) or by dragging the thumb. Every change of the
// position is reported with a fraction of the range: position / (total - 1), 0 when total is 1 or less.

#include "OV/GP/Signal.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {
struct MouseEventData;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {

class Grip;

class Slider : public WidgetTemplate<Slider> {
public:
    Slider();
    ~Slider() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void layoutChildren() override;
    void onPointer(unsigned code, void* data) override;
    // The wheel along the slider's own axis steps it; the other axis is dropped.
    void onWheel(UIA::MouseWheelEventData* data) override;
    // The track press's auto-repeat.
    void onTimer() override;
    // The slider's style, then the thumb's at once (its sizes), then the thumb's place.
    void applyStyle() override;

    // The builder: orientation, range, the panel paint function and the style name; the thumb keeps no style name.
    Slider& initSlider(bool horizontal, std::int32_t total, std::int32_t page, const char* styleName);
    // total below 0 counts as 0, page below 1 as 1; the slider is enabled while total - page > 0.
    void setRange(std::int32_t total, std::int32_t page, bool notify = true);
    // A value range of span in steps of stepSize (0 counts as 1): span / stepSize + 1 positions, page 1.
    void setStepRange(double span, double stepSize, bool notify = true);
    // The slider's position in its range; the widget's placement keeps its name too.
    void setPosition(std::int32_t position, bool notify = true);
    using Widget::setPosition;
    // Clamps, stores and reports the position; false when it did not change. The thumb is not moved.
    bool setPositionInternal(std::int32_t position, bool notify);
    // Positions per step and per wheel notch.
    void setStep(std::int32_t step) { m_step = step; }
    // Moves by count steps.
    void step(std::int32_t count);
    // A press on the track moves the thumb under the pointer (and drags it) instead of paging.
    void setJumpMode(bool jump) { m_jumpMode = jump; }

    // Sizes and places the thumb for the range and position, then emits thumbMoved.
    void updateThumb();
    // Follows the thumb while it is dragged.
    void onThumbDragged();
    // One page towards the last pointer coordinate; arms the auto-repeat on the first.
    void pageStep();
    // The position whose thumb is centred on the last pointer coordinate.
    void jumpToPointer();
    // After layout: the size limits grow to the thumb's.
    void limitSizes();

    std::int32_t getTotal() const { return m_total; }
    std::int32_t getPage() const { return m_page; }
    std::int32_t getPosition() const { return m_position; }
    std::int32_t getStep() const { return m_step; }
    // max(0, total - page).
    std::int32_t maximumPosition() const;
    bool isHorizontal() const { return m_horizontal; }
    bool isJumpMode() const { return m_jumpMode; }
    std::int32_t getAutoRepeatState() const { return m_autoRepeat; }
    Grip& getThumb() const { return *m_thumb; }
    const std::shared_ptr<Grip>& getThumbWidget() const { return m_thumb; }

    GP::Signal<void(std::int32_t, float)> positionChanged;
    GP::Signal<void(UIA::MouseEventData*)> released;
    GP::Signal<void()> thumbMoved;
    GP::Signal<void(UIA::MouseEventData*)> doubleClicked;
    GP::Signal<void(UIA::MouseEventData*)> secondClicked;

private:
    // The position with the thumb following it, when it changed.
    void moveTo(std::int64_t position);
    // After a range change: the position re-clamped, enabled while there is room to move, repainted.
    void rangeChanged(bool notify);
    std::int32_t clampPosition(std::int64_t position) const;
    float fractionOf(std::int32_t position) const;
    // The track's start and length along the orientation, in the slider's content coordinates.
    struct TrackSpan {
        std::int64_t start;
        std::int64_t length;
    };
    TrackSpan trackSpan() const;
    // The thumb's coordinate and length along the orientation.
    std::int32_t thumbCoordinate() const;
    std::int32_t thumbLength() const;

    std::int32_t m_total = 0;
    std::int32_t m_page = 1;
    std::int32_t m_position = 0;
    std::int32_t m_step = 1;
    bool m_horizontal = false;
    bool m_jumpMode = false;
    std::shared_ptr<Grip> m_thumb;
    // 0 idle, 1 waiting for the first repeat, 2 repeating.
    std::int32_t m_autoRepeat = 0;
    // The pointer's coordinate along the orientation at the last pointer event, in the slider's content coordinates.
    std::int32_t m_lastPointer = 0;
    PanelDrawer m_drawer;
    GP::ScopedConnection m_thumbMovedConnection;
    GP::ScopedConnection m_thumbReleasedConnection;
};

} // namespace OV::QWL
