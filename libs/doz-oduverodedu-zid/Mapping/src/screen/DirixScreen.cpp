/*
 * Draws the screens of the Dirix models and keeps the pictures and fonts that this needs. drawPage
 * lays out one screen, either the mapping page or the calibration page, and leaves the lower part
 * to drawScreen, which can also redraw that part alone. The row functions use screenOf to learn
 * which screen they are painting and take the matching slice of the shared screen model. Public
 * settings such as settingsShowsTouch and the selected columns steer the calibration page. Nothing
 * reaches the display until sendChanges passes on the pictures together with those sent last.
 */
#include "OV/QHL2/DirixScreen.h"

#include "OV/GP/StringUtils.h"
#include "OV/QHL2/MonoScreen.h"
#include "OV/QHL2/PictureResources.h"
#include "OV/UIA/PictureCombiner.h"
#include "screen/ScreenSend.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace OV::QHL2::Spindra {

namespace {

constexpr int32_t kBoxSkinResource = 13001;     // "BSTMIDIBox"
constexpr int32_t kCalibrationResource = 13013; // "DS8MIDICalibration"
constexpr int32_t kSideOverlayResource = 13016; // "DS8MIDISideoverlay"

constexpr int32_t kTextLeftTop = kTextLeft | UIA::kAlignTop;

// An entry's position in kDirixFonts is the font slot it fills in buildAssets, so reordering the
// entries changes the font of every text that uses a slot number.
struct FontSlot {
    int32_t resourceNumber;
    int32_t size;
};

// "TTFD_QHL2_BRAKKA_STUDIO_NORMAL" at five sizes.
constexpr std::array<FontSlot, DirixScreen::kFontCount> kDirixFonts = {
    {{18, 12}, {18, 20}, {18, 10}, {18, 10}, {18, 15}}};

constexpr int32_t kScaleWidth = 16;
// Also the travel of the fader cap: drawFaderField spreads values from 1 to 0 over this many rows.
constexpr int32_t kScaleHeight = 43;

bool insideClip(const UIA::Picture& picture, int32_t x, int32_t y) {
    const UIA::PictureRect clip = picture.effectiveClip();
    return x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
}

void blend(UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) {
    if (insideClip(picture, x, y))
        picture.blendPixel(x, y, colour);
}

uint32_t withAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// 0.2126 R + 0.7152 G + 0.0722 B on the 8-bit channels, compared with 0.5: only black is dark.
bool isBright(uint32_t colour) {
    // Alpha is ignored. Full blue gives 0.0722 * 255, about 18.4, and counts as bright, while a
    // nearly black colour such as blue 6 gives about 0.43 and still counts as dark.
    const double r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.5;
}

// Both end points are included, hence the + 1: y0 = 10 and y1 = 19 draw ten pixels. horizontalLine
// follows the same rule.
void verticalLine(UIA::Picture& picture, int32_t x, int32_t y0, int32_t y1, uint32_t colour) {
    picture.drawVerticalLine(x, y0, y1 - y0 + 1, colour);
}

void horizontalLine(UIA::Picture& picture, int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
    picture.drawHorizontalLine(x0, y, x1 - x0 + 1, colour);
}

// The resource holds its frames stacked one above the other, and the frame count must match it. A
// fixedBorder above 0 marks that many pixels on each side as fixed; with 0 those settings are left
// alone.
void loadPicture(UIA::Picture& picture, int32_t resource, int32_t frames, int32_t fixedBorder) {
    loadPNGResource(picture, resource);
    picture.setFrameLayout(UIA::kFramesStacked);
    picture.setFrameCount(frames);
    if (fixedBorder > 0) {
        picture.setHorizontalFixed(true);
        picture.setVerticalFixed(true);
        picture.setFixedTop(fixedBorder);
        picture.setFixedBottom(fixedBorder);
        picture.setFixedLeft(fixedBorder);
        picture.setFixedRight(fixedBorder);
    }
}

std::string upperCased(std::string_view text) {
    // The conversion works on a copy, so a failure halfway through cannot leave half-converted
    // text in the result.
    std::string upper(text);
    try {
        GP::makeUpperCase(upper);
    } catch (const std::out_of_range&) {
        return std::string(text); // not UTF-8: shown as it stands
    }
    return upper;
}

} // namespace

