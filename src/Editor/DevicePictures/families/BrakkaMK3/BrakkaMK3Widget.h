#pragma once

// The device picture of the Brakka Controller MK3 and the Brakka Plus: one free-positioned main panel ("MainPanel")
// that holds every assignable control as a flat list of leaves. Each leaf (id "AssignableButton") carries its
// control name as its class and its page ("Knob", "Group" or "<Page>") as a property; the variant's sheet
// (BrakkaMK3.txt, BrakkaPlus.txt) places and draws each leaf by its class. A leaf shows only while its control is
// selected ("selected" "true"), or always while the editor shows all labels. Eight group selectors, hidden, lie over
// the group buttons: while the pad pages are on they take the clicks and select pad pages A to H.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class BrakkaMK3Widget : public FlatLeafPicture<IGuiTransportSupport<ControllerWidget>>, public GrooveBoxPageSupport {
public:
    // The transport panel's "forController": the family's code in the sheets.
    static constexpr const char* kControllerCode = "BCMK3";
    // The pages a leaf lies on.
    static constexpr const char* kKnobPage = "Knob";
    static constexpr const char* kGroupPage = "Group";
    static constexpr const char* kNoPage = "<Page>";

    // The picture over the unit's model, built and with its selection box.
    static std::shared_ptr<BrakkaMK3Widget> create(Model& model);

    explicit BrakkaMK3Widget(Model& model);
    ~BrakkaMK3Widget() override;

    Model& getModel() override { return *model; }

    // The selection shows as the leaves' "selected", not as a frame.
    bool framesSelection(const std::string&) const override { return false; }
    bool framesMarkedSelection(const std::string&) const override { return false; }
    // An enabled leaf shows when all labels are shown or its control is selected; a disabled leaf never shows
    // (FlatLeafPicture).

    // After every layout pass of a picture in a window: the device state is looked at again, except for the first
    // pass of a picture built for a connected unit; then the base (hook, overlay).
    void afterLayout() override;
    // Takes an overlay away while the unit is not connected; nothing else (the family shows no firmware notice).
    void onDeviceChange(bool connected) override;

    // Page set 1: the group menu; any other: the knob menu.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    // While a page set is on, its navigation controls ("Left" and "Right" for the knob pages, "GroupA" to "GroupH"
    // for the pad pages) are disabled, hidden and leave the selection, the group selectors are enabled (not
    // painted), and its menu shows. While it is off they are enabled and show with all labels, the selectors are
    // disabled, and the menu hides.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

    std::shared_ptr<QWL::Bar> mainPanel;
    // The selectors of the pad pages A to H.
    std::vector<std::weak_ptr<QWL::Button>> groupSelectors;
    // The unit was connected when the picture was built.
    bool connectedAtStart = false;

protected:
    // Whether the editor shows all labels ("ShowAllLabels"); tests answer for the application.
    virtual bool showAllLabelsSetting() const { return isShowAllLabelsEnabled(); }

private:
    void buildControlLists();
    void buildKnobPage();
    void buildTransportPanel();
    void buildPadSection();
    // One leaf under the parent: its control name as class, its page as property, entered in the tables.
    void addControlLeaf(QWL::Widget& parent, std::string_view controlName, const char* page);
};

} // namespace OV
