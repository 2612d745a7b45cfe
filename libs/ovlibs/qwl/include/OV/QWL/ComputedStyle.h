#pragma once

// The state-dependent look of one widget: per property, the values of every matching declaration with the state
// conditions of its rule, in matching order. Painting takes the first value whose states hold now, so it never
// touches the style sheet. Refreshed at every style application of the widget.

#include "OV/GP/Point.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/QWL/StyleRule.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace OV::UIA {
class Font;
class Picture;
} // namespace OV::UIA

namespace OV::QWL {

class ManagerContainer;
class Widget;

// Colour indexes, the positions in the colour and palette lists.
enum ColorIndex : std::int32_t {
    kBackgroundColor = 0,
    kSelectionBackgroundColor = 1,
    kForegroundColor = 2,
    kSelectionForegroundColor = 3,
    kDyeColor = 4,
    kBackgroundBorderColor = 5,
    kForegroundBorderColor = 6,
};
inline constexpr std::size_t kColorCount = 7;

// "left" 4096, "right" 1, "center" 0, anything else 4096.
std::int32_t parseHorizontalAlignment(std::string_view text);
// "top" 256, "bottom" 16, "center" 0, anything else 4096.
std::int32_t parseVerticalAlignment(std::string_view text);

class ComputedStyle {
public:
    template <class T> struct tVariant {
        StyleRule::tStates states;
        T value;
        // No state condition at all: the variant holds whatever the widget's state (spares the state test).
        bool always = false;
    };
    template <class T> using tVariants = std::vector<tVariant<T>>;

    ComputedStyle(const Widget& widget, ManagerContainer& manager);
    // The settled answers point into the style's own lists.
    ComputedStyle(const ComputedStyle&) = delete;
    ComputedStyle& operator=(const ComputedStyle&) = delete;

    // Rebuilds every list from the main sheet.
    void refresh();

    // --- readers: the value of the first variant whose states hold for the widget now ---

    template <class T> std::optional<T> findVariant(const tVariants<T>& variants) const;
    std::optional<std::int32_t> findIntVariant(const tVariants<std::int32_t>& variants) const {
        return findVariant(variants);
    }
    std::optional<UIA::Font*> findFontVariant() const { return findVariant(m_fonts); }
    const LazyPicture* findPictureVariant(const tVariants<LazyPicture>& variants) const;
    std::optional<GP::Point> findPointVariant(const tVariants<GP::Point>& variants) const {
        return findVariant(variants);
    }
    // The colour of index k (with border: 5 for k 0, else 6); a palette number routes it through the pane root's
    // "palette<P>-color<C>" colour.
    std::uint32_t resolveColor(std::int32_t k, bool border, std::int32_t paletteColorNumber) const;
    // Vertical bits of "vertical-alignment" (default centred) with "horizontal-alignment" (default left).
    std::int32_t alignmentFlags() const;
    // The style's font, else the default font.
    UIA::Font* font() const;
    bool pictureIncludesMargin() const {
        return answer(m_settledIncludesMargin, m_pictureIncludesMargin).value_or(false);
    }
    // The answers of the lists painting reads for every widget, as findVariant and findPictureVariant give them.
    const LazyPicture* picture() const {
        return m_settledPicture.settled ? m_settledPicture.value.value_or(nullptr) : findPictureVariant(m_pictures);
    }
    // The picture's pixels for the scale (LazyPicture::resolvedAt), kept in the style itself while the answer does
    // not hang on the widget's state, so that painting does not reach into the list for them.
    const UIA::Picture* pictureAt(float scale) const;
    const LazyPicture* dyeMask() const {
        return m_settledDyeMask.settled ? m_settledDyeMask.value.value_or(nullptr) : findPictureVariant(m_dyeMasks);
    }
    std::optional<std::int32_t> animationIndex() const { return answer(m_settledAnimationIndex, m_animationIndexes); }
    std::optional<std::int32_t> dyeMaskAnimationIndex() const {
        return answer(m_settledDyeMaskAnimationIndex, m_dyeMaskAnimationIndexes);
    }
    std::optional<GP::Point> pictureDisplacement() const {
        return answer(m_settledPictureDisplacement, m_pictureDisplacements);
    }
    std::optional<GP::Point> textDisplacement() const { return answer(m_settledTextDisplacement, m_textDisplacements); }

