#include "BrakkaMK3Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"

#include <array>
#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::BrakkaMK3;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::addPlainButton;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::uint32_t kKnobPages = 0;
constexpr std::uint32_t kPadPages = 1;

constexpr std::array<std::string_view, GrooveBoxPageSupport::kGroupCount> kGroups = {
    Names::GroupA, Names::GroupB, Names::GroupC, Names::GroupD,
    Names::GroupE, Names::GroupF, Names::GroupG, Names::GroupH};
constexpr std::array<std::string_view, 2> kKnobPageNavigation = {Names::Left, Names::Right};

bool isPlusModel(const Model& model) {
    return model.getDisplayName() == std::string(BrakkaMK3PlusModelBase::kDisplayName);
}

} // namespace

std::shared_ptr<BrakkaMK3Widget> BrakkaMK3Widget::create(Model& model) {
    auto picture = std::make_shared<BrakkaMK3Widget>(model);
    picture->build();
    return picture;
}

BrakkaMK3Widget::BrakkaMK3Widget(Model& model)
    : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model), connectedAtStart(model.isConnected()) {
    initBar(kDown, "Group");
}

BrakkaMK3Widget::~BrakkaMK3Widget() {
    groupSelectors.clear();
    mainPanel.reset();
    releasePageWidgets();
    controlMap.clear();
}

void BrakkaMK3Widget::build() {
    mainPanel = addBar(*this, "MainPanel", kDown, "SubPanel", Sizing::Fixed);
    mainPanel->setFreePosition(true);
    buildControlLists();
    buildKnobPage();
    buildTransportPanel();
    buildPadSection();
    createBoxDraggers();
}

void BrakkaMK3Widget::addControlLeaf(QWL::Widget& parent, std::string_view controlName, const char* page) {
    const std::string name(controlName);
    const std::shared_ptr<IAssignable> made = FlatLeaves::add(*this, controlMap, parent, name, name, page);
    if (std::string_view(page) == kKnobPage)
        pageSet0Widgets[name] = made;
    else if (std::string_view(page) == kGroupPage)
        pageSet1Widgets[name] = made;
}

void BrakkaMK3Widget::buildControlLists() {
    QWL::Widget& panel = *mainPanel;
    const std::string_view arranger = isPlusModel(*model) ? Names::Ideas : Names::Arranger;
    for (std::string_view name :
         {Names::Channel, Names::Plugin, arranger, Names::Mixer, Names::Browser, Names::Sampling, Names::Left,
          Names::Right, Names::File, Names::Setting, Names::Auto, Names::Macro, Names::FSwTip})
        addControlLeaf(panel, name, kNoPage);
    for (std::string_view name : {Names::EncoderUp, Names::EncoderRight, Names::EncoderLeft, Names::EncoderDown,
                                  Names::Encoder, Names::Pitch, Names::Mod, Names::Volume, Names::Swing, Names::Tempo,
                                  Names::Perform, Names::NoteRep, Names::Lock, Names::Notes, Names::Touchstrip})
        addControlLeaf(panel, name, kNoPage);
    for (std::uint32_t index = 0; index < kGroups.size(); ++index) {
        const std::string group(kGroups[index]);
        addControlLeaf(panel, group, kNoPage);
        const std::shared_ptr<QWL::Button> selector =
            addPlainButton(panel, group + "GroupSelector", std::string(), group.c_str());
        selector->setVisible(false);
        selector->setEnabled(false);
        selector->setProperty(WidgetPropertyNames::mouseInput, "true");
        selector->clicked.connect([this, index](QWL::Button::tSignalData*) { model->selectPage(kPadPages, index); });
        groupSelectors.push_back(selector);
    }
}

void BrakkaMK3Widget::buildKnobPage() {
    pageMenu = addMenu(*mainPanel, "KnobSelectionMenu", "Knob", "KnobSelectionStyle");
    pageMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageMenu)] { fillPageSetMenu(*this, kKnobPages, menu); });
    for (std::string_view name : {Names::Button1, Names::Button2, Names::Button3, Names::Button4, Names::Button5,
                                  Names::Button6, Names::Button7, Names::Button8, Names::Knob1, Names::Knob2,
                                  Names::Knob3, Names::Knob4, Names::Knob5, Names::Knob6, Names::Knob7, Names::Knob8})
        addControlLeaf(*mainPanel, name, kKnobPage);
}

void BrakkaMK3Widget::buildTransportPanel() {
    if (transportPanel == nullptr) {
        transportPanel = addBar(*mainPanel, "TransportPanel", kDown, "TransportPanel", Sizing::Fixed);
        transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
        transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    }
    const auto first = addBar(*transportPanel, "TransportRow1", kAcross, "TransportRow1", Sizing::Fixed);
    for (std::string_view name : {Names::Restart, Names::Erase, Names::Tap, Names::Follow})
        addControlLeaf(*first, name, kNoPage);
    const auto second = addBar(*transportPanel, "TransportRow2", kAcross, "TransportRow2", Sizing::Fixed);
    for (std::string_view name : {Names::Play, Names::Rec, Names::Stop})
        addControlLeaf(*second, name, kNoPage);
}

void BrakkaMK3Widget::buildPadSection() {
    for (std::string_view name :
         {Names::FixedVel, Names::PadMode, Names::Keyboard, Names::Chords, Names::Step, Names::Scene, Names::Pattern,
          Names::Events, Names::Variation, Names::Duplicate, Names::Select, Names::Solo, Names::Mute})
        addControlLeaf(*mainPanel, name, kNoPage);
    groupMenu = addMenu(*mainPanel, "GroupSelectionMenu", "Group", "GroupSelectionStyle");
    groupMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(groupMenu)] { fillPageSetMenu(*this, kPadPages, menu); });
    for (int pad = 1; pad <= 16; ++pad)
        addControlLeaf(*mainPanel, "Pad" + std::to_string(pad), kGroupPage);
}

void BrakkaMK3Widget::afterLayout() {
    if (FlatLeaves::checksConnectionAfterLayout(*this, connectedAtStart))
        onDeviceChange(model->isConnected());
    IGuiTransportSupport<ControllerWidget>::afterLayout();
}

void BrakkaMK3Widget::onDeviceChange(bool) {
    if (!model->isConnected())
        hideOverlay();
}

std::shared_ptr<QWL::Widget> BrakkaMK3Widget::getPageWidget(std::uint32_t pageSet) {
    return pageSet == kPadPages ? groupMenu : pageMenu;
}

void BrakkaMK3Widget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    const bool shown = showAllLabelsSetting() && !visible;
    if (pageSet == kKnobPages) {
        for (std::string_view name : kKnobPageNavigation)
            FlatLeaves::showTakenOver(controlMap, *model, name, shown, visible);
    } else if (pageSet == kPadPages) {
        for (std::string_view name : kGroups)
            FlatLeaves::showTakenOver(controlMap, *model, name, shown, visible);
        for (const std::weak_ptr<QWL::Button>& weak : groupSelectors)
            if (const std::shared_ptr<QWL::Button> selector = weak.lock()) {
                selector->setVisible(shown);
                selector->setEnabled(visible);
            }
    }
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

} // namespace OV
