// Folding at load: the declarations that describe a font, a picture or a displacement piece by piece become one
// derived declaration per rule ("font", "picture", "dye-mask-picture", "picture-displacement", "text-displacement"),
// added after the rule's own ones. A side shorthand ("margin", "outer-margin") is also given as the four sides it
// stands for, with its rule's weight, so that it overrides a side that a rule of less weight names.

#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "StyleValues.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace OV::QWL {

namespace {

using tDeclaration = StyleParser2::tDeclaration;

// Builds a sheet's property index from its parsed rules. rebuildIndex() walks the rules in reading
// order, with the imports that have been read at their places, and foldRules() stages each rule's
// own declarations followed by the ones derived from them. The staged entries of each property are
// then sorted by specificity and moved into the index. Since the sort keeps the staging order
// among equals, the order of the walk decides which of two equally specific rules comes first.
// Pieces are folded within one rule only: a font size in one rule and a font name in another are
// not joined.
struct FoldNames {
    GP::InternedString fontSize = StyleProperty::name("font-size");
    GP::InternedString fontHinting = StyleProperty::name("font-hinting");
    GP::InternedString fontStyle = StyleProperty::name("font-style");
    GP::InternedString fontResid = StyleProperty::name("font-resid");
    GP::InternedString fontName = StyleProperty::name("font-name");
    GP::InternedString fontFamily = StyleProperty::name("font-family");
    GP::InternedString image = StyleProperty::name("image");
    GP::InternedString dyeMask = StyleProperty::name("dye-mask");
    GP::InternedString animations = StyleProperty::name("animations");
    GP::InternedString dyeMaskAnimations = StyleProperty::name("dye-mask-animations");
    GP::InternedString fixed = StyleProperty::name("fixed");
    GP::InternedString fixedTop = StyleProperty::name("fixed-top");
    GP::InternedString fixedBottom = StyleProperty::name("fixed-bottom");
    GP::InternedString fixedLeft = StyleProperty::name("fixed-left");
    GP::InternedString fixedRight = StyleProperty::name("fixed-right");
    GP::InternedString relativeLeft = StyleProperty::name("relative-left");
    GP::InternedString relativeTop = StyleProperty::name("relative-top");
    GP::InternedString foregroundRelativeLeft = StyleProperty::name("foreground-relative-left");
    GP::InternedString foregroundRelativeTop = StyleProperty::name("foreground-relative-top");
    GP::InternedString picture = StyleProperty::name("picture");
    GP::InternedString dyeMaskPicture = StyleProperty::name("dye-mask-picture");
    GP::InternedString pictureDisplacement = StyleProperty::name("picture-displacement");
    GP::InternedString textDisplacement = StyleProperty::name("text-displacement");
    GP::InternedString font = StyleProperty::name("font");
};

// Built on first use and then shared, so that comparing property names while folding needs no new
// interning.
const FoldNames& foldNames() {
    static const FoldNames folded;
    return folded;
}

// A shorthand for the four sides and the longhands it stands for.
struct SideShorthand {
    GP::InternedString all;
    std::array<GP::InternedString, 4> sides;
};

const std::array<SideShorthand, 2>& sideShorthands() {
    static const std::array<SideShorthand, 2> shorthands = {
        SideShorthand{StyleProperty::name("margin"),
                      {StyleProperty::name("margin-left"), StyleProperty::name("margin-right"),
                       StyleProperty::name("margin-top"), StyleProperty::name("margin-bottom")}},
        SideShorthand{StyleProperty::name("outer-margin"),
                      {StyleProperty::name("outer-margin-left"), StyleProperty::name("outer-margin-right"),
                       StyleProperty::name("outer-margin-top"), StyleProperty::name("outer-margin-bottom")}}};
    return shorthands;
}

// The longhands a rule's shorthand stands for, each as the shorthand's value: only the sides the rule does not name
// itself (its own side wins over its shorthand, whichever comes first), from its first shorthand (the first of a
// rule's declarations of one property wins).
std::vector<tDeclaration> expandedSides(const std::vector<tDeclaration>& declarations) {
    std::vector<tDeclaration> expanded;
    // Tells whether the rule itself writes a declaration of that name, wherever it stands in the
    // rule.
    const auto names = [&declarations](GP::InternedString name) {
        return std::any_of(declarations.begin(), declarations.end(),
                           [name](const tDeclaration& d) { return d.name == name; });
    };
    for (const SideShorthand& shorthand : sideShorthands()) {
        const auto given = std::find_if(declarations.begin(), declarations.end(),
                                        [&shorthand](const tDeclaration& d) { return d.name == shorthand.all; });
        if (given == declarations.end())
            continue;
        // A rule with "margin" 4 and "margin-left" 2 gets three extra declarations of 4, for
        // right, top and bottom; its own left side stays 2.
        for (const GP::InternedString side : shorthand.sides) {
            if (names(side))
                continue;
            // Value and kind are taken over and only the name changes, so readers of a side can't
            // tell it from one written out.
            tDeclaration longhand = *given;
            longhand.name = side;
            expanded.push_back(std::move(longhand));
        }
    }
    return expanded;
}

// An integer of a number (or, where allowed, pixel) declaration; a real number is not folded.
std::optional<std::int32_t> integerOf(const tDeclaration& d, bool pixelsToo) {
    // The kind decides whether the unit fits, the stored alternative whether it is an integer;
    // both have to agree. With pixelsToo unset, a pixel value is refused.
    if (d.kind != Property::kNumber && !(pixelsToo && d.kind == Property::kPixels))
        return std::nullopt;
    if (const auto* value = std::get_if<std::int32_t>(&d.value))
        return *value;
    return std::nullopt;
}

// URLs and identifiers are both stored as text, so the kind has to tell them apart. The pointer
// leads into the declaration and is valid only as long as that is; it is null for another kind.
const std::string* textOf(const tDeclaration& d, std::int32_t kind) {
    return d.kind == kind ? std::get_if<std::string>(&d.value) : nullptr;
}

// What one rule's declarations say about its font, pictures and displacements.
struct FoldState {
    // Starts from the default, so a rule may name just one piece: a size of 14 alone gives the
    // default font at size 14.
    UIA::FontDescription font = defaultFontDescription();
    std::optional<std::string> fontName;
    bool family = false;
    UIA::PictureProperties pictureProperties;
    UIA::PictureProperties dyeMaskProperties;
    // Unset means that the rule doesn't mention an image; empty text means that it asks for none.
    // foldRules() treats the two differently, so they must not be merged.
    std::optional<std::string> image;
    std::optional<std::string> dyeMask;
    GP::Point pictureDisplacement;
    // A separate flag is needed because a displacement of zero is a valid wish and can't stand for
    // "not given".
    bool pictureDisplacementGiven = false;
    GP::Point textDisplacement;
    bool textDisplacementGiven = false;

