#include "OV/QHL2/MonoScreenPages.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/UIA/PictureCombiner.h"
#include "screen/ScreenPageValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace OV::QHL2 {

namespace {

using namespace ScreenPageValues;

std::string serviceVersionText(uint32_t version) {
    return format("v%d.%d.%d", static_cast<int>(version >> 16), static_cast<int>((version >> 8) & 0xFF),
                  static_cast<int>(version & 0xFF));
}

// The title texts are held as " - name"; the Quill shows the name alone.
std::string_view withoutDash(const ScreenText& text) {
    std::string_view view = screenText(text);
    if (view.starts_with(" - "))
        view.remove_prefix(3);
    return view;
}

// The button records' flags.
constexpr int32_t kButtonAssigned = 0x01;
constexpr int32_t kButtonShowsValue = 0x08;

// The full screen banner of the Quill MK3: MIDI MODE in white on black.
constexpr const char* kMidiModeBanner[BrakkaQuillMK3::QuillBannerPages::kBannerHeight] = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BB......BB........BBBB......BBBBBBBBBB..BBBBBB..BBBB......BBBB........BBBB.........."
    "BBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BB......BB........BBBB......BBBBBBBBBB..BBBBBB..BBBB......BBBB........BBBB.........."
    "BBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB....BB....BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB....BB....BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB....BB....BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB....BB....BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BB..BB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BB..BB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BB..BB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BB..BB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BB..BB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BB..BB..BB..BBBBBB..BB..BBBBBB..BB........"
    "BBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BB..BB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BB..BB..BB..BBBBBB..BB..BBBBBB..BB........"
    "BBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BBBBBB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BBBBBB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BBBBBB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BBBB..BBBB..BBBBBB..BBBB..BBBBBBBBBBBB..BBBBBB..BB..BBBBBB..BB..BBBBBB..BB.."
    "BBBBBBBBBBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BB......BB........BBBB......BBBBBBBBBB..BBBBBB..BBBB......BBBB........BBBB.........."
    "BBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBB..BBBBBB..BB......BB........BBBB......BBBBBBBBBB..BBBBBB..BBBB......BBBB........BBBB.........."
    "BBBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"
    "BBBBBBBBBBBBBB",
};

} // namespace

