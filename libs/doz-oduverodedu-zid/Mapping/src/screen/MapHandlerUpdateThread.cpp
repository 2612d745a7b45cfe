#include "OV/QHL2/MapHandlerUpdateThread.h"

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/TemplateProperties.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

namespace OV::QHL2 {

namespace {

// The screen labels of the message types (TemplateProperties.h).
enum Label : size_t {
    LabelNoteOn,
    LabelControlChange,
    LabelPolyPressure,
    LabelProgramChange,
    LabelChannelPressure,
    LabelPitchBend,
    LabelSongPosition,
    LabelPlay,
    LabelContinue,
    LabelStop,
    LabelMcu,
    LabelButton,
    LabelDown,
    LabelUp,
    LabelVPot,
    LabelChannel,
    LabelMaster,
    LabelWheel,
    LabelLeft,
    LabelRight,
    LabelGeneric,
};

const char* label(Label which) {
    return messageTypeLabels()[which];
}

void clearText(ScreenText& text) {
    text[0] = '\0';
}

void clearInfo(MapHandlerUpdateThread::InfoTexts& info) {
    clearText(info.channel);
    clearText(info.type);
    clearText(info.number);
    clearText(info.value);
}

// "Knob12" -> "Knob 12", "Play" -> "Play ", "12" -> "1 2": a blank before the trailing digits; the first character
// always stays in front.
void spaceBeforeTrailingDigits(std::string& name) {
    size_t at = name.size();
    while (at > 1 && std::isdigit(static_cast<unsigned char>(name[at - 1])))
        --at;
    if (name.size() <= 1 || at == name.size())
        name.push_back(' ');
    else
        name.insert(at, 1, ' ');
}

void fillInfoTexts(MapHandlerUpdateThread::InfoTexts& info, const Assignment& a) {
    clearInfo(info);
    const int32_t value = std::clamp(a.lastValue, 0, 127);
    const int32_t hostPercent = static_cast<int32_t>(int64_t(a.lastExtValue) * 100 / 16383);
    const auto channel = [&] { formatScreenText(info.channel, "CH.%2d", a.midiChannel + 1); };
    const auto number = [&] { formatScreenText(info.number, "%3d", static_cast<int>(a.midiNumber)); };
    switch (a.messageType) {
    case MsgNote:
    case MsgControlChange:
        channel();
        setScreenText(info.type, label(a.messageType == MsgNote ? LabelNoteOn : LabelControlChange));
        number();
        formatScreenText(info.value, "%3d", value);
        break;
    case MsgPolyPressure:
    case MsgProgramChange:
    case MsgChannelPressure:
    case MsgSongPosition:
        channel();
        setScreenText(info.type, label(a.messageType == MsgPolyPressure      ? LabelPolyPressure
                                       : a.messageType == MsgProgramChange   ? LabelProgramChange
                                       : a.messageType == MsgChannelPressure ? LabelChannelPressure
                                                                             : LabelSongPosition));
        formatScreenText(info.number, "%3d", value);
        break;
    case MsgPitchBend:
        channel();
        setScreenText(info.type, label(LabelPitchBend));
        formatScreenText(info.number, "%2d", (a.lastValue >> 7) & 127);
        formatScreenText(info.value, "%2d", a.lastValue & 127);
        break;
    case MsgStart:
        setScreenText(info.type, label(LabelPlay));
        break;
    case MsgContinue:
        setScreenText(info.type, label(LabelContinue));
        break;
    case MsgStop:
        setScreenText(info.type, label(LabelStop));
        break;
    case MsgMcuButton:
        setScreenText(info.channel, label(LabelMcu));
        setScreenText(info.type, label(LabelButton));
        setScreenText(info.number, label(a.lastValue != 0 ? LabelDown : LabelUp));
        break;
    case MsgMcuVPot:
        setScreenText(info.channel, label(LabelMcu));
        setScreenText(info.type, label(LabelVPot));
        if (a.lastValue <= 64)
            formatScreenText(info.number, "R%2d", a.lastValue);
        else
            formatScreenText(info.number, "L%2d", a.lastValue - 64);
        break;
    case MsgMcuChannel:
    case MsgMcuMaster:
        setScreenText(info.channel, label(LabelMcu));
        setScreenText(info.type, label(a.messageType == MsgMcuChannel ? LabelChannel : LabelMaster));
        formatScreenText(info.number, "%3d", hostPercent);
        break;
    case MsgMcuWheel:
        setScreenText(info.channel, label(LabelMcu));
        setScreenText(info.type, label(LabelWheel));
        setScreenText(info.number, label(a.lastValue != 0 ? LabelLeft : LabelRight));
        break;
    default:
        channel();
        setScreenText(info.type, label(LabelGeneric));
        number();
        formatScreenText(info.value, "%3d", value);
        break;
    }
}

void formatPageName(ScreenText& target, const AssignmentMap* page) {
    if (page == nullptr || page->displayName().empty())
        setScreenText(target, " - <unnamed>");
    else
        formatScreenText(target, " - %s", page->displayName().c_str());
}

} // namespace

MapHandlerUpdateThread::MapHandlerUpdateThread(ControllerBase* controller, ValueCallbackU valueU, ValueCallbackF valueF)
    : notifyValueU(std::move(valueU)), notifyValueF(std::move(valueF)) {
    ControllerUpdateThread::setController(controller);
}

MapHandlerUpdateThread::~MapHandlerUpdateThread() {
    // Stopped here already, so that the worker never runs while the members it reads go away.
    ControllerUpdateThread::setRunning(false);
    notifyValueU = nullptr;
    notifyValueF = nullptr;
}

void MapHandlerUpdateThread::setRunning(bool run) {
    if (run) {
        // A running worker may be drawing: starting again only asks it for whole screens.
        const auto data = lockScreenData();
        redrawAll = true;
    }
    ControllerUpdateThread::setRunning(run);
}

void MapHandlerUpdateThread::onThreadStart() {
    ControllerBase* proxy = controller();
    if (proxy == nullptr)
        return;
    hardwareInfoValid = proxy->getServiceVersion(serviceVersion);
    std::string text;
    if (proxy->getDriverVersion(text)) {
        setScreenText(driverVersion, text);
        hardwareInfoValid = true;
    } else {
        clearText(driverVersion);
    }
    hardwareInfoValid |= proxy->getFirmwareVersion(firmwareVersion);
    text.clear();
    if (proxy->getSerialNumber(text)) {
        setScreenText(serialNumber, text);
        hardwareInfoValid = true;
    } else {
        clearText(serialNumber);
    }
    onStateChanged(false);
}

void MapHandlerUpdateThread::handleRequest(uint32_t) {
    // The handler's threads switch the mode while the worker draws: the mode word itself is read whole.
    drawScreen(std::atomic_ref<uint32_t>(screenMode).load(std::memory_order_relaxed));
}

void MapHandlerUpdateThread::onControlEvent(const ControllerMap* map, uint32_t controlId) {
    const auto data = lockScreenData();
    if (screenMode == ScreenValues) {
        fillValues(map);
        requestUpdate(0);
    } else if (screenMode == ScreenMonitor) {
        drawControlInfo(map, map != nullptr ? map->findAssignmentByControlId(controlId) : nullptr, controlId);
        requestUpdate(0);
    }
}

void MapHandlerUpdateThread::onStateChanged(bool changed) {
    if (changed && isRunning() && (screenMode == ScreenCalibration || screenMode == ScreenDeviceSettings)) {
        requestUpdate(0);
        wake();
    }
}

void MapHandlerUpdateThread::onDeviceValueU(uint32_t, uint32_t) {}

void MapHandlerUpdateThread::onDeviceValueF(uint32_t, float) {}

void MapHandlerUpdateThread::fillValues(const ControllerMap*) {}

void MapHandlerUpdateThread::fillPads(const ControllerMap*) {}

void MapHandlerUpdateThread::onScreenModeChanged(uint32_t, uint32_t) {}

DisplayList* MapHandlerUpdateThread::listOfMode(uint32_t mode) {
    switch (mode) {
    case ScreenInstances:
        return &instanceList;
    case ScreenTemplateList:
        return &templateList;
    case ScreenPageList:
        return &pageList;
    default:
        return nullptr;
    }
}

void MapHandlerUpdateThread::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    const auto data = lockScreenData();
    const ControllerMap* map = index < templates.size() ? templates[index].get() : nullptr;
    switch (listKind) {
    case ScreenValues:
        fillValues(map);
        break;
    case ScreenPads:
        fillPads(map);
        break;
    case ScreenPageList:
        fillPageList(map);
        break;
    case ScreenTemplateList:
        templateList.clear();
        templateList.selected = static_cast<uint32_t>(index);
        for (const auto& entry : templates) {
            if (entry == nullptr)
                templateList.add("Error in List");
            else
                templateList.add(entry->templateName().empty() ? std::string_view("<unnamed>")
                                                               : std::string_view(entry->templateName()));
        }
        break;
    default:
        break;
    }
    if (map == nullptr)
        return;

