// The pages of the Zeffa's on-device interface, drawn by its update thread from the screen state.

#include "OV/QHL2/ZeffaMaps.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandlerDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

namespace OV::QHL2::ZEFFA {

namespace {

constexpr uint32_t kPageInk = DisplayDrawer::kInk;
constexpr uint32_t kPageBlack = DisplayDrawer::kBackground;
constexpr const char* kMenuLabels[8] = {"PAGE", "CTL", "", "", "", "", "SET", "OPTN"};
// drawOptions indexes this with view % 3, so the order has to follow the view numbers that
// drawControlPage tests.
constexpr const char* kViewNames[3] = {"All", "Potis", "Single"};

// Cuts off the fraction and keeps at least one pixel: 0.5 of 52 gives 26, while 0.01 of 52 gives 0
// and is raised to 1. There is no upper limit, so fraction must not exceed 1 if the bar is to stay
// in its frame.
int32_t barWidth(float fraction, int32_t full) {
    return std::max(1, static_cast<int32_t>(std::trunc(static_cast<double>(full) * fraction)));
}

bool isCentred(const KnobValueRecord& knob) {
    return (knob.flags & KnobValueRecord::FlagBipolar) != 0;
}

std::string valueText(const KnobValueRecord& knob) {
    const float v = knob.level;
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(isCentred(knob) ? 2.0f * v - 1.0f : v));
    return text;
}

// The menu entry of the previous page, or -1.
int32_t menuEntryOfMode(uint32_t mode) {
    // The results are indexes into kMenuLabels, so moving a label there means changing them here.
    // -1 matches no index in drawMenu and marks nothing.
    switch (mode) {
    case ModeKnobPages:
        return 0;
    case ModeControl:
        return 1;
    case ModeSetup:
        return 6;
    case ModeOptions:
        return 7;
    default:
        return -1;
    }
}

} // namespace

// Takes the lock that drawScreen also takes, so a draw sees the old or the new set of values, not
// a mix. With a null map each record is set from a null assignment.
void MapUpdateThread::fillValues(const ControllerMap* map) {
    const auto data = lockScreenData();
    for (uint32_t i = 0; i < 8; ++i) {
        const Assignment* key =
            map == nullptr ? nullptr : map->findAssignmentByControlId(ControlClass::Button | Buttons::SoftKeys[i]);
        const Assignment* knob = map == nullptr ? nullptr : map->findAssignmentByControlId(ControlClass::Knob | i);
        buttonValues[i].setFromAssignment(key);
        knobValues[i].setFromAssignment(knob);
    }
}

void MapUpdateThread::drawScreen(uint32_t mode) {
    const auto data = lockScreenData();
    // Leaves before clear and sendScreen: in these modes the display keeps its last picture, and a
    // pending redrawAll waits for the next mode that draws.
    if (mode == 3 || mode == 5)
        return;
    // Pages are drawn from scratch each time. That costs no extra upload, as sendScreen compares
    // the finished picture with the last one. A mode without a case sends the cleared screen.
    m_drawer.clear();
    switch (mode) {
    case ModeMenu:
        drawMenu();
        break;
    case ModeInstances:
        m_drawer.drawTitlePair("ZEFFA INSTANCES", "MIDI");
        m_drawer.drawList(instanceList);
        break;
    case ModeInformation:
        drawInformation();
        break;
    case ModeControl:
        drawControlPage();
        break;
    case ModeTemplates:
        m_drawer.drawTitlePair("MIDI TEMPLATES", "ZEFFA");
        m_drawer.drawList(templateList);
        break;
    case ModeKnobPages:
        m_drawer.drawTitle("KNOB PAGES");
        m_drawer.drawList(pageList);
        break;
    case ModeSetup:
        drawSetup();
        break;
    case ModeOptions:
        drawOptions();
        break;
    default:
        break;
    }
    // Reads the pointer once, so the null test and the call use the same device. Without a device
    // the picture still counts as sent, so one attached later needs redrawAll to get the unchanged
    // parts.
    ControllerBase* device = m_device.load();
    m_drawer.sendScreen(device == nullptr ? nullptr : device->getLCDDisplay(), redrawAll);
    redrawAll = false;
}

