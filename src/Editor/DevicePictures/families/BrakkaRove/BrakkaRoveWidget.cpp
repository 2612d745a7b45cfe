#include "BrakkaRoveWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/FormatText.h"
#include "OV/QWL/Menu.h"

#include <span>

namespace OV {

namespace {

namespace Names = ControlNames::BrakkaRove;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::uint32_t kMatrixPages = 0;
constexpr std::uint32_t kIoPages = 1;
constexpr std::uint32_t kTouchStripPages = 2;
constexpr const char* kNoPage = "<Page>";
constexpr std::string_view kLetters = "ABCDEFGH";

constexpr std::string_view kScenes[] = {Names::BtnScene1, Names::BtnScene2, Names::BtnScene3, Names::BtnScene4,
                                        Names::BtnScene5, Names::BtnScene6, Names::BtnScene7, Names::BtnScene8};
constexpr std::string_view kIoButtons[] = {Names::BtnIn1, Names::BtnMst, Names::BtnGrp, Names::BtnCue};
constexpr std::string_view kGroups[] = {Names::BtnGroupA, Names::BtnGroupB, Names::BtnGroupC, Names::BtnGroupD,
                                        Names::BtnGroupE, Names::BtnGroupF, Names::BtnGroupG, Names::BtnGroupH};

// The buttons each page set takes over while it is on.
std::span<const std::string_view> takenOverBy(std::uint32_t pageSet) {
    switch (pageSet) {
    case kMatrixPages:
        return kScenes;
    case kIoPages:
        return kIoButtons;
    case kTouchStripPages:
        return kGroups;
    default:
        return {};
    }
}

} // namespace

std::shared_ptr<BrakkaRoveWidget> BrakkaRoveWidget::create(Model& model) {
    auto picture = std::make_shared<BrakkaRoveWidget>(model);
    picture->build();
    return picture;
}

BrakkaRoveWidget::BrakkaRoveWidget(Model& model) : m_model(&model) {
    initBar(kDown, "Group");
}

BrakkaRoveWidget::~BrakkaRoveWidget() {
    for (std::shared_ptr<QWL::ButtonMenu>& menu : pageMenus)
        menu.reset();
    mainPanel.reset();
    for (auto& table : pageSetWidgets)
        table.clear();
    controlMap.clear();
}

void BrakkaRoveWidget::build() {
    mainPanel = addBar(*this, "MainPanel", kDown, "SubPanel", Sizing::Fixed);
    mainPanel->setFreePosition(true);
    mainPanel->setSize({920, 770});
    buildMatrix();
    buildButtons();
    buildTransportPanel();
    buildMenus();
    createBoxDraggers();
}

std::shared_ptr<AssignableWidgetBase> BrakkaRoveWidget::addLeaf(const std::shared_ptr<QWL::Widget>& parent,
                                                                std::int32_t group, std::string_view controlName) {
    std::shared_ptr<AssignableWidgetBase> leaf =
        addStyledAssignableButton(*this, 0, group, parent, controlName, kNoPage);
    controlMap[std::string(controlName)] = leaf;
    return leaf;
}

void BrakkaRoveWidget::buildMatrix() {
    for (std::size_t column = 0; column < kLetters.size(); ++column) {
        const std::string letter(1, kLetters[column]);
        addLeaf(mainPanel, kOtherGroup, kScenes[column]);
        for (int row = 1; row <= 8; ++row) {
            const std::string pad = formatOneArgument("Btn" + letter + "%1%", std::to_string(row));
            pageSetWidgets[kMatrixPages][pad] = addLeaf(mainPanel, kPadGroup, pad);
        }
        addLeaf(mainPanel, kOtherGroup, kGroups[column]);
    }
}

void BrakkaRoveWidget::buildButtons() {
    for (std::string_view name :
         {Names::BtnArrange, Names::BtnStep,   Names::BtnPadMode, Names::BtnClear,     Names::BtnDpad1,
          Names::BtnDpad4,   Names::BtnDpad2,  Names::BtnDpad3,   Names::BtnDuplicate, Names::BtnArpRepeat,
          Names::MetLevel1,  Names::MetLevel2, Names::BtnMst,     Names::BtnGrp,       Names::BtnIn1,
          Names::BtnCue,     Names::BtnBrowse, Names::BtnMacro,   Names::BtnLevel,     Names::BtnAux,
          Names::BtnControl, Names::BtnAuto,   Names::BtnPerform, Names::BtnVariation, Names::BtnLock,
          Names::BtnTune,    Names::BtnSwing})
        addLeaf(mainPanel, kOtherGroup, name);
    for (std::string_view strip :
         {Names::TstA, Names::TstB, Names::TstC, Names::TstD, Names::TstE, Names::TstF, Names::TstG, Names::TstH})
        addLeaf(mainPanel, kTouchStripGroup, strip);
}

void BrakkaRoveWidget::buildTransportPanel() {
    if (transportPanel == nullptr) {
        transportPanel = addBar(*mainPanel, "TransportPanel", kDown, "TransportPanel", Sizing::Size);
        transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
        transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    }
    const std::shared_ptr<QWL::Bar> row =
        addBar(*transportPanel, "TransportRow", kAcross, "TransportRow", Sizing::Size);
    for (std::string_view name : {Names::BtnPlay, Names::BtnRecord, Names::BtnArrowLeft, Names::BtnArrowRight,
                                  Names::BtnTempo, Names::BtnGrid}) {
        const std::shared_ptr<AssignableWidgetBase> leaf = addLeaf(row, kOtherGroup, name);
        // The record button sits in the row but is no transport control.
        if (name != Names::BtnRecord)
            addTransportWidget(leaf, false);
    }
    addLeaf(mainPanel, kOtherGroup, Names::BtnSolo);
    addLeaf(mainPanel, kOtherGroup, Names::BtnMute);
    addLeaf(mainPanel, kEncoderGroup, Names::EncBrowse);
    addLeaf(mainPanel, kOtherGroup, Names::BtnSelect);
    addLeaf(mainPanel, kOtherGroup, Names::FswTip);
}

void BrakkaRoveWidget::buildMenus() {
    const struct {
        const char* id;
        const char* text;
        const char* style;
    } menus[kPageSetCount] = {{"MatrixSelectionMenu", "Matrix Button", "MatrixPageSelectionStyle"},
                              {"IOLevelSelectionMenu", "IOLevel", "IOLevelPageSelectionStyle"},
                              {"TouchstripSelectionMenu", "Touchstrip", "TouchstripPageSelectionStyle"}};
    for (std::uint32_t pageSet = 0; pageSet < kPageSetCount; ++pageSet) {
        std::shared_ptr<QWL::ButtonMenu> menu =
            addMenu(*mainPanel, menus[pageSet].id, menus[pageSet].text, menus[pageSet].style);
        menu->aboutToOpen.connect(
            [this, pageSet, weak = std::weak_ptr<QWL::ButtonMenu>(menu)] { fillPageSetMenu(*this, pageSet, weak); });
        pageMenus[pageSet] = std::move(menu);
    }
}

void BrakkaRoveWidget::updateLabels(std::int32_t group) {
    if (group < 0 || group >= static_cast<std::int32_t>(kPageSetCount))
        return;
    for (const auto& [controlName, widget] : pageSetWidgets[static_cast<std::size_t>(group)])
        widget->setLabelText(getAssignmentLabel(controlName));
}

void BrakkaRoveWidget::setPageName(std::uint32_t pageSet, const std::string& name) {
    if (const auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(getPageWidget(pageSet)))
        menu->setText(name.empty() ? std::string("<unnamed>") : name);
}

std::shared_ptr<QWL::Widget> BrakkaRoveWidget::getPageWidget(std::uint32_t pageSet) {
    return pageSet < kPageSetCount ? pageMenus[pageSet] : nullptr;
}

void BrakkaRoveWidget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    const bool shown = showAllLabelsSetting() && !visible;
    for (std::string_view name : takenOverBy(pageSet))
        FlatLeaves::showTakenOver(controlMap, *m_model, name, shown, visible);
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

} // namespace OV
