#pragma once

// The device picture of one Brakka Rove unit: one main panel (920 by 770, "MainPanel") that holds every assignable
// control as a flat list of leaves, only the transport row's six buttons sitting in the transport panel. The 8 by 8
// matrix with its scene buttons above and its group buttons below, the mode and edit buttons, the direction pad,
// the I/O and level section, the eight touch strips, the browse encoder, the footswitch and the transport row; and
// one page menu per page set (matrix, I/O and level, touch strips). Each leaf (id "AssignableButton") carries its
// control name as its class and "page" "<Page>"; the family's sheet (BrakkaRove.txt) places and draws it. A leaf
// shows only while its control is selected ("selected" "true"), or always while the editor shows all labels.
//
// While a page set is on, the buttons it takes over give way: the scene buttons for the matrix pages, the input,
// master, group and cue buttons for the I/O and level pages, the group buttons for the touch-strip pages.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace OV {

class BrakkaRoveWidget : public FlatLeafPicture<IGuiTransportSupport<ControllerWidget>>, public IGuiPageSupport {
public:
    // The transport panel's "forController": the family's code in the sheets.
    static constexpr const char* kControllerCode = "BR";
    static constexpr std::uint32_t kPageSetCount = 3;
    // The registry groups of the controls: the pads, the browse encoder, the touch strips, everything else.
    static constexpr std::int32_t kPadGroup = 0;
    static constexpr std::int32_t kEncoderGroup = 1;
    static constexpr std::int32_t kTouchStripGroup = 2;
    static constexpr std::int32_t kOtherGroup = IControllerWidget::kCreatedGroup;

    // The picture over the unit's model, built and with its selection box.
    static std::shared_ptr<BrakkaRoveWidget> create(Model& model);

    explicit BrakkaRoveWidget(Model& model);
    ~BrakkaRoveWidget() override;

    Model& getModel() override { return *m_model; }

    // A selected control is framed and its leaf marked "selected".
    bool framesSelection(const std::string&) const override { return false; }
    bool framesMarkedSelection(const std::string&) const override { return true; }
    // An enabled leaf shows when all labels are shown or its control is selected; a disabled leaf never shows
    // (FlatLeafPicture).

    // ---- page support ----
    // Page set 0: the pads' labels; the other page sets' tables are empty.
    void updateLabels(std::int32_t group) override;
    // The page set's menu shows the page name, "<unnamed>" for an empty one.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    // While page set 0, 1 or 2 is on, the buttons it takes over are disabled and hidden; while it is off they are
    // enabled, show with all labels and leave the selection. The page set's menu shows while it is on.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    // The menu of page set 0, 1 or 2; none for another.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    // The picture keeps its own menus: a widget handed in is only let go.
    void setPageWidget(std::shared_ptr<QWL::Widget>, std::uint32_t, std::uint32_t, bool) override {}

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

    // Control name -> leaf of each page set: the 64 pads for the matrix pages; the other two stay empty.
    std::array<std::map<std::string, std::shared_ptr<IAssignable>>, kPageSetCount> pageSetWidgets;
    std::array<std::shared_ptr<QWL::ButtonMenu>, kPageSetCount> pageMenus;
    std::shared_ptr<QWL::Bar> mainPanel;

protected:
    // Whether the editor shows all labels ("ShowAllLabels"); tests answer for the application.
    virtual bool showAllLabelsSetting() const { return isShowAllLabelsEnabled(); }

private:
    void buildMatrix();
    void buildButtons();
    void buildTransportPanel();
    void buildMenus();
    // One leaf under the parent in the registry group, entered in the control map.
    std::shared_ptr<AssignableWidgetBase> addLeaf(const std::shared_ptr<QWL::Widget>& parent, std::int32_t group,
                                                  std::string_view controlName);

    Model* m_model;
};

} // namespace OV
