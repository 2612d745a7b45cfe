/*
 * Connects a page's change signal to a dirty flag and lets render() redraw the picture only when
 * that flag is set. Changes and drawing share one lock, so a render sees the flags either before
 * or after a change, not halfway.
 */
#include "ov/pic/View.h"

#include "ov/pic/Page.h"

#include <cstdint>
#include <stdexcept>

namespace ov::pic {

View::View(InternedString id, const OV::GP::Rect& rectangle) : m_id(id), m_rectangle(rectangle) {
    // Widening before subtracting keeps far-apart edges from overflowing, so the checks below see
    // the true size.
    const std::int64_t width = std::int64_t{rectangle.right} - rectangle.left;
    const std::int64_t height = std::int64_t{rectangle.bottom} - rectangle.top;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX ||
        !m_picture.setSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), true))
        throw std::invalid_argument("view rectangle is inverted or too large for a picture");
}

View::~View() = default;

const OV::UIA::Picture& View::render(OV::GP::Rect& rectangle) const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The blank picture is painted when it is first asked for: the views of a model whose unit is away are never
    // rendered, and a colour display's picture is half a megabyte of memory once written.
    if (m_blank) {
        m_picture.fill(kBlankColour);
        m_blank = false;
    }
    if (m_page != nullptr && m_dirty) {
        rectangle = m_rectangle;
        m_page->render(m_picture, rectangle, m_fullRedraw);
        // A change announced by another thread during drawing waits for the lock, so it sets the
        // flag again after this line.
        m_dirty = false;
    }
    m_fullRedraw = false;
    return m_picture;
}

OV::GP::Connection View::connectChanged(std::function<void()> slot) const {
    return m_changed.connect(std::move(slot));
}

void View::setPage(Page* page) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (page == m_page)
        return;
    m_dirty = true;
    m_page = page;
    // Another thread woken by this signal waits in render() until the lock is released, and by
    // then the full redraw flag is set too.
    m_changed();
    if (page == nullptr)
        return;
    m_fullRedraw = true;
    // Assigning the new connection drops the one to the former page.
    m_pageConnection = OV::GP::ScopedConnection(page->connectChanged([this] { markDirty(); }));
    page->shown();
}

Page* View::page() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_page;
}

bool View::isDirty() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_dirty;
}

void View::markDirty() const {
    // The lock is recursive because a page may announce a change from shown(), while setPage on
    // the same thread holds it.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_dirty = true;
    m_changed();
}

} // namespace ov::pic
