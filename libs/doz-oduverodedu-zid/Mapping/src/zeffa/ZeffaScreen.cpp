// The Zeffa screen: pixel fonts from the compiled-in resources, text placement, titles, lists, fitted labels and the
// upload of the changed part of the screen.

#include "OV/QHL2/ZeffaScreen.h"

#include "OV/GP/ResourceStream.h"
#include "OV/GP/StringUtils.h"
#include "OV/GP/TextTransform.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/UIA/PictureFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace OV::QHL2::ZEFFA {

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000;
constexpr uint32_t kOpaqueWhite = 0xffffffff;
// XOR with this flips the colour and keeps the alpha byte: 0xff000000 becomes 0xffffffff, and a
// second flip restores it.
constexpr uint32_t kInvertBits = 0x00ffffff;

// One set of fonts serves the whole process. The mutex guards the count and both pointers; a count
// of 0 does not free the fonts.
struct SharedFonts {
    std::mutex mutex;
    int32_t users = 0;
    std::shared_ptr<const PictureFont> small;
    std::shared_ptr<const PictureFont> large;
};

// The shared font of that resource, loaded when there is none yet or the last try found no resource.
void loadShared(std::shared_ptr<const PictureFont>& font, int32_t resourceNumber) {
    if (font != nullptr && font->loaded())
        return;
    // A fresh object replaces the old one, which an earlier Assets may still hold. A failed load
    // is stored too, so the pointer can be set while the font has no picture. Callers must hold
    // the SharedFonts mutex.
    auto loaded = std::make_shared<PictureFont>();
    loaded->load(resourceNumber, false);
    font = std::move(loaded);
}

SharedFonts& sharedFonts() {
    static SharedFonts fonts;
    return fonts;
}

int32_t nearestInt(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

void invertPixel(UIA::Picture& picture, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return;
    picture.pixels()[static_cast<size_t>(y) * static_cast<size_t>(picture.width()) + static_cast<size_t>(x)] ^=
        kInvertBits;
}

} // namespace

// --- font ---

bool PictureFont::load(int32_t resourceNumber, bool monospace) {
    const std::unique_ptr<GP::ResourceStream> stream = UIA::openResourceStream(resourceNumber, "PFnt", 1);
    if (stream == nullptr)
        return false;
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->load(*stream, false))
        return false;
    return loadPicture(std::move(picture), monospace);
}

bool PictureFont::loadPicture(std::unique_ptr<UIA::Picture> picture, bool monospace) {
    // Two rows are the minimum because a proportional font spends row 0 on markers. On false the
    // font keeps its former state.
    if (picture == nullptr || picture->width() <= 0 || picture->height() < 2 || picture->pixels() == nullptr)
        return false;
    const int32_t width = picture->width();
    if (monospace) {
        // A picture 2048 wide gives 8 columns each, so code 65 starts at 520. Below 256 columns
        // the width is 1 and the late glyphs share the last column.
        const int32_t each = std::max(width / 256, 1);
        for (int32_t c = 0; c < 256; ++c) {
            m_start[c] = std::min(c * each, width - 1);
            m_width[c] = each;
        }
        m_height = picture->height();
        m_firstRow = 0;
    } else {
        // The marker row: glyph c + 1 starts at the next column after glyph c's start whose marker is not 0.
        const uint32_t* marker = picture->pixels();
        int32_t start = 0;
        for (int32_t c = 0; c < 256; ++c) {
            // With markers at columns 5 and 9, glyph 0 covers 0 to 4 and glyph 1 covers 5 to 8.
            // The search starts one past the glyph's own marker, or it would stop at once.
            int32_t next = start + 1;
            while (next < width && marker[next] == 0)
                ++next;
            m_start[c] = std::min(start, width - 1);
            // When the markers run out, start stays at width: each later glyph gets the last
            // column and width 1, so lookups stay inside the picture.
            m_width[c] = std::max(std::min(next, width) - start, 1);
            start = std::min(next, width);
        }
        m_height = picture->height() - 1;
        m_firstRow = 1;
    }
    uint32_t* pixels = picture->pixels();
    const size_t first = static_cast<size_t>(m_firstRow) * static_cast<size_t>(width);
    const size_t end = static_cast<size_t>(picture->height()) * static_cast<size_t>(width);
    for (size_t i = first; i < end; ++i)
        if (pixels[i] == kOpaqueBlack)
            pixels[i] = kOpaqueWhite;
    m_picture = std::move(picture);
    return true;
}

