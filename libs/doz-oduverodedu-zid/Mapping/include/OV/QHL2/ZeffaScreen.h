#pragma once

// The Zeffa's 128 x 64 one-bit screen: the pixel fonts it draws with (256 glyphs side by side in one picture) and
// the drawer that paints titles, lists and texts into the screen picture and uploads only what changed since the
// last upload.

#include "OV/QHL2/BuiltOnFirstUse.h"
#include "OV/QHL2/DisplayList.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OV::QHL2 {
namespace Interfaces {
class LCDDisplay;
}
} // namespace OV::QHL2

namespace OV::QHL2::ZEFFA {

// Text placement flags; horizontal left and vertical centre without flags.
enum TextFlags : uint32_t {
    TextLeft = 0,
    TextRight = 1,
    TextCentre = 2,
    TextTop = 4,
    TextBottom = 8,
};

class PictureFont {
public:
    static constexpr int32_t kSmallFont = 21;
    static constexpr int32_t kLargeFont = 23;

    // Opens the "PFnt" resource of that number and builds the glyph table; false (no glyphs) when it is missing or
    // does not decode.
    bool load(int32_t resourceNumber, bool monospace);
    // The same from a decoded font picture.
    bool loadPicture(std::unique_ptr<UIA::Picture> picture, bool monospace);

    // One line of text (UTF-8 widened to UTF-16), clipped to the rectangle; see TextFlags.
    void drawText(UIA::Picture& picture, const UIA::PictureRect& rect, std::string_view text, uint32_t flags) const;
    void drawText(UIA::Picture& picture, const UIA::PictureRect& rect, std::u16string_view text, uint32_t flags) const;
    // The widths of the first maxChars characters, up to the end or a line feed.
    int32_t textWidth(std::u16string_view text, size_t maxChars) const;
    // Characters counted until the running width reaches the budget (that character included), up to the end or a
    // line feed.
    size_t charsFitting(std::u16string_view text, int32_t budget) const;

    bool loaded() const { return m_picture != nullptr; }
    int32_t glyphHeight() const { return m_height; }
    int32_t glyphWidth(char16_t c) const;

private:
    std::unique_ptr<UIA::Picture> m_picture;
    std::array<int32_t, 256> m_start{};
    std::array<int32_t, 256> m_width{};
    int32_t m_height = 0;
    int32_t m_firstRow = 0;
};

class DisplayDrawer {
public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 64;
    static constexpr uint32_t kBackground = 0xff000000;
    static constexpr uint32_t kInk = 0xffffffff;
    static constexpr uint32_t kRows = 4;

    // A drawer builds its screen pictures and takes its fonts at its first use: a controller and its pages exist from
    // the start of the service, their screen only once a unit shows something. The first drawer of the process to be
    // used loads the two fonts; they stay loaded for the rest of the process. Each drawer keeps the fonts it took (a
    // later drawer tries again a font whose resource was missing).
    DisplayDrawer();
    ~DisplayDrawer();
    DisplayDrawer(const DisplayDrawer&) = delete;
    DisplayDrawer& operator=(const DisplayDrawer&) = delete;

    const PictureFont& smallFont() const { return *m_assets->small; }
    const PictureFont& largeFont() const { return *m_assets->large; }
    // Drawers alive in the process.
    static int32_t userCount();

    UIA::Picture& screen() { return m_assets->screen; }
    const UIA::Picture& screen() const { return m_assets->screen; }
    const UIA::Picture& lastSent() const { return m_assets->lastSent; }

    void clear() { screen().fill(kBackground); }
    void text(const PictureFont& font, const UIA::PictureRect& rect, std::string_view text, uint32_t flags);
    void drawTitle(std::string_view title);
    void drawTitlePair(std::string_view left, std::string_view right);
    // The list with four rows: scrolled to the cursor, numbers and names, the current entry inverted, a dotted
    // frame round the cursor entry and a scroll bar from five entries on. Nothing without entries.
    void drawList(DisplayList& list);
    // The name shortened to a width in pixels of the small font (blanks, then signs, then doubles first).
    std::string fitLabel(std::string_view name, int32_t width) const;

    // Compares the screen with the last upload and sends the bounding rectangle of the changes (the whole screen
    // with force); answers the rectangle sent, or none. Without a screen interface the comparison still updates the
    // last-sent picture.
    std::optional<UIA::PictureRect> sendScreen(Interfaces::LCDDisplay* lcd, bool force);
    // Writes the screen as a TGA file under a new name in the folder (never through a link).
    bool saveScreenshot(const std::filesystem::path& folder) const;

private:
    struct Assets {
        Assets();
        std::shared_ptr<const PictureFont> small;
        std::shared_ptr<const PictureFont> large;
        UIA::Picture screen;
        UIA::Picture lastSent;
    };

    BuiltOnFirstUse<Assets> m_assets;
};

} // namespace OV::QHL2::ZEFFA
