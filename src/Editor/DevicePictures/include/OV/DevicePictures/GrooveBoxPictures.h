#pragma once

// What the groove-box pictures share over the picture base.
//
// IGuiTransportSupport: remembers which assignable widgets of the picture are transport controls, and the panel
// that holds them. While the current template lets the transport buttons drive the host ('MpTm' not 0, on a
// hardware service of 1.5.0 or later), refresh marks those widgets "asTransport" and the panel "isTransport" "true",
// which the family's sheet shows; the selection frame of a transport control goes into the transport panel, and its
// label rectangle is told relative to that panel.
//
// GrooveBoxTree: the builders of the pictures' trees (bars, labels, plain buttons, stacks, menu buttons), each adding
// the widget under its id to the parent and answering it, and the options of their assignable controls.
//
// FlatLeaves: the leaves of the flat pictures (Brakka MK3 and Plus, Studio), which lie straight in one main panel:
// made, marked, shown and taken over by a page set in one way.
//
// GrooveBoxPageSupport: the page widgets of the two page sets of the Brakka Controller pictures. Page set 0 holds
// the knob pages (the buttons above and the knobs below the screens, with the page menu), page set 1 the pad pages
// (the pads, the group menu, and the group buttons, which select pad pages while the pad pages are on).
//
// UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/SectionPictures.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class IAssignable;

struct AssignableOptions;

namespace QWL {
class Button;
class ButtonMenu;
class Label;
class Stack;
} // namespace QWL

namespace GrooveBoxTree {

// How a bar takes its extent from its children: not at all, across its direction only, or both ways.
enum class Sizing { Fixed, Breadth, Size };

std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* id, std::int32_t direction, const char* style,
                                 Sizing sizing);
std::shared_ptr<QWL::Label> addLabel(QWL::Widget& parent, const char* id, const std::string& text);
std::shared_ptr<QWL::Button> addPlainButton(QWL::Widget& parent, const std::string& id, const std::string& text,
                                            const char* style = nullptr);
std::shared_ptr<QWL::Stack> addStack(QWL::Widget& parent, const char* id);
std::shared_ptr<QWL::ButtonMenu> addMenu(QWL::Widget& parent, const char* id, const std::string& text,
                                         const char* style);
// Every assignable of a groove-box picture: laid out in the direction, sized from its face and label, filed under
// the picture's current section, bound to the model.
AssignableOptions assignableOptions(std::int32_t direction);

// What a step button's click does: with Shift (the first word of the click's signal data) the previous or next
// template, else the previous or next page of page set 0 (the knob pages).
void stepKnobPageOrTemplate(Model& model, const void* clickData, bool forward);

} // namespace GrooveBoxTree

namespace FlatLeaves {

// Control name -> leaf, every leaf of a flat picture.
using Table = std::map<std::string, std::shared_ptr<QWL::Widget>>;

// One leaf under the parent: an assignable button (id "AssignableButton", laid out top to bottom, bound to the
// owner's model) re-initialised right to left with the ASCII copy of the class as its style name, its page as the
// "page" property and "selected" "false"; entered in the table under its control name.
std::shared_ptr<IAssignable> add(ControllerWidget& owner, Table& leaves, QWL::Widget& parent,
                                 const std::string& controlName, std::string_view styleClass, const char* page);
// "selected" "true" on the control's leaf; nothing for a name without one.
void markSelected(const Table& leaves, const std::string& controlName);
// "selected" "false" on every leaf.
void clearMarks(const Table& leaves);
// An enabled leaf shows when all labels are shown or its control is selected; a disabled leaf never shows.
void showLabels(const Table& leaves, bool all);
// A control that a page set takes over while it is on: shown as given, enabled only while the page set is off, and
// taken out of the model's selection once it is off.
void showTakenOver(const Table& leaves, Model& model, std::string_view controlName, bool shown, bool pageSetOn);
// After a layout pass: whether the picture looks at its unit's state again. It does in a pane, except on the first
// pass there of a picture built for a connected unit, which only clears skipFirst.
bool checksConnectionAfterLayout(const ControllerWidget& picture, bool& skipFirst);

} // namespace FlatLeaves

// A flat picture: its leaf table, the selection marks on the leaves and the labels shown by them.
template <class Base> class FlatLeafPicture : public Base {
public:
    void markSelected(const std::string& controlName) override { FlatLeaves::markSelected(controlMap, controlName); }
    void clearSelectedMarks() override { FlatLeaves::clearMarks(controlMap); }
    void showAllLabels(bool all) override { FlatLeaves::showLabels(controlMap, all); }
    bool supportsShowAllLabels() const override { return true; }

    // Control name -> leaf, every leaf of the tree.
    FlatLeaves::Table controlMap;
};

