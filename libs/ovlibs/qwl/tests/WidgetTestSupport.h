#pragma once

// Widgets and panes for the tests: a concrete widget class that records its slot calls, and a pane that counts
// its focus slots.

#include "OV/GP/Region.h"
#include "OV/QWL/Canvas.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL::Testing {

class TestWidget : public WidgetTemplate<TestWidget> {
public:
    GP::InternedString getTypeName() const override {
        static const GP::InternedString name = GP::InternedString::fromString("TestWidget");
        return name;
    }
    void onLiveChanged(bool live) override { events.push_back(live ? "live" : "unlive"); }
    void applyStyle() override {
        ++styleApplications;
        Widget::applyStyle();
    }
    void layoutChildren() override {
        ++layouts;
        if (onLayoutChildren)
            onLayoutChildren(*this);
    }
    void afterPaint() override { ++afterPaints; }
    void onTimer() override { ++timers; }
    void onFocusChanged() override { ++focusChanges; }
    void setPhases(bool background, bool foreground) {
        changeFlag(kWidgetPaintBackground, background);
        changeFlag(kWidgetPaintForeground, foreground);
    }
    void setWantsAfterPaint(bool wants) { changeFlag(kWidgetWantsAfterPaint, wants); }

    // Builder-style creation: a shared widget of the given size, initialised, without a minimum size.
    static std::shared_ptr<TestWidget> make(Size size = {18, 18}) {
        auto widget = std::make_shared<TestWidget>();
        widget->init(nullptr);
        widget->setMinimumSize({0, 0});
        widget->setSize(size);
        return widget;
    }

    std::vector<std::string> events;
    int styleApplications = 0;
    int layouts = 0;
    int afterPaints = 0;
    int timers = 0;
    int focusChanges = 0;
    std::function<void(TestWidget&)> onLayoutChildren;
};

class CountingPane : public Pane {
public:
    void focusChanged() override { ++focusChangedCalls; }
    void dropFocus() override { ++dropFocusCalls; }
    void textInputChanged(bool, Widget*) override { ++inputChangedCalls; }

    int focusChangedCalls = 0;
    int dropFocusCalls = 0;
    int inputChangedCalls = 0;
};

inline std::string toText(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

inline std::string toText(const GP::Region& region) {
    std::string text;
    region.forEachRect([&](const Rect& r) { text += toText(r); });
    return text.empty() ? "(none)" : text;
}

// A paint function that runs draw once per dirty rectangle, clipped as a panel painter clips: to the widget's clip
// rectangle and the dirty rectangle, relative to the widget.
template <class Draw> std::function<void(TestWidget&, PaintContext&)> clippedPaint(Draw draw) {
    return [draw](TestWidget& widget, PaintContext& context) {
        const Point origin = widget.getAbsolutePosition();
        for (GP::RegionRectIterator it(*context.dirtyRegion, *context.clipRect); it.valid(); it.next()) {
            const Rect shown = intersectRects(it.rect(), *context.clipRect);
            context.canvas->setClipRect(
                {shown.left - origin.x, shown.top - origin.y, shown.right - origin.x, shown.bottom - origin.y});
            draw(widget, context);
        }
    };
}

// A pane of the given size with a root that fills it, laid out once and with its requests taken.
struct Tree {
    explicit Tree(Size size = {100, 100}) {
        pane.setSize(size.width, size.height);
        root = TestWidget::make();
        pane.setRootWidget(root, "root");
        settle();
    }
    GP::Region settle() {
        GP::Region dirty;
        pane.update(dirty);
        return dirty;
    }
    std::shared_ptr<TestWidget> add(Widget& parent, Point position, Size size, const std::string& id = "child") {
        auto child = TestWidget::make(size);
        parent.addChild(child, id);
        child->setPosition(position);
        return child;
    }

    CountingPane pane;
    std::shared_ptr<TestWidget> root;
};

} // namespace OV::QWL::Testing
