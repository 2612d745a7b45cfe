/*
 * Composes whole pages for the two colour screens and hands the result over for sending.
 * drawScreen takes the locks, drawPage picks the page for the mode, and sendChanges passes the
 * pictures on together with those sent last. A page first repaints the bands and then adds
 * buttons, titles, lists or values on top, reading the thread's display state and the per-family
 * data. The BrakkaStudio class builds on the BrakkaMK3 one: it adds settings and calibration
 * pages, extends the title, menu and pages page, and leaves other modes to the base.
 */
#include "OV/QHL2/ColorScreenPages.h"

#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/MonoScreen.h"
#include "OV/UIA/PictureCombiner.h"
#include "screen/ScreenPageValues.h"
#include "screen/ScreenSend.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace OV::QHL2 {

namespace {

using namespace ColorScreen;
using namespace ScreenPageValues;

// A value record of any kind is assigned.
constexpr int32_t kAssigned = 0x01;

// Marks the touch sensitivity on the settings page while a knob is being touched.
constexpr uint32_t kTouchCyan = 0xff00ffffu;

// List accents of the pages page.
constexpr uint32_t kKnobPageAccent = 0xfff68e1au;
constexpr uint32_t kPadPageAccent = 0xff08bae8u;
constexpr uint32_t kIoPageAccent = 0xfff94642u;
constexpr uint32_t kJogPageAccent = 0xffae5bf9u;

// Rows of the pad grid on the values page.
constexpr std::array<int32_t, 4> kPadRowTops = {98, 127, 156, 185};
constexpr int32_t kCellWidth = 110;
// Pad rows start 29 apart, so 8 rows of background separate plain cells, and 7 separate skin
// frames, which are copied one row taller.
constexpr int32_t kRowHeight = 21;

} // namespace