    // The borders go to the picture and its dye mask alike, so that both are divided in the same
    // way; only the frame counts are set separately.
    void setFixed(void (UIA::PictureProperties::*setter)(std::int32_t), std::int32_t pixels) {
        (pictureProperties.*setter)(pixels);
        (dyeMaskProperties.*setter)(pixels);
    }
    void setFixedFlag(void (UIA::PictureProperties::*setter)(bool)) {
        (pictureProperties.*setter)(true);
        (dyeMaskProperties.*setter)(true);
    }

    // Called for the rule's declarations in their order. A repeated property replaces the earlier
    // value, except for "font-style", whose words add up.
    void apply(const tDeclaration& d) {
        const FoldNames& n = foldNames();
        const GP::InternedString name = d.name;
        if (name == n.fontSize) {
            // A plain number and a pixel value mean the same here; a real number leaves the size
            // as it was.
            if (const auto size = integerOf(d, true))
                font.size = *size;
        } else if (name == n.fontHinting) {
            // Both answers act: true sets the flag and false clears it, while a value that is no
            // bool leaves it alone.
            if (const bool* on = d.kind == Property::kBool ? std::get_if<bool>(&d.value) : nullptr)
                font.styleFlags =
                    *on ? (font.styleFlags | UIA::kFontStyleHinting) : (font.styleFlags & ~UIA::kFontStyleHinting);
        } else if (name == n.fontStyle) {
            if (const std::string* word = textOf(d, Property::kIdentifier)) {
                // Flags are only added, so "bold" and "italic" in two declarations of one rule
                // give both. An unknown word changes nothing.
                if (*word == "bold")
                    font.styleFlags |= UIA::kFontStyleBold;
                else if (*word == "italic")
                    font.styleFlags |= UIA::kFontStyleItalic;
                else if (*word == "underline")
                    font.styleFlags |= UIA::kFontStyleUnderline;
            }
        } else if (name == n.fontResid) {
            if (const auto id = integerOf(d, false))
                font.resourceNumber = *id;
        } else if (name == n.fontName) {
            if (const std::string* text = textOf(d, Property::kUrl)) {
                fontName = *text;
            }
        } else if (name == n.fontFamily) {
            if (const std::string* text = textOf(d, Property::kIdentifier)) {
                fontName = *text;
                // Leads fontDescription() to set the family flag, which makes getFont() search the
                // installed fonts instead of opening a named resource.
                family = true;
            }
        } else if (name == n.image || name == n.dyeMask) {
            // A "no" is stored as empty text, which later becomes an empty picture and so hides
            // the picture of a less specific rule.
            std::optional<std::string>& target = name == n.image ? image : dyeMask;
            if (const std::string* text = textOf(d, Property::kUrl))
                target = *text;
            else if (isNoValue(d))
                target = std::string();
        } else if (name == n.animations) {
            if (const auto count = integerOf(d, false))
                pictureProperties.setFrameCount(*count);
        } else if (name == n.dyeMaskAnimations) {
            if (const auto count = integerOf(d, false))
                dyeMaskProperties.setFrameCount(*count);
        } else {
            // Properties that have nothing to do with folding end up here too and pass through
            // without effect.
            applyBorderOrDisplacement(d);
        }
    }