// The asset builder keeps this object's address and a reference to the font cache, so the object
// must stay where it is and the cache must exist when the assets are built. The mutex is held by
// reference and is locked again in the destructor, so it has to outlive this object.
DirixScreen::DirixScreen(DirixModel model, UIA::FontFaceCache& renderCache, std::mutex& classMutex,
                         const DirixScreenModel& screenModel, TouchQuery touchActive)
    : m_model(model), m_classMutex(classMutex), m_screenModel(screenModel), m_touchActive(std::move(touchActive)),
      m_assets([this, &renderCache] { return buildAssets(renderCache); }) {}

// Makes the pictures and fonts in one go. Where there is one screen, the second pair of pictures
// gets size 0, which keeps index 1 valid for code that handles both.
std::unique_ptr<DirixScreen::Assets> DirixScreen::buildAssets(UIA::FontFaceCache& renderCache) const {
    auto assets = std::make_unique<Assets>();
    for (size_t i = 0; i < 2; ++i) {
        const int32_t width = i < screenCount() ? kWidth : 0;
        const int32_t height = i < screenCount() ? kHeight : 0;
        assets->screens[i].setSize(width, height);
        assets->screens[i].fill(kBlack);
        assets->lastSent[i].setSize(width, height);
        // The screen and its last-sent picture start out equally black, so they do not differ
        // until something is drawn.
        assets->lastSent[i].fill(kBlack);
    }
    // drawPage has no fader row for this model, so its scale picture stays empty.
    if (m_model != DirixModel::S5)
        buildFaderScale(assets->faderScale);
    // The lock covers the fonts, which share a face cache, and the resource pictures. The scale
    // above is computed from plain data and does not need it.
    std::lock_guard<std::mutex> guard(m_classMutex);
    for (size_t slot = 0; slot < kFontCount; ++slot) {
        UIA::FontDescription description;
        description.resourceNumber = kDirixFonts[slot].resourceNumber;
        description.size = kDirixFonts[slot].size;
        description.faceCache = &renderCache;
        assets->fonts[slot] = UIA::Font(description);
    }
    loadPicture(assets->boxSkin, kBoxSkinResource, 6, 3);
    loadPicture(assets->calibration, kCalibrationResource, 1, 0);
    loadPicture(assets->sideOverlay, kSideOverlayResource, 1, 0);
    return assets;
}

DirixScreen::~DirixScreen() {
    // Without assets there is nothing to release, and the lock is not taken.
    if (!m_assets.isBuilt())
        return;
    std::lock_guard<std::mutex> guard(m_classMutex);
    // The fonts are released under the same mutex that guarded their creation.
    for (UIA::Font& font : m_assets->fonts)
        DisplayFont::reset(font);
    m_assets->boxSkin.setSize(0, 0);
}

void DirixScreen::buildFaderScale(UIA::Picture& scale) {
    // Two rails at columns 6 and 9, closed at the top and bottom rows, with ticks every seventh row.
    std::array<std::string, kScaleHeight> rows;
    // Each row is first laid out as text, with a dot for a lit pixel and a space for the ground,
    // and is turned into colours further down.
    for (int32_t y = 0; y < kScaleHeight; ++y) {
        std::string row(kScaleWidth, ' ');
        row[6] = row[9] = '.';
        // The end rows are dotted except at columns 7 and 8, the gap between the two rails.
        if (y == 0 || y == kScaleHeight - 1)
            for (int32_t x = 0; x < kScaleWidth; ++x)
                row[static_cast<size_t>(x)] = x == 7 || x == 8 ? ' ' : '.';
        // Ticks fall on rows 7, 14, 21, 28 and 35. Row 42 also divides by 7 but is the closed end
        // row, so it is excluded.
        if (y % 7 == 0 && y > 0 && y < kScaleHeight - 1)
            for (const int32_t x : {0, 1, 2, 13, 14, 15})
                row[static_cast<size_t>(x)] = '.';
        rows[static_cast<size_t>(y)] = std::move(row);
    }
    scale.setSize(kScaleWidth, kScaleHeight);
    // The ground gets kDarkFill, the same colour drawFaderField fills its field with, so the edges
    // of the copied scale do not show.
    for (int32_t y = 0; y < kScaleHeight; ++y)
        for (int32_t x = 0; x < kScaleWidth; ++x)
            scale.pixels()[y * kScaleWidth + x] =
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.' ? kScaleDot : kDarkFill;
}

