/*
 * Renders a widget tree as plain text, one line for each widget, indented by two spaces per level.
 * A recursive function appends a widget's own line to one shared string before it descends into
 * the children, so a parent stands above its subtree and siblings keep their order. Properties are
 * sorted by name, which keeps the text independent of the order in which the widget stores them.
 */
#include "OV/QWL/WidgetTreeText.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Scrollbar.h"
#include "OV/QWL/Switcher.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::QWL {
namespace {

// The result points into the widget's own string and is valid only as long as the widget keeps it.
// Null means the type has no caption, which differs from an empty caption: that one still prints
// as text="".
const std::string* captionOf(const Widget& widget) {
    if (const auto* label = dynamic_cast<const Label*>(&widget))
        return &label->getText();
    if (const auto* switcher = dynamic_cast<const Switcher*>(&widget))
        return &switcher->getText();
    if (const auto* button = dynamic_cast<const Button*>(&widget))
        return &button->getText();
    return nullptr;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // A quote or backslash gets a backslash in front, so a"b is written as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        // A raw line break would split the widget's entry over two lines.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
}

void describe(const Widget& widget, int depth, bool markInactive, std::string& out) {
    out.append(std::size_t(depth) * 2, ' ');
    const std::string_view id = widget.getId().view();
    out += id.empty() ? std::string_view("-") : id;
    out += ' ';
    out += widget.getTypeName().view();
    out += " style=";
    appendQuoted(out, widget.getStyleName().view());

    std::vector<std::pair<std::string_view, const std::string*>> properties;
    for (const auto& [name, value] : widget.getProperties())
        properties.emplace_back(name.view(), &value);
    std::sort(properties.begin(), properties.end());
    for (const auto& [name, value] : properties) {
        out += ' ';
        out += name;
        out += '=';
        appendQuoted(out, *value);
    }
    if (const std::string* caption = captionOf(widget)) {
        out += " text=";
        appendQuoted(out, *caption);
    }
    const Point& position = widget.getPosition();
    const Size& size = widget.getSize();
    out += " (" + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " + std::to_string(size.width) +
           " x " + std::to_string(size.height) + ")";
    if (!widget.isVisible())
        out += " hidden";
    if ((widget.getFlags() & kWidgetEnabled) == 0)
        out += " disabled";
    if (widget.isSelected())
        out += " selected";
    if (markInactive && !widget.isActive())
        out += " inactive";
    out += '\n';
    // A scrollbar gets its own line, but its children are left out.
    if (dynamic_cast<const Scrollbar*>(&widget) != nullptr)
        return;
    for (const auto& child : widget.getChildren())
        describe(*child, depth + 1, markInactive, out);
}

} // namespace

std::string describeWidgetTree(const Widget& root, bool markInactive) {
    std::string out;
    describe(root, 0, markInactive, out);
    return out;
}

} // namespace OV::QWL