    void applyBorderOrDisplacement(const tDeclaration& d) {
        const FoldNames& n = foldNames();
        const GP::InternedString name = d.name;
        // Numbers and pixels are both accepted. Anything else ends here, before the names are
        // compared.
        const std::optional<std::int32_t> pixels = integerOf(d, true);
        if (!pixels)
            return;
        if (name == n.fixed) {
            // The order within the rule counts: "fixed" 4 followed by "fixed-top" 2 gives 2 at the
            // top and 4 elsewhere, while the reverse order gives 4 on all sides.
            for (auto setter : {&UIA::PictureProperties::setFixedTop, &UIA::PictureProperties::setFixedBottom,
                                &UIA::PictureProperties::setFixedLeft, &UIA::PictureProperties::setFixedRight})
                setFixed(setter, *pixels);
            setFixedFlag(&UIA::PictureProperties::setVerticalFixed);
            setFixedFlag(&UIA::PictureProperties::setHorizontalFixed);
        } else if (name == n.fixedTop || name == n.fixedBottom) {
            setFixed(name == n.fixedTop ? &UIA::PictureProperties::setFixedTop
                                        : &UIA::PictureProperties::setFixedBottom,
                     *pixels);
            // One side is enough to mark its whole axis as fixed; the opposite border keeps the
            // value it had.
            setFixedFlag(&UIA::PictureProperties::setVerticalFixed);
        } else if (name == n.fixedLeft || name == n.fixedRight) {
            setFixed(name == n.fixedLeft ? &UIA::PictureProperties::setFixedLeft
                                         : &UIA::PictureProperties::setFixedRight,
                     *pixels);
            setFixedFlag(&UIA::PictureProperties::setHorizontalFixed);
        } else if (name == n.relativeLeft || name == n.relativeTop) {
            (name == n.relativeLeft ? pictureDisplacement.x : pictureDisplacement.y) = *pixels;
            // One coordinate is enough for a displacement; the other keeps its initial value.
            pictureDisplacementGiven = true;
        } else if (name == n.foregroundRelativeLeft || name == n.foregroundRelativeTop) {
            (name == n.foregroundRelativeLeft ? textDisplacement.x : textDisplacement.y) = *pixels;
            textDisplacementGiven = true;
        }
    }

    // The derived font description, or none when the rule says nothing about fonts.
    std::optional<UIA::FontDescription> fontDescription() const {
        const UIA::FontDescription& standard = defaultFontDescription();
        if (fontName) {
            UIA::FontDescription named = font;
            named.name = *fontName;
            // The description started with the default's number, which is not 0, and getFont()
            // would prefer that number to the name.
            named.resourceNumber = 0;
            if (family)
                named.styleFlags |= kFontStyleFamily;
            return named;
        }
        // Without a name, the rule counts as speaking about fonts when number, size or flags
        // differ from the default. Size 14 alone gives number 1, size 14 and no flags.
        if (font.resourceNumber != standard.resourceNumber || font.size != standard.size ||
            font.styleFlags != standard.styleFlags)
            return font;
        return std::nullopt;
    }
};

// Gives a folded value the form of a parsed declaration, so that it is staged and looked up in the
// same way. The kind has to fit the value, because collecting a computed style checks both.
tDeclaration derived(GP::InternedString name, StyleParser2::tValue value, std::int32_t kind) {
    tDeclaration declaration;
    declaration.value = std::move(value);
    declaration.name = name;
    declaration.kind = kind;
    return declaration;
}

} // namespace

