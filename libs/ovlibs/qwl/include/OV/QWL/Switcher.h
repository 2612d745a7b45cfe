#pragma once

// A text panel that cycles an index through the range first .. first + count - 1: a click of the first pointer
// button or Return moves it on, from the last index back to the first. Its panel picture can show a frame chosen by
// the index ("animations_for_range" frames spread over the range).

#include "OV/GP/Signal.h"
#include "OV/QWL/TextPanel.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

class Switcher : public TextPanel<Switcher> {
public:
    Switcher();
    ~Switcher() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // A click of the first button advances; a click of the second and a double press of the first are signalled.
    void onPointer(unsigned code, void* data) override;
    // Return (key down, any modifiers) advances and is consumed.
    bool onKey(unsigned code, void* data) override;
    // "animations_for_range", the widget's style, then the size fitted to the text.
    void applyStyle() override;

    // The builder: hover-sensitive, the text, the range (the index moved into it), the frame filter and the paint
    // function, then the style name.
    Switcher& initSwitcher(const std::string& text, std::int32_t first, std::int32_t count, const char* styleName);
    // A different index is stored, signalled with valueChanged when notify is set, and repainted. It is not checked
    // against the range.
    void setIndex(std::int32_t index, bool notify);
    // The range; an index outside it moves to its nearest end.
    void setRange(std::int32_t first, std::int32_t count, bool notify);

    std::int32_t getIndex() const { return m_index; }
    std::int32_t getFirst() const { return m_first; }
    std::int32_t getCount() const { return m_count; }
    std::int32_t getAnimationsForRange() const { return m_animationsForRange; }

    // Adds the index's share of the animation frames to the panel picture's frame.
    void frameFilter(std::int32_t& frame) const;
    // The panel, then the text.
    static void paintFunction(Switcher& switcher, PaintContext& context);

    GP::Signal<void(int)> valueChanged;
    GP::Signal<void(UIA::MouseEventData*)> doubleClicked;
    GP::Signal<void(UIA::MouseEventData*)> secondClicked;

private:
    void advance();
    void moveIntoRange(bool notify);

    std::int32_t m_index = 0;
    std::int32_t m_first = 0;
    std::int32_t m_count = 2;
    std::int32_t m_animationsForRange = 0;
};

} // namespace OV::QWL