// Compares addresses. A picture that is not screen 1, a separate one included, counts as screen 0,
// so data for the second screen appears only when that screen's own picture is passed.
size_t DirixScreen::screenOf(const UIA::Picture& picture) const {
    return &picture == &screen(1) ? 1 : 0;
}

void DirixScreen::drawValueCell(UIA::Picture& picture, const Rect& rect, uint32_t fill, uint32_t cornerColour) {
    picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), fill);
    const int32_t l = rect.x0, t = rect.y0, r = rect.x1 - 1, b = rect.y1 - 1;
    // The alpha is set explicitly because callers pass 0 as the corner colour; blended as it is,
    // that would carry no opacity and leave the corners square.
    const uint32_t opaque = withAlpha(cornerColour, 0xFF);
    const uint32_t soft = withAlpha(cornerColour, 0x50);
    // dx and dy point into the cell. The corner pixel is covered fully and its two neighbours at
    // alpha 0x50, about 31 percent, which rounds the corner over the fill drawn before.
    for (const auto& [x, y, dx, dy] : {std::array{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}}) {
        blend(picture, x, y, opaque);
        blend(picture, x + dx, y, soft);
        blend(picture, x, y + dy, soft);
    }
}

// A smaller rounding than drawValueCell's: the four corner pixels are softened and their
// neighbours keep the fill.
void DirixScreen::drawTouchMarker(UIA::Picture& picture, const Rect& rect, uint32_t fill, uint32_t cornerColour) {
    picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), fill);
    const uint32_t soft = withAlpha(cornerColour, 0x50);
    for (const auto& [x, y] :
         {std::pair{rect.x0, rect.y0}, {rect.x1 - 1, rect.y0}, {rect.x0, rect.y1 - 1}, {rect.x1 - 1, rect.y1 - 1}})
        blend(picture, x, y, soft);
}

void DirixScreen::drawFittedText(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                                 uint32_t colour, int32_t textFlags) {
    drawTextClipped(picture, font, rect, text, colour, textFlags);
}

void DirixScreen::drawAssignmentRow(UIA::Picture& picture, const Rect& row, int32_t rowIndex) {
    // Each screen shows eight buttons in two rows of four, so row 1 of screen 1 starts at 8 + 4 =
    // 12. The row index must be 0 or 1.
    const size_t first = 8 * screenOf(picture) + 4 * static_cast<size_t>(rowIndex);
    for (size_t cell = 0; cell < 4; ++cell) {
        const DirixScreenModel::Entry& button = m_screenModel.buttons[first + cell];
        // A button whose shown flag is missing is drawn dark even if its lit value is set. Lit
        // cells swap the fill and text colours.
        const bool lit = (button.flags & DirixScreenModel::kFlagShown) != 0 && button.lit != 0;
        const Rect rect(kCellLeft[cell], row.y0, kCellRight[cell], row.y1);
        drawValueCell(picture, rect, lit ? kWhite : kDarkFill, 0);
        drawFittedText(picture, font(0), Rect(rect.x0, row.y0 + 1, rect.x1, row.y1 + 1), screenText(button.label),
                       lit ? kDarkFill : kWhite, 0);
    }
}

