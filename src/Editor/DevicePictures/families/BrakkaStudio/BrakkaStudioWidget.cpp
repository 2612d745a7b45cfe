#include "BrakkaStudioWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/FormatText.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"
#include "OV/UIA/CommandLineInfo.h"

#include <algorithm>
#include <cctype>

namespace OV {

namespace {

namespace Names = ControlNames::BrakkaStudio;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::addPlainButton;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::uint32_t kKnobPages = 0;
constexpr std::uint32_t kPadPages = 1;
constexpr std::uint32_t kIoPages = 2;
constexpr std::uint32_t kJogwheelPages = 3;
constexpr const char* kLogChannel = "BrakkaStudio";

constexpr std::array<std::string_view, GrooveBoxPageSupport::kGroupCount> kGroups = {
    Names::ButtonGroupA, Names::ButtonGroupB, Names::ButtonGroupC, Names::ButtonGroupD,
    Names::ButtonGroupE, Names::ButtonGroupF, Names::ButtonGroupG, Names::ButtonGroupH};
constexpr std::array<std::string_view, 8> kIoButtons = {Names::ButtonIn1,   Names::ButtonIn2,    Names::ButtonIn3,
                                                        Names::ButtonIn4,   Names::ButtonMaster, Names::ButtonGroup,
                                                        Names::ButtonSound, Names::ButtonPrehear};
constexpr std::array<std::string_view, 2> kJogwheelArrows = {Names::ButtonNavleft, Names::ButtonNavright};
// The pads as the device shows them, top row first.
constexpr std::array<std::string_view, 16> kPadsTopRowFirst = {
    Names::Pad13, Names::Pad14, Names::Pad15, Names::Pad16, Names::Pad9, Names::Pad10, Names::Pad11, Names::Pad12,
    Names::Pad5,  Names::Pad6,  Names::Pad7,  Names::Pad8,  Names::Pad1, Names::Pad2,  Names::Pad3,  Names::Pad4};

// The notice's body, the same for every picture of the process.
const std::vector<std::string>& noticeBodyLines() {
    static const std::vector<std::string> lines = {
        "In Assignery you have access to new touch sensitivity features for BRAKKA STUDIO. To enable these features, "
        "you have to update the firmware on your BRAKKA STUDIO hardware.",
        "Please download the Flashwell from the OV website and follow the indicated steps."};
    return lines;
}

// A host as an address may name it: letters, digits, '-', '.', a port after ':', an IPv6 literal in brackets. No
// user part, blank or control character.
bool isPlainHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return std::isalnum(byte) != 0 || ch == '-' || ch == '.' || ch == ':' || ch == '[' || ch == ']';
    });
}

} // namespace

std::shared_ptr<BrakkaStudioWidget> BrakkaStudioWidget::create(Model& model) {
    auto picture = std::make_shared<BrakkaStudioWidget>(model);
    picture->build();
    return picture;
}

BrakkaStudioWidget::BrakkaStudioWidget(Model& model)
    : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model), noticePending(model.isConnected()) {
    initBar(kDown, "Group");
}

BrakkaStudioWidget::~BrakkaStudioWidget() {
    groupNavigation.clear();
    mainPanel.reset();
    jogwheelMenu.reset();
    pageSet3Widgets.clear();
    masterMenu.reset();
    pageSet2Widgets.clear();
    releasePageWidgets();
    controlMap.clear();
}

void BrakkaStudioWidget::build() {
    mainPanel = addBar(*this, "MainPanel", kDown, "SubPanel", Sizing::Fixed);
    mainPanel->setFreePosition(true);
    buildUpperArea();
    buildPerformanceArea();
    buildTransportPanel();
    buildEditArea();
    buildPageSets();
    createBoxDraggers();
}

std::shared_ptr<IAssignable> BrakkaStudioWidget::addLeaf(QWL::Widget& parent, const std::string& controlName,
                                                         std::string_view styleClass, const char* page) {
    return FlatLeaves::add(*this, controlMap, parent, controlName, styleClass, page);
}

void BrakkaStudioWidget::buildUpperArea() {
    for (std::string_view name :
         {Names::FSw1, Names::FSw2, Names::ButtonChannel, Names::ButtonPlugin, Names::ButtonArrange, Names::ButtonMix,
          Names::ButtonBrowse, Names::ButtonSampling, Names::ButtonAll, Names::ButtonAutowrite})
        addLeaf(*mainPanel, std::string(name), name, kNoPage);
    for (std::string_view name : kIoButtons)
        addLeaf(*mainPanel, std::string(name), name, kNoPage);
}