namespace Brakka {

void MonoScreenPages::drawScreen(uint32_t mode) {
    // The frame mutex covers the page and its send, so that a screenshot sees whole frames; the font mutex only the
    // drawing, so that another drawer of the class never waits for this one's upload.
    std::lock_guard frame(m_drawer.frameMutex());
    {
        std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
        drawPage(mode);
    }
    sendChanges();
}

void MonoScreenPages::drawPage(uint32_t mode) {
    switch (mode) {
    case ScreenStart:
        drawStartPage();
        break;
    case ScreenInstances:
        drawInstancesPage();
        break;
    case ScreenHardwareInfo:
        drawHardwareInfoPage();
        break;
    case ScreenValues:
        drawValuesPage();
        break;
    case ScreenPads:
        drawPadsPage();
        break;
    case ScreenTemplateList:
        drawTemplatesPage();
        break;
    case ScreenPageList:
        drawPagesPage();
        break;
    case ScreenDeviceSettings:
        drawSettingsPage();
        break;
    case ScreenMonitor:
        drawMonitorPage();
        break;
    default:
        break;
    }
}

void MonoScreenPages::sendChanges() {
    const bool full = m_thread.redrawAll;
    m_thread.redrawAll = false;
    sendChanges(full);
}

void MonoScreenPages::sendChanges(bool full) {
    if (full) {
        for (size_t i = 0; i < 2; ++i) {
            UIA::copyPicture(m_drawer.lastSent(i), 0, 0, m_drawer.screen(i), 0);
            if (m_display != nullptr)
                m_display->sendPictureChanges(static_cast<uint32_t>(i), m_drawer.screen(i), nullptr, nullptr);
        }
        return;
    }
    for (size_t i = 0; i < 2; ++i) {
        Rect changed;
        if (!differenceBounds(m_drawer.lastSent(i), m_drawer.screen(i), changed))
            continue;
        if (m_display != nullptr)
            m_display->sendPictureChanges(static_cast<uint32_t>(i), m_drawer.screen(i), &changed,
                                          &m_drawer.lastSent(i));
        UIA::copyPictureRect(m_drawer.lastSent(i), changed.x0, changed.y0, changed.width(), changed.height(),
                             m_drawer.screen(i), changed.x0, changed.y0);
    }
}

void MonoScreenPages::clearScreens() {
    left().fill(kScreenWhite);
    right().fill(kScreenWhite);
}

void MonoScreenPages::drawHeaderLabel(const char* name) {
    drawScreenTextInRect(left(), m_drawer.font(2), Rect(1, 1, 59, 10), name, kTextCentred, 0, 1, kFrameBand);
}

void MonoScreenPages::drawDottedLines(UIA::Picture& picture, std::initializer_list<int32_t> rows) {
    for (const int32_t y : rows)
        drawDottedLineH(picture, 8, y, 240, false);
}

void MonoScreenPages::drawLineAcross(UIA::Picture& picture, int32_t y) {
    picture.drawHorizontalLine(0, y, picture.width(), kScreenBlack);
}

void MonoScreenPages::drawTemplateLine(UIA::Picture& picture, const Rect& rect, bool highlighted) {
    drawFormattedRow2(picture, m_drawer.font(1), 64, rect,
                      {"TEMPLATE:", {}, textOf(m_thread.templateNumberText), {}, textOf(m_thread.templateNameText), {}},
                      highlighted ? kHighlightTopLine : 0);
}

void MonoScreenPages::drawPageLines(UIA::Picture& picture, const Rect& rect, const char* knobLabel,
                                    uint32_t highlight) {
    const bool pads = m_family.hasPadPages;
    drawFormattedRow2(picture, m_drawer.font(1), 64, rect,
                      {knobLabel, pads ? "PAD PAGE:" : "", textOf(m_thread.pageNumberText),
                       pads ? textOf(m_thread.secondPageLetterText) : "", textOf(m_thread.pageNameText),
                       pads ? textOf(m_thread.secondPageNameText) : ""},
                      highlight);
}

void MonoScreenPages::drawSoftButtonCell(UIA::Picture& picture, int32_t column, uint32_t button, const char* name) {
    const bool held = m_thread.screenButtonDown[button] != 0;
    MonoScreen::drawCell(m_drawer, picture, column, held ? MonoScreen::CellLit : MonoScreen::CellPlain, name, 0.0f, {});
}

void MonoScreenPages::drawStartPage() {
    clearScreens();
    drawHeaderLabel("Display");
    drawTemplateLine(left(), Rect(8, 17, 247, 39), false);
    drawTextClipped(left(), m_drawer.font(1), Rect(7, 41, 247, 52), "Press Arrow Keys to switch templates",
                    kScreenBlack, kTextCentred);
    drawDottedLines(left(), {16, 39});
    drawSoftButtonCell(left(), 2, 2, "MONITOR");
    drawSoftButtonCell(left(), 3, 3, "SETTINGS");

    constexpr const char* kRightButtons[4] = {"KNOBS", "PADS", "PAGE", "TEMPLATE"};
    for (int32_t column = 0; column < 4; ++column)
        drawSoftButtonCell(right(), column, static_cast<uint32_t>(4 + column), kRightButtons[column]);
    MonoScreen::drawCell(m_drawer, right(), 0, MonoScreen::CellKnobText, "Show", 0.0f,
                         m_thread.knobMode != 0 ? "Bars" : "Values");
    drawLineAcross(right(), 43);
}

void MonoScreenPages::drawInstancesPage() {
    clearScreens();
    drawHeaderLabel("Instance");
    MonoScreen::drawLoadButton(m_thread, m_drawer, right());
    MonoScreen::drawList(m_drawer, right(), m_thread.instanceList);
}

void MonoScreenPages::drawHardwareInfoPage() {
    clearScreens();
    const UIA::Font& font = m_drawer.font(0);
    const Rect title(-1, 0, 254, 14);
    const Rect lines(16, 25, 256, 55);
    drawTextClipped(left(), font, title, "HARDWARE INFO", kScreenBlack, kTextCentred);
    drawFormattedRow(left(), font, 64, lines,
                     "FIRMWARE:", "SERIAL.NO.:", format("v%d", static_cast<int>(m_thread.firmwareVersion)),
                     textOf(m_thread.serialNumber), 0);
    drawTextClipped(right(), font, title, "SOFTWARE INFO", kScreenBlack, kTextCentred);
    const std::string driver = m_family.isMK2 ? std::string() : "v" + std::string(textOf(m_thread.driverVersion));
    drawFormattedRow(right(), font, 64, lines,
                     "SERVICE:", m_family.isMK2 ? "" : "DRIVER:", serviceVersionText(m_thread.serviceVersion), driver,
                     0);
}

void MonoScreenPages::drawKnobCells() {
    const bool numbers = m_thread.knobMode == 0;
    for (size_t i = 0; i < MapHandlerUpdateThread::kValueRecords; ++i) {
        const KnobValueRecord& knob = m_thread.knobValues[i];
        UIA::Picture& picture = i < 4 ? left() : right();
        const auto column = static_cast<int32_t>(i % 4);
        const std::string_view name = textOf(knob.text);
        const float v = knob.level;
        if ((knob.flags & kKnobAssigned) == 0) {
            MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobText, name, v, {});
            continue;
        }
        const bool asNumber = numbers || (knob.flags & kKnobNumberOnly) != 0;
        if ((knob.flags & kKnobPitchBend) != 0) {
            if (asNumber)
                MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobText, name, v,
                                     format("%1.2f", std::clamp(2.0 * v - 1.0, -1.0, 1.0)));
            else
                MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobBipolar, name, v, {});
        } else if ((knob.flags & kKnobFraction) != 0) {
            if (asNumber)
                MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobText, name, v,
                                     format("%1.2f", static_cast<double>(v)));
            else
                MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobUnipolar, name, v, {});
        } else if (asNumber) {
            const int32_t shown = knob.value - ((knob.flags & kKnobCentred) != 0 ? knob.centre : 0);
            MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellKnobText, name, v, format("%d", shown));
        } else {
            MonoScreen::drawCell(m_drawer, picture, column,
                                 (knob.flags & kKnobCentred) != 0 ? MonoScreen::CellKnobBipolar
                                                                  : MonoScreen::CellKnobUnipolar,
                                 name, v, {});
        }
    }
}

