#pragma once

// The base of every device picture: a bar that draws one device family's controller and holds one assignable widget
// per control. The picture keeps those widgets by device section, group and control name (widgetMap) and the page
// widgets of its page sets by section (pageWidgetMap); through them it relabels, marks, hides and shows the controls,
// answers the label rectangle the main window frames for a selected control, and collects the controls under a
// rectangle. It can lay one overlay (a modal panel such as a firmware notice) over its whole area, centred.
//
// The picture is owned by shared pointers only (the widget library's children are shared pointers); operations that
// need a shared pointer to the picture take it from the widget's own weak self reference. Everything here runs on the
// UI thread; the signals have their own mutexes and call their slots after releasing them.

#include "OV/Editor/Selection.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class AssignableWidgetBase;
class CustomBoxDragger;
class IAssignable;
class Model;

namespace QWL {
class BoxDragger;
}

// Marks the widget classes that create their children through the creation shortcuts; no operations.
class IWidgetCreator {
public:
    virtual ~IWidgetCreator() = default;
};

// What an overlay's content offers the picture: the signal it emits when one of its buttons dismisses it. The main
// window's modal overlays derive from it.
class IClosingOverlay {
public:
    virtual ~IClosingOverlay() = default;
    GP::Signal<void()> closed;
};

class IControllerWidget {
public:
    using WidgetGroup = std::map<std::string, std::shared_ptr<AssignableWidgetBase>>;
    // section -> group -> control name -> the control's widget.
    using WidgetMap = std::map<std::uint32_t, std::map<std::int32_t, WidgetGroup>>;
    // section -> page set -> the widget that shows the page set's page.
    using PageWidgetMap = std::map<std::uint32_t, std::map<std::uint32_t, std::shared_ptr<QWL::Widget>>>;

    // The group the creation operations file every widget under.
    static constexpr std::int32_t kCreatedGroup = 8;

    // Disconnects every slot of its signals and empties both maps.
    virtual ~IControllerWidget();

    // The main window calls it after the current template, its page or a template setting changed; nothing here.
    virtual void refresh() {}
    // The application calls it when the shown controller's device changed; nothing here.
    virtual void onDeviceChange(bool /*connected*/) {}
    // The model the picture was constructed with.
    virtual Model& getModel() = 0;

    void emitEditRequested() { editRequested(); }

    // The widget registered for the name in the current section, from the lowest group that has it; empty when none.
    // Creates no entries.
    std::shared_ptr<AssignableWidgetBase> findAssignableWidget(const std::string& controlName) const;
    // widgetMap[section][group], created empty when missing.
    WidgetGroup& getWidgetGroup(std::uint32_t section, std::int32_t group);
    // pageWidgetMap[section][pageSet], created empty when missing.
    std::shared_ptr<QWL::Widget>& getPageWidgetSlot(std::uint32_t pageSet, std::uint32_t section);
    // The section whose widgets the per-section operations work on.
    virtual std::uint32_t getShownSection() const = 0;

    // An assignable asks for its name to be edited.
    GP::Signal<void()> editRequested;
    // While a selection box is dragged: the controls a finished box would select.
    GP::Signal<void(const std::vector<std::string>&)> boxSelectionChanged;
    // A finished selection box selected nothing.
    GP::Signal<void()> boxSelectionEmpty;

    WidgetMap widgetMap;
    PageWidgetMap pageWidgetMap;
};

class ControllerWidget : public QWL::Bar, public IControllerWidget, public IWidgetCreator {
public:
    using AfterLayoutHook = std::function<void()>;

    ControllerWidget();
    // Cuts the overlay content's close connection and every slot of the finished and dragging signals of each
    // selection box still alive (the slots hold a plain pointer to the picture), releases the overlay and the hook,
    // then the interface's signals and maps go.
    ~ControllerWidget() override;

    // Lays out the bar, then asks each selection box to cover its parent again: a box places itself only when it is
    // laid out, and the bar does not lay out its free-positioned children when the picture's size changes.
    void layoutChildren() override;
    // Runs the after-layout hook when set, then centres the overlay.
    void afterLayout() override;
    std::uint32_t getShownSection() const override { return currentSection; }

