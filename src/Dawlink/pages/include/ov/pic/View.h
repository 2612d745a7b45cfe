#pragma once

// A view: one region of the device's displays, in page coordinates, with a picture of its own. It shows at most one
// page; the page's changes mark it dirty, and render() has the page redraw into the picture.
//
// Threads: setPage runs on the context's worker; render and connectChanged are the view's operations for other
// threads (the display update thread, the page manager), reached through the read-only pointer that
// Context::getView answers. Each view has one recursive lock: render holds it while the page draws, setPage and the
// page's changed callable hold it while they change the flags, and the changed signal is emitted under it.

#include "ov/pic/Ids.h"

#include "OV/GP/Region.h"
#include "OV/GP/Signal.h"
#include "OV/UIA/Picture.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace ov::pic {

class Page;

class View {
public:
    // What a new view's picture holds: opaque dark grey.
    static constexpr std::uint32_t kBlankColour = 0xFF131313;

    // A picture of the rectangle's size, every pixel kBlankColour (painted at the first render); dirty, no page.
    // Throws std::invalid_argument when the rectangle is inverted or too large for a picture.
    View(InternedString id, const OV::GP::Rect& rectangle);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    InternedString id() const { return m_id; }
    const OV::GP::Rect& rectangle() const { return m_rectangle; }

    // With a page shown and the view dirty: the rectangle becomes the view's, the page renders into the picture
    // and replaces it with the part it redrew, and the view is clean. Otherwise the rectangle keeps what the caller
    // put there. Full redraw is cleared in either case. Answers the picture.
    const OV::UIA::Picture& render(OV::GP::Rect& rectangle) const;
    // Connects the slot to the signal fired whenever the view becomes dirty (on the thread that made it dirty).
    OV::GP::Connection connectChanged(std::function<void()> slot) const;

    // Shows the page (or none); the same page again changes nothing. A page: full redraw, the view follows the
    // page's changed signal, and the page's shown hook runs. Setting none keeps following the former page.
    void setPage(Page* page);
    Page* page() const;
    bool isDirty() const;

private:
    void markDirty() const;

    mutable std::recursive_mutex m_lock;
    InternedString m_id;
    OV::GP::Rect m_rectangle;
    // The render state: changed by render() through the read-only interface, always under the lock.
    mutable bool m_dirty = true;
    mutable bool m_fullRedraw = false;
    mutable bool m_blank = true; // the picture is still to be painted kBlankColour (at the first render)
    mutable OV::UIA::Picture m_picture;
    Page* m_page = nullptr;
    OV::GP::ScopedConnection m_pageConnection;
    mutable OV::GP::Signal<void()> m_changed;
};

} // namespace ov::pic
