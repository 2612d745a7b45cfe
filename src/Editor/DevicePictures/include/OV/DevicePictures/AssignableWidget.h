#pragma once

// The widget of one control on a device picture: a small bar bound by its control name to the assignment of that
// control, showing the control (a button or a plain label) and, in its "Label" child, the assignment's name. A
// press selects the control (Ctrl toggles, else Shift extends, else it replaces the selection), a double click asks
// for the assignment's name to be edited, and a finished label edit renames the assignment.
//
// The label child switches between a view and a text edit: a press on the view selects like a press on the control,
// a double click on it or Enter on the focused widget opens the edit, and an edit that ends with a changed text
// (Enter, Tab, a click elsewhere; Escape restores the text) emits labelEdited, which renames the assignment. The
// label is a stack, which sizes its shown child from itself; this widget therefore sizes the label from its view's
// text, so the edit opens over the view's rectangle.
//
// UI thread only. The bindings made at creation hold the model and the owner picture by plain pointer: the picture
// and its model outlive the widgets they own.

#include "OV/Editor/Selection.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/SelectableTextEdit.h"

#include "OV/DevicePictures/ControllerWidget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

class IAssignable {
public:
    virtual ~IAssignable() = default;
    // Shows the text as the control's label.
    virtual void setLabelText(const std::string& text) = 0;
    // The widget itself.
    virtual std::shared_ptr<QWL::Widget> getWidget() = 0;
};

// The creation flags of an assignable.
struct AssignableOptions {
    std::int32_t direction = QWL::kDirectionTopToBottom;
    bool sizeFromChildren = false;
    bool breadthFromChildren = false;
    bool lengthFromChildren = false;
    // File the widget under group 8 of the owner's current section (the first widget filed for a name stays).
    bool registerWidget = true;
    // Neither filed, labelled nor bound.
    bool unbound = false;
};

class AssignableWidgetBase : public QWL::Bar, public IAssignable, public IWidgetCreator {
public:
    // The empty control name, the label (child "Label", empty text), "mouseInput" set to "true" on the widget, the
    // label, its view and its edit, and the keyboard focus allowed.
    AssignableWidgetBase();
    ~AssignableWidgetBase() override;

    // Creates a plain assignable (no control of its own) under the parent, bound to the owner's model.
    static std::shared_ptr<IAssignable> create(ControllerWidget& owner, const std::shared_ptr<QWL::Widget>& parent,
                                               const std::string& controlName, const std::string& childId,
                                               const AssignableOptions& options);

    // Sets the label's view and edit, without notification.
    void setLabelText(const std::string& text) override;
    // Enter (pressed, not repeated or released) opens the label for editing; other keys go to the bar.
    bool onKey(unsigned code, void* data) override;
    // The label takes its view's text size before the bar places its children.
    void layoutChildren() override;
    // Picks up a view re-sized by its style during the pass.
    void afterLayout() override;
    std::shared_ptr<QWL::Widget> getWidget() override { return shared_from_this(); }

    // The label's rectangle in absolute pane coordinates.
    virtual QWL::Rect getLabelRect() const;
    // The label: its view and its edit.
    std::shared_ptr<QWL::SelectableTextEdit> getLabelEditor() const { return m_label; }
    const std::string& getControlName() const { return controlName; }

    // The selection mode of a press with these modifier bits: Ctrl wins over Shift.
    static AssignmentSelectionMode selectionModeOf(std::uint32_t modifiers);
    void emitSelected(const std::string& name, AssignmentSelectionMode mode) { selected(name, mode); }

    // The user clicked the widget (control name, selection mode).
    GP::Signal<void(const std::string&, AssignmentSelectionMode)> selected;
    // The user double-clicked the widget.
    GP::Signal<void()> activated;
    // The user accepted an edit of the label (the new text).
    GP::Signal<void(const std::string&)> labelEdited;

    std::string controlName;

protected:
    // The creation steps after construction up to the text: bar, size flags, parent and name.
    void setUp(QWL::Widget& parent, const std::string& controlName, const std::string& childId,
               const AssignableOptions& options);

private:
    // Fits the view to its text and the label around the view and its margins.
    void fitLabelToView();
    // The label around the view as it is, and its margins.
    void sizeLabelAroundView();

    std::shared_ptr<QWL::SelectableTextEdit> m_label;
};

// An assignable that draws its control with an inner widget of type T (QWL::Button, QWL::Dragger or QWL::Label), child
// "Button"; the inner control is disabled so that the pointer reaches the assignable itself.
template <class T> class AssignableWidget : public AssignableWidgetBase {
public:
    AssignableWidget();
    ~AssignableWidget() override;

    // Creates the assignable under the parent with the text, upper-cased, on its control.
    static std::shared_ptr<IAssignable> create(ControllerWidget& owner, QWL::Widget& parent,
                                               const std::string& controlName, const std::string& text,
                                               const std::string& childId, const AssignableOptions& options);

    // Left press: selected (name, mode from the modifiers); left double click: activated; nothing else.
    void onPointer(unsigned code, void* data) override;

    std::shared_ptr<T> inner;
};

extern template class AssignableWidget<QWL::Button>;
extern template class AssignableWidget<QWL::Dragger>;
extern template class AssignableWidget<QWL::Label>;

using AssignableButton = AssignableWidget<QWL::Button>;
using AssignableDragger = AssignableWidget<QWL::Dragger>;
using AssignableLabel = AssignableWidget<QWL::Label>;

} // namespace OV