void MapUpdateThread::drawMenu() {
    UIA::Picture& screen = m_drawer.screen();
    m_drawer.drawTitle("MODE");
    const int32_t previous = menuEntryOfMode(previousMode);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t a = (i % 4) * 32;
        const int32_t b = (i / 4) * 25;
        screen.drawRect(a, b + 13, 32, 25, kPageInk);
        const UIA::PictureRect label =
            i == 0 ? UIA::PictureRect{a + 3, b + 15, a + 31, b + 36} : UIA::PictureRect{a + 2, b + 15, a + 30, b + 36};
        m_drawer.text(m_drawer.smallFont(), label, kMenuLabels[i], TextCentre);
        // The cursor entry gets corner marks. The remainder keeps any count valid, so 9 marks
        // entry 1.
        if (static_cast<uint32_t>(i) == menuCursor % 8) {
            screen.drawVerticalLine(a + 3, b + 16, 4, kPageInk);
            screen.drawHorizontalLine(a + 4, b + 16, 3, kPageInk);
            screen.drawVerticalLine(a + 28, b + 16, 4, kPageInk);
            screen.drawHorizontalLine(a + 25, b + 16, 3, kPageInk);
            screen.drawVerticalLine(a + 3, b + 31, 4, kPageInk);
            screen.drawHorizontalLine(a + 4, b + 34, 3, kPageInk);
            screen.drawVerticalLine(a + 28, b + 31, 4, kPageInk);
            screen.drawHorizontalLine(a + 25, b + 34, 3, kPageInk);
        }
        // Comes last so that the label and the corner marks flip with the area and both markings
        // show when they fall on the same entry.
        if (i == previous)
            screen.invertRect(a + 2, b + 15, 28, 21);
    }
}

void MapUpdateThread::drawInformation() {
    char line[128];
    // The major number is in the upper 16 bits, then one byte each: 0x00010203 prints as 1.2.3.
    std::snprintf(line, sizeof line, "Service v%u.%u.%u", serviceVersion >> 16, (serviceVersion >> 8) & 0xFFu,
                  serviceVersion & 0xFFu);
    m_drawer.text(m_drawer.smallFont(), {0, 0, 128, 16}, line, TextCentre);
    const std::string driver = "Driver v" + std::string(screenText(driverVersion));
    m_drawer.text(m_drawer.smallFont(), {0, 16, 128, 32}, driver, TextCentre);
    std::snprintf(line, sizeof line, "Firmware v%u", firmwareVersion);
    m_drawer.text(m_drawer.smallFont(), {0, 32, 128, 48}, line, TextCentre);
    m_drawer.text(m_drawer.smallFont(), {0, 48, 128, 64}, screenText(serialNumber), TextCentre);
}

void MapUpdateThread::drawControlTitle() {
    UIA::Picture& screen = m_drawer.screen();
    std::string_view page = screenText(pageNameText);
    // Drops the first two characters of the page name, so "A:Lead" shows as "Lead". The size test
    // is needed because substr throws when its start lies past the end.
    page = page.size() > 2 ? page.substr(2) : std::string_view();
    m_drawer.text(m_drawer.smallFont(), {2, 1, 130, 13}, "CTL  " + std::string(page), TextLeft);
    // Five columns, each one pixel lower and two shorter than the one before, form a solid
    // triangle pointing right.
    const int32_t lengths[5] = {9, 7, 5, 3, 1};
    for (int32_t i = 0; i < 5; ++i)
        screen.drawVerticalLine(21 + i, 2 + i, lengths[i], kPageInk);
    screen.invertRect(0, 0, DisplayDrawer::kWidth, 13);
}

