#pragma once

// One row of the editor's template and page lists: a number on the left ("LeftLabel", a disabled text panel) and
// the item's name on the right ("RightEdit", a text edit that is enabled only while the name is being renamed in
// place). The row turns pointer input into five signals; the list's filler connects them to the item the row shows
// at the time, so every filler removes the old connections first (rows are recycled for other items).
//
// A left press without Shift or Ctrl emits clicked and may then start a drag of the row (when the drag test the
// filler set allows it); with Shift or Ctrl it emits markClicked (extend = Shift) instead. A right press emits
// contextMenuRequested unless the name is being edited. A left double click starts renaming: "mouseInput" becomes
// "false", the edit is enabled, takes the pane's input role and selects its text. When the edit loses the role it
// commits: a changed name is emitted as nameCommitted, then the row goes back to normal ("mouseInput" "true", edit
// disabled). Every press gives the keyboard focus to the list that holds the row (the row's grandparent).
//
// Style sheets select on the properties "mouseInput" and "editingActive" (a marked row that is not the current
// one). UI thread only; the signals may be connected from any thread.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <functional>
#include <memory>
#include <string>

namespace OV::UIA {
struct MouseWheelEventData;
struct MouseEventData;
} // namespace OV::UIA

namespace OV::QWL {
class Button;
class TextEdit;
} // namespace OV::QWL

namespace OV {

class ListBar : public QWL::Bar {
public:
    // Whether a press at the point (row coordinates) may start a drag of the row.
    using DragTest = std::function<bool(const GP::Point&)>;

    ListBar();
    ~ListBar() override;

    void onPointer(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    // A plain left press is the row's click (emitted here, where the press is seen first) and then the drag test.
    bool askDragDelegate(UIA::MouseEventData* event) override;

    // The filler's drag set-up: the test and what a started drag does.
    void setRowDrag(DragTest test, std::function<void()> start);

    // Renaming in place, as a double click starts it.
    void startRename();
    bool isRenaming() const;

    QWL::Button& leftLabel() const { return *m_leftLabel; }
    QWL::TextEdit& rightEdit() const { return *m_rightEdit; }

    GP::Signal<void()> clicked;
    GP::Signal<void(const std::string&)> nameCommitted;
    GP::Signal<void(bool extend)> markClicked;
    GP::Signal<void()> contextMenuRequested;
    GP::Signal<void(UIA::MouseWheelEventData*)> wheelMoved;

private:
    void forwardRename(const std::string& text);
    void endRename();
    void focusList();

    std::shared_ptr<QWL::Button> m_leftLabel;
    std::shared_ptr<QWL::TextEdit> m_rightEdit;
    DragTest m_dragTest;
    // The plain left press that askDragDelegate already reported as a click.
    bool m_pressReported = false;
};

} // namespace OV