    formatScreenText(templateNumberText, "%02d", static_cast<int>(index + 1));
    if (map->templateName().empty())
        setScreenText(templateNameText, " - <unnamed>");
    else
        formatScreenText(templateNameText, " - %s", map->templateName().c_str());
    const AssignmentMapCollBase* pages = map->getPageCollection(0, 0);
    const int32_t current = map->getCurrentPageIndex(0, 0);
    formatScreenText(pageNumberText, "%02u", static_cast<unsigned>(current + 1));
    formatScreenText(pageCountText, "%02u", static_cast<unsigned>(pages != nullptr ? pages->pageCount() : 0));
    formatPageName(pageNameText, map->getCurrentPage(0, 0));
    if (map->getPageCollectionCount() >= 2) {
        const int32_t second = std::max(map->getCurrentPageIndex(1, 0), 0);
        formatScreenText(secondPageLetterText, " %c", static_cast<char>('A' + second % 26));
        formatPageName(secondPageNameText, map->getCurrentPage(1, 0));
    }
}

void MapHandlerUpdateThread::fillPageList(const ControllerMap* map) {
    const auto data = lockScreenData();
    pageList.clear();
    const AssignmentMapCollBase* pages = map != nullptr ? map->getPageCollection(0, 0) : nullptr;
    if (pages == nullptr)
        return;
    for (size_t i = 0; i < pages->pageCount(); ++i) {
        const std::string& name = pages->getPage(i)->displayName();
        pageList.add(name.empty() ? std::string_view("Page") : std::string_view(name));
    }
    pageList.selected = static_cast<uint32_t>(std::max(map->getCurrentPageIndex(0, 0), 0));
}

