#include "BrakkaQuillMK3Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"

#include <string>

namespace OV {

namespace {

namespace Q3 = ControlNames::BrakkaQuillMK3;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kRowDirection = QWL::kDirectionLeftToRight;
constexpr std::int32_t kPanelDirection = QWL::kDirectionTopToBottom;
constexpr std::uint32_t kGroupPageSet = 1;

const char* propertyText(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::shared_ptr<BrakkaQuillMK3Widget> BrakkaQuillMK3Widget::create(Model& model) {
    auto picture = std::make_shared<BrakkaQuillMK3Widget>(model);
    picture->build();
    return picture;
}

BrakkaQuillMK3Widget::BrakkaQuillMK3Widget(Model& model)
    : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model), skipConnectionCheck(model.isConnected()) {
    initBar(kPanelDirection, "Group");
}

BrakkaQuillMK3Widget::~BrakkaQuillMK3Widget() {
    groupButton.reset();
    mainPanel.reset();
    releasePageWidgets();
    controlMap.clear();
}

void BrakkaQuillMK3Widget::build() {
    mainPanel = addBar(*this, "MainPanel", kPanelDirection, "SubPanel", Sizing::Fixed);
    mainPanel->setFreePosition(true);
    buildTopControls();
    buildTransportPanel();
    buildPadSection();
    createBoxDraggers();
}

void BrakkaQuillMK3Widget::addControl(QWL::Widget& parent, std::string_view controlName, const char* page) {
    const std::shared_ptr<QWL::Widget> shared = parent.shared_from_this();
    const std::shared_ptr<AssignableWidgetBase> area =
        addStyledAssignableButton(*this, currentSection, IControllerWidget::kCreatedGroup, shared, controlName, page);
    const std::string name(controlName);
    controlMap[name] = area;
    if (std::string_view(page) == kGroupPage)
        pageSet1Widgets[name] = area;
    if (controlName == Q3::Group)
        groupButton = area;
}

void BrakkaQuillMK3Widget::buildTopControls() {
    for (std::string_view name :
         {Q3::Brakka, Q3::Star, Q3::Browser, Q3::Navigation, Q3::Volume, Q3::Plugin, Q3::Swing, Q3::Sampling, Q3::Tempo,
          Q3::Pitch, Q3::Mod, Q3::Perform, Q3::Notes, Q3::Touchstrip, Q3::Group, Q3::Auto, Q3::Lock, Q3::NoteRep})
        addControl(*mainPanel, name, kNoPage);
}

void BrakkaQuillMK3Widget::buildTransportPanel() {
    if (transportPanel == nullptr)
        transportPanel = std::make_shared<QWL::Bar>();
    mainPanel->addChild(transportPanel, "TransportPanel");
    transportPanel->initBar(kPanelDirection, "TransportPanel");
    transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
    transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    const auto first = addBar(*transportPanel, "TransportRow1", kRowDirection, "TransportRow1", Sizing::Fixed);
    for (std::string_view name : {Q3::Restart, Q3::Erase, Q3::Tap, Q3::Follow})
        addControl(*first, name, kNoPage);
    const auto second = addBar(*transportPanel, "TransportRow2", kRowDirection, "TransportRow2", Sizing::Fixed);
    for (std::string_view name : {Q3::Play, Q3::Rec, Q3::Stop})
        addControl(*second, name, kNoPage);
}

void BrakkaQuillMK3Widget::buildPadSection() {
    for (std::string_view name : {Q3::FixedVel, Q3::PadMode, Q3::Keyboard, Q3::Chords, Q3::Step, Q3::Scene, Q3::Pattern,
                                  Q3::Events, Q3::Variation, Q3::Duplicate, Q3::Select, Q3::Solo, Q3::Mute})
        addControl(*mainPanel, name, kNoPage);
    groupMenu = addMenu(*mainPanel, "GroupSelectionMenu", "Group", "GroupSelectionStyle");
    groupMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(groupMenu)] { fillPageSetMenu(*this, kGroupPageSet, menu); });
    for (int pad = 1; pad <= 16; ++pad)
        addControl(*mainPanel, "Pad" + std::to_string(pad), kGroupPage);
}

void BrakkaQuillMK3Widget::markSelected(const std::string& controlName) {
    FlatLeaves::markSelected(controlMap, controlName);
}

void BrakkaQuillMK3Widget::clearSelectedMarks() {
    FlatLeaves::clearMarks(controlMap);
}

void BrakkaQuillMK3Widget::showAllLabels(bool all) {
    FlatLeaves::showLabels(controlMap, all);
}

void BrakkaQuillMK3Widget::afterLayout() {
    if (FlatLeaves::checksConnectionAfterLayout(*this, skipConnectionCheck))
        onDeviceChange(model->isConnected());
    IGuiTransportSupport<ControllerWidget>::afterLayout();
}

void BrakkaQuillMK3Widget::onDeviceChange(bool) {
    if (!model->isConnected())
        hideOverlay();
}

void BrakkaQuillMK3Widget::updateLabels(std::int32_t pageSet) {
    if (pageSet != 1)
        return;
    for (const auto& [control, widget] : pageSet1Widgets)
        widget->setLabelText(getAssignmentLabel(control));
}

std::shared_ptr<QWL::Widget> BrakkaQuillMK3Widget::getPageWidget(std::uint32_t pageSet) {
    return pageSet == kGroupPageSet ? groupMenu : nullptr;
}

void BrakkaQuillMK3Widget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    if (pageSet == kGroupPageSet) {
        if (groupButton != nullptr) {
            groupButton->setVisible(showAllLabelsSetting() && !visible);
            groupButton->setEnabled(!visible);
            groupButton->getLabelEditor()->setVisible(!visible);
            std::static_pointer_cast<AssignableButton>(groupButton->getWidget())->inner->setVisible(!visible);
            groupButton->setProperty(WidgetPropertyNames::mouseInput, propertyText(visible));
        }
        if (visible)
            model->removeFromSelection(std::string(Q3::Group));
        mainPanel->setProperty(WidgetPropertyNames::hasMenu, propertyText(visible));
    }
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

} // namespace OV