void MonoScreenPages::drawValuesPage() {
    clearScreens();
    for (size_t i = 0; i < MapHandlerUpdateThread::kValueRecords; ++i) {
        const ButtonValueRecord& button = m_thread.buttonValues[i];
        UIA::Picture& picture = i < 4 ? left() : right();
        const auto column = static_cast<int32_t>(i % 4);
        const bool held = m_thread.screenButtonDown[i] != 0;
        const std::string_view name = textOf(button.text);
        if ((button.flags & kButtonAssigned) == 0)
            MonoScreen::drawCell(m_drawer, picture, column, MonoScreen::CellUnassigned, name, 0.0f, {});
        else if ((button.flags & kButtonShowsValue) != 0)
            MonoScreen::drawCell(m_drawer, picture, column, held ? MonoScreen::CellLitValue : MonoScreen::CellValue,
                                 name, button.level, format("%3d", button.value));
        else
            MonoScreen::drawCell(m_drawer, picture, column, held ? MonoScreen::CellLit : MonoScreen::CellPlain, name,
                                 button.level, {});
    }
    drawLineAcross(left(), 43);
    drawLineAcross(right(), 43);

    if (m_thread.mcuShown) {
        const UIA::Font& font = m_drawer.font(5);
        font.drawText(left(), Rect(1, 17, 255, 28), m_thread.mcuUpperLeft.data(), kScreenBlack, kTextCentred);
        font.drawText(right(), Rect(1, 17, 255, 28), m_thread.mcuUpperRight.data(), kScreenBlack, kTextCentred);
        font.drawText(left(), Rect(1, 29, 255, 40), m_thread.mcuLowerLeft.data(), kScreenBlack, kTextCentred);
        font.drawText(right(), Rect(1, 29, 255, 40), m_thread.mcuLowerRight.data(), kScreenBlack, kTextCentred);
    } else {
        drawDottedLines(left(), {16, 39});
        drawDottedLines(right(), {16, 39});
        drawTemplateLine(left(), Rect(8, 17, 247, 39), false);
        drawPageLines(right(), Rect(8, 17, 247, 39), m_family.hasPadPages ? "KNOB PAGE:" : "PAGE:", 0);
    }
    drawKnobCells();
}

