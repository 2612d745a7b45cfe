#pragma once

// The content of the modal "Preferences" dialog: a column of tab buttons ("General", then one per controller of
// the registry, shown while its device is connected) beside a stack of two pages, the General page with the
// editor-wide switches (touch select, list wrapping, usage data tracking), stored at once, and the device page,
// which shows the preference panel of one device. A panel taller than 500 pixels scrolls under a scroll bar at the
// tab stack's right edge. "OK" only closes the dialog.
//
// Not every family gives a panel: the device stack holds the panels in registry order, and a map from registry
// index to page keeps each tab on its own controller's panel; a tab whose controller has no panel shows General.
//
// The main window makes one for each opening of the dialog and sets the closing flag once it closed; the device
// events refresh it while it is open (refreshControllerViews, refreshPreferencePanel, onAnyCapacitiveTouch).
// UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Button;
class Dialog;
class Scrollbar;
class Stack;
} // namespace OV::QWL

namespace OV::QHL2 {
struct TemplateProperty;
}

namespace OV {

class ControllerManager;
class Model;
class PreferencePanel;

class PreferenceWidget : public QWL::Bar, public IWidgetCreator {
public:
    // The help centre of the support site and its article on usage data tracking.
    static constexpr const char* kHelpCentreAddress = "https://support.orvanta.example/hc/";
    static constexpr const char* kUsageTrackingArticle = "/articles/usage-data-tracking";
    // A device panel taller than this scrolls; the scroll bar's height and step.
    static constexpr std::int32_t kMaximumPanelHeight = 500;
    static constexpr std::int32_t kScrollBarHeight = 482;
    static constexpr std::int32_t kScrollStep = 8;

    // Builds the page over the registry's controllers (the editor's controller manager unless a test gives its
    // own, which must outlive the page). "OK" ends the dialog.
    explicit PreferenceWidget(QWL::Dialog& dialog, ControllerManager* registry = nullptr);
    ~PreferenceWidget() override;

    std::shared_ptr<QWL::Bar> buildGeneralPage();
    std::shared_ptr<QWL::Bar> buildDevicePage();
    void buildDevicePanels(bool addPanels);

    // The tab buttons' press: 0 General, n the device page of controller n - 1.
    void selectDeviceButton(std::size_t n);
    // Shows the device stack's page `index` (the name is not used).
    void showDevicePanel(const std::string& name, std::int32_t index);
    // The controller of that name: selected (or its selection restored) and its page shown.
    void selectDevicePage(const std::string& name, bool select);
    // After device connections and focus changes: the tab buttons follow the connected devices.
    void refreshControllerViews();
    void refreshPreferencePanel(Model& model, const QHL2::TemplateProperty& property);
    void onAnyCapacitiveTouch(bool touched);

    // A family's unit change: on the open page (none: nothing), the model's page is shown or the views refreshed.
    static void showModelName(Model& model);
    static void refreshListSelection();

    void onLiveChanged(bool live) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    void afterLayout() override;

    // The scroll bar's position moved the device stack's content.
    void onScroll(std::int32_t position);
    void updateScrollBar();
    // 0 unless the panel is active and visible; else its spacing plus its lowest child's bottom edge (at least
    // the spacing).
    static std::int32_t panelContentHeight(const PreferencePanel& panel);

    // Where "Read more..." leads: the support site's article on usage data tracking in the support language.
    static std::string usageTrackingArticleAddress();

    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

    const std::vector<std::shared_ptr<QWL::Button>>& tabButtons() const { return m_tabButtons; }
    QWL::Stack* tabStack() const { return m_tabStack.get(); }
    QWL::Stack* deviceStack() const { return m_deviceStack.get(); }
    QWL::Scrollbar* scrollBar() const { return m_scrollBar.get(); }
    // The device stack's panels, in page order.
    std::vector<PreferencePanel*> devicePanels() const;
    // The device stack's page of the registry's controller, or -1 when its family gave no panel.
    std::int32_t pageOfController(std::size_t index) const;

private:
    void showFirstPage();
    // At the tab stack's right edge, level with the device stack, 482 high.
    void placeScrollBar();
    void selectOnlyButton(std::size_t n);
    PreferencePanel* currentPanel() const;
    void refreshPanel(PreferencePanel& panel, bool withTitle);

    std::vector<std::shared_ptr<QWL::Button>> m_tabButtons;
    std::shared_ptr<QWL::Stack> m_tabStack;
    std::shared_ptr<QWL::Stack> m_deviceStack;
    std::shared_ptr<QWL::Scrollbar> m_scrollBar;
    bool m_closing = false;
    QWL::Dialog& m_dialog;
    ControllerManager* m_registry;
    // Registry index -> device stack page, -1 without one.
    std::vector<std::int32_t> m_pageOfController;
};

} // namespace OV
