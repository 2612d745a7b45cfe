#pragma once

// The scroll bar: a bar of three children in a row, the arrow button "dec", the slider "value" that carries the
// range, page and position, and the arrow button "inc". The arrows step the slider (with the buttons' auto-repeat),
// the wheel along the bar's own axis steps it, and the slider's signals are relayed. While the page covers the
// whole range the bar can hide itself (hideWhenFull) or go dormant with its parts inactive (dormantWhenFull).

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {
struct MouseEventData;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {

class Button;
class Slider;

class Scrollbar : public Bar {
public:
    Scrollbar();
    ~Scrollbar() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // dormantWhenFull is set and the page covers the range.
    bool isDormant() const override;
    // The bar's own axis steps the slider; the other axis is dropped, not passed to the parent.
    void onWheel(UIA::MouseWheelEventData* data) override;

    // The builder: direction, slider, arrow buttons and minimum size; the four widgets share the style name.
    Scrollbar& initScrollbar(bool horizontal, std::int32_t total, std::int32_t page, const char* styleName);
    void setRange(std::int32_t total, std::int32_t page);
    void scrollBy(std::int32_t steps);
    // Scrolls as little as makes the index visible; a negative index does nothing.
    void ensureVisible(std::int32_t index);
    // max(total - page, 0).
    std::int32_t maximumPosition() const;
    std::int32_t getTotal() const;
    std::int32_t getPage() const;
    std::int32_t getPosition() const;
    // The slider's position; the visibility is not updated. The widget's placement keeps its name too.
    void setPosition(std::int32_t position, bool notify);
    using Widget::setPosition;
    // Positions per arrow step and wheel notch.
    void setStep(std::int32_t step);

    // Shows, hides or makes dormant the bar and its parts for the range.
    void updateVisibility();
    void setHideWhenFull(bool hide);
    // The two flags below take effect at the next updateVisibility.
    void setDormantWhenFull(bool dormant) { m_dormantWhenFull = dormant; }
    void setShowButtons(bool show) { m_showButtons = show; }
    bool isHideWhenFull() const { return m_hideWhenFull; }
    bool isDormantWhenFull() const { return m_dormantWhenFull; }
    bool isShowButtons() const { return m_showButtons; }
    // The slider's page is at least its total.
    bool pageCoversRange() const;

    Button& getDecButton() const { return *m_dec; }
    Button& getIncButton() const { return *m_inc; }
    Slider& getSlider() const { return *m_value; }

    // The thumb's press and release, and the slider's position without its fraction.
    GP::Signal<void(UIA::MouseEventData*)> thumbPressed;
    GP::Signal<void(std::int32_t)> positionChanged;
    GP::Signal<void(UIA::MouseEventData*)> thumbReleased;

private:
    std::shared_ptr<Button> m_dec;
    std::shared_ptr<Button> m_inc;
    std::shared_ptr<Slider> m_value;
    bool m_hideWhenFull = false;
    bool m_dormantWhenFull = false;
    bool m_showButtons = true;
    GP::ScopedConnection m_connections[7];
};

} // namespace OV::QWL
