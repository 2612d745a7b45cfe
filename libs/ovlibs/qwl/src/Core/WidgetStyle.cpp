// The widget's side of styling: the typed getters over the main style sheet, the default style application and the
// cache upkeep when a widget changes or goes away.

#include "../Style/StyleValues.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/Picture.h"
#include "StyleMatchCache.h"

#include <optional>

namespace OV::QWL {

namespace {

using tDeclaration = StyleParser2::tDeclaration;

// Null when there is no manager container; the callers in this file check for that and then do
// without style data.
StyleSheetList* styleSheetList() {
    ManagerContainer* container = ManagerContainer::instance();
    return container != nullptr ? &container->styleSheets() : nullptr;
}

// The declaration that applies to the widget now; none without a pane or a library.
const tDeclaration* declarationFor(const Widget& widget, GP::InternedString name) {
    StyleSheetList* list = styleSheetList();
    if (list == nullptr || widget.getPane() == nullptr)
        return nullptr;
    return list->mainSheet().findDeclaration(widget, name);
}

// Three outcomes: a no-value declaration gives noValue and counts as found; a value stored as
// exactly T is returned and counts as found; a missing declaration or one of another type gives
// defaultValue and counts as not found. With a default of 7, getStyleInt returns 0 (found) for a
// no-value declaration and 7 (not found) for one that holds a string. No conversion between types
// takes place.
template <class T>
T typedValue(const Widget& widget, GP::InternedString name, const T& defaultValue, const T& noValue, bool* found) {
    const tDeclaration* d = declarationFor(widget, name);
    bool given = false;
    T result = defaultValue;
    if (d != nullptr) {
        if (isNoValue(*d)) {
            result = noValue;
            given = true;
        } else if (const T* value = std::get_if<T>(&d->value)) {
            result = *value;
            given = true;
        }
    }
    if (found != nullptr)
        *found = given;
    return result;
}

// The boolean reading of flag-like properties.
std::optional<bool> styleValueAsBool(const tDeclaration& d) {
    // Numbers count as true unless zero, so -1 is true. Text must match one of the four lower-case
    // words exactly; anything else gives no answer, which lets the caller tell "unreadable" from
    // "false".
    if (const bool* value = std::get_if<bool>(&d.value))
        return *value;
    if (const auto* value = std::get_if<std::int32_t>(&d.value))
        return *value != 0;
    if (const auto* value = std::get_if<std::uint32_t>(&d.value))
        return *value != 0;
    if (const auto* text = std::get_if<std::string>(&d.value)) {
        if (*text == "yes" || *text == "true")
            return true;
        if (*text == "no" || *text == "false")
            return false;
    }
    return std::nullopt;
}

GP::InternedString named(const char* text) {
    return StyleProperty::name(text);
}

} // namespace

void forgetStyleMatches(const Widget& widget) {
    if (StyleSheetList* list = styleSheetList())
        list->forgetMatches(&widget);
}

// Without a style sheet list the answer is true, so a missing library is never reported as
// "ancestors do not matter".
bool styleReadsOnAncestors(GP::InternedString attribute) {
    StyleSheetList* list = styleSheetList();
    return list == nullptr || list->mainSheet().readsOnAncestors(attribute);
}

// Must run after the widget has its pane, since without one it returns before asking the sheet for
// imports; attachWalk and layoutPass therefore call it after adoptPane and before setting
// kWidgetLive. When the sheet reports imports read for this id, the dirty mark goes to the root
// widget of the pane, not just to this widget.
void readStylesShownWith(const Widget& widget) {
    StyleSheetList* list = styleSheetList();
    Pane* pane = widget.getPane();
    if (list == nullptr || pane == nullptr || !list->mainSheet().readImportsShownWith(widget.getId()))
        return;
    if (const std::shared_ptr<Widget>& root = pane->getRootWidget())
        root->markStyleDirty();
}

void forgetWidgetStyle(const Widget& widget) {
    if (StyleSheetList* list = styleSheetList())
        list->forgetWidget(&widget);
}

// ---------------------------------------------------------------------------------------------------------------
// Getters

std::int32_t Widget::getStyleInt(const char* name, std::int32_t defaultValue, bool* found) const {
    return typedValue<std::int32_t>(*this, named(name), defaultValue, 0, found);
}

// Same reading as getStyleInt, but with a name that is already interned; only the found member of
// result is written.
std::int32_t Widget::lookupStyleInt(GP::InternedString name, std::int32_t defaultValue,
                                    StyleLookupResult& result) const {
    return typedValue<std::int32_t>(*this, name, defaultValue, 0, &result.found);
}

std::uint32_t Widget::getStyleColor(const char* name, std::uint32_t defaultValue, bool* found) const {
    return getStyleColorByKey(named(name), defaultValue, found);
}

std::uint32_t Widget::getStyleColorByKey(GP::InternedString name, std::uint32_t defaultValue, bool* found) const {
    // The kind is checked first because a uint32 value need not be a colour: a declaration of
    // another kind gives the default even when its stored type would fit. A no-value declaration
    // passes the check and gives 0 as found.
    const tDeclaration* d = declarationFor(*this, name);
    const bool colour = d != nullptr && (isNoValue(*d) || d->kind == Property::kColor);
    if (!colour) {
        if (found != nullptr)
            *found = false;
        return defaultValue;
    }
    return typedValue<std::uint32_t>(*this, name, defaultValue, 0u, found);
}

UIA::Font* Widget::getStyleFont(const char* name, UIA::Font* defaultValue, bool* found) const {
    return typedValue<UIA::Font*>(*this, named(name), defaultValue, nullptr, found);
}

UIA::Picture* Widget::getStylePicture(const char* name, UIA::Picture* defaultValue, bool* found) const {
    const LazyPicture* picture = nullptr;
    const tDeclaration* d = declarationFor(*this, named(name));
    // Stands in for a no-value declaration, so that case resolves an empty picture instead of
    // falling back to defaultValue. It has to live until resolve is called below.
    const LazyPicture empty;
    if (d != nullptr)
        picture = isNoValue(*d) ? &empty : std::get_if<LazyPicture>(&d->value);
    // Tells that a picture or no-value declaration applies, not that resolving it gives a picture:
    // the flag is set before resolve runs.
    if (found != nullptr)
        *found = picture != nullptr;
    if (picture == nullptr)
        return defaultValue;
    return picture->resolve(1.0f).get();
}

// Null covers no declaration, a no-value one, a value of another type and a picture that resolves
// to null; the caller can't tell these apart.
std::shared_ptr<UIA::Picture> Widget::getStylePictureAtScale(const char* name, float scale) const {
    const tDeclaration* d = declarationFor(*this, named(name));
    if (d == nullptr || isNoValue(*d))
        return nullptr;
    const auto* picture = std::get_if<LazyPicture>(&d->value);
    return picture != nullptr ? picture->resolve(scale) : nullptr;
}

std::string Widget::getStyleString(const char* name, const std::string& defaultValue, bool* found) const {
    const tDeclaration* d = declarationFor(*this, named(name));
    // Only URL and identifier declarations count as strings; text held by another kind gives the
    // default.
    const std::string* text = d != nullptr && (d->kind == Property::kUrl || d->kind == Property::kIdentifier)
                                  ? std::get_if<std::string>(&d->value)
                                  : nullptr;
    if (found != nullptr)
        *found = text != nullptr;
    return text != nullptr ? *text : defaultValue;
}

UIA::Font* Widget::getFont() const {
    bool found = false;
    UIA::Font* font = getStyleFont("font", nullptr, &found);
    // A no-value font declaration is found with a null font, and that null is returned: the
    // default font is used only when no font declaration applies.
    if (found)
        return font;
    ManagerContainer* container = ManagerContainer::instance();
    return container != nullptr ? container->getFont(defaultFontDescription()) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Style application

void Widget::applyStyle() {
    if (StyleSheetList* list = styleSheetList(); list != nullptr && m_pane != nullptr)
        list->computedStyleFor(*this).refresh();

    // Writes the target only when the property is found, so an undeclared property leaves the
    // member at its current value.
    const auto readInt = [this](const char* name, std::int32_t& target) {
        bool found = false;
        const std::int32_t value = getStyleInt(name, target, &found);
        if (found)
            target = value;
        return found;
    };
    // The common value is read before the single sides, so a side wins whatever the order in the
    // sheet: margin 4 with margin-left 10 gives left 10 and 4 elsewhere.
    const auto readSides = [&](const char* all, const char* left, const char* right, const char* top,
                               const char* bottom, Margins& target) {
        std::int32_t every = 0;
        if (readInt(all, every))
            target = {every, every, every, every};
        readInt(left, target.left);
        readInt(right, target.right);
        readInt(top, target.top);
        readInt(bottom, target.bottom);
    };
    readSides("margin", "margin-left", "margin-right", "margin-top", "margin-bottom", m_margin);
    readSides("outer-margin", "outer-margin-left", "outer-margin-right", "outer-margin-top", "outer-margin-bottom",
              m_outerMargin);

    readInt("min-width", m_minimumSize.width);
    readInt("max-width", m_maximumSize.width);
    readInt("min-height", m_minimumSize.height);
    readInt("max-height", m_maximumSize.height);
    // Read after the limits because a fixed size replaces both: min-width 50, max-width 200 and
    // width 120 end as 120 and 120.
    std::int32_t fixed = 0;
    if (readInt("width", fixed))
        m_minimumSize.width = m_maximumSize.width = fixed;
    if (readInt("height", fixed))
        m_minimumSize.height = m_maximumSize.height = fixed;

    static const GP::InternedString drawForeground = named("draw_foreground");
    // The two flags are set as opposites, so paintTree paints the widget either before its
    // children or after them. A value with no boolean reading leaves both flags alone.
    if (const tDeclaration* d = declarationFor(*this, drawForeground)) {
        if (const std::optional<bool> foreground = styleValueAsBool(*d)) {
            changeFlag(kWidgetPaintForeground, *foreground);
            changeFlag(kWidgetPaintBackground, !*foreground);
        }
    }

    static const GP::InternedString picture = named("picture");
    static const GP::InternedString includesMargin = named("picture-includes-margin");
    // Comes after the margins, which it adds in, and after width and height, which a resolved
    // picture overrides on each axis whose fixed flag is not set. On a flagged axis the limits
    // read above stay.
    if (const tDeclaration* d = declarationFor(*this, picture); d != nullptr && !isNoValue(*d)) {
        const auto* lazy = std::get_if<LazyPicture>(&d->value);
        const std::shared_ptr<UIA::Picture> resolved = lazy != nullptr ? lazy->resolve(1.0f) : nullptr;
        if (resolved) {
            const tDeclaration* margins = declarationFor(*this, includesMargin);
            // With a frame height of 20 and margins of 3 and 5, the height becomes 28, or 20 when
            // picture-includes-margin reads as true.
            const bool withoutMargins = margins != nullptr && styleValueAsBool(*margins).value_or(false);
            if ((resolved->fixedFlags() & UIA::kFixedTopBottom) == 0) {
                const std::int32_t height =
                    resolved->frameHeight() + (withoutMargins ? 0 : m_margin.top + m_margin.bottom);
                m_minimumSize.height = m_maximumSize.height = height;
            }
            if ((resolved->fixedFlags() & UIA::kFixedLeftRight) == 0) {
                const std::int32_t width =
                    resolved->frameWidth() + (withoutMargins ? 0 : m_margin.left + m_margin.right);
                m_minimumSize.width = m_maximumSize.width = width;
            }
        }
    }

    // The size itself is unchanged here; it goes through setSize again because the minimum and
    // maximum may have changed above.
    setSize(m_size);

    bool xGiven = false;
    bool yGiven = false;
    const std::int32_t x = getStyleInt("x", 0, &xGiven);
    const std::int32_t y = getStyleInt("y", 0, &yGiven);
    // One coordinate is enough to place the widget, and the other then becomes 0 instead of
    // keeping its current value: x 30 alone gives {30, 0}.
    if (xGiven || yGiven) {
        setPosition({x, y});
        changeFlag(kWidgetFreePosition, true);
    }
    bool zGiven = false;
    const std::int32_t z = getStyleInt("z-index", 0, &zGiven);
    if (zGiven)
        setZIndex(z);

    // layoutPass takes this flag right after applyStyle, so the new margins and limits reach the
    // geometry and the child layout in the same pass.
    m_relayoutPending.store(1);
    // Cleared last, so a dirty mark set on this widget by the setters called above does not
    // survive the call.
    changeFlag(kWidgetStyleDirty, false);
}

} // namespace OV::QWL
