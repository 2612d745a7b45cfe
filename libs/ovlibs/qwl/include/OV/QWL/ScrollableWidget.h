#pragma once

// A bar that scrolls one content widget by pixels with an animated scroll bar: after each layout the scroll bar's
// range becomes the content's length (from the contentLength callback) against the view's extent, and the view's
// children (the contentWidget callback picks the view inside the content) are shifted by the scroll position. A
// content length that changed asks for one more layout, so the range is right before the next paint.

#include "OV/QWL/Bar.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::QWL {

template <class T> class ScrollableWidget : public Bar {
public:
    using ContentLengthFunction = std::function<std::int32_t()>;
    using ContentWidgetFunction = std::function<Widget*(T&)>;

    // The scrollable widget around the content; contentWidget picks the view whose children scroll (the content
    // itself when empty).
    static std::shared_ptr<ScrollableWidget> create(std::shared_ptr<T> content, ContentWidgetFunction contentWidget) {
        auto widget = std::make_shared<ScrollableWidget>();
        widget->initScrollable(std::move(content), std::move(contentWidget));
        return widget;
    }

    GP::InternedString getTypeName() const override {
        if (m_typeName == GP::InternedString::empty())
            m_typeName = GP::InternedString::fromString("ScrollableWidget<" +
                                                        std::string(m_scrolled->getTypeName().view()) + ">");
        return m_typeName;
    }

    void initScrollable(std::shared_ptr<T> content, ContentWidgetFunction contentWidget) {
        contentWidgetOf = contentWidget ? std::move(contentWidget) : [](T& view) -> Widget* { return &view; };
        m_scrolled = std::move(content);
        addChild(m_scrolled, "scrolledwidget");
        m_scrollbar = std::make_shared<ScrollbarExt>();
        addChild(m_scrollbar, "scrollbar");
        m_connection = m_scrollbar->positionChanged.connect([this](std::int32_t) { requestLayout(); });
        setFlexChild(m_scrolled.get());
        setAfterLayoutFunction([](Bar& bar) {
            auto& self = static_cast<ScrollableWidget&>(bar);
            if (self.contentLength && self.contentLength() != self.m_scrollbar->getSlider().getTotal())
                self.requestLayout();
        });
    }

    // The range and the shift of the view's children, then the bar's after-layout step.
    void afterLayout() override {
        if (contentLength && contentWidgetOf) {
            const std::int32_t length = contentLength();
            Widget* view = contentWidgetOf(*m_scrolled);
            if (view != nullptr) {
                const bool horizontal = m_scrollbar->isHorizontal();
                m_scrollbar->setRange(length, horizontal ? view->getSize().width : view->getSize().height);
                const std::int32_t position = m_scrollbar->getPosition();
                const Point& reserved = view->getReservedSpace();
                if (horizontal)
                    view->setReservedSpace(-position, reserved.y);
                else
                    view->setReservedSpace(reserved.x, -position);
            }
        }
        Bar::afterLayout();
    }

    // The arrow keys along the scroll bar scroll by one step.
    bool onKey(unsigned code, void* data) override {
        if (code != UIA::kKeyDownEventCode || data == nullptr)
            return false;
        const std::uint32_t key = static_cast<const UIA::KeyDownEventData*>(data)->keyCode & 0x1FFFF;
        const bool horizontal = m_scrollbar->isHorizontal();
        const std::uint32_t back = horizontal ? UIA::kKeyLeft : UIA::kKeyUp;
        const std::uint32_t forward = horizontal ? UIA::kKeyRight : UIA::kKeyDown;
        if (key != back && key != forward)
            return false;
        m_scrollbar->scrollBy(key == back ? -1 : 1);
        return true;
    }

    // The wheel along the scroll bar scrolls; the other axis goes to the parent.
    void onWheel(UIA::MouseWheelEventData* data) override {
        if (data != nullptr && data->vertical == (m_scrollbar->isHorizontal() ? 0 : 1)) {
            m_scrollbar->scrollBy(data->delta);
            return;
        }
        Widget::onWheel(data);
    }

    T& getScrolledWidget() const { return *m_scrolled; }
    ScrollbarExt& getScrollbar() const { return *m_scrollbar; }

    // The content's length along the scroll axis; set by the owner.
    ContentLengthFunction contentLength;
    // The widget whose children are shifted by the scroll position.
    ContentWidgetFunction contentWidgetOf;

private:
    std::shared_ptr<T> m_scrolled;
    std::shared_ptr<ScrollbarExt> m_scrollbar;
    GP::ScopedConnection m_connection;
    mutable GP::InternedString m_typeName = GP::InternedString::empty();
};

} // namespace OV::QWL