void DirixScreen::drawPadRow(UIA::Picture& picture, const Rect& row, int32_t rowIndex) {
    const size_t first = 8 * screenOf(picture) + 4 * static_cast<size_t>(rowIndex);
    for (size_t cell = 0; cell < 4; ++cell) {
        const size_t p = first + cell;
        const DirixScreenModel::Entry& pad = m_screenModel.pads[p];
        const uint32_t on = m_screenModel.padColours[p];
        // The colour table holds the lit colours first and the unlit ones 16 places later: pad 5
        // uses entries 5 and 21.
        const uint32_t off = m_screenModel.padColours[p + 16];
        const bool shown = (pad.flags & DirixScreenModel::kFlagShown) != 0;
        const bool lit = shown && pad.lit != 0;
        const bool bright = isBright(on);
        // A shown, unlit pad writes its name in the lit colour on the unlit fill. A lit pad needs
        // contrast with its own colour, so the name is dark on a bright pad and white on a dark
        // one. A pad that is not shown turns that choice round and is filled with the unlit
        // colour.
        uint32_t text = on;
        if (!shown)
            text = bright ? kWhite : kDarkFill;
        else if (lit)
            text = bright ? kDarkFill : kWhite;
        const Rect rect(kCellLeft[cell], row.y0, kCellRight[cell], row.y1);
        drawValueCell(picture, rect, lit ? on : off, 0);
        drawFittedText(picture, font(0), Rect(rect.x0, row.y0 + 1, rect.x1, row.y1 + 1), screenText(pad.label), text,
                       0);
    }
}

// Paints a label, a scale and a cap on top of it, in that order, since the cap has to cover the
// rails. The value is expected within 0 to 1.
void DirixScreen::drawFaderField(UIA::Picture& picture, const Rect& field, std::string_view label, float value,
                                 int32_t index) {
    const int32_t l = field.x0, t = field.y0, b = field.y1, w = field.width();
    picture.fillRect(l, t, w, field.height(), kDarkFill);
    drawFittedText(picture, font(0), Rect(l, t, l + 72, b), label, kWhite, 0);

    // Cells 0 and 2 have their scale and cap one pixel further left than cells 1 and 3.
    const bool even = index == 0 || index == 2;
    const int32_t scaleX = l + (w - 88) / 2 + 63 - (even ? 1 : 0);
    const int32_t scaleY = t + (b - t - kScaleHeight) / 2 + 1;
    UIA::copyPicture(picture, scaleX, scaleY, faderScale(), 0);

    const int32_t capX = l + (w - 96) / 2 + (even ? 62 : 63);
    // Rows count downwards, so the value is inverted. For a field from 55 to 113 the scale starts
    // at 55 + 7 + 1 = 63, and the cap centre lies at 63 for value 1, 84 for 0.5 and 106 for 0.
    const int32_t centre = scaleY + static_cast<int32_t>(std::trunc((1.0 - value) * kScaleHeight));
    picture.fillRect(capX, centre - 4, 24, 9, kDarkFill);
    picture.drawRect(capX, centre - 4, 24, 9, kFaderCapOutline);
    horizontalLine(picture, capX + 4, capX + 20, centre, kFaderCapOutline);
}

void DirixScreen::drawFaderRow(UIA::Picture& picture, const Rect& row) {
    const size_t first = 4 * screenOf(picture);
    for (size_t cell = 0; cell < 4; ++cell) {
        const DirixScreenModel::Fader& fader = m_screenModel.faders[first + cell];
        drawFaderField(picture, Rect(kCellLeft[cell], row.y0, kCellRight[cell], row.y1), screenText(fader.label),
                       fader.value, static_cast<int32_t>(cell));
    }
}

