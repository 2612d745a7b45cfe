#pragma once

// The device picture of the Brakka Studio: one free-positioned main panel ("MainPanel") that holds every assignable
// control as a flat list of leaves; only the seven transport buttons sit in the two rows of the transport panel.
// Each leaf (id "AssignableButton") carries its control name as its class and its page ("Knob", "Group", "Master",
// "Jogwheel" or "<Page>") as a property; the family's sheet (BrakkaStudio.txt) places and draws each leaf by its
// class. A pad's leaf is named after its hit ("Pad13_TRIGGER") and classed after the pad ("Pad13"). A leaf shows
// only while its control is selected ("selected" "true"), or always while the editor shows all labels.
//
// Four page sets, each with its menu: the knob pages (the buttons above and the knobs below the screens), the pad
// pages (the pads; while they are on, eight navigation labels over the group buttons select pad pages A to H), the
// I/O and level pages (the level encoder; the input and master buttons give way while they are on) and the jog-wheel
// pages (the wheel and its ring; the two arrow buttons give way).
//
// Over a connected unit whose firmware is older than 22 the picture lays the "Touch-Sensitive Knobs" notice, once
// per connection, unless the user asked not to see it again. The unit's firmware is asked once per connection.
//
// UI thread only; made through create, which hands out the picture by shared pointer.

#include "OV/DevicePictures/GrooveBoxPictures.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class BrakkaStudioWidget : public FlatLeafPicture<IGuiTransportSupport<ControllerWidget>>, public GrooveBoxPageSupport {
public:
    // The transport panel's "forController": the family's code in the sheets.
    static constexpr const char* kControllerCode = "BST";
    // The pages a leaf lies on.
    static constexpr const char* kKnobPage = "Knob";
    static constexpr const char* kGroupPage = "Group";
    static constexpr const char* kMasterPage = "Master";
    static constexpr const char* kJogwheelPage = "Jogwheel";
    static constexpr const char* kNoPage = "<Page>";
    // Firmware older than this lacks the knobs' touch sensitivity and brings the notice.
    static constexpr std::uint32_t kNoticeFirmware = 22;
    // The per-user setting that, when not 0, suppresses the notice.
    static constexpr const char* kNoticeSetting = "BrakkaStudioNotifyFWUpdate";
    // The per-user setting that holds the updater page "Download" opens, and its default. Only an https address
    // whose path is kUpdaterPath is opened.
    static constexpr const char* kUpdaterLocationSetting = "BrakkaStudioUpdaterLocation";
    static constexpr const char* kDefaultUpdaterLocation = "https://downloads.orvanta.example/bst-device-updater-win";
    static constexpr std::string_view kUpdaterPath = "/bst-device-updater-win";

    // The picture over the unit's model, built and with its selection box.
    static std::shared_ptr<BrakkaStudioWidget> create(Model& model);

    explicit BrakkaStudioWidget(Model& model);
    ~BrakkaStudioWidget() override;

    Model& getModel() override { return *model; }

    // A selected control is framed and its leaf marked "selected".
    bool framesSelection(const std::string&) const override { return false; }
    bool framesMarkedSelection(const std::string&) const override { return true; }
    // An enabled leaf shows when all labels are shown or its control is selected; a disabled leaf never shows
    // (FlatLeafPicture).

    // After every layout pass of a picture in a window: the first pass of a picture built for a connected unit
    // shows the notice, every other pass looks at the device state; then the base (hook, overlay centred).
    void afterLayout() override;
    // A connected unit may bring the notice; a unit that left takes any overlay with it and lets its next
    // connection show the notice (and answer its firmware) again.
    void onDeviceChange(bool connected) override;
    // The "Touch-Sensitive Knobs" notice over the picture: not while an overlay is shown, not twice in one
    // connection, not when the user asked not to see it again, and only for a unit that reported firmware below 22.
    void showTouchSensitivityNotice();

    // ---- page support ----
    // Relabels the leaves of page set 0 to 3; nothing for another.
    void updateLabels(std::int32_t group) override;
    // Page set 1, 2 or 3: its menu; any other: the knob menu.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    // While page set 1, 2 or 3 is on, the buttons it takes over (the group buttons, the input and master buttons,
    // the two arrow buttons) are disabled and hidden; while it is off they are enabled, show with all labels and
    // leave the selection. The pad pages' navigation labels show and take clicks only while the pad pages are on.
    // The page set's menu shows while it is on.
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;

    // Builds the tree; once, while the picture is held by a shared pointer.
    void build();

    // The address "Download" opens, from the setting; empty (and logged) when the setting holds anything but an
    // https address of the updater page.
    static std::string updaterLocation();

    // Control name -> leaf of the I/O and level pages and of the jog-wheel pages.
    std::map<std::string, std::shared_ptr<IAssignable>> pageSet2Widgets;
    std::map<std::string, std::shared_ptr<IAssignable>> pageSet3Widgets;
    std::shared_ptr<QWL::ButtonMenu> masterMenu;
    std::shared_ptr<QWL::ButtonMenu> jogwheelMenu;
    std::shared_ptr<QWL::Bar> mainPanel;
    // The navigation labels of groups A to H.
    std::vector<std::shared_ptr<QWL::Button>> groupNavigation;
    // The notice was shown during this connection.
    bool noticeShown = false;
    // The unit was connected when the picture was built: the first layout in a window shows the notice.
    bool noticePending = false;

protected:
    // Whether the editor shows all labels ("ShowAllLabels"); tests answer for the application.
    virtual bool showAllLabelsSetting() const { return isShowAllLabelsEnabled(); }

private:
    void buildUpperArea();
    void buildPerformanceArea();
    void buildTransportPanel();
    void buildEditArea();
    void buildPageSets();
    // One leaf under the parent, entered in the control map (FlatLeaves::add).
    std::shared_ptr<IAssignable> addLeaf(QWL::Widget& parent, const std::string& controlName,
                                         std::string_view styleClass, const char* page);
    // The unit's firmware version, asked once per connection; none when the unit did not answer.
    std::optional<std::uint32_t> connectionFirmware();

    // Whether connectionFirmware asked during this connection, and its answer.
    bool m_firmwareAsked = false;
    std::optional<std::uint32_t> m_firmware;
};

} // namespace OV
