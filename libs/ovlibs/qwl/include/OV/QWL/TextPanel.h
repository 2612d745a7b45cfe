#pragma once

// The base of every widget that shows exactly one text: it keeps the text, paints it over the widget's panel with
// its panel drawer and, with autoSize set, fits the widget's size to the text whenever the text or the style
// changes. T is the concrete widget class (Button, Label, Switcher).

#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <string>

namespace OV::QWL {

namespace DETAIL {

// The text measured with the widget's font at its pane's scale, in widget units, plus the margins: width first
// (then limited by setSize), then height. A verticalText other than 0 swaps the two measures. Nothing without a pane
// or a font.
void fitSizeToText(Widget& widget, const std::string& text, std::int32_t verticalText);

} // namespace DETAIL

template <class T> class TextPanel : public WidgetTemplate<T> {
public:
    // The builder: hover-sensitive, painted by textPaintFunction, styled by the style name (which sets the 18 by 18
    // size), then the text.
    T& initTextPanel(const std::string& text, const char* styleName) {
        this->setHoverSensitive(true);
        this->setPaintFunction(&TextPanel::textPaintFunction);
        this->invalidate();
        this->initStyleName(styleName);
        setText(text);
        return static_cast<T&>(*this);
    }

    // Stores a different text and repaints; fits the size to the text in either case.
    void setText(const std::string& text) {
        if (text != m_text) {
            m_text = text;
            this->invalidate();
        }
        sizeToText();
    }
    const std::string& getText() const { return m_text; }

    // Fits the size to the text when autoSize is set and the widget is in a pane.
    void sizeToText() {
        if (autoSize)
            DETAIL::fitSizeToText(*this, m_text, verticalText);
    }

    void applyStyle() override {
        Widget::applyStyle();
        sizeToText();
    }

    PanelDrawer& getPanelDrawer() { return m_panelDrawer; }
    const PanelDrawer& getPanelDrawer() const { return m_panelDrawer; }

    // The panel, then the text in the inner rectangle (turned when verticalText is set).
    static void textPaintFunction(T& panel, PaintContext& context) {
        TextPanel& self = panel;
        self.m_panelDrawer.paintPanel(panel, context);
        self.m_panelDrawer.paintText(panel, self.m_text, context, self.verticalText != 0);
    }

    // Set directly by owners after creation: setText and the style application fit the size to the text.
    bool autoSize = false;
    // 0 lays the text along the width; otherwise across the height.
    std::int32_t verticalText = 0;

protected:
    TextPanel() = default;

    PanelDrawer m_panelDrawer;
    std::string m_text;
};

} // namespace OV::QWL