int32_t PictureFont::glyphWidth(char16_t c) const {
    return m_width[c > 255 ? u'?' : c];
}

int32_t PictureFont::textWidth(std::u16string_view text, size_t maxChars) const {
    int32_t width = 0;
    for (size_t i = 0; i < text.size() && i < maxChars && text[i] != u'\n'; ++i)
        width += glyphWidth(text[i]);
    return width;
}

size_t PictureFont::charsFitting(std::u16string_view text, int32_t budget) const {
    int32_t width = 0;
    size_t count = 0;
    // The test runs before the glyph is added, so the last one may cross the budget: with glyphs 6
    // wide and a budget of 32 the result is 6, which is 36 pixels. fitLabel then drops one and
    // keeps 30.
    while (count < text.size() && text[count] != u'\n' && width < budget) {
        width += glyphWidth(text[count]);
        ++count;
    }
    return count;
}

void PictureFont::drawText(UIA::Picture& picture, const UIA::PictureRect& rect, std::string_view text,
                           uint32_t flags) const {
    drawText(picture, rect, std::u16string_view(GP::toWide(text)), flags);
}

void PictureFont::drawText(UIA::Picture& picture, const UIA::PictureRect& rect, std::u16string_view text,
                           uint32_t flags) const {
    if (text.empty() || rect.isEmpty() || m_picture == nullptr)
        return;
    // The clip decides which pixels are written. Placement below uses rect, so a tighter clip cuts
    // the text without shifting it.
    UIA::PictureRect clip = rect;
    const UIA::PictureRect current = picture.effectiveClip();
    clip.x0 = std::max(clip.x0, current.x0);
    clip.y0 = std::max(clip.y0, current.y0);
    clip.x1 = std::min(clip.x1, current.x1);
    clip.y1 = std::min(clip.y1, current.y1);
    if (clip.isEmpty())
        return;

    // Centred vertically unless a flag says otherwise; text taller than rect starts at its top
    // edge. If both flags are set, TextBottom wins.
    int32_t y = rect.y0 + std::max(0, (rect.height() - m_height) / 2);
    if ((flags & TextBottom) != 0)
        y = rect.y1 - m_height;
    else if ((flags & TextTop) != 0)
        y = rect.y0;
    int32_t x = rect.x0;
    if ((flags & (TextRight | TextCentre)) != 0) {
        const int32_t width = textWidth(text, text.size());
        // Text too wide for rect keeps its start and loses its end. When centring, an odd pixel
        // goes to the left: 19 in 32 leaves 13, so x moves by 7.
        if (width < rect.width())
            x = (flags & TextRight) != 0 ? rect.x0 + (rect.width() - width) : rect.x0 + (rect.width() - width + 1) / 2;
    }

    const int32_t fontWidth = m_picture->width();
    const uint32_t* source = m_picture->pixels();
    uint32_t* target = picture.pixels();
    const int32_t targetWidth = picture.width();
    for (size_t i = 0; i < text.size() && text[i] != u'\n' && x < rect.x1; ++i) {
        const char16_t c = text[i] > 255 ? u'?' : text[i];
        const int32_t glyphStart = m_start[c];
        const int32_t width = m_width[c];
        for (int32_t row = 0; row < m_height; ++row) {
            const int32_t ty = y + row;
            if (ty < clip.y0 || ty >= clip.y1)
                continue;
            for (int32_t col = 0; col < width; ++col) {
                const int32_t tx = x + col;
                const int32_t sx = glyphStart + col;
                // The last test stops a glyph from reading into the next row of the font picture.
                if (tx < clip.x0 || tx >= clip.x1 || sx >= fontWidth)
                    continue;
                // Copies without blending, so the glyph's background also overwrites what was
                // there.
                target[static_cast<size_t>(ty) * static_cast<size_t>(targetWidth) + static_cast<size_t>(tx)] =
                    source[static_cast<size_t>(m_firstRow + row) * static_cast<size_t>(fontWidth) +
                           static_cast<size_t>(sx)];
            }
        }
        x += width;
    }
}

