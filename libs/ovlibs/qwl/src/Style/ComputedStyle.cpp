// The computed style of a widget: collected from the main sheet's matching declarations, read at paint time.

#include "OV/QWL/ComputedStyle.h"

#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/UIA/Font.h"
#include "StyleValues.h"

namespace OV::QWL {

namespace {

using tDeclaration = StyleParser2::tDeclaration;

// Collects what the main sheet says about one widget and answers paint-time questions from it.
// refresh() fills a list of variants per property, in the sheet's matching order, and
// settleAnswers() then works out in advance the answers that no widget state can change. Lookups
// such as resolveColor() and pictureAt() take a settled answer where there is one and otherwise
// test the variants against the widget's present states. The lists hold copies of the sheet's
// values, so a change in the sheet shows only after another refresh(). The position of a colour
// name here is its index in the colour and palette lists.
constexpr const char* kColorNames[kColorCount] = {
    "background-color", "selection-background-color", "foreground-color",       "selection-foreground-color",
    "dye-color",        "background-border-color",    "foreground-border-color"};

// The suffix is appended to each base name, so "-palette" turns "dye-color" into
// "dye-color-palette" at the same index as its colour.
std::array<GP::InternedString, kColorCount> colorPropertyNames(const char* suffix) {
    const auto name = [suffix](std::size_t i) {
        return GP::InternedString::fromString(std::string(kColorNames[i]) + suffix);
    };
    // The calls are written out by index, so a new entry in kColorNames needs another call here.
    return {name(0), name(1), name(2), name(3), name(4), name(5), name(6)};
}

struct ComputedNames {
    std::array<GP::InternedString, kColorCount> colors = colorPropertyNames("");
    std::array<GP::InternedString, kColorCount> palettes = colorPropertyNames("-palette");
    GP::InternedString font = StyleProperty::name("font");
    GP::InternedString horizontalAlignment = StyleProperty::name("horizontal-alignment");
    GP::InternedString verticalAlignment = StyleProperty::name("vertical-alignment");
    GP::InternedString picture = StyleProperty::name("picture");
    GP::InternedString animationIndex = StyleProperty::name("animation-index");
    GP::InternedString dyeMaskPicture = StyleProperty::name("dye-mask-picture");
    GP::InternedString dyeMaskAnimationIndex = StyleProperty::name("dye-mask-animation-index");
    GP::InternedString pictureDisplacement = StyleProperty::name("picture-displacement");
    GP::InternedString textDisplacement = StyleProperty::name("text-displacement");
    GP::InternedString pictureIncludesMargin = StyleProperty::name("picture-includes-margin");
};

// The names are interned on the first call, not during static initialisation, and later refreshes
// share them.
const ComputedNames& computedNames() {
    static const ComputedNames computed;
    return computed;
}

// The collector pattern: every matching entry in matching order, "no" as the given empty value, entries of the
// accepted kind and alternative with their value, everything else skipped.
template <class T>
void collect(StyleSheet& sheet, const Widget& widget, GP::InternedString property, std::int32_t kind, const T& noValue,
             ComputedStyle::tVariants<T>& target) {
    // A refresh replaces the earlier variants; without this they would pile up and outdated ones
    // would win.
    target.clear();
    sheet.forEachMatchingRule(widget, property, [&](const StyleSheet::tRuleEntry& entry) {
        const tDeclaration& d = entry.declaration;
        // Tested before the kind, so that "no" becomes a variant of its own. A "no" in a more
        // specific rule thus hides the value of a less specific one instead of letting it show
        // through.
        if (isNoValue(d)) {
            target.push_back({entry.rule.states(), noValue, holdsInEveryState(entry.rule.states())});
        } else if (d.kind == kind) {
            // The kind alone is not enough: a number may be stored as an integer or as a real, and
            // one that is not held as T is skipped.
            if (const T* value = std::get_if<T>(&d.value))
                target.push_back({entry.rule.states(), *value, holdsInEveryState(entry.rule.states())});
        }
    });
}

// The word is parsed while collecting, so painting works on numbers only. An unknown word still
// adds a variant, with whatever the parser returns for it, and so hides later variants.
void collectAlignment(StyleSheet& sheet, const Widget& widget, GP::InternedString property,
                      std::int32_t (*parse)(std::string_view), ComputedStyle::tVariants<std::int32_t>& target) {
    target.clear();
    sheet.forEachMatchingRule(widget, property, [&](const StyleSheet::tRuleEntry& entry) {
        const auto* word = std::get_if<std::string>(&entry.declaration.value);
        if (entry.declaration.kind == Property::kIdentifier && word != nullptr)
            target.push_back({entry.rule.states(), parse(*word), holdsInEveryState(entry.rule.states())});
    });
}

// Here the stored alternative alone decides; the declaration's kind is not looked at.
void collectBools(StyleSheet& sheet, const Widget& widget, GP::InternedString property,
                  ComputedStyle::tVariants<bool>& target) {
    target.clear();
    sheet.forEachMatchingRule(widget, property, [&](const StyleSheet::tRuleEntry& entry) {
        if (const bool* value = std::get_if<bool>(&entry.declaration.value))
            target.push_back({entry.rule.states(), *value, holdsInEveryState(entry.rule.states())});
    });
}

} // namespace

// Centred is 0, that is, no alignment bit set. Words other than "right" and "center", misspelt
// ones included, mean left.
std::int32_t parseHorizontalAlignment(std::string_view text) {
    if (text == "right")
        return UIA::kAlignRight;
    if (text == "center")
        return 0;
    return UIA::kAlignLeft;
}

std::int32_t parseVerticalAlignment(std::string_view text) {
    if (text == "top")
        return UIA::kAlignTop;
    if (text == "bottom")
        return UIA::kAlignBottom;
    if (text == "center")
        return 0;
    // An unknown word is kept apart from "center", which is 0; alignmentFlags() then masks this
    // value so that it sets neither the top nor the bottom bit.
    return 4096;
}

// Only the fallback font is fetched here. The variant lists stay empty until refresh() runs.
ComputedStyle::ComputedStyle(const Widget& widget, ManagerContainer& manager)
    : m_widget(widget), m_defaultFont(manager.getFont(defaultFontDescription())) {}

void ComputedStyle::refresh() {
    ManagerContainer* manager = ManagerContainer::instance();
    // Without a container there is no sheet to read, so the previous lists and settled answers
    // stay as they are.
    if (manager == nullptr)
        return;
    StyleSheet& sheet = manager->styleSheets().mainSheet();
    const ComputedNames& n = computedNames();
    for (std::size_t i = 0; i < kColorCount; ++i) {
        collect<std::uint32_t>(sheet, m_widget, n.colors[i], Property::kColor, 0u, m_colors[i]);
        collect<std::int32_t>(sheet, m_widget, n.palettes[i], Property::kNumber, 0, m_palettes[i]);
    }
    collect<UIA::Font*>(sheet, m_widget, n.font, Property::kFont, nullptr, m_fonts);
    collectAlignment(sheet, m_widget, n.horizontalAlignment, parseHorizontalAlignment, m_horizontalAlignment);
    collectAlignment(sheet, m_widget, n.verticalAlignment, parseVerticalAlignment, m_verticalAlignment);
    collect<LazyPicture>(sheet, m_widget, n.picture, Property::kPicture, LazyPicture(), m_pictures);
    collect<std::int32_t>(sheet, m_widget, n.animationIndex, Property::kNumber, 0, m_animationIndexes);
    collect<LazyPicture>(sheet, m_widget, n.dyeMaskPicture, Property::kPicture, LazyPicture(), m_dyeMasks);
    collect<std::int32_t>(sheet, m_widget, n.dyeMaskAnimationIndex, Property::kNumber, 0, m_dyeMaskAnimationIndexes);
    collect<GP::Point>(sheet, m_widget, n.pictureDisplacement, Property::kPoint, GP::Point{}, m_pictureDisplacements);
    collect<GP::Point>(sheet, m_widget, n.textDisplacement, Property::kPoint, GP::Point{}, m_textDisplacements);
    collectBools(sheet, m_widget, n.pictureIncludesMargin, m_pictureIncludesMargin);
    // Has to come last: settled pictures are pointers into the lists filled above, and refilling a
    // list leaves the old pointers dangling.
    settleAnswers();
}

// The result points into the given list and holds only until that list is collected again. An
// empty list is settled too: no state can bring up a picture that was not declared.
ComputedStyle::tSettled<const LazyPicture*> ComputedStyle::settledPictureOf(const tVariants<LazyPicture>& variants) {
    if (variants.empty())
        return {true, std::nullopt};
    // Only the front variant can settle the answer, since the first one that holds wins. With
    // {always, hover} the second is never reached; with {hover, always} the answer depends on the
    // state and stays unsettled.
    if (variants.front().always)
        return {true, &variants.front().value};
    return {};
}

void ComputedStyle::settleAnswers() {
    m_settledColorMask = 0;
    for (std::size_t i = 0; i < kColorCount; ++i) {
        const tSettled<std::uint32_t> colour = settledAnswerOf(m_colors[i]);
        const tSettled<std::int32_t> palette = settledAnswerOf(m_palettes[i]);
        m_settledColors[i] = colour.value.value_or(0u);
        // The bit promises that the plain colour is final, so the palette number must be settled
        // as well, and be 0: another number needs the root widget at paint time. A fixed colour at
        // index 2 without a palette sets 1 << 2 = 4.
        if (colour.settled && palette.settled && palette.value.value_or(0) == 0)
            m_settledColorMask |= std::uint8_t(1u << i);
    }
    m_settledPicture = settledPictureOf(m_pictures);
    // The remembered pixels belong to the picture of the previous refresh, so they are forgotten
    // even if the scale stays the same.
    m_pictureAtScale = nullptr;
    m_settledDyeMask = settledPictureOf(m_dyeMasks);
    m_settledAnimationIndex = settledAnswerOf(m_animationIndexes);
    m_settledDyeMaskAnimationIndex = settledAnswerOf(m_dyeMaskAnimationIndexes);
    m_settledPictureDisplacement = settledAnswerOf(m_pictureDisplacements);
    m_settledTextDisplacement = settledAnswerOf(m_textDisplacements);
    m_settledIncludesMargin = settledAnswerOf(m_pictureIncludesMargin);
}

// Remembers the pixels of one scale only; asking for another scale replaces them. A null result is
// not taken as remembered, so a picture that could not be resolved is asked for again on the next
// call.
const UIA::Picture* ComputedStyle::pictureAt(float scale) const {
    if (m_pictureAtScale != nullptr && m_pictureScale == scale)
        return m_pictureAtScale;
    const LazyPicture* lazy = picture();
    const UIA::Picture* pixels = lazy != nullptr ? lazy->resolvedAt(scale) : nullptr;
    // A picture that depends on the state is not remembered, because the state can change while
    // the scale does not.
    if (m_settledPicture.settled) {
        m_pictureScale = scale;
        m_pictureAtScale = pixels;
    }
    return pixels;
}

// The first variant that holds wins. Null means that no variant holds, while a declared "no" gives
// a pointer to an empty LazyPicture.
const LazyPicture* ComputedStyle::findPictureVariant(const tVariants<LazyPicture>& variants) const {
    for (const tVariant<LazyPicture>& variant : variants) {
        if (variant.always || StyleRule::matchStates(variant.states, m_widget))
            return &variant.value;
    }
    return nullptr;
}

std::uint32_t ComputedStyle::resolveColor(std::int32_t k, bool border, std::int32_t paletteColorNumber) const {
    if (k < 0 || k >= static_cast<std::int32_t>(kColorCount))
        return 0;
    // With border set, k only chooses between the two border colours: 0 gives the background
    // border, 1 to 6 give the foreground border.
    const std::size_t index =
        !border ? std::size_t(k) : std::size_t(k == 0 ? kBackgroundBorderColor : kForegroundBorderColor);
    if ((m_settledColorMask >> index) & 1u)
        return m_settledColors[index];
    // Colour and palette number are looked up separately, so they may come from different rules.
    // If neither holds, both are 0 and the result is 0.
    const std::uint32_t colour = findVariant(m_colors[index]).value_or(0u);
    const std::int32_t palette = findVariant(m_palettes[index]).value_or(0);
    if (palette == 0)
        return colour;
    const Pane* pane = m_widget.getPane();
    const Widget* root = pane != nullptr ? pane->getRootWidget().get() : nullptr;
    // A widget that is not yet in a pane, or whose pane has no root, has nowhere to look up the
    // palette and keeps its plain colour.
    if (root == nullptr)
        return colour;
    return root->getStyleColorByKey(StyleParser2::paletteColorKey(palette, paletteColorNumber), colour);
}

std::int32_t ComputedStyle::alignmentFlags() const {
    // Only the vertical bits of the vertical word: an unknown word (4096) must not turn the text left-aligned.
    const std::int32_t vertical = findVariant(m_verticalAlignment).value_or(0) & (UIA::kAlignTop | UIA::kAlignBottom);
    // Without a matching declaration the text is left-aligned and, with no vertical bit set,
    // vertically centred.
    return vertical | findVariant(m_horizontalAlignment).value_or(UIA::kAlignLeft);
}

UIA::Font* ComputedStyle::font() const {
    // The optional separates "no variant holds" from "a variant holds a null font". Only the first
    // case falls back to the default font, so the result can be null.
    if (const std::optional<UIA::Font*> font = findFontVariant())
        return *font;
    return m_defaultFont;
}

} // namespace OV::QWL