// Draws the label in the upper 17 rows and a 6-row bar beneath it. A plain bar fills from the
// left, a bipolar one from the centre, and two white columns mark the current position.
void DirixScreen::drawKnobValue(UIA::Picture& picture, const Rect& element, std::string_view label, bool bipolar,
                                float value, int32_t index) {
    const int32_t l = element.x0, t = element.y0;
    drawFittedText(picture, font(0), Rect(l, t, element.x1, t + 17), label, kWhite, 0);
    // Undoes part of the 122-pixel spacing of the four-knob layout: elements at 8, 130, 252 and
    // 374 get bars at 9, 129, 249 and 369, which are 120 apart.
    const int32_t left = l - 2 * index + 1;
    const int32_t width = element.width();
    const int32_t y = t + 17;
    picture.fillRect(left, y, width, 6, kBarBackground);
    if (!bipolar) {
        // With a width of 102 and a value of 0.5, n is 50: 51 columns are filled and the last two
        // of them turn white.
        const auto n = static_cast<int32_t>(std::trunc((width - 1) * static_cast<double>(value)));
        picture.fillRect(left, y, n + 1, 6, kBarFill);
        picture.drawVerticalLine(left + n - 1, y, 6, kWhite);
        picture.drawVerticalLine(left + n, y, 6, kWhite);
        return;
    }
    const int32_t half = width / 2;
    const int32_t centre = left + half;
    // Exactly 0.5 has no length in either direction, so it gets a two-pixel mark of its own;
    // without this case the centre position would be drawn as a side.
    if (value == 0.5f) {
        picture.fillRect(centre - 1, y, 2, 6, kWhite);
    } else if (value > 0.5f) {
        const int32_t d = roundToEven((value - 0.5) * (2 * half));
        picture.fillRect(centre, y, d, 6, kBarFill);
        picture.drawVerticalLine(centre + d - 1, y, 6, kWhite);
        picture.drawVerticalLine(centre + d, y, 6, kWhite);
    } else {
        // Below the centre the bar starts at the value and ends at the centre: with a width of
        // 102, value 0 fills the 51 columns from the left edge.
        const int32_t start = left + roundToEven(value * static_cast<double>(2 * half));
        picture.fillRect(start, y, centre - start, 6, kBarFill);
        picture.drawVerticalLine(start, y, 6, kWhite);
        picture.drawVerticalLine(start + 1, y, 6, kWhite);
    }
}

void DirixScreen::drawKnobBar(UIA::Picture& picture, const Rect& bar) {
    picture.fillRect(bar.x0, bar.y0, bar.width(), bar.height(), kDarkFill);
    const size_t screen = screenOf(picture);
    // This model has two knobs to a screen, at the outer edges, and they are drawn as plain bars
    // without looking at the bipolar flag.
    if (m_model == DirixModel::S5) {
        const std::array<Rect, 2> elements = {Rect(8, bar.y0 + 2, 110, bar.y1 + 2),
                                              Rect(371, bar.y0 + 2, 473, bar.y1 + 2)};
        for (size_t k = 0; k < 2; ++k) {
            const DirixScreenModel::Knob& knob = m_screenModel.knobs[2 * screen + k];
            drawKnobValue(picture, elements[k], screenText(knob.label), false, knob.value, static_cast<int32_t>(k));
        }
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        // Four knobs to a screen, so screen 1 shows knobs 4 to 7.
        const DirixScreenModel::Knob& knob = m_screenModel.knobs[4 * screen + static_cast<size_t>(k)];
        drawKnobValue(picture, Rect(8 + 122 * k, bar.y0 + 2, 110 + 122 * k, bar.y1 + 2), screenText(knob.label),
                      (knob.flags & DirixScreenModel::kFlagBipolar) != 0, knob.value, k);
    }
}