void MapUpdateThread::drawKnobHeader(const KnobValueRecord& knob) {
    UIA::Picture& screen = m_drawer.screen();
    m_drawer.text(m_drawer.smallFont(), {2, 0, 129, 13}, m_drawer.fitLabel(screenText(knob.text), 32), TextLeft);
    m_drawer.text(m_drawer.smallFont(), {2, 0, 129, 13}, valueText(knob), TextRight);
    screen.drawHorizontalLine(37, 3, 54, kPageInk);
    screen.drawHorizontalLine(37, 9, 54, kPageInk);
    screen.drawVerticalLine(36, 4, 5, kPageInk);
    screen.drawVerticalLine(91, 4, 5, kPageInk);
    const float v = knob.level;
    if (!isCentred(knob)) {
        // The frame holds 52 columns, 38 to 89. At level 1 the fill covers them and column 87 is
        // cleared, which sets the last two columns apart as a tip. Up to 3 pixels the gap is left
        // out, as it would eat the start of the bar.
        const int32_t w = barWidth(v, 52);
        screen.fillRect(38, 5, w, 3, kPageInk);
        if (w > 3)
            screen.drawVerticalLine(w + 35, 5, 3, kPageBlack);
    } else {
        // Measures from the middle, so a side gets at most 26 pixels. Level 0.75 gives 13 pixels
        // from x 64 rightwards, level 0.25 gives 13 that end at x 63.
        const int32_t w = barWidth(std::fabs(v - 0.5f), 52);
        if (v >= 0.5f) {
            screen.fillRect(64, 5, w, 3, kPageInk);
            if (w > 3)
                screen.drawVerticalLine(w + 61, 5, 3, kPageBlack);
        } else {
            screen.fillRect(64 - w, 5, w, 3, kPageInk);
            if (w > 3)
                screen.drawVerticalLine(67 - w, 5, 3, kPageBlack);
        }
    }
    screen.invertRect(0, 0, DisplayDrawer::kWidth, 13);
}

void MapUpdateThread::drawControlPage() {
    UIA::Picture& screen = m_drawer.screen();
    const PictureFont& small = m_drawer.smallFont();
    const auto cellLabel = [&](const ScreenText& name, int32_t column, int32_t y0, int32_t y1) {
        const int32_t a = column * 32;
        m_drawer.text(small, {a, y0, a + 32, y1}, m_drawer.fitLabel(screenText(name), 32), TextCentre);
    };
    const KnobValueRecord& shown = knobValues[knobShown % 8];

    if (view == ViewAll) {
        // The touch flags only decide whether the knob header replaces the title; which knob it
        // shows comes from knobShown.
        const bool touched = std::any_of(knobTouched.begin(), knobTouched.end(), [](uint8_t t) { return t != 0; });
        if (touched)
            drawKnobHeader(shown);
        else
            drawControlTitle();
        // From top to bottom: soft keys 1 to 4, knobs 1 to 4, knobs 5 to 8, soft keys 5 to 8.
        for (int32_t c = 0; c < 4; ++c) {
            cellLabel(buttonValues[c].text, c, 14, 26);
            cellLabel(knobValues[c].text, c, 27, 39);
            cellLabel(knobValues[c + 4].text, c, 39, 51);
            cellLabel(buttonValues[c + 4].text, c, 52, 64);
        }
        screen.drawHorizontalLine(0, 26, 128, kPageInk);
        screen.drawHorizontalLine(0, 51, 128, kPageInk);
        return;
    }

    drawControlTitle();
    if (view == ViewPotis) {
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t a = (i % 4) * 32;
            // The lower row is mirrored: knobs 1 to 4 have the bar above the name, 5 to 8 below
            // it. Knob 6 (i = 5) has a = 32, its fill at y 56 and its name from y 39.
            const bool top = i < 4;
            const int32_t w = barWidth(knobValues[i].level, 23);
            screen.drawHorizontalLine(a + 3, top ? 17 : 54, 25, kPageInk);
            screen.drawHorizontalLine(a + 3, top ? 22 : 59, 25, kPageInk);
            screen.drawVerticalLine(a + 2, top ? 18 : 55, 4, kPageInk);
            screen.drawVerticalLine(a + 28, top ? 18 : 55, 4, kPageInk);
            screen.fillRect(a + 4, top ? 19 : 56, w, 2, kPageInk);
            if (w > 3)
                screen.drawVerticalLine(a + w + 1, top ? 19 : 56, 2, kPageBlack);
            cellLabel(knobValues[i].text, i % 4, top ? 26 : 39, top ? 38 : 51);
        }
        return;
    }

    m_drawer.text(m_drawer.largeFont(), {2, 14, 123, 30}, screenText(shown.text), TextLeft);
    screen.drawHorizontalLine(3, 34, 119, kPageInk);
    screen.drawHorizontalLine(3, 44, 119, kPageInk);
    screen.drawVerticalLine(2, 35, 9, kPageInk);
    screen.drawVerticalLine(122, 35, 9, kPageInk);
    // The bar shows the plain level even for a centred knob: level 0.5 fills 58 of 117 columns
    // while the text below reads 0.00.
    const int32_t w = barWidth(shown.level, 117);
    screen.fillRect(4, 36, w, 7, kPageInk);
    if (w > 3)
        screen.drawVerticalLine(w + 1, 36, 7, kPageBlack);
    m_drawer.text(m_drawer.largeFont(), {6, 48, 127, 64}, valueText(shown), TextRight);
}

