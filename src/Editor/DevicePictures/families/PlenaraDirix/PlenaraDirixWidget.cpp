/*
 * Builds the picture's panels and keeps the footer and the firmware notice in step with the model.
 * Construction runs top to bottom and wires the footer's signals to the model, while afterLayout
 * brings the later state in. Edits go from the name field or button to the model, and
 * refreshKeyZoneNameEdit reads the selected zones back into the field. The notice depends on two
 * flags: connectedAtCreation is used up by the first layout in a pane, and newFeaturesNoticeShown
 * stays set until a disconnect clears it.
 */
#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/CommandLineInfo.h"

#include <array>
#include <utility>

namespace OV {

namespace {

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr const char* kSubPanel = "SubPanel";
// The knobs' page set; the page-independent controls are filed under the framework's own group.
constexpr std::uint32_t kKnobPageSet = 0;
constexpr std::int32_t kPageIndependentGroup = IControllerWidget::kCreatedGroup;
// What the name field shows for selected zones of different names.
constexpr const char* kMixedNames = "...";

std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const std::string& id, std::int32_t direction,
                                 const char* style) {
    auto bar = std::make_shared<QWL::Bar>();
    parent.addChild(bar, id);
    bar->initBar(direction, style);
    return bar;
}

} // namespace

// ---- the mapping panel ----

PlenaraDirixMappingWidget::PlenaraDirixMappingWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model)
    : picture(picture), model(model) {
    initBar(kDown, "MappingPanel");
    mainPanel = addBar(*this, "MainPanel", kDown, kSubPanel);
    buildLayout();
}

void PlenaraDirixMappingWidget::buildLayout() {
    // Without a picture there is nothing to register the controls with, so the main panel stays
    // empty.
    if (picture == nullptr)
        return;
    namespace Names = ControlNames::PlenaraDirix;
    for (const std::string_view name :
         {Names::TouchstripTstLeft, Names::TouchstripTstRight, Names::Pedal, Names::FSwTip})
        ControllerWidget::addStyledAssignableButton(*picture, 0, kPageIndependentGroup, mainPanel, name, "<Page>");

    auto menu = std::make_shared<QWL::ButtonMenu>();
    mainPanel->addChild(menu, "PageSelectionMenu");
    menu->initTextPanel("Knob", "PageSelectionStyle");
    // The handler is stored in the menu's own signal, so capturing a shared pointer there would
    // make the menu keep itself alive. The picture is captured as a plain pointer and must outlive
    // the menu.
    const std::weak_ptr<QWL::ButtonMenu> weakMenu = menu;
    PlenaraDirixWidget* owner = picture;
    menu->aboutToOpen.connect([owner, weakMenu] { fillPageSetMenu(*owner, kKnobPageSet, weakMenu); });
    // One page gives false and two give true; a null model counts as not paged.
    const bool paged = model != nullptr && model->getMaxPageCount(kKnobPageSet) > 1;
    picture->setPageWidget(menu, kKnobPageSet, 0, paged);

    for (const std::string_view name :
         {Names::EndlessKnob1, Names::EndlessKnob2, Names::EndlessKnob3, Names::EndlessKnob4, Names::EndlessKnob5,
          Names::EndlessKnob6, Names::EndlessKnob7, Names::EndlessKnob8})
        ControllerWidget::addStyledAssignableButton(*picture, 0, static_cast<std::int32_t>(kKnobPageSet), mainPanel,
                                                    name, "Knob");
}

// ---- the picture ----

PlenaraDirixWidget::PlenaraDirixWidget(Model& model)
    : model(dynamic_cast<PlenaraDirixModelBase*>(&model)), connectedAtCreation(model.isConnected()),
      m_shownModel(model) {
    // The parameter hides the member of the same name in this body. The panels therefore get
    // this->model, the cast pointer that can be null, and not the reference.
    initBar(kDown, "Group");
    mappingPanel = std::make_shared<PlenaraDirixMappingWidget>(this, this->model);
    addChild(mappingPanel, "MappingPanel");
    mappingPanel->setVisible(true);
    mappingPanel->setActive(true);
    keybedPanel = std::make_shared<PlenaraDirixKeybedWidget>(this, this->model);
    addChild(keybedPanel, "KeybedPanel");
    createBoxDraggersFor(mappingPanel);
    buildFooter();
}

PlenaraDirixWidget::~PlenaraDirixWidget() = default;