// Draws a bar with an arrow at either end and the page name between them. An arrow is white when
// there is a page in that direction and takes the inactive colour when there is none.
void DirixScreen::drawPageNameBar(UIA::Picture& picture, const Rect& rect, std::string_view text, uint32_t colour) {
    const int32_t l = rect.x0, t = rect.y0, r = rect.x1, b = rect.y1;
    picture.fillRect(l, t, rect.width(), rect.height(), kPageNameBar);
    const uint32_t leftColour = previousPageExists ? kWhite : kInactiveArrow;
    const uint32_t rightColour = nextPageExists ? kWhite : kInactiveArrow;
    // Each arrowhead is four vertical lines that shrink outwards, from 10 pixels at i = 0 to 4 at
    // i = 3. The horizontal lines that follow add the tip.
    for (int32_t i = 0; i < 4; ++i) {
        verticalLine(picture, l + 10 - i, t + 10 + i, t + 19 - i, leftColour);
        verticalLine(picture, r - 11 + i, t + 10 + i, t + 19 - i, rightColour);
    }
    horizontalLine(picture, l + 6, l + 10, t + 14, leftColour);
    horizontalLine(picture, r - 11, r - 6, t + 14, rightColour);
    if (!text.empty())
        drawFittedText(picture, font(0), Rect(18, t + 1, r - l - 18, b + 1), text, colour, 0);
}

// Lines stand between columns, not at the outer edges: four columns give lines at 120, 240 and
// 360, and two columns give one at 120.
void DirixScreen::drawSeparators(UIA::Picture& picture, int32_t columns) {
    for (int32_t column = 1; column < columns; ++column)
        picture.drawVerticalLine(120 * column, 216, 56, kSeparator);
}

void DirixScreen::drawColumnHeading(UIA::Picture& picture, const Rect& rect, std::string_view text, bool selected) {
    const UIA::Font& headingFont = font(0);
    // The text is fitted here, not inside the drawing call, because the underline has to be as
    // long as the shortened text that is really drawn.
    const std::string fitted = fitScreenText(headingFont, text, rect.width());
    headingFont.drawText(picture, rect, fitted.c_str(), kHeading, kTextLeft);
    if (selected)
        picture.drawHorizontalLine(rect.x0, rect.y0 + headingFont.lineHeight(), headingFont.textWidth(fitted),
                                   kHeading);
}

void DirixScreen::drawPercentValue(UIA::Picture& picture, const Rect& heading, float value, bool columnOne) {
    char text[16];
    // Truncated, not rounded, so 100% appears only once the value reaches 1; 0.999 reads "99%".
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::trunc(value * 100.0)));
    drawFittedText(picture, font(1), Rect(heading.x0, 224, heading.x1, 262), text, kWhite, kTextLeft);
    const int32_t width = heading.width();
    picture.fillRect(heading.x0 + 1, 260, width, 9, kBarBackground);
    // drawColorEditor moves the heading of column 1 one pixel to the right. Leaving out the + 1
    // there makes the fills start at 9, 129, 249 and 369, evenly 120 apart.
    const int32_t from = columnOne ? heading.x0 : heading.x0 + 1;
    // The + 1 keeps one column filled at value 0. With a width of 102, 0.5 fills 51 columns and 1
    // fills all 102.
    const int32_t filled = static_cast<int32_t>(std::trunc((width - 1) * static_cast<double>(value))) + 1;
    picture.fillRect(from, 260, filled, 9, kBarFill);
    picture.drawVerticalLine(from + filled - 2, 260, 9, kWhite);
    picture.drawVerticalLine(from + filled - 1, 260, 9, kWhite);
}

void DirixScreen::drawColorEditor(UIA::Picture& picture) {
    const size_t screen = screenOf(picture);
    drawFittedText(picture, font(0), Rect(0, 192, 480, 214), "RGB", kWhite, 0);
    drawSeparators(picture, 4);
    constexpr const char* kHeadings[4] = {"RED", "GREEN", "BLUE", "BRIGHTNESS"};
    // D2 reads the first colour triple whichever picture is passed; the other models have one
    // triple per screen.
    const std::array<float, 3>& triple = m_screenModel.colours[m_model == DirixModel::D2 ? 0 : screen];
    for (int32_t column = 0; column < 4; ++column) {
        const int32_t x0 = 120 * column;
        const int32_t shift = column == 1 ? 1 : 0;
        const Rect heading(x0 + 8 + shift, 214, x0 + 110 + shift, 226);
        // The underline for the selected column appears on S5 alone.
        const bool selected = m_model == DirixModel::S5 && selectedColorColumn[screen] == static_cast<uint32_t>(column);
        drawColumnHeading(picture, heading, kHeadings[column], selected);
        // The fourth column shows the brightness, a single value that both screens share.
        const float value = column < 3 ? triple[static_cast<size_t>(column)] : m_screenModel.brightness;
        drawPercentValue(picture, heading, value, column == 1);
    }
}