    // The widget that holds the control's widget: the picture itself. Fails with std::bad_weak_ptr when the picture
    // is not owned by a shared pointer.
    virtual std::shared_ptr<QWL::Widget> getContainerFor(const std::string& controlName);
    // The control's label rectangle relative to its container's inner origin; (0, 0, 0, 0) for an unknown control or
    // a hidden container. A picture not yet laid out is laid out first.
    virtual QWL::Rect getControlLabelRect(const std::string& controlName);
    // How the main window shows a selected control: a frame around its label rectangle, a frame and a mark, or a
    // mark only.
    virtual bool framesSelection(const std::string& /*controlName*/) const { return true; }
    virtual bool framesMarkedSelection(const std::string& /*controlName*/) const { return false; }
    virtual void markSelected(const std::string& /*controlName*/) {}
    virtual void clearSelectedMarks() {}
    // Sets every label of the current section from its assignment.
    virtual void updateAllLabels();
    virtual void showAllLabels(bool /*all*/) {}
    virtual bool supportsShowAllLabels() const { return false; }
    virtual void setAfterLayoutHook(AfterLayoutHook hook) { afterLayoutHook = std::move(hook); }
    // Appends the names of the enabled assignables of the current section whose label rectangle overlaps the
    // rectangle (pane coordinates), skipping "ignoreWidget" ones and names already in the list.
    virtual void collectControlsInRect(const QWL::Rect& rect, std::vector<std::string>& names);
    // Lays the content over the whole picture; ignored while an overlay is shown or for empty content.
    virtual void showOverlay(std::shared_ptr<QWL::Widget> content);
    virtual void hideOverlay();
    virtual bool isOverlayShown() const;
    // Applies a selection box (pane coordinates): while dragging the model reduces the controls under it to one
    // kind and boxSelectionChanged reports them; a finished box selects them (one control on a picture that shows
    // all labels as a click with the first box's keys would select it).
    virtual void selectControlsInRect(const QWL::Rect& rect, bool dragging);
    // Creates one selection box ("BoxDragger", topmost child) over the picture, or over the given part of it: its
    // signals reach onBoxDragged, its hit filter is boxAcceptsPointer, and boxDraggers keeps a weak pointer to it.
    virtual void createBoxDraggers();
    virtual void createBoxDraggersFor(std::shared_ptr<QWL::Widget> parent);
    // The slot of a box's signals: the rectangle (box coordinates) moved to pane coordinates, at least 1 by 1 so
    // that a click without movement covers one pixel, is applied with selectControlsInRect.
    virtual void onBoxDragged(const std::weak_ptr<QWL::BoxDragger>& box, const QWL::Rect& rect, bool dragging);

    // The hit filter of a selection box: whether the box takes the pointer at the point (box coordinates). It does
    // not where a widget beneath it (among the box's lower siblings) takes the pointer itself: one marked
    // "mouseInput" or "ignoreWidget" "true", or a button menu. It does while it is pressed (a drag is under way), and
    // when it is gone or has no parent.
    static bool boxAcceptsPointer(ControllerWidget& picture, const std::weak_ptr<QWL::Widget>& box,
                                  const QWL::Point& point);

    // Creates an assignable button under the parent, filed under the owner's widgetMap[section][group][controlName]
    // (replacing what was there) and, as every created assignable, under group 8 of the current section unless a
    // widget is filed there already.
    static std::shared_ptr<IAssignable> addAssignableButton(ControllerWidget& owner, std::uint32_t section,
                                                            std::int32_t group, std::shared_ptr<QWL::Widget> parent,
                                                            const std::string& controlName, const std::string& text,
                                                            const std::string& childId, std::int32_t direction);
    // The area of a control as the pictures over a plate make it: addAssignableButton with an empty text, the id
    // "AssignableButton" and direction top to bottom, re-initialised right to left with the ASCII copy of the control
    // name as its style name, the "page" property given and "selected" "false".
    static std::shared_ptr<AssignableWidgetBase> addStyledAssignableButton(ControllerWidget& owner,
                                                                           std::uint32_t section, std::int32_t group,
                                                                           std::shared_ptr<QWL::Widget> parent,
                                                                           std::string_view controlName,
                                                                           const std::string& page);

    // Places the overlay over the whole picture and centres its content, halves truncated toward zero.
    void centerOverlay();
    // The label of a control: its assignment's display name, or the name made from its id; empty without one.
    std::string getAssignmentLabel(const std::string& controlName);

    std::uint32_t currentSection = 0;
    AfterLayoutHook afterLayoutHook;
    std::shared_ptr<QWL::Bar> overlay;
    // The selection boxes the picture created; they belong to their parents.
    std::vector<std::weak_ptr<CustomBoxDragger>> boxDraggers;

protected:
    // How a finished box over one control selects it on a picture that shows all labels, as a click with the
    // modifiers of the first selection box's last pointer event would (Ctrl toggles, else Shift extends): Replace
    // while the picture has no box or its first box is gone.
    virtual AssignmentSelectionMode firstBoxSelectionMode() const;

    // The assignables of every group of the current section, groups ascending, names ascending.
    template <class Visit> void forEachShownWidget(Visit visit) {
        for (auto& [group, widgets] : widgetMap[currentSection])
            for (auto& [name, widget] : widgets)
                visit(name, *widget);
    }

private:
    GP::Connection m_overlayClose;
};

// Whether the application shows every control's label; the editor's application answers through this interface.
class IShowAllLabelsSetting {
public:
    virtual ~IShowAllLabelsSetting() = default;
    virtual bool getShowAllLabels() const = 0;
};

// The registered application's show-all-labels setting; false when the application has no such setting.
bool isShowAllLabelsEnabled();

} // namespace OV