void MonoScreenPages::drawPadsPage() {
    clearScreens();
    drawHeaderLabel("Pads");
    drawTemplateLine(left(), Rect(8, 17, 247, 39), false);
    drawPageLines(left(), Rect(8, 40, 247, 62), "KNOB PAGE:", m_family.hasPadPages ? kHighlightBottomLine : 0);
    drawDottedLines(left(), {16, 39, 62});
    for (int32_t column = 0; column < 4; ++column) {
        for (int32_t row = 0; row < 4; ++row) {
            const std::string_view name = textOf(m_thread.padNames[static_cast<size_t>(4 * column + row)]);
            drawTextAtCell(m_drawer, right(), column, row, name.empty() ? std::string_view("Off") : name);
        }
    }
}

void MonoScreenPages::drawTemplatesPage() {
    clearScreens();
    drawHeaderLabel("Template");
    drawTemplateLine(left(), Rect(8, 17, 247, 39), true);
    drawPageLines(left(), Rect(8, 40, 247, 62), "KNOB PAGE:", 0);
    drawDottedLines(left(), {16, 39, 62});
    MonoScreen::drawLoadButton(m_thread, m_drawer, right());
    MonoScreen::drawList(m_drawer, right(), m_thread.templateList);
}

void MonoScreenPages::drawPagesPage() {
    clearScreens();
    drawHeaderLabel("Pages");
    drawTemplateLine(left(), Rect(8, 17, 247, 39), false);
    drawPageLines(left(), Rect(8, 40, 247, 62), "KNOB PAGE:", kHighlightTopLine);
    drawDottedLines(left(), {16, 39, 62});
    MonoScreen::drawLoadButton(m_thread, m_drawer, right());
    MonoScreen::drawList(m_drawer, right(), m_thread.pageList);
}

void MonoScreenPages::drawSettingsPage() {
    clearScreens();
    drawHeaderLabel("Settings");
    const float values[4] = {m_family.brightness, m_family.contrastLeft, m_family.contrastRight,
                             m_family.padSensitivity};
    constexpr const char* kNames[4] = {"BRIGHT.", "CNTR.L", "CNTR.R", "PADSENS"};
    for (int32_t column = 0; column < 4; ++column)
        MonoScreen::drawCell(m_drawer, left(), column, MonoScreen::CellKnobText, kNames[column], values[column],
                             format("%d", roundToEven(values[column] * 100.0)));
    drawLineAcross(left(), 43);

    drawDottedLines(right(), {16, 39, 62});
    const UIA::Font& font = m_drawer.font(1);
    drawFormattedRow(right(), font, 64, Rect(8, 17, 247, 39),
                     "FIRMWARE:", "SERIAL.NO.:", format("v%d", static_cast<int>(m_thread.firmwareVersion)),
                     textOf(m_thread.serialNumber), 0);
    const std::string driver = m_family.isMK2 ? std::string() : "v" + std::string(textOf(m_thread.driverVersion));
    drawFormattedRow(right(), font, 64, Rect(8, 40, 247, 62),
                     "SERVICE:", m_family.isMK2 ? "" : "DRIVER:", serviceVersionText(m_thread.serviceVersion), driver,
                     0);
}

void MonoScreenPages::drawMonitorPage() {
    clearScreens();
    drawHeaderLabel("Monitor");
    drawTemplateLine(left(), Rect(8, 17, 247, 39), false);
    drawPageLines(left(), Rect(8, 40, 247, 62), m_family.hasPadPages ? "KNOB PAGE:" : "PAGE:", 0);
    drawDottedLines(left(), {16, 39, 62});

    const UIA::Font& font = m_drawer.font(1);
    const auto values = [](const MapHandlerUpdateThread::InfoTexts& info) {
        return std::array<std::string_view, 4>{textOf(info.channel), textOf(info.type), textOf(info.number),
                                               textOf(info.value)};
    };
    int32_t lowerLine = 40;
    if (!m_thread.infoValid) {
        right().fillRect(8, 17, 239, 11, kScreenWhite);
        drawTextLine(right(), font, Rect(8, 17, 247, 28), "CONTROL:", "none", 64, kTextLeft, kTextLeft, 0, 0, 0);
    } else if (m_thread.infoIsPad) {
        MonoScreen::drawControlLine(right(), font, Rect(8, 17, 247, 28), 64, textOf(m_thread.padNameText));
        MonoScreen::drawMonitorValues(right(), font, Rect(8, 29, 247, 40), 64, "hit:", values(m_thread.padTriggerInfo));
        MonoScreen::drawMonitorValues(right(), font, Rect(8, 41, 247, 52), 64,
                                      "press:", values(m_thread.padPressureInfo));
        lowerLine = 52;
    } else {
        MonoScreen::drawControlLine(right(), font, Rect(8, 17, 247, 28), 64, textOf(m_thread.controlNameText));
        MonoScreen::drawMonitorValues(right(), font, Rect(8, 29, 247, 40), 64, "event:", values(m_thread.controlInfo));
    }
    drawDottedLines(right(), {16, lowerLine});
}

} // namespace Brakka