// --- drawer ---

DisplayDrawer::Assets::Assets() {
    // Both pictures start equal, so an unforced sendScreen before any drawing sends nothing,
    // whatever the display shows at that moment.
    screen.setSize(kWidth, kHeight, true);
    lastSent.setSize(kWidth, kHeight, true);
    screen.fill(kBackground);
    lastSent.fill(kBackground);
    SharedFonts& fonts = sharedFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    loadShared(fonts.small, PictureFont::kSmallFont);
    loadShared(fonts.large, PictureFont::kLargeFont);
    small = fonts.small;
    large = fonts.large;
}

// The Assets constructor locks the same mutex, which is not recursive, so Assets must not be
// created while guard is held.
DisplayDrawer::DisplayDrawer() : m_assets([] { return std::make_unique<Assets>(); }) {
    SharedFonts& fonts = sharedFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    ++fonts.users;
}

DisplayDrawer::~DisplayDrawer() {
    SharedFonts& fonts = sharedFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    --fonts.users;
}

int32_t DisplayDrawer::userCount() {
    SharedFonts& fonts = sharedFonts();
    std::lock_guard<std::mutex> guard(fonts.mutex);
    return fonts.users;
}

void DisplayDrawer::text(const PictureFont& font, const UIA::PictureRect& rect, std::string_view text, uint32_t flags) {
    font.drawText(screen(), rect, text, flags);
}

void DisplayDrawer::drawTitle(std::string_view title) {
    smallFont().drawText(screen(), {2, 0, 130, 12}, title, TextLeft);
    // The bar is made by inverting after the text is drawn; the other way round, the copied glyph
    // pixels would overwrite the bar.
    screen().invertRect(0, 0, kWidth, 12);
}

void DisplayDrawer::drawTitlePair(std::string_view left, std::string_view right) {
    smallFont().drawText(screen(), {2, 0, 99, 12}, left, TextLeft);
    smallFont().drawText(screen(), {98, 0, 129, 12}, right, TextLeft);
    screen().drawVerticalLine(96, 0, 12, kInk);
    screen().invertRect(0, 0, kWidth, 12);
}

void DisplayDrawer::drawList(DisplayList& list) {
    // Also keeps list.count - 1 below from wrapping around at zero.
    if (list.count == 0)
        return;
    if (list.cursor >= list.count)
        list.cursor = list.count - 1;
    // Scrolls just far enough to show the cursor and stores the result in list, so the position
    // lasts between draws. With top 0, a cursor at kRows moves top to 1.
    if (list.cursor >= list.top + kRows)
        list.top = list.cursor - (kRows - 1);
    if (list.cursor < list.top)
        list.top = list.cursor;
    // From five entries on, rows end before x 121 to leave room for the scroll bar at 122 to 127.
    const int32_t n = list.count < 5 ? 127 : 121;
    const uint32_t last = std::min(list.count, list.top + kRows);
    for (uint32_t e = list.top; e < last; ++e) {
        const int32_t y = 13 + 12 * static_cast<int32_t>(e - list.top);
        smallFont().drawText(screen(), {2, y, 26, y + 12}, std::to_string(e + 1), TextLeft);
        smallFont().drawText(screen(), {24, y, n, y + 12}, list.text(e), TextLeft);
        if (e == list.selected)
            screen().invertRect(0, y, n, 12);
        // The dotted frame is flipped rather than drawn, and after the selection, so it shows on
        // plain and inverted rows alike.
        if (e == list.cursor) {
            for (int32_t x = 0; x < n; x += 2) {
                invertPixel(screen(), x, y);
                invertPixel(screen(), x, y + 11);
            }
            // Starts at 2 because the loop above has already flipped the corner at y; a second
            // flip would undo it.
            for (int32_t dy = 2; dy <= 10; dy += 2) {
                invertPixel(screen(), 0, y + dy);
                invertPixel(screen(), n - 1, y + dy);
            }
        }
    }
    if (list.count >= 5) {
        screen().drawHorizontalLine(123, 13, 4, kInk);
        screen().drawHorizontalLine(123, 60, 4, kInk);
        screen().drawVerticalLine(127, 14, 46, kInk);
        screen().drawVerticalLine(122, 14, 46, kInk);
        const double count = list.count;
        // Maps list positions to a 44 pixel track: top 3 of 10 gives 13.2, so the thumb starts at
        // 15 + 13. At the end of the list the lower value is 44, which keeps the thumb above the
        // frame line at 60.
        const int32_t from = nearestInt(44.0 * list.top / count);
        const int32_t to = nearestInt(44.0 * std::min(list.count, list.top + kRows) / count);
        screen().fillRect(124, 15 + from, 2, to - from, kInk);
    }
}