void MapUpdateThread::drawSetup() {
    m_drawer.drawTitle("SETUP");
    const char* labels[3] = {"Contrast", "Backlight", "Touch Sens"};
    const float values[3] = {contrast, backlight, touchSensitivity};
    for (int32_t r = 0; r < 3; ++r) {
        const UIA::PictureRect row{2, 13 + 12 * r, 124, 25 + 12 * r};
        m_drawer.text(m_drawer.smallFont(), row, labels[r], TextLeft);
        // Rounds to a whole percent. In the default rounding mode a half goes to the even side, so
        // 0.125 gives 12 %.
        const std::string percent = std::to_string(static_cast<int32_t>(std::nearbyint(100.0f * values[r]))) + " %";
        m_drawer.text(m_drawer.smallFont(), row, percent, TextRight);
    }
    // Repeats the row arithmetic of the loop, so both must change together: setupRow 1 inverts y
    // 25 to 36.
    m_drawer.screen().invertRect(0, 13 + 12 * static_cast<int32_t>(setupRow % 3), DisplayDrawer::kWidth, 12);
}

void MapUpdateThread::drawOptions() {
    m_drawer.drawTitle("OPTIONS");
    m_drawer.text(m_drawer.smallFont(), {2, 13, 65, 25}, "View", TextLeft);
    m_drawer.text(m_drawer.smallFont(), {63, 13, 126, 25}, kViewNames[view % 3], TextRight);
}

std::filesystem::path MapUpdateThread::screenshotFolder() {
    const ScreenshotSettings settings = screenshotSettings();
    std::error_code error;
    // A configured folder is used only if it already exists; it is not created. With the
    // error_code overload a failed lookup counts as no folder instead of throwing.
    if (!settings.folder.empty() && std::filesystem::is_directory(settings.folder, error))
        return settings.folder;
    const std::filesystem::path folder = GP::knownFolderProgramData() / "Screenshots";
    // A failure lands in error and is not reported: the path is returned all the same.
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool MapUpdateThread::Screenshot::saveScreenshot(bool) {
    // Holds off drawScreen until the file is written, so the picture is not saved half drawn.
    const auto data = m_thread.lockScreenData();
    return m_thread.m_drawer.saveScreenshot(screenshotFolder());
}

} // namespace OV::QHL2::ZEFFA
