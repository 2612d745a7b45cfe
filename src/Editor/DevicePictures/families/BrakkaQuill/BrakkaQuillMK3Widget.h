#pragma once

// The device picture of the Brakka Quill MK3: one free-positioned main panel ("MainPanel") that holds every
// assignable control as a flat list of areas (id "AssignableButton"), each classed by its control name and carrying
// its page ("Group" for the pads, "<Page>" for the rest) as a property; the family's sheet (BrakkaQuillMK3.txt, under
// the panel id "BrakkaQuillMK3Panel") places and draws each area over the unit's plate. The transport buttons sit in
// two rows of their own panel, the group menu above the pads. The encoder's push and touch, the strip's touch and
// the pads' pressures have no area: they are the further actions of their key controls.
//
// Selection shows as the areas' "selected" property, never as a frame: an area is painted only while its control is
// selected, or always while the editor shows all labels. While the pad pages are on, the group button selects pad
// pages on the unit: it is disabled, hidden and leaves the selection, and the group menu shows.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace OV {

class BrakkaQuillMK3Widget : public IGuiTransportSupport<ControllerWidget>, public GrooveBoxPageSupport {
public:
    // The transport panel's "forController": the family's code in the sheet.
    static constexpr const char* kControllerCode = "BQMK3";
    // The pages an area lies on.
    static constexpr const char* kGroupPage = "Group";
    static constexpr const char* kNoPage = "<Page>";

    // The picture over the unit's model, built and with its selection box.
    static std::shared_ptr<BrakkaQuillMK3Widget> create(Model& model);

    explicit BrakkaQuillMK3Widget(Model& model);
    ~BrakkaQuillMK3Widget() override;

    Model& getModel() override { return *model; }

    bool framesSelection(const std::string&) const override { return false; }
    bool framesMarkedSelection(const std::string&) const override { return false; }
    // "selected" "true" on the control's area; nothing for a name without one.
    void markSelected(const std::string& controlName) override;
    // "selected" "false" on every area.
    void clearSelectedMarks() override;
    // Paints an enabled area when all labels are shown or its control is selected; never a disabled one.
    void showAllLabels(bool all) override;
    bool supportsShowAllLabels() const override { return true; }

    // After every layout pass of a picture in a window: the unit's state is looked at again, except for the first
    // pass of a picture built for a connected unit; then the base (hook, overlay).
    void afterLayout() override;
    // Takes an overlay away while the unit is not connected; nothing else.
    void onDeviceChange(bool connected) override;

    // Page set 1: the pads' labels; the MK3 marks no pad as the current page. Nothing for another page set.
    void updateLabels(std::int32_t pageSet) override;
    // Page set 1: the group menu; none for any other.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    // Page set 1: the group button is painted only while all labels are shown and the pad pages are off; while they
    // are on it is disabled, its face and label hidden, and it leaves the selection; its "mouseInput" and the main
    // panel's "hasMenu" follow. Every page set with a menu: it shows while on and hides while off.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    void setPageWidget(std::shared_ptr<QWL::Widget>, std::uint32_t, std::uint32_t, bool) override {}

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

    // Control name -> area, every area of the tree.
    FlatLeaves::Table controlMap;
    std::shared_ptr<QWL::Bar> mainPanel;
    std::shared_ptr<AssignableWidgetBase> groupButton;
    // The unit was connected when the picture was built: the first layout pass leaves the overlay alone.
    bool skipConnectionCheck = false;

protected:
    // Whether the editor shows all labels ("ShowAllLabels"); tests answer for the application.
    virtual bool showAllLabelsSetting() const { return isShowAllLabelsEnabled(); }

private:
    void buildTopControls();
    void buildTransportPanel();
    void buildPadSection();
    // One area under the parent: its control name as class, its page as property, entered in the tables.
    void addControl(QWL::Widget& parent, std::string_view controlName, const char* page);
};

} // namespace OV