namespace BrakkaMK3 {

// The frame lock is held across drawing and sending, so no other holder of it can change the
// pictures between the two. A mode that drawPage does not know leaves the pictures as they were,
// and the sending step still runs.
void ColorScreenPages::drawScreen(uint32_t mode) {
    std::lock_guard frame(m_drawer.frameMutex());
    {
        // The font lock is taken inside the frame lock and released before sending, so a slow
        // transfer does not keep other font users waiting. Code that needs both must take them in
        // this order.
        std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
        drawPage(mode);
    }
    sendChanges();
}

// Returns false, with nothing drawn, for a mode that has no page here.
bool ColorScreenPages::drawPage(uint32_t mode) {
    switch (mode) {
    case ScreenStart:
        drawModeMenu();
        return true;
    case ScreenValues:
        drawValuesPage();
        return true;
    case ScreenTemplateList:
        drawTemplatesPage();
        return true;
    case ScreenPageList:
        drawPagesPage();
        return true;
    case ScreenMonitor:
        drawMonitorPage();
        return true;
    default:
        return false;
    }
}

void ColorScreenPages::sendChanges() {
    // The request is read and then cleared, so one setting of redrawAll causes one full send and
    // later calls go back to sending changes.
    const bool full = m_thread.redrawAll;
    m_thread.redrawAll = false;
    sendChanges(full);
}

void ColorScreenPages::sendChanges(bool full) {
    // The two arrays are matched by index, so each screen must stand at the same position as its
    // last-sent picture.
    UIA::Picture* const screens[2] = {&m_drawer.screen(0), &m_drawer.screen(1)};
    UIA::Picture* const lastSent[2] = {&m_drawer.lastSent(0), &m_drawer.lastSent(1)};
    sendScreenChanges(m_display, screens, lastSent, 2, full);
}

// Fills in the knob and pad fields and leaves the I/O and jog fields at their defaults; the
// BrakkaStudio drawTitle sets those on top of this result.
ColorScreen::TitleState ColorScreenPages::titleState() const {
    ColorScreen::TitleState title;
    title.hasKnobPages = m_family.hasKnobPages;
    title.hasPadPages = m_family.hasPadPages;
    title.knobPageNumber = textOf(m_family.knobPageNumberText);
    title.padPageNumber = textOf(m_family.padPageNumberText);
    return title;
}

void ColorScreenPages::drawTitle(UIA::Picture& picture, int32_t kind) {
    drawPageTitle(m_thread, titleState(), m_drawer, picture, kind);
}

void ColorScreenPages::drawInactiveSoftButton(UIA::Picture& picture, int32_t column, std::string_view text) {
    const int32_t x = ColorColumns[static_cast<size_t>(column)];
    // Colour 0 selects the neutral skin frame, the same look that drawValueCell gives to an
    // unfilled cell.
    drawValueBar(m_drawer, picture, Rect(x, 4, x + kCellWidth, 28), 0);
    drawButtonLabel(picture, m_drawer.font(0), Rect(x + 4, 7, x + 106, 27), text, kGrey, kTextCentred);
}

// Has to be the first drawing step of a page, as it repaints both screens completely. The height
// ends just above the first free text row: 62 for the title row at 63, and 92 for the row at 93.
void ColorScreenPages::drawBands(int32_t headerHeight) {
    drawHeader(m_drawer, headerHeight);
    clearFooter(m_drawer);
}

void ColorScreenPages::drawShowField(UIA::Picture& picture) {
    drawButtonLabel(picture, m_drawer.font(0), Rect(21, 221, 114, 237), "Show", kGrey, kTextLeft);
    // The test on knobMode is the same as in drawKnobRow, so the word shown agrees with how the
    // values page draws its knobs.
    drawButtonLabel(picture, m_drawer.font(1), Rect(21, 244, 114, 272), m_thread.knobMode != 0 ? "BARS" : "VALUES",
                    kWhite, kTextLeft);
}

void ColorScreenPages::drawModeMenu() {
    drawBands(62);
    constexpr const char* kButtons[4] = {"MONITOR", "KNOBS", "PAGES", "TEMPLATES"};
    for (int32_t column = 0; column < 4; ++column)
        drawInactiveSoftButton(right(), column, kButtons[column]);
    drawShowField(right());
    drawTitle(left(), 3);
}

// The black header is 92 high so that it holds the button row and both lines of the second row,
// the last of which ends at 90. While mcuShown is set, host text takes the place of the title,
// second row and pad grid; the buttons and knobs remain.
void ColorScreenPages::drawValuesPage() {
    drawBands(92);
    drawButtonRow();
    if (m_thread.mcuShown) {
        drawPageInfo();
    } else {
        drawTitle(left(), 1);
        drawSecondRow();
        drawPadGrid();
    }
    drawKnobRow();
}

// Records 0 to 3 go to the left screen and later ones to the right, with i % 4 as the column:
// record 6 is column 2 on the right.
void ColorScreenPages::drawButtonRow() {
    for (size_t i = 0; i < MapHandlerUpdateThread::kValueRecords; ++i) {
        const ButtonValueRecord& button = m_thread.buttonValues[i];
        UIA::Picture& picture = i < 4 ? left() : right();
        const auto column = static_cast<int32_t>(i % 4);
        if ((button.flags & kAssigned) != 0) {
            // The family colour serves twice: it fills the cell while the value is not zero, and
            // tints the name on a neutral frame while it is zero.
            const uint32_t colour = m_family.buttonColours[i];
            drawValueCell(m_drawer, picture, column, button.value != 0 ? 2 : 1, textOf(button.text), colour, colour);
        } else {
            drawValueCell(m_drawer, picture, column, 0, textOf(button.text), kUnassignedGrey, 0);
        }
    }
}

void ColorScreenPages::drawPageInfo() {
    const UIA::Font& font = m_drawer.font(3);
    // Indexed by text line first and by screen second, which is the order the loop below reads it
    // in.
    const std::array<std::array<const ScreenText*, 2>, 2> lines = {{
        {&m_thread.mcuUpperLeft, &m_thread.mcuUpperRight},
        {&m_thread.mcuLowerLeft, &m_thread.mcuLowerRight},
    }};
    for (size_t screen = 0; screen < 2; ++screen) {
        UIA::Picture& picture = m_drawer.screen(screen);
        drawValueBar(m_drawer, picture, Rect(8, 127, 472, 148), kBlack);
        drawValueBar(m_drawer, picture, Rect(8, 156, 472, 177), kBlack);
        // The lines are laid out by the host and drawn as they are, not fitted.
        font.drawText(picture, Rect(12, 128, 468, 147), lines[0][screen]->data(), kGrey, kTextCentred);
        // Only the pointer is passed and no length, so these texts must be zero-terminated.
        font.drawText(picture, Rect(12, 157, 468, 176), lines[1][screen]->data(), kGrey, kTextCentred);
    }
}

// Shows the names of the pad pages when the family has them, with the selected page coloured, and
// a second row of button values otherwise. Either way there are eight cells in two lines of four,
// starting at rows 40 and 69.
void ColorScreenPages::drawSecondRow() {
    UIA::Picture& picture = right();
    for (size_t i = 0; i < 8; ++i) {
        const int32_t x = ColorColumns[i % 4];
        const int32_t top = i < 4 ? 40 : 69;
        std::string_view name;
        uint32_t background = 0;
        if (m_family.hasPadPages) {
            name = m_family.padPageList.text(static_cast<uint32_t>(i));
            if (i == m_family.padPageList.selected)
                background = m_family.padPageColours[i];
        } else {
            const ButtonValueRecord& button = m_family.secondRow[i];
            name = textOf(button.text);
            if ((button.flags & kAssigned) != 0 && button.value != 0)
                background = m_family.secondRowColours[i];
        }
        uint32_t nameColour = kGrey;
        // A background of 0 means no cell at all; the check is needed because drawValueBar would
        // draw a neutral frame for 0. On a black cell the name stays grey, as black text would
        // vanish.
        if (background != 0) {
            drawValueBar(m_drawer, picture, Rect(x, top, x + kCellWidth, top + kRowHeight), background);
            nameColour = background == kBlack ? kGrey : kBlack;
        }
        drawButtonLabel(picture, m_drawer.font(0), Rect(x + 5, top + 1, x + 105, top + 20), name, nameColour,
                        kTextCentred);
    }
}

void ColorScreenPages::drawPadGrid() {
    UIA::Picture& picture = right();
    for (size_t column = 0; column < 4; ++column) {
        for (size_t row = 0; row < 4; ++row) {
            // Pads are numbered down the columns: column 1, row 2 is pad 6 and is drawn at row top
            // 156.
            const size_t pad = 4 * column + row;
            const int32_t x = ColorColumns[column];
            const int32_t top = kPadRowTops[row];
            const uint32_t colour = m_thread.padColours[pad];
            const bool lit = m_thread.padLit[pad] != 0;
            // A lit pad shows its colour, an unlit one a black cell; a lit pad without a colour has no cell.
            const uint32_t cell = lit ? colour : kBlack;
            if (cell != 0)
                drawValueBar(m_drawer, picture, Rect(x, top, x + kCellWidth, top + kRowHeight), cell);
            // A pad without a colour reads "Off" whether it is lit or not, and its own name is not
            // shown.
            const std::string_view name = colour == 0 ? std::string_view("Off") : textOf(m_thread.padNames[pad]);
            const uint32_t textColour = cell != 0 && cell != kBlack ? kBlack : kGrey;
            drawButtonLabel(picture, m_drawer.font(0), Rect(x + 5, top + 1, x + 105, top + 20), name, textColour,
                            kTextCentred);
        }
    }
}

// Chooses a layout for each knob from its flags. The order of the tests matters: an unassigned
// knob shows just its name, pitch bend is tested before fraction, and the integer forms handle
// what is left.
void ColorScreenPages::drawKnobRow() {
    const bool bars = m_thread.knobMode != 0;
    for (size_t i = 0; i < MapHandlerUpdateThread::kValueRecords; ++i) {
        const KnobValueRecord& knob = m_thread.knobValues[i];
        UIA::Picture& picture = i < 4 ? left() : right();
        const auto column = static_cast<int32_t>(i % 4);
        const std::string_view name = textOf(knob.text);
        const float v = knob.level;
        const uint32_t colour = m_family.knobColours[i];
        if ((knob.flags & kAssigned) == 0) {
            drawKnobCell(m_drawer, picture, column, 0, kUnassignedGrey, name, v, {});
            continue;
        }
        // A number is shown when bars are switched off, or for a knob flagged as number only even
        // while bars are on.
        const bool asNumber = !bars || (knob.flags & kKnobNumberOnly) != 0;
        if ((knob.flags & kKnobPitchBend) != 0) {
            // The level from 0 to 1 is spread over -1 to 1 for the number, so 0.75 reads "0.50"
            // and 0.5 reads "0.00". The bar form uses the unscaled level and grows from the
            // centre.
            if (asNumber)
                drawKnobCell(m_drawer, picture, column, 0, colour, name, v,
                             format("%1.2f", std::clamp(2.0 * v - 1.0, -1.0, 1.0)));
            else
                drawKnobCell(m_drawer, picture, column, 3, colour, name, v, {});
        } else if ((knob.flags & kKnobFraction) != 0) {
            if (asNumber)
                drawKnobCell(m_drawer, picture, column, 0, colour, name, v, format("%1.2f", static_cast<double>(v)));
            else
                drawKnobCell(m_drawer, picture, column, 2, colour, name, v, {});
        } else if (asNumber) {
            // Centred knobs count from their centre unless the flag forbids it: value 60 with
            // centre 64 reads "-4", or "60" without the subtraction.
            const bool subtract = (knob.flags & kKnobCentred) != 0 && (knob.flags & kKnobNoCentreSubtraction) == 0;
            drawKnobCell(m_drawer, picture, column, 0, colour, name, v,
                         format("%d", knob.value - (subtract ? knob.centre : 0)));
        } else {
            // The vertical flag wins over the centred one, so a knob with both gets the upright
            // bar.
            const int32_t kind = (knob.flags & kKnobVertical) != 0 ? 1 : (knob.flags & kKnobCentred) != 0 ? 3 : 2;
            drawKnobCell(m_drawer, picture, column, kind, colour, name, v, {});
        }
    }
}

void ColorScreenPages::drawTemplatesPage() {
    drawHeader(m_drawer, 36);
    // Just the left footer is blackened. The list on the right screen uses its rows down to 271,
    // and a footer there would cut into it.
    left().fillRect(0, 212, left().width(), 60, kBlack);
    drawSoftButton(m_drawer, left(), "TEMPLATE");
    drawTitle(left(), 2);
    drawInactiveSoftButton(right(), 1, "LOAD");
    drawListItems(m_drawer, right(), 1, "Template", m_thread.templateList, kWhite, false);
}

// Each list has a half of the left screen to itself, with knob pages numbered and pad pages
// lettered. No footer is cleared, since the lists reach the bottom edge. A page type the family
// lacks leaves its half empty.
void ColorScreenPages::drawPagesPage() {
    drawHeader(m_drawer, 36);
    drawSoftButton(m_drawer, left(), "PAGES");
    if (m_family.hasKnobPages) {
        drawInactiveSoftButton(left(), 1, "LOAD");
        drawListItems(m_drawer, left(), 1, "Knob Page", m_thread.pageList, kKnobPageAccent, false);
    }
    if (m_family.hasPadPages) {
        drawInactiveSoftButton(left(), 3, "LOAD");
        drawListItems(m_drawer, left(), 2, "Pad Page", m_family.padPageList, kPadPageAccent, true);
    }
}

void ColorScreenPages::drawMonitorPage() {
    drawBands(62);
    drawSoftButton(m_drawer, left(), "MONITOR");
    drawTitle(left(), 2);
    // Gathers the four texts in the order in which drawControlInfo joins them.
    const auto values = [](const MapHandlerUpdateThread::InfoTexts& info) {
        return std::array<std::string_view, 4>{textOf(info.channel), textOf(info.type), textOf(info.number),
                                               textOf(info.value)};
    };
    // Without valid info the page says "none" and has no detail rows. A pad gets two rows, hit and
    // press, and another control gets one.
    if (!m_thread.infoValid) {
        drawControlLine(m_drawer, right(), "none");
    } else if (m_thread.infoIsPad) {
        drawControlLine(m_drawer, right(), textOf(m_thread.padNameText));
        drawControlInfo(m_drawer, right(), 0, "Hit:", values(m_thread.padTriggerInfo));
        drawControlInfo(m_drawer, right(), 1, "Press:", values(m_thread.padPressureInfo));
    } else {
        drawControlLine(m_drawer, right(), textOf(m_thread.controlNameText));
        drawControlInfo(m_drawer, right(), 0, "Event:", values(m_thread.controlInfo));
    }
}

} // namespace BrakkaMK3