void BrakkaStudioWidget::buildPerformanceArea() {
    for (std::string_view name : {Names::ButtonTap, Names::ButtonSnap, Names::ButtonMacro, Names::ButtonNoterepeat})
        addLeaf(*mainPanel, std::string(name), name, kNoPage);
    for (std::string_view group : kGroups) {
        const std::string name(group);
        addLeaf(*mainPanel, name, group, kNoPage);
        groupNavigation.push_back(addPlainButton(*mainPanel, name + "Navi", std::string(), name.c_str()));
    }
    for (std::uint32_t index = 0; index < groupNavigation.size(); ++index) {
        QWL::Button& label = *groupNavigation[index];
        label.setVisible(false);
        label.setEnabled(false);
        label.clicked.connect([this, index](QWL::Button::tSignalData*) { model->selectPage(kPadPages, index); });
        label.setProperty(WidgetPropertyNames::mouseInput, "true");
    }
}

void BrakkaStudioWidget::buildTransportPanel() {
    if (transportPanel == nullptr) {
        transportPanel = addBar(*mainPanel, "TransportPanel", kDown, "TransportPanel", Sizing::Fixed);
        transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
        transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    }
    const auto addRow = [this](const char* id, std::initializer_list<std::string_view> names) {
        const auto row = addBar(*transportPanel, id, kAcross, id, Sizing::Fixed);
        for (std::string_view name : names)
            addTransportWidget(addLeaf(*row, std::string(name), name, kNoPage)->getWidget(), false);
    };
    addRow("TransportRow1",
           {Names::ButtonTrnsploop, Names::ButtonTrnspmetro, Names::ButtonTrnspselect, Names::ButtonTrnspgrid});
    addRow("TransportRow2", {Names::ButtonTrnspplay, Names::ButtonTrnsprec, Names::ButtonTrnsperase});
}

void BrakkaStudioWidget::buildEditArea() {
    for (std::string_view name :
         {Names::ButtonScene,     Names::ButtonPattern, Names::ButtonPadmode,  Names::ButtonNavigate,
          Names::ButtonDuplicate, Names::ButtonSelect,  Names::ButtonSolo,     Names::ButtonMute,
          Names::ButtonCopy,      Names::ButtonPaste,   Names::ButtonNote,     Names::ButtonNudge,
          Names::ButtonUndo,      Names::ButtonRedo,    Names::ButtonQuantize, Names::ButtonClear,
          Names::ButtonBack,      Names::ButtonNavleft, Names::ButtonNavright, Names::ButtonEnter})
        addLeaf(*mainPanel, std::string(name), name, kNoPage);
}

void BrakkaStudioWidget::buildPageSets() {
    const auto addPageSetMenu = [this](const char* id, const char* text, const char* style, std::uint32_t pageSet) {
        std::shared_ptr<QWL::ButtonMenu> menu = addMenu(*mainPanel, id, text, style);
        menu->aboutToOpen.connect(
            [this, pageSet, weak = std::weak_ptr<QWL::ButtonMenu>(menu)] { fillPageSetMenu(*this, pageSet, weak); });
        return menu;
    };

    pageMenu = addPageSetMenu("KnobSelectionMenu", "Knob", "KnobSelectionStyle", kKnobPages);
    for (std::string_view name :
         {Names::Button1, Names::Button2, Names::Button3, Names::Button4, Names::Button5, Names::Button6,
          Names::Button7, Names::Button8, Names::EncoderKnob1, Names::EncoderKnob2, Names::EncoderKnob3,
          Names::EncoderKnob4, Names::EncoderKnob5, Names::EncoderKnob6, Names::EncoderKnob7, Names::EncoderKnob8})
        pageSet0Widgets[std::string(name)] = addLeaf(*mainPanel, std::string(name), name, kKnobPage);

    groupMenu = addPageSetMenu("GroupSelectionMenu", "Group", "GroupSelectionStyle", kPadPages);
    for (std::string_view pad : kPadsTopRowFirst) {
        const std::string hit = formatOneArgument("%1%_TRIGGER", std::string(pad));
        pageSet1Widgets[hit] = addLeaf(*mainPanel, hit, pad, kGroupPage);
    }

    masterMenu = addPageSetMenu("MasterSelectionMenu", "Master", "MasterSelectionStyle", kIoPages);
    pageSet2Widgets[std::string(Names::EncoderLevel)] =
        addLeaf(*mainPanel, std::string(Names::EncoderLevel), Names::EncoderLevel, kMasterPage);

    jogwheelMenu = addPageSetMenu("JogwheelSelectionMenu", "Jogwheel", "JogwheelSelectionStyle", kJogwheelPages);
    for (std::string_view name : {Names::LedchainJogwheelRing, Names::DialJogwheelTurn})
        pageSet3Widgets[std::string(name)] = addLeaf(*mainPanel, std::string(name), name, kJogwheelPage);
}