void PlenaraDirixWidget::buildFooter() {
    footerPanel = addBar(*this, "FooterPanel", kAcross, "FooterPanel");
    for (std::size_t index = 0; index < std::size(footerSections); ++index) {
        // Ids count from 1 while the array counts from 0: footerSections[1], which takes the name
        // field, is "FooterPanelSection2". The same string serves as the style name.
        const std::string id = "FooterPanelSection" + std::to_string(index + 1);
        footerSections[index] = addBar(*footerPanel, id, kAcross, id.c_str());
    }
    keyZoneNameLabel = std::make_shared<QWL::Label>();
    footerSections[1]->addChild(keyZoneNameLabel, "KeyZoneNameLabel");
    keyZoneNameLabel->initLabel("Key Zone", "KeyZoneNameLabel");
    keyZoneNameEdit = std::make_shared<QWL::TextEdit>();
    footerSections[1]->addChild(keyZoneNameEdit, "KeyZoneNameEdit");
    keyZoneNameEdit->initTextEdit(std::string(), "KeyZoneNameEdit", false);
    insertKeyZoneButton = std::make_shared<QWL::Button>();
    footerSections[2]->addChild(insertKeyZoneButton, "InsertKeyZoneButton");
    insertKeyZoneButton->initTextPanel("Add", "InsertKeyZoneButton");
    keyZoneNameEdit->editingStarted.connect([this] { refreshKeyZoneNameEdit(); });
    keyZoneNameEdit->textCommitted.connect([this](const std::string& text) {
        if (model != nullptr)
            model->renameSelectedKeyZones(text);
    });
    // Filling the field from the model again when editing ends makes it show the zones' actual
    // names, not leftover typed text.
    keyZoneNameEdit->editingEnded.connect([this] { refreshKeyZoneNameEdit(); });
    insertKeyZoneButton->clicked.connect([this](QWL::Button::tSignalData*) {
        if (model != nullptr)
            model->addKeyZone();
    });
    refreshKeyZoneNameEdit();
}

void PlenaraDirixWidget::afterLayout() {
    // With 15 zones the button is enabled, with 16 it is not; a null model also disables it.
    const bool room = model != nullptr && model->getMapHandler().getKeyZones().size() < kMaxKeyZones;
    insertKeyZoneButton->setEnabled(room);
    refreshKeyZoneNameEdit();
    // Outside a pane the flag is left untouched, so the notice waits for the first layout that has
    // one. Later layouts pass the current connection state on, and the shown flag keeps them from
    // raising the notice again.
    if (getPane() != nullptr) {
        if (connectedAtCreation) {
            connectedAtCreation = false;
            showNewFeaturesNotice();
        } else {
            onDeviceChange(model != nullptr && model->isConnected());
        }
    }
    IGuiSingleSectionSupport::afterLayout();
}

void PlenaraDirixWidget::refreshKeyZoneNameEdit() {
    std::string name;
    // Tracks whether a zone has been seen, since an empty name could also be a zone's real one.
    // Names "Bass", "Bass", "Lead" keep "Bass" for two rounds, then become "..." at the third,
    // where the loop can stop.
    bool first = true;
    if (model != nullptr)
        for (const auto& [index, zone] : model->selectedKeyZones) {
            const std::string zoneName = zone.listText();
            if (first) {
                name = zoneName;
                first = false;
            } else if (zoneName != name) {
                name = kMixedNames;
                break;
            }
        }
    // This runs on every layout as well as around editing, so the text is written only when it
    // differs.
    if (keyZoneNameEdit->getText() != name)
        keyZoneNameEdit->setText(name, false);
    const bool selected = !first;
    keyZoneNameEdit->setEnabled(selected);
    keyZoneNameEdit->setProperty(WidgetPropertyNames::selected, selected ? "true" : "false");
}

void PlenaraDirixWidget::onDeviceChange(bool connected) {
    if (connected) {
        showNewFeaturesNotice();
        return;
    }
    hideOverlay();
    // Cleared only on a disconnect: while the keyboard stays connected, a dismissed notice does
    // not return.
    newFeaturesNoticeShown = false;
}

void PlenaraDirixWidget::showNewFeaturesNotice() {
    if (isOverlayShown() || newFeaturesNoticeShown || model == nullptr)
        return;
    std::int32_t suppressed = 0;
    // A setting that cannot be read counts as not suppressed.
    if (GP::registryGetInt(kNoticeSetting, 0, suppressed, GP::kRegistryScopeUser) && suppressed != 0)
        return;
    // Version 68 goes on to the notice, 69 returns here.
    if (model->firmwareVersion.load() >= kNoticeFirmware)
        return;
    hideOverlay();
    auto notice = std::make_shared<IModalOverlay>();
    notice->setNoticeTitle("New Features");
    notice->setBodyLines(
        {"In Assignery you have access to new features for PLENARA DIRIX S. To enable these, you have to update the "
         "firmware on your PLENARA DIRIX S hardware.",
         "Please download the Flashwell for the Plenara Dirix S-Series from the OV website and follow the indicated "
         "steps."});
    notice->addCheckboxBar(
        "Download", [](std::int32_t) { UIA::CLI::openDocument(kFirmwareUpdateAddress); }, true);
    notice->addCheckboxBar(
        "Close", [](std::int32_t) {}, true);
    // Ticking stores 1 and unticking stores 0, so the choice can be taken back while the notice is
    // open. The check above reads it on the next call.
    notice->addCheckboxBar(
        IModalOverlay::kCheckboxText,
        [](std::int32_t ticked) { storeEditorSetting(kNoticeSetting, ticked != 0 ? 1 : 0, GP::kRegistryScopeUser); },
        true);
    // Set before the overlay goes up, so a layout run from within showOverlay would return at the
    // first check.
    newFeaturesNoticeShown = true;
    showOverlay(notice);
}

} // namespace OV