template <class Base> class IGuiTransportSupport : public Base {
public:
    // The first hardware service whose templates carry the host-transport switch: 1.5.0.
    static constexpr std::uint32_t kFirstTransportServiceVersion = 0x10500;

    ~IGuiTransportSupport() override;

    // Marks the widget as a transport control, "asTransport" set after the flag; in the order added.
    void addTransportWidget(const std::weak_ptr<QWL::Widget>& widget, bool asTransport);
    // Whether a living transport widget carries exactly this control name.
    bool isTransportControl(const std::string& controlName) const;
    // The transport panel for a transport control, the picture itself for any other name.
    std::shared_ptr<QWL::Widget> getContainerFor(const std::string& controlName) override;
    // Re-applies the host-transport look of the current template; nothing on a service older than 1.5.0 or none.
    void refresh() override;

    // The widgets stay the tree's; the list does not keep them alive.
    std::vector<std::weak_ptr<QWL::Widget>> transportWidgets;
    std::shared_ptr<QWL::Bar> transportPanel;

protected:
    // The hardware service's version (major x 65536 + minor x 256 + micro) from the controller manager; 0 when none
    // answered.
    virtual std::uint32_t hardwareServiceVersion() const;
};

extern template class IGuiTransportSupport<ControllerWidget>;

class GrooveBoxPageSupport : public IGuiPageSupport {
public:
    static constexpr std::uint32_t kGroupCount = 8;

    GrooveBoxPageSupport(ControllerWidget& picture, Model& model) : model(&model), m_picture(picture) {}

    // Group 0: the labels of the knob page's widgets; group 1: the pads' labels, then the group selection buttons of
    // the pad pages that exist are enabled, the one of the selected page alone selected, the others unselected and
    // disabled. Nothing for another group.
    void updateLabels(std::int32_t group) override;
    // The name on the page set's menu, "<unnamed>" for an empty one.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    // The page menu for page set 0, the group menu for any other.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override;

    // Control name -> widget, of the controls whose assignments change with the pages of page set 0 and 1.
    std::map<std::string, std::shared_ptr<IAssignable>> pageSet0Widgets;
    std::map<std::string, std::shared_ptr<IAssignable>> pageSet1Widgets;
    // Child 0 the assignable group buttons, child 1 the group selection buttons.
    std::shared_ptr<QWL::Stack> groupButtonStack;
    std::shared_ptr<QWL::Bar> groupSelectionBar;
    std::shared_ptr<QWL::Bar> assignableGroupBar;
    // Child 0 an empty header, child 1 the group menu.
    std::shared_ptr<QWL::Stack> groupMenuStack;
    // Select the pad pages A to H.
    std::array<std::shared_ptr<QWL::Button>, kGroupCount> groupSelectionButtons;
    // Frames the pad area; "selected" while the pad pages are on.
    std::shared_ptr<QWL::Bar> groupPanel;
    std::shared_ptr<QWL::ButtonMenu> pageMenu;
    std::shared_ptr<QWL::ButtonMenu> groupMenu;
    Model* model;

protected:
    void releasePageWidgets();
    // Shows the pad-page state on the group stacks (child 1 while on, child 0 while off) and on the pad frame
    // ("selected" while on).
    void showPadPageState(bool padPagesOn);
    // Makes one control of a row under the row: its control name, caption and child id.
    using LeafMaker = std::function<std::shared_ptr<IAssignable>(
        QWL::Widget& row, const std::string& control, const std::string& caption, const std::string& childId)>;
    // The two rows of four group buttons on each page of the group stack (assignableGroupBar, groupSelectionBar):
    // the assignable ones ("A" to "H" captions) made by makeLeaf under their control names, the plain ones by
    // makeButton with their letters, each of those selecting its pad page (A = 0) and taking mouse input.
    void buildGroupButtonRows(
        const char* upperRowId, const char* lowerRowId, const std::array<std::string_view, kGroupCount>& controls,
        const LeafMaker& makeLeaf,
        const std::function<std::shared_ptr<QWL::Button>(QWL::Widget& row, const std::string& letter)>& makeButton);
    // The sixteen pads in four rows ("Group1stBar" to "Group4thBar", style "Panel") under the parent, the top row
    // (pads 13 to 16) first as on the device, each made by makeLeaf ("Pad<n>", caption "<n>", child "Buton1" to
    // "Buton4") and entered in the page-set-1 map.
    void buildPadRows(QWL::Widget& parent, const LeafMaker& makeLeaf);
    // What the pictures do when a page set is switched: for the pad pages, their state, and once they are on, the
    // group buttons leave the model's selection one by one; for every page set, its menu shows or hides.
    void showPageSetState(std::uint32_t pageSet, bool visible, std::span<const std::string_view> groupButtons);

private:
    void updateTableLabels(const std::map<std::string, std::shared_ptr<IAssignable>>& table);

    ControllerWidget& m_picture;
};

} // namespace OV