    const Widget& widget() const { return m_widget; }
    const std::array<tVariants<std::uint32_t>, 7>& colors() const { return m_colors; }
    const std::array<tVariants<std::int32_t>, 7>& palettes() const { return m_palettes; }
    const tVariants<UIA::Font*>& fonts() const { return m_fonts; }
    UIA::Font* defaultFont() const { return m_defaultFont; }
    const tVariants<std::int32_t>& horizontalAlignments() const { return m_horizontalAlignment; }
    const tVariants<std::int32_t>& verticalAlignments() const { return m_verticalAlignment; }
    const tVariants<LazyPicture>& pictures() const { return m_pictures; }
    const tVariants<LazyPicture>& dyeMasks() const { return m_dyeMasks; }
    const tVariants<std::int32_t>& animationIndexes() const { return m_animationIndexes; }
    const tVariants<std::int32_t>& dyeMaskAnimationIndexes() const { return m_dyeMaskAnimationIndexes; }
    const tVariants<GP::Point>& pictureDisplacements() const { return m_pictureDisplacements; }
    const tVariants<GP::Point>& textDisplacements() const { return m_textDisplacements; }
    const tVariants<bool>& pictureIncludesMarginVariants() const { return m_pictureIncludesMargin; }

private:
    // The answer of a list that does not hang on the widget's state: no variant, or a first one without state
    // conditions. Taken at every refresh, so that painting reads it from the style itself rather than from the
    // list's own block (a cache miss per list and widget when a tree is painted).
    template <class T> struct tSettled {
        bool settled = false;
        std::optional<T> value;
    };
    template <class T> static tSettled<T> settledAnswerOf(const tVariants<T>& variants);
    static tSettled<const LazyPicture*> settledPictureOf(const tVariants<LazyPicture>& variants);
    template <class T> std::optional<T> answer(const tSettled<T>& settled, const tVariants<T>& variants) const {
        return settled.settled ? settled.value : findVariant(variants);
    }
    void settleAnswers();

    const Widget& m_widget;
    // The colour resolveColor gives for index i whatever the widget's state, when bit i is set: its colour list is
    // settled and its palette list settled to no palette.
    std::uint8_t m_settledColorMask = 0;
    std::array<std::uint32_t, kColorCount> m_settledColors{};
    // The settled picture's pixels at the scale last painted, or null; held by the list's picture until the next
    // refresh clears it.
    mutable float m_pictureScale = 0.0f;
    mutable const UIA::Picture* m_pictureAtScale = nullptr;
    // In the order a panel's painting reads them, next to the colours: the style's first two cache lines.
    tSettled<bool> m_settledIncludesMargin;
    tSettled<std::int32_t> m_settledAnimationIndex;
    tSettled<GP::Point> m_settledPictureDisplacement;
    tSettled<const LazyPicture*> m_settledDyeMask;
    tSettled<const LazyPicture*> m_settledPicture;
    tSettled<std::int32_t> m_settledDyeMaskAnimationIndex;
    tSettled<GP::Point> m_settledTextDisplacement;
    std::array<tVariants<std::uint32_t>, 7> m_colors;
    std::array<tVariants<std::int32_t>, 7> m_palettes;
    tVariants<UIA::Font*> m_fonts;
    UIA::Font* m_defaultFont = nullptr;
    tVariants<std::int32_t> m_horizontalAlignment;
    tVariants<std::int32_t> m_verticalAlignment;
    tVariants<LazyPicture> m_pictures;
    tVariants<LazyPicture> m_dyeMasks;
    tVariants<std::int32_t> m_animationIndexes;
    tVariants<std::int32_t> m_dyeMaskAnimationIndexes;
    tVariants<GP::Point> m_pictureDisplacements;
    tVariants<GP::Point> m_textDisplacements;
    tVariants<bool> m_pictureIncludesMargin;
};

// True when no state of the conditions is looked at.
inline bool holdsInEveryState(const StyleRule::tStates& states) {
    return std::all_of(states.begin(), states.end(), [](std::int32_t s) { return s == StyleRule::kStateAny; });
}

template <class T> ComputedStyle::tSettled<T> ComputedStyle::settledAnswerOf(const tVariants<T>& variants) {
    if (variants.empty())
        return {true, std::nullopt};
    if (variants.front().always)
        return {true, variants.front().value};
    return {};
}

template <class T> std::optional<T> ComputedStyle::findVariant(const tVariants<T>& variants) const {
    for (const tVariant<T>& variant : variants) {
        if (variant.always || StyleRule::matchStates(variant.states, m_widget))
            return variant.value;
    }
    return std::nullopt;
}

} // namespace OV::QWL