void MapHandlerUpdateThread::setListWrap(bool wrap) {
    const auto data = lockScreenData();
    templateList.wrap = wrap ? 1 : 0;
    pageList.wrap = wrap ? 1 : 0;
    instanceList.wrap = wrap ? 1 : 0;
}

bool MapHandlerUpdateThread::scrollList(uint32_t, int32_t rows) {
    const auto data = lockScreenData();
    DisplayList* list = listOfMode(screenMode);
    if (list == nullptr)
        return false;
    list->scrollByRows(rows);
    requestUpdate(0);
    return true;
}

bool MapHandlerUpdateThread::scrollListBy(float delta) {
    const auto data = lockScreenData();
    DisplayList* list = listOfMode(screenMode);
    if (list == nullptr)
        return false;
    if (list->scrollBy(delta)) {
        requestUpdate(0);
        if (screenMode == ScreenInstances)
            wake();
    }
    return true;
}

void MapHandlerUpdateThread::setScreenMode(uint32_t mode, bool resetCursor, bool restoreCursor) {
    const auto data = lockScreenData();
    const uint32_t old = screenMode;
    DisplayList* list = listOfMode(mode);
    if (mode == old && mode > ScreenHardwareInfo && !restoreCursor) {
        if (resetCursor && list != nullptr)
            list->placeCursor(0);
    } else if (mode == old && mode > ScreenHardwareInfo) {
        if (list != nullptr)
            list->placeCursor(list->selected);
    } else {
        redrawAll = true;
        if (list != nullptr)
            list->placeCursor(list->selected);
    }
    std::atomic_ref<uint32_t>(screenMode).store(mode, std::memory_order_relaxed);
    requestUpdate(0);
    if (mode != old) {
        screenButtonDown.fill(0);
        onScreenModeChanged(old, mode);
    }
    if (mode == ScreenInstances)
        wake();
}

void MapHandlerUpdateThread::fillInstanceList(const InstanceMap& instances, int32_t currentId) {
    const auto data = lockScreenData();
    instanceIds.fill(0);
    instanceList.clear();
    for (const auto& [id, name] : instances) {
        if (instanceList.count >= DisplayList::kCapacity)
            break;
        instanceIds[instanceList.count] = id;
        instanceList.add(name);
        if (id == currentId) {
            instanceList.selected = instanceList.count - 1;
            instanceList.placeCursor(instanceList.selected);
        }
    }
    instanceList.placeCursor(0);
}

void MapHandlerUpdateThread::drawControlInfo(const ControllerMap* map, const Assignment* a, uint32_t controlId) {
    const auto data = lockScreenData();
    if (a == nullptr) {
        infoValid = false;
        return;
    }
    const bool pad = a->kind == KindPadTrigger || a->kind == KindPadPressure;
    ScreenText* nameText = &controlNameText;
    InfoTexts* info = &controlInfo;
    if (pad) {
        const uint32_t padIndex = controlId & 0xFFu;
        if (padIndex != infoPad) {
            clearText(padNameText);
            clearInfo(padTriggerInfo);
            clearInfo(padPressureInfo);
        }
        infoPad = padIndex;
        infoIsPad = true;
        nameText = &padNameText;
        info = a->kind == KindPadTrigger ? &padTriggerInfo : &padPressureInfo;
    } else {
        infoIsPad = false;
    }

    if (!(a->kind == KindPadPressure && padNameText[0] != '\0')) {
        std::string controlName = a->id;
        if (map != nullptr)
            map->stripControlNamePrefix(controlName);
        spaceBeforeTrailingDigits(controlName);
        std::string displayName;
        a->getDisplayNameOrId(displayName, 0);
        formatScreenText(*nameText, "%s ( %s )", controlName.c_str(), displayName.c_str());
    }
    fillInfoTexts(*info, *a);
    infoValid = true;
}

void ScreenDataSnapshot::returnListWindows(MapHandlerUpdateThread& thread) const {
    thread.templateList.top = templateList.top;
    thread.pageList.top = pageList.top;
    thread.instanceList.top = instanceList.top;
}

} // namespace OV::QHL2