// The rules are kept after indexing, since a later rebuild needs them again.
void StyleSheet::postProcess(StyleParser2& parser) {
    m_rules = parser.takeRules();
    rebuildIndex();
}

void StyleSheet::rebuildIndex() {
    // The index is made anew, not extended; otherwise a second run would enter the same
    // declarations twice.
    m_index.clear();
    m_staging.clear();
    m_ancestorAttributes.clear();
    // The sheet's rules with each import read when shown in its place: the rules read before it, then its own.
    auto next = m_rules.cbegin();
    for (const tDeferredImport& deferred : m_deferred) {
        // The position counts this sheet's own rules read before the import. It is capped at their
        // number, so the iterator can't pass the end.
        const auto place = m_rules.cbegin() + static_cast<std::ptrdiff_t>(std::min(deferred.position, m_rules.size()));
        // With five rules and an import at position 2, rules 0 and 1 are folded, then the
        // import's, and after the loop rules 2 to 4. A second import at the same position finds
        // nothing in between and follows directly.
        if (place > next) {
            foldRules(next, place);
            next = place;
        }
        // An import that has not been read yet contributes nothing; its rules enter with a rebuild
        // after it has been read.
        if (deferred.read)
            foldRules(deferred.rules.cbegin(), deferred.rules.cend());
    }
    foldRules(next, m_rules.cend());
    // Entries staged with specificities 10, 20 and 10 end up as 20, first 10, second 10. The
    // specificity serves only this sort and does not go into the index.
    for (auto& [property, staged] : m_staging) {
        // Descending specificity, the first declared first among equals.
        std::stable_sort(staged.begin(), staged.end(),
                         [](const tStaged& a, const tStaged& b) { return a.specificity > b.specificity; });
        tEntries& entries = m_index[property];
        entries.reserve(entries.size() + staged.size());
        for (tStaged& s : staged)
            entries.push_back(std::move(s.entry));
    }
    m_staging.clear();
    indexIds();
}

void StyleSheet::foldRules(std::vector<StyleParser2::tRule>::const_iterator begin,
                           std::vector<StyleParser2::tRule>::const_iterator end) {
    const FoldNames& n = foldNames();
    for (auto rule = begin; rule != end; ++rule) {
        // Gathers the attributes that the ancestor parts of the selectors test; those tested on
        // the selector's own element are not included.
        for (const StyleRule& selector : rule->selectors)
            for (const StyleRule::tAncestor& ancestor : selector.ancestors())
                for (const auto& [attribute, conditions] : ancestor.element.attributes)
                    m_ancestorAttributes.insert(attribute);
        // A new state per rule keeps one rule's pieces from leaking into the next.
        FoldState fold;
        for (const tDeclaration& declaration : rule->declarations) {
            fold.apply(declaration);
            // The rule's own declaration is staged before the derived ones, so a directly written
            // "font" comes ahead of the folded one of the same rule.
            addDeclaration(rule->selectors, declaration);
        }
        const auto pictureOf = [this](const std::string& name, const UIA::PictureProperties& properties) {
            // An empty name gives an empty picture without asking the container. For other names
            // nothing is loaded yet; the file is read when the picture is resolved.
            return name.empty() ? LazyPicture() : m_owner.makeLazyPicture(name, properties);
        };
        // Only an image makes a picture: frame counts or borders alone add no entry, and the
        // picture of a less specific rule stays in effect.
        if (fold.image)
            addDeclaration(rule->selectors,
                           derived(n.picture, pictureOf(*fold.image, fold.pictureProperties), Property::kPicture));
        if (fold.dyeMask)
            addDeclaration(rule->selectors, derived(n.dyeMaskPicture, pictureOf(*fold.dyeMask, fold.dyeMaskProperties),
                                                    Property::kPicture));
        if (fold.pictureDisplacementGiven)
            addDeclaration(rule->selectors, derived(n.pictureDisplacement, fold.pictureDisplacement, Property::kPoint));
        if (fold.textDisplacementGiven)
            addDeclaration(rule->selectors, derived(n.textDisplacement, fold.textDisplacement, Property::kPoint));
        // Unlike pictures, the font is made right here, while the sheet is indexed. The
        // declaration holds a plain pointer, which the font cache owns and which may be null.
        if (const auto description = fold.fontDescription())
            addDeclaration(rule->selectors, derived(n.font, m_owner.getFont(*description), Property::kFont));
        // Expansion needs the complete rule, because a side written after the shorthand must still
        // suppress the expanded one.
        for (const tDeclaration& side : expandedSides(rule->declarations))
            addDeclaration(rule->selectors, side);
    }
}

} // namespace OV::QWL