namespace BrakkaStudio {

namespace {

// The version is packed with the major number in the upper 16 bits and one byte each for the other
// two: 0x00010203 reads "v1.2.3".
std::string serviceVersionText(uint32_t version) {
    return format("v%d.%d.%d", static_cast<int>(version >> 16), static_cast<int>((version >> 8) & 0xFF),
                  static_cast<int>(version & 0xFF));
}

} // namespace

bool ColorScreenPages::drawPage(uint32_t mode) {
    switch (mode) {
    case ScreenCalibration:
        drawCalibrationPage();
        return true;
    case ScreenDeviceSettings:
        drawSettingsPage();
        return true;
    default:
        // The base's result is passed through, so false still means that neither class has a page
        // for the mode.
        return BrakkaMK3::ColorScreenPages::drawPage(mode);
    }
}

void ColorScreenPages::drawTitle(UIA::Picture& picture, int32_t kind) {
    ColorScreen::TitleState title = titleState();
    title.hasIoPages = m_studio.hasIoPages;
    title.hasJogPages = m_studio.hasJogPages;
    title.ioPageNumber = textOf(m_studio.ioPageNumberText);
    title.ioPageName = textOf(m_studio.ioPageNameText);
    title.jogPageNumber = textOf(m_studio.jogPageNumberText);
    title.jogPageName = textOf(m_studio.jogPageNameText);
    drawPageTitleStudio(m_thread, title, m_drawer, picture, kind);
}

void ColorScreenPages::drawModeMenu() {
    // The base has to draw first: it repaints both screens and would erase buttons added before
    // it.
    BrakkaMK3::ColorScreenPages::drawModeMenu();
    drawInactiveSoftButton(left(), 2, "SETTINGS");
    drawInactiveSoftButton(left(), 3, "CALIBRATION");
}

void ColorScreenPages::drawPagesPage() {
    // The base fills the left screen and prepares both, which leaves the right screen free for the
    // I/O and jog lists.
    BrakkaMK3::ColorScreenPages::drawPagesPage();
    if (m_studio.hasIoPages) {
        drawInactiveSoftButton(right(), 1, "LOAD");
        drawListItems(m_drawer, right(), 1, "I/O and Level Page", m_studio.ioPageList, kIoPageAccent, false);
    }
    if (m_studio.hasJogPages) {
        drawInactiveSoftButton(right(), 3, "LOAD");
        drawListItems(m_drawer, right(), 2, "Jog Wheel Page", m_studio.jogPageList, kJogPageAccent, false);
    }
}

void ColorScreenPages::drawSettingsPage() {
    drawBands(62);
    drawSoftButton(m_drawer, left(), "SETTINGS");
    drawTitle(left(), 1);
    const UIA::Font& label = m_drawer.font(0);
    const UIA::Font& value = m_drawer.font(1);
    drawButtonLabel(left(), label, Rect(21, 221, 114, 237), "PADSENS", kGrey, kTextLeft);
    // Shown as a percentage without a sign: 0.5 reads "50".
    drawButtonLabel(left(), value, Rect(21, 244, 114, 272), format("%d", roundToEven(m_studio.padSensitivity * 100.0)),
                    kWhite, kTextLeft);
    drawButtonLabel(left(), label, Rect(139, 221, 232, 237), "TOUCHSENS", kGrey, kTextLeft);
    // One touched knob is enough to colour the number, which lets the user see whether the chosen
    // sensitivity registers a touch.
    const bool touched =
        std::find(m_studio.knobTouched.begin(), m_studio.knobTouched.end(), true) != m_studio.knobTouched.end();
    // The range 0 to 1 is shown as steps 1 to 8: 0 reads "1" and 1 reads "8".
    drawButtonLabel(left(), value, Rect(139, 244, 232, 272),
                    format("%d", roundToEven(m_studio.touchSensitivity * 7.0) + 1), touched ? kTouchCyan : kWhite,
                    kTextLeft);

    const auto row = [&](int32_t top, std::string_view name, std::string_view text) {
        drawButtonLabel(right(), label, Rect(16, top, 226, top + 30), name, kGrey, kTextRight);
        drawButtonLabel(right(), label, Rect(256, top, 466, top + 30), text, kGrey, kTextLeft);
    };
    row(93, "Firmware:", format("v%d", static_cast<int>(m_thread.firmwareVersion)));
    row(123, "Serial Number:", textOf(m_thread.serialNumber));
    row(153, "Service:", serviceVersionText(m_thread.serviceVersion));
}

void ColorScreenPages::drawCalibrationPage() {
    left().fill(kBlack);
    right().fill(kBlack);
    drawBands(62);
    // The picture starts at row 39 and covers what lies beneath it, so it must go on after the
    // bands and before the buttons and values.
    for (size_t screen = 0; screen < 2; ++screen)
        UIA::copyPicture(m_drawer.screen(screen), 0, 39, m_drawer.calibration(), 0);
    // Blanks a 25 by 25 square of the calibration picture on the right screen alone, and therefore
    // has to follow the copy.
    right().fillRect(405, 215, 25, 25, kBlack);
    drawSoftButton(m_drawer, left(), "CALIBRATION");
    drawInactiveSoftButton(right(), 2, "RESET");
    drawInactiveSoftButton(right(), 3, "UNDO");
    const auto percent = [](float value) { return format("%d", roundToEven(value * 100.0)); };
    // Kind 4 draws nothing but the value text, so the label stays empty and the level 0. The first
    // set of three values belongs to the left screen and the second to the right.
    for (size_t column = 0; column < 3; ++column) {
        drawKnobCell(m_drawer, left(), static_cast<int32_t>(column), 4, 0, {}, 0.0f,
                     percent(m_studio.calibration[0][column]));
        drawKnobCell(m_drawer, right(), static_cast<int32_t>(column), 4, 0, {}, 0.0f,
                     percent(m_studio.calibration[1][column]));
    }
    // Brightness takes the fourth column of the left screen; the right screen has no value there.
    drawKnobCell(m_drawer, left(), 3, 4, 0, {}, 0.0f, percent(m_studio.calibrationBrightness));
}

} // namespace BrakkaStudio

} // namespace OV::QHL2