std::string DisplayDrawer::fitLabel(std::string_view name, int32_t width) const {
    static const GP::TextTransform shortener(GP::kTextTransformSqueeze, "");
    const PictureFont& font = smallFont();
    const GP::TextMeasure measure = [&font](const char* text) { return font.textWidth(GP::toWide(text), SIZE_MAX); };
    const GP::TextFit fit = [&font](const char* text, int32_t budget) {
        const std::u16string wide = GP::toWide(text);
        // charsFitting counts the character that reaches the budget; a label must not cross its cell, so a
        // character that goes past the budget is left out.
        size_t count = font.charsFitting(wide, budget);
        if (count > 0 && font.textWidth(wide, count) > budget)
            --count;
        // The answer is in UTF-8 bytes, not characters, as the callback gets char text: two
        // characters, one of them an umlaut, count as 3.
        return GP::toUtf8(wide.substr(0, count)).size();
    };
    try {
        return shortener.transform(std::string(name), width, measure, fit);
    } catch (const std::exception&) {
        return std::string(name); // malformed text is drawn as it is and cut at the cell's edge
    }
}

std::optional<UIA::PictureRect> DisplayDrawer::sendScreen(Interfaces::LCDDisplay* lcd, bool force) {
    // Starts inside out so that the first min and max take effect. Changes at (10, 5) and (100,
    // 40) give one rectangle from (10, 5) to (101, 41), right and bottom edges excluded.
    UIA::PictureRect changed{kWidth, kHeight, 0, 0};
    uint32_t* last = m_assets->lastSent.pixels();
    const uint32_t* now = screen().pixels();
    if (force) {
        std::copy_n(now, static_cast<size_t>(kWidth) * kHeight, last);
        changed = {0, 0, kWidth, kHeight};
    } else {
        // Rows compare whole (the common case: most rows unchanged); a changed row is searched from both ends for
        // its first and last changed pixel and taken over whole.
        constexpr size_t kRowBytes = static_cast<size_t>(kWidth) * sizeof(uint32_t);
        for (int32_t y = 0; y < kHeight; ++y) {
            uint32_t* lastRow = last + static_cast<size_t>(y) * kWidth;
            const uint32_t* nowRow = now + static_cast<size_t>(y) * kWidth;
            if (std::memcmp(lastRow, nowRow, kRowBytes) == 0)
                continue;
            int32_t first = 0;
            // No bounds test is needed: memcmp has shown that a pixel differs, so both searches
            // stop there at the latest. They must run before the row is copied, or they would run
            // past its ends.
            while (nowRow[first] == lastRow[first])
                ++first;
            int32_t end = kWidth;
            while (nowRow[end - 1] == lastRow[end - 1])
                --end;
            std::memcpy(lastRow, nowRow, kRowBytes);
            changed.x0 = std::min(changed.x0, first);
            changed.x1 = std::max(changed.x1, end);
            changed.y0 = std::min(changed.y0, y);
            changed.y1 = std::max(changed.y1, y + 1);
        }
        if (changed.isEmpty())
            return std::nullopt;
    }
    if (lcd != nullptr) {
        const Rect rect(changed);
        lcd->sendPicture(0, screen(), 0, &rect);
    }
    return changed;
}

bool DisplayDrawer::saveScreenshot(const std::filesystem::path& folder) const {
    // Takes no lock itself; the caller must keep drawing away, as Screenshot::saveScreenshot does
    // with the screen data lock.
    return Display::DataDefs::writeImageFile(folder, screen(), false);
}

} // namespace OV::QHL2::ZEFFA