void DirixScreen::drawResetUndo(UIA::Picture& picture) {
    // The boxes sit lower, at 81 instead of 37, while the touch area is showing.
    const int32_t y = settingsShowsTouch ? 81 : 37;
    const auto box = [&](int32_t left, const char* text, bool active) {
        const Rect rect(left, y, left + 130, y + 29);
        picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), kDarkFill);
        picture.drawRect(rect.x0, rect.y0, rect.width(), rect.height(), active ? kWhite : kBarBackground);
        drawFittedText(picture, font(4), rect, text, active ? kWhite : kHeading, 0);
    };
    // One of the two boxes is highlighted at a time: Undo while there is something to undo, and
    // Reset otherwise.
    box(104, "Reset", !undoAvailable);
    box(246, "Undo", undoAvailable);
}

void DirixScreen::drawTouchLabel(UIA::Picture& picture, const Rect& rect, float sensitivity, bool active) {
    // The caller passes a rectangle that starts 9 pixels into its column, so this recovers the
    // column's origin, from which the offsets below are counted.
    const int32_t x0 = rect.x0 - 9;
    // Sensitivities of 0, 0.5 and 1 become levels 0, 1 and 2. The clamp keeps a value outside that
    // range on one of the three segments.
    const int32_t level = std::clamp(roundToEven(2.0 * sensitivity), 0, 2);
    drawFittedText(picture, font(1), Rect(x0 + 8, 231, x0 + 112, 269), touchLevelLabel(sensitivity), kWhite,
                   kTextLeftTop);
    drawTouchMarker(picture, Rect(x0 + 71, 234, x0 + 111, 249), active ? kWhite : kBlack, 0x101010u);
    drawFittedText(picture, font(3), Rect(x0 + 70, 235, x0 + 110, 250), "TOUCH", active ? kBlack : kInactiveTouch, 0);
    // Start and exclusive end of each segment, relative to the column. Segments up to and
    // including the level are filled, so the first is lit even at level 0.
    constexpr std::array<std::pair<int32_t, int32_t>, 3> kSegments = {{{9, 42}, {44, 77}, {79, 111}}};
    for (int32_t s = 0; s < 3; ++s) {
        const auto [from, to] = kSegments[static_cast<size_t>(s)];
        picture.fillRect(x0 + from, 260, to - from, 9, s <= level ? kBarFill : kBarBackground);
    }
}

void DirixScreen::drawTouchArea(UIA::Picture& picture) {
    drawFittedText(picture, font(0), Rect(0, 192, 480, 214), "TOUCH", kWhite, 0);
    const bool s5 = m_model == DirixModel::S5;
    static constexpr const char* kFourColumns[4] = {"ENCODERS", "ENDLESS KNOBS", "KNOBS", "FADERS"};
    static constexpr const char* kTwoColumns[2] = {"ENCODERS", "KNOBS"};
    // The column number is also the index of the sensitivity and the argument of the touch query,
    // so its meaning depends on the model: column 1 is KNOBS on S5 and ENDLESS KNOBS on the
    // others.
    const int32_t columns = s5 ? 2 : 4;
    drawSeparators(picture, columns);
    const size_t screen = screenOf(picture);
    for (int32_t column = 0; column < columns; ++column) {
        const int32_t x0 = 120 * column;
        const char* heading = s5 ? kTwoColumns[column] : kFourColumns[column];
        const bool selected = s5 && selectedTouchColumn[screen] == static_cast<uint32_t>(column);
        drawColumnHeading(picture, Rect(x0 + 8, 214, x0 + 112, 226), heading, selected);
        // The query may be empty, and calling an empty std::function would throw; without one the
        // marker is drawn as inactive.
        const bool active = m_touchActive && m_touchActive(static_cast<uint32_t>(column));
        drawTouchLabel(picture, Rect(x0 + 9, 230, x0 + 113, 268),
                       m_screenModel.touchSensitivities[static_cast<size_t>(column)], active);
    }
}