namespace BrakkaQuill {

namespace {

constexpr int32_t kTabX[3] = {0, 43, 86};

// One tab or button cell of 42 x 11: black with a white label when lit, else outlined with a black label; the
// corners rounded white.
void drawQuillCell(const Brakka::Graphics& drawer, UIA::Picture& picture, int32_t x, std::string_view label, bool lit,
                   bool allCorners) {
    const Rect cell(x, 0, x + 42, 11);
    if (lit)
        picture.fillRect(x, 0, 42, 11, kScreenBlack);
    else
        picture.drawRect(x, 0, 42, 11, kScreenBlack);
    drawTextClipped(picture, drawer.font(3), Rect(x, 1, x + 42, 12), label, lit ? kScreenWhite : kScreenBlack,
                    kTextCentred);
    QuillScreen::roundCorners(picture, cell, kScreenWhite, allCorners);
}

} // namespace

void QuillScreenPages::drawScreen(uint32_t mode) {
    std::lock_guard frame(m_drawer.frameMutex());
    {
        std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
        drawPage(mode);
    }
    QuillScreen::sendChanges(m_drawer, m_display, m_thread.redrawAll);
    m_thread.redrawAll = false;
}

void QuillScreenPages::drawPage(uint32_t mode) {
    switch (mode) {
    case ScreenInstances:
    case ScreenTemplateList:
        drawListPage(mode);
        break;
    case ScreenValues:
        drawMainPage();
        break;
    case ScreenDeviceSettings:
        drawSettingsPage();
        break;
    case ScreenMonitor:
        drawMonitorPage();
        break;
    default:
        break;
    }
}

void QuillScreenPages::drawButtonLabels(uint32_t mode) {
    UIA::Picture& picture = screen();
    if (m_family.menuHeld) {
        if (mode == ScreenInstances)
            return;
        picture.fillRect(0, 0, 128, 11, kScreenWhite);
        constexpr const char* kTabs[3] = {"TEMPL.", "KNOB", "SETUP"};
        constexpr uint32_t kTabModes[3] = {ScreenTemplateList, ScreenValues, ScreenDeviceSettings};
        for (size_t i = 0; i < 3; ++i)
            drawQuillCell(m_drawer, picture, kTabX[i], kTabs[i], kTabModes[i] == mode, false);
        picture.drawLine(1, 10, 127, 10, kScreenBlack);
        return;
    }
    if (mode == ScreenValues)
        return;
    picture.fillRect(0, 0, 128, 11, kScreenBlack);
    const char* headline = mode == ScreenTemplateList     ? "TEMPLATES"
                           : mode == ScreenDeviceSettings ? "SETUP"
                                                          : "INSTANCES";
    drawTextClipped(picture, m_drawer.font(2), Rect(2, 1, 126, 12), headline, kScreenWhite, kTextLeft);
}

void QuillScreenPages::drawMainPage() {
    UIA::Picture& picture = screen();
    picture.fill(kScreenWhite);
    if (m_family.menuHeld) {
        drawButtonLabels(ScreenValues);
    } else {
        for (size_t i = 0; i < 3; ++i) {
            const ButtonValueRecord& button = m_thread.buttonValues[i];
            drawQuillCell(m_drawer, picture, kTabX[i], textOf(button.text), std::fabs(button.level) > 0.0001f, true);
        }
    }
    picture.fillRect(0, 12, 128, 11, kScreenBlack);
    const std::string templateName = fitScreenText(m_drawer.font(2), withoutDash(m_thread.templateNameText), 128);
    m_drawer.font(2).drawText(picture, Rect(3, 13, 131, 24), templateName.c_str(), kScreenWhite, kTextLeft);
    const UIA::Font& pageFont = m_drawer.font(4);
    const std::string knobPage = fitScreenText(pageFont, withoutDash(m_thread.pageNameText), 128);
    pageFont.drawText(picture, Rect(3, 25, 131, 36), knobPage.c_str(), kScreenBlack, kTextLeft);
    if (m_family.hasPadPage) {
        const std::string padPage = fitScreenText(pageFont, withoutDash(m_thread.secondPageNameText), 128);
        pageFont.drawText(picture, Rect(3, 38, 131, 49), padPage.c_str(), kScreenBlack, kTextLeft);
    }
    picture.drawHorizontalLine(0, 53, 128, kScreenBlack);
    const KnobValueRecord& encoder = m_thread.knobValues[0];
    const UIA::Font& small = m_drawer.font(3);
    const std::string name = fitScreenText(small, textOf(encoder.text), 104);
    small.drawText(picture, Rect(2, 55, 130, 65), name.c_str(), kScreenBlack, kTextLeft);
    drawTextClipped(picture, small, Rect(96, 55, 127, 65), std::to_string(encoder.value), kScreenBlack, kTextRight);
}

void QuillScreenPages::drawListPage(uint32_t mode) {
    screen().fill(kScreenWhite);
    drawButtonLabels(mode);
    DisplayList& list = mode == ScreenInstances ? m_thread.instanceList : m_thread.templateList;
    QuillScreen::drawList(m_drawer, screen(), list);
}

void QuillScreenPages::drawSettingsPage() {
    UIA::Picture& picture = screen();
    picture.fill(kScreenWhite);
    drawButtonLabels(ScreenDeviceSettings);
    const UIA::Font& font = m_drawer.font(4);
    drawTextClipped(picture, font, Rect(3, 13, 131, 22), "FIRMWARE: v" + std::to_string(m_thread.firmwareVersion),
                    kScreenBlack, kTextLeft);
    drawTextClipped(picture, font, Rect(3, 26, 131, 35), "SN.: " + std::string(textOf(m_thread.serialNumber)),
                    kScreenBlack, kTextLeft);
    drawTextClipped(picture, font, Rect(3, 39, 131, 48), "SERVICE: " + serviceVersionText(m_thread.serviceVersion),
                    kScreenBlack, kTextLeft);
    picture.drawHorizontalLine(0, 53, 128, kScreenBlack);

    constexpr const char* kSettings[3] = {"BRIGHTNESS", "CONTRAST", "PAD SENSITIVITY"};
    const int32_t values[3] = {m_family.brightnessLevel, m_family.contrast, m_family.padSensitivity};
    const uint32_t selected = std::min<uint32_t>(m_family.selectedSetting, 2);
    const UIA::Font& small = m_drawer.font(3);
    drawTextClipped(picture, small, Rect(2, 55, 104, 65), format("%u/3: %s", selected + 1, kSettings[selected]),
                    kScreenBlack, kTextLeft);
    drawTextClipped(picture, small, Rect(103, 55, 127, 65), format("%d", values[selected]), kScreenBlack, kTextRight);
}

void QuillScreenPages::drawMonitorPage() {
    UIA::Picture& picture = screen();
    picture.fill(kScreenWhite);
    drawTextClipped(picture, m_drawer.font(2), Rect(0, 0, 128, 12), "MONITOR", kScreenBlack, kTextCentred);
    if (!m_thread.infoValid)
        return;
    const UIA::Font& font = m_drawer.font(3);
    const ScreenText& name = m_thread.infoIsPad ? m_thread.padNameText : m_thread.controlNameText;
    drawTextClipped(picture, font, Rect(0, 12, 128, 24), textOf(name), kScreenBlack, kTextCentred);
    if (!m_thread.infoIsPad)
        drawTextClipped(picture, font, Rect(0, 24, 128, 36), textOf(m_thread.controlInfo.value), kScreenBlack,
                        kTextCentred);
}

} // namespace BrakkaQuill

namespace BrakkaQuillMK3 {

void QuillBannerPages::drawScreen(uint32_t mode) {
    std::lock_guard frame(m_drawer.frameMutex());
    drawPage(mode);
    QuillScreen::sendChanges(m_drawer, m_display, m_thread.redrawAll);
    m_thread.redrawAll = false;
}

void QuillBannerPages::drawPage(uint32_t mode) {
    if (mode == ScreenValues) {
        m_drawer.screen().fill(kScreenWhite);
        blitMono(m_drawer.screen(), kMidiModeBanner, 'B', Brakka::Graphics::kQuillWidth, kBannerHeight);
    }
}

} // namespace BrakkaQuillMK3

} // namespace OV::QHL2
