#pragma once

// The text edits on a headless pane: a pane with an in-memory clipboard that records the window's text-input value
// and the pointer shape, a tree that holds one edit at (10, 10) and logs its signals in order ("started",
// "changed ab", "committed ab", "ended", "tab 1", "return", "escape"), and the keys, text, pointer and tick steps
// the tests script.

#include "InputTestSupport.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/TextInput.h"
#include "OV/UIA/WindowEvents.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL::Testing {

class EditPane : public Pane {
public:
    std::string getClipboardText() const override { return clipboard; }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    void setWindowUserValue(std::intptr_t value) override { windowUserValue = value; }
    void clearWindowUserValue() override { windowUserValue = 0; }
    void setCursorShape(std::int32_t index) override { cursorShape = index; }
    void resetCursor() override { cursorShape = -1; }

    std::string clipboard;
    std::intptr_t windowUserValue = 0;
    std::int32_t cursorShape = -1;
};

inline constexpr std::uint32_t kShift = UIA::kModifierShift;
inline constexpr std::uint32_t kCtrl = UIA::kModifierCtrl;

// The pane steps every edit test takes; E is the edit (or the widget that holds it).
template <class E> struct EditTree {
    explicit EditTree(std::shared_ptr<E> widget, Size size, Size paneSize = {300, 200}) : edit(std::move(widget)) {
        pane.setSize(paneSize.width, paneSize.height);
        root = TestWidget::make(paneSize);
        pane.setRootWidget(root, "root");
        root->addChild(edit, "edit");
        edit->setPosition(Point{10, 10});
        edit->setMinimumSize({0, 0});
        edit->setSize(size);
        settle();
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            pane.fireTimers();
            settle();
        }
    }
    bool key(std::uint32_t code, std::uint32_t modifiers = 0) {
        UIA::KeyDownEventData data{code | modifiers};
        return pane.onEvent(UIA::kKeyDownEventCode, &data);
    }
    bool type(const std::string& text) { return pane.onEvent(UIA::kTextEventCode, const_cast<char*>(text.c_str())); }
    bool compose(const std::string& text, std::int32_t caret = 0) {
        UIA::DeadKeyEventData data{text.c_str(), caret};
        return pane.onEvent(UIA::kDeadKeyTextEventCode, &data);
    }
    bool command(std::int32_t which, bool extend = false) {
        UIA::TextEditCommandEventData data{which, extend};
        return pane.onEvent(UIA::kTextEditCommandEventCode, &data);
    }
    // Pointer steps in the edit's coordinates.
    void press(int x, int y, std::uint32_t modifiers = 0, int kind = UIA::kMousePress) {
        UIA::MouseEventData data = mouse(x + 10, y + 10, UIA::kMouseButtonLeft, kind, modifiers);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void drag(int x, int y) {
        UIA::MouseEventData data = mouse(x + 10, y + 10, 0, 0);
        pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
    }
    void release(int x, int y, std::uint32_t modifiers = 0) {
        UIA::MouseEventData data = mouse(x + 10, y + 10, UIA::kMouseButtonLeft, UIA::kMouseRelease, modifiers);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void click(int x, int y, std::uint32_t modifiers = 0) {
        press(x, y, modifiers);
        release(x, y, modifiers);
    }
    void doubleClick(int x, int y) {
        click(x, y);
        press(x, y, 0, UIA::kMouseDoubleClick);
        release(x, y);
    }

    EditPane pane;
    std::shared_ptr<TestWidget> root;
    std::shared_ptr<E> edit;
};

// Widget units of a text measured with a font at its current scale.
inline std::int32_t unitsOf(const UIA::Font& font, const std::string& text, float scale = 1.0f) {
    return std::int32_t(std::lround(font.textWidth(text) / double(scale)));
}

} // namespace OV::QWL::Testing