// Redraws the lower part of a screen. On the mapping page that is the name bar and the knobs,
// otherwise the colour editor or the touch area. The fill colour matters only for the touch area.
void DirixScreen::drawScreen(UIA::Picture& picture, uint32_t fill) {
    if (m_screenModel.screenType == DirixScreenModel::kMappingPage) {
        drawPageNameBar(picture, Rect(3, 203, 477, 231), upperCased(screenText(m_screenModel.pageName)), kWhite);
        drawKnobBar(picture, Rect(0, 244, 480, 272));
        return;
    }
    if (!settingsShowsTouch) {
        drawColorEditor(picture);
        return;
    }
    // drawPage has already put the colour editor in these 80 rows, so they must be cleared before
    // the touch area goes on.
    picture.fillRect(0, 192, 480, 80, fill);
    drawTouchArea(picture);
}

// Builds a complete screen from black. The mapping page stacks buttons, faders, pads and the lower
// part; the other page puts its controls over the calibration picture.
void DirixScreen::drawPage(size_t screenIndex) {
    UIA::Picture& picture = screen(screenIndex);
    picture.fill(kBlack);
    if (m_screenModel.screenType == DirixScreenModel::kMappingPage) {
        drawAssignmentRow(picture, Rect(0, 3, 480, 24), 0);
        drawAssignmentRow(picture, Rect(0, 31, 480, 52), 1);
        const Rect faders(0, 55, 480, 113);
        // D2 takes faders 0 to 3 directly, while S8 goes through drawFaderRow, which moves on to
        // faders 4 to 7 for the second screen. S5 matches neither branch, so its fader area stays
        // black.
        if (m_model == DirixModel::D2) {
            for (size_t cell = 0; cell < 4; ++cell) {
                const DirixScreenModel::Fader& fader = m_screenModel.faders[cell];
                drawFaderField(picture, Rect(kCellLeft[cell], faders.y0, kCellRight[cell], faders.y1),
                               screenText(fader.label), fader.value, static_cast<int32_t>(cell));
            }
        } else if (m_model == DirixModel::S8) {
            drawFaderRow(picture, faders);
        }
        drawPadRow(picture, Rect(0, 116, 480, 152), 0);
        drawPadRow(picture, Rect(0, 155, 480, 191), 1);
        drawScreen(picture, kDarkFill);
        return;
    }
    // The picture is copied first because the editor and the boxes are drawn on top of it.
    UIA::copyPicture(picture, 0, 0, calibration(), 0);
    drawColorEditor(picture);
    // The boxes and the touch area belong to the first screen; the second one keeps the colour
    // editor even while settingsShowsTouch is set.
    if (screenIndex == 0) {
        drawResetUndo(picture);
        drawScreen(picture, kDarkFill);
    }
}

void DirixScreen::sendChanges(Interfaces::LCDDisplay* display, bool fullRefresh) {
    UIA::Picture* const screens[2] = {&screen(0), &screen(1)};
    // The local array hides the member function of the same name, so the calls need this-> to
    // reach it.
    UIA::Picture* const lastSent[2] = {&this->lastSent(0), &this->lastSent(1)};
    // Passing screenCount() keeps the zero-sized second picture of a one-screen model out of the
    // transfer.
    sendScreenChanges(display, screens, lastSent, screenCount(), fullRefresh);
}

} // namespace OV::QHL2::Spindra