void BrakkaStudioWidget::updateLabels(std::int32_t group) {
    const auto relabel = [this](const std::map<std::string, std::shared_ptr<IAssignable>>& table) {
        for (const auto& [controlName, widget] : table)
            widget->setLabelText(getAssignmentLabel(controlName));
    };
    if (group == static_cast<std::int32_t>(kIoPages))
        relabel(pageSet2Widgets);
    else if (group == static_cast<std::int32_t>(kJogwheelPages))
        relabel(pageSet3Widgets);
    else
        GrooveBoxPageSupport::updateLabels(group);
}

std::shared_ptr<QWL::Widget> BrakkaStudioWidget::getPageWidget(std::uint32_t pageSet) {
    switch (pageSet) {
    case kPadPages:
        return groupMenu;
    case kIoPages:
        return masterMenu;
    case kJogwheelPages:
        return jogwheelMenu;
    default:
        return pageMenu;
    }
}

void BrakkaStudioWidget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    const bool shown = showAllLabelsSetting() && !visible;
    switch (pageSet) {
    case kPadPages:
        for (std::string_view name : kGroups)
            FlatLeaves::showTakenOver(controlMap, *model, name, shown, visible);
        for (const std::shared_ptr<QWL::Button>& label : groupNavigation) {
            label->setVisible(visible);
            label->setEnabled(visible);
        }
        break;
    case kIoPages:
        for (std::string_view name : kIoButtons)
            FlatLeaves::showTakenOver(controlMap, *model, name, shown, visible);
        break;
    case kJogwheelPages:
        for (std::string_view name : kJogwheelArrows)
            FlatLeaves::showTakenOver(controlMap, *model, name, shown, visible);
        break;
    default:
        return;
    }
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

void BrakkaStudioWidget::afterLayout() {
    if (getPane() != nullptr) {
        if (noticePending) {
            noticePending = false;
            showTouchSensitivityNotice();
        } else {
            onDeviceChange(model->isConnected());
        }
    }
    IGuiTransportSupport<ControllerWidget>::afterLayout();
}

void BrakkaStudioWidget::onDeviceChange(bool) {
    if (model->isConnected()) {
        showTouchSensitivityNotice();
        return;
    }
    hideOverlay();
    noticeShown = false;
    m_firmwareAsked = false;
    m_firmware.reset();
}

std::optional<std::uint32_t> BrakkaStudioWidget::connectionFirmware() {
    if (!m_firmwareAsked) {
        m_firmwareAsked = true;
        std::uint32_t version = 0;
        QHL2::Controller* proxy = model->getController();
        if (proxy != nullptr && proxy->getFirmwareVersion(version))
            m_firmware = version;
    }
    return m_firmware;
}

std::string BrakkaStudioWidget::updaterLocation() {
    std::string location;
    GP::registryGetStringOr(kUpdaterLocationSetting, kDefaultUpdaterLocation, location, GP::kRegistryScopeUser);
    constexpr std::string_view kScheme = "https://";
    const std::string_view text(location);
    bool valid = text.substr(0, kScheme.size()) == kScheme;
    if (valid) {
        const std::string_view rest = text.substr(kScheme.size());
        const std::size_t slash = rest.find('/');
        valid =
            slash != std::string_view::npos && isPlainHost(rest.substr(0, slash)) && rest.substr(slash) == kUpdaterPath;
    }
    if (valid)
        return location;
    if (QHL2::isLogEnabled(QHL2::kLogWarning, kLogChannel))
        QHL2::logPrint(QHL2::kLogWarning, "%s: the updater location \"%s\" is not an https address of %s; not opened\n",
                       kLogChannel, location.c_str(), std::string(kUpdaterPath).c_str());
    return std::string();
}

void BrakkaStudioWidget::showTouchSensitivityNotice() {
    if (isOverlayShown() || noticeShown)
        return;
    std::int32_t suppressed = 0;
    if (GP::registryGetInt(kNoticeSetting, 0, suppressed, GP::kRegistryScopeUser) && suppressed != 0)
        return;
    const std::optional<std::uint32_t> firmware = connectionFirmware();
    if (!firmware.has_value() || *firmware >= kNoticeFirmware)
        return;
    hideOverlay();
    auto notice = std::make_shared<IModalOverlay>();
    notice->setNoticeTitle("Touch-Sensitive Knobs");
    notice->setBodyLines(noticeBodyLines());
    notice->addCheckboxBar(
        "Download",
        [](std::int32_t) {
            const std::string location = updaterLocation();
            if (!location.empty())
                UIA::CLI::openDocument(location.c_str());
        },
        true);
    notice->addCheckboxBar(
        "Close", [](std::int32_t) {}, true);
    notice->addCheckboxBar(
        IModalOverlay::kCheckboxText,
        [](std::int32_t ticked) { storeEditorSetting(kNoticeSetting, ticked != 0 ? 1 : 0, GP::kRegistryScopeUser); },
        true);
    noticeShown = true;
    showOverlay(notice);
}

} // namespace OV
