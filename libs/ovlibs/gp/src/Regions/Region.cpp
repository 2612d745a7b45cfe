/*
 * Stores an area as rectangles sorted into bands: the nodes of a band share top and bottom, bands
 * run from top to bottom, and the spans in a band run from left to right without touching. A
 * single rectangle can do without nodes and live in m_bounds alone. addRect edits the bands in
 * place, while unite and intersect settle the easy cases and leave the rest to combine, which
 * sweeps both inputs into a new list. Neighbouring bands with equal spans are joined on both
 * paths. Right and bottom edges lie outside the area.
 */
#include "OV/GP/Region.h"

#include "LinkedList.h"
#include "OV/GP/RegularAllocator.h"

#include <algorithm>
#include <climits>
#include <new>

namespace OV::GP {

namespace {

// Bands are not marked in the list. Equal rows are enough to tell them apart, because two bands
// never share a row.
bool sameBand(const RegionNode* a, const RegionNode* b) {
    return a->rect.top == b->rect.top && a->rect.bottom == b->rect.bottom;
}

// The first node after the band that starts at the given node (null at the end of the list).
template <typename Node> Node* bandEnd(Node* start) {
    Node* n = start->next;
    while (n != nullptr && sameBand(n, start))
        n = n->next;
    return n;
}

bool sameSpans(const RegionNode* a, const RegionNode* aEnd, const RegionNode* b, const RegionNode* bEnd) {
    // Rows are left out, since the two bands lie at different heights. Both must also end
    // together, or a band with one more span would pass as equal.
    for (; a != aEnd && b != bEnd; a = a->next, b = b->next) {
        if (a->rect.left != b->rect.left || a->rect.right != b->rect.right)
            return false;
    }
    return a == aEnd && b == bEnd;
}

// True when one span of the band covers [left, right).
bool bandCovers(const RegionNode* band, const RegionNode* end, std::int32_t left, std::int32_t right) {
    for (const RegionNode* n = band; n != end; n = n->next) {
        if (n->rect.left <= left && n->rect.right >= right)
            return true;
        // Spans are sorted, so no later one can reach back to left. Touching spans are kept
        // merged, so a covered range lies within a single span.
        if (n->rect.left > left)
            return false;
    }
    return false;
}

// Walks the bands of a region during a sweep; a simple region is one band of one span.
struct BandCursor {
    const RegionNode* start = nullptr;
    const RegionNode* end = nullptr;

    bool valid() const { return start != nullptr; }
    std::int32_t top() const { return start->rect.top; }
    std::int32_t bottom() const { return start->rect.bottom; }
    // end is already the first node of the next band, or null after the last one, which makes the
    // cursor invalid.
    void advance() {
        start = end;
        end = start != nullptr ? bandEnd(start) : nullptr;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and node bookkeeping

Region::Region(const Rect& rect) : m_bounds(rect.isEmpty() ? Rect{} : rect) {}

Region::Region(const Region& other) {
    other.copyTo(*this);
}

Region::Region(Region&& other) noexcept {
    takeOver(*this, other);
}

Region& Region::operator=(const Region& other) {
    other.copyTo(*this);
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    takeOver(*this, other);
    return *this;
}

Region::~Region() {
    freeAllNodes();
}

RegionNode* Region::newNode(const Rect& rect) {
    // The memory comes from the node pool, so a node goes back through freeRegionNode and not
    // through delete.
    void* slot = DA::regionNodePool().allocateRegionNode();
    return new (slot) RegionNode{nullptr, nullptr, rect};
}

void Region::insertBefore(RegionNode* position, RegionNode* node) {
    // Callers pass the node after a band, which is null when that band is the last.
    if (position == nullptr) {
        append(node);
        return;
    }
    node->next = position;
    node->prev = position->prev;
    if (position->prev != nullptr)
        position->prev->next = node;
    else
        m_first = node;
    position->prev = node;
    ++m_count;
}

void Region::append(RegionNode* node) {
    DETAIL::appendNode(node, m_first, m_last);
    ++m_count;
}

void Region::unlinkAndFree(RegionNode* node) {
    DETAIL::unlinkNode(node, m_first, m_last);
    --m_count;
    freeRegionNode(node);
}

// Leaves m_bounds alone. Without nodes a region is the rectangle in m_bounds, so a caller that
// wants it empty or changed must set the bounds as well.
void Region::freeAllNodes() {
    RegionNode* n = m_first;
    while (n != nullptr) {
        RegionNode* next = n->next;
        freeRegionNode(n);
        n = next;
    }
    m_first = m_last = nullptr;
    m_count = 0;
}

void Region::clear() {
    freeAllNodes();
    m_bounds = Rect{};
}

void Region::recomputeBounds() {
    // Without nodes the bounds are the region itself and cannot be derived from anything else, so
    // they are kept.
    if (m_first == nullptr) {
        if (m_bounds.isEmpty())
            m_bounds = Rect{};
        return;
    }
    Rect box = m_first->rect;
    // The first band is the highest, so the top is right from the start and only the other three
    // edges are compared.
    for (const RegionNode* n = m_first->next; n != nullptr; n = n->next) {
        box.left = std::min(box.left, n->rect.left);
        box.right = std::max(box.right, n->rect.right);
        box.bottom = std::max(box.bottom, n->rect.bottom);
    }
    m_bounds = box;
}

// ---------------------------------------------------------------------------------------------------------------
// Adding a rectangle

void Region::addRect(const Rect& rect) {
    if (rect.isEmpty())
        return;
    if (isEmpty()) {
        m_bounds = rect;
        return;
    }
    // These shortcuts hold only while the bounds are the whole area; with several rectangles the
    // bounds can include holes.
    if (isSingleRect()) {
        if (m_bounds.contains(rect))
            return;
        if (rect.contains(m_bounds)) {
            clear();
            m_bounds = rect;
            return;
        }
    }
    // The rectangle so far becomes a node before the bounds grow, or its real extent would be
    // lost.
    if (m_first == nullptr)
        append(newNode(m_bounds));
    m_bounds.left = std::min(m_bounds.left, rect.left);
    m_bounds.top = std::min(m_bounds.top, rect.top);
    m_bounds.right = std::max(m_bounds.right, rect.right);
    m_bounds.bottom = std::max(m_bounds.bottom, rect.bottom);
    insertBanded(rect);
}

// Places the rectangle band by band, top to bottom. T is the top of the part not yet placed.
void Region::insertBanded(const Rect& r) {
    std::int32_t t = r.top;
    RegionNode* band = m_first;
    // The first band below the last one touched, which may now equal the band above it.
    RegionNode* resumeAt = nullptr;
    // Example: a region with rows 0 to 10 and span [0, 10) gets the rectangle with rows 5 to 15
    // and span [5, 15). The band is split at 5, its lower half widens to [0, 15), and rows 10 to
    // 15 become a new band with [5, 15). That leaves three bands.
    while (t < r.bottom) {
        if (band == nullptr) {
            // Below the last band: the rest becomes a new band at the end.
            RegionNode* tail = newNode({r.left, t, r.right, r.bottom});
            append(tail);
            mergeWithBandAbove(tail);
            resumeAt = nullptr;
            break;
        }
        const std::int32_t bandTop = band->rect.top;
        const std::int32_t bandBottom = band->rect.bottom;
        if (bandBottom <= t) {
            band = bandEnd(band);
            continue;
        }
        if (t < bandTop) {
            // The part in the gap above this band becomes a band of its own (or joins the band above).
            const std::int32_t gapBottom = std::min(r.bottom, bandTop);
            RegionNode* gap = newNode({r.left, t, r.right, gapBottom});
            insertBefore(band, gap);
            mergeWithBandAbove(gap);
            t = gapBottom;
            resumeAt = band;
            continue;
        }
        RegionNode* next = bandEnd(band);
        // A band that already covers the range stays whole, since splitting it would only give two
        // bands with equal spans.
        if (!bandCovers(band, next, r.left, r.right)) {
            // Rows above and below the rectangle are split off first, so that the new span reaches
            // only the rows they share.
            if (t > bandTop)
                splitBandAbove(band, t);
            // The lower part now follows the band and must become next. Otherwise
            // mergeSpanIntoBand would take its spans for this band's own.
            if (r.bottom < bandBottom)
                next = splitBandBelow(band, next, r.bottom);
            band = mergeSpanIntoBand(band, next, r.left, r.right);
        }
        // The join may free the nodes of this band, so from here on only the returned node and
        // next can be used.
        band = mergeWithBandAbove(band);
        t = band->rect.bottom;
        band = next;
        resumeAt = next;
    }
    // Inside the loop each band is compared with the one above it. This leaves the pair at the
    // lower edge of the change.
    if (resumeAt != nullptr)
        mergeWithBandAbove(resumeAt);
}

// Splits the band at y: copies of its spans cover [top, y) above it, the band itself keeps [y, bottom).
RegionNode* Region::splitBandAbove(RegionNode* band, std::int32_t y) {
    RegionNode* end = bandEnd(band);
    RegionNode* upper = nullptr;
    for (RegionNode* n = band; n != end; n = n->next) {
        RegionNode* copy = newNode({n->rect.left, n->rect.top, n->rect.right, y});
        // The copies go in front and the band keeps its own nodes, so the caller's pointer still
        // means the lower part.
        insertBefore(band, copy);
        if (upper == nullptr)
            upper = copy;
    }
    for (RegionNode* n = band; n != end; n = n->next)
        n->rect.top = y;
    return upper;
}

// Splits the band at y: the band keeps [top, y), copies of its spans cover [y, bottom) below it.
// Returns the first node of the lower copy.
RegionNode* Region::splitBandBelow(RegionNode* band, RegionNode* nextBand, std::int32_t y) {
    // Counted beforehand because the copies are inserted before nextBand: a loop that ran until
    // nextBand would go on into its own copies and not end.
    std::uint32_t spans = 0;
    for (RegionNode* n = band; n != nextBand; n = n->next)
        ++spans;
    RegionNode* lower = nullptr;
    RegionNode* n = band;
    for (std::uint32_t i = 0; i < spans; ++i, n = n->next) {
        RegionNode* copy = newNode({n->rect.left, y, n->rect.right, n->rect.bottom});
        insertBefore(nextBand, copy);
        if (lower == nullptr)
            lower = copy;
        n->rect.bottom = y;
    }
    return lower;
}

// Merges [left, right) into the band's spans; returns the band's (possibly new) first node.
RegionNode* Region::mergeSpanIntoBand(RegionNode* band, RegionNode* nextBand, std::int32_t left, std::int32_t right) {
    RegionNode* n = band;
    // Passes the spans that end before left. One that ends exactly at left is kept, so that
    // touching spans join: [0, 5) and [5, 9) become [0, 9).
    while (n != nextBand && n->rect.right < left)
        n = n->next;
    // No span touches the range, so a new one goes in before n, which may be the next band's first
    // node or null.
    if (n == nextBand || n->rect.left > right) {
        RegionNode* span = newNode({left, band->rect.top, right, band->rect.bottom});
        insertBefore(n, span);
        return n == band ? span : band;
    }
    n->rect.left = std::min(n->rect.left, left);
    n->rect.right = std::max(n->rect.right, right);
    // The widened span may reach later ones: adding [4, 12) to [0, 5), [8, 10) and [12, 15) leaves
    // the single span [0, 15).
    while (n->next != nextBand && n->next->rect.left <= n->rect.right) {
        n->rect.right = std::max(n->rect.right, n->next->rect.right);
        unlinkAndFree(n->next);
    }
    return band;
}

// Joins the band to the band above when they touch and have the same spans; returns the first node of the band
// that now holds these rows.
RegionNode* Region::mergeWithBandAbove(RegionNode* band) {
    RegionNode* above = band->prev;
    // above is the last span of the upper band, which is enough to compare rows. With a gap
    // between the bands there is nothing to join.
    if (above == nullptr || above->rect.bottom != band->rect.top)
        return band;
    RegionNode* aboveStart = above;
    // The comparison has to start at the first span of the upper band, so this walks back to it.
    while (aboveStart->prev != nullptr && sameBand(aboveStart->prev, above))
        aboveStart = aboveStart->prev;
    RegionNode* end = bandEnd(band);
    if (!sameSpans(aboveStart, band, band, end))
        return band;
    const std::int32_t bottom = band->rect.bottom;
    for (RegionNode* n = aboveStart; n != band; n = n->next)
        n->rect.bottom = bottom;
    // The upper nodes now hold these rows as well. Pointers into the lower band are dead after
    // this loop, which is why callers go on with the returned node.
    while (band != end) {
        RegionNode* next = band->next;
        unlinkAndFree(band);
        band = next;
    }
    return aboveStart;
}

// ---------------------------------------------------------------------------------------------------------------
// Union and intersection

// The one of the two regions that is a single rectangle holding the other's bounds, or null.
const Region* Region::singleRectAround(const Region& a, const Region& b) {
    // Comparing bounds is enough: if they fit into the rectangle, so does everything inside them.
    if (a.isSingleRect() && a.m_bounds.contains(b.m_bounds))
        return &a;
    if (b.isSingleRect() && b.m_bounds.contains(a.m_bounds))
        return &b;
    return nullptr;
}

void Region::unite(Region& result, const Region& a, const Region& b) {
    if (&a == &b || b.isEmpty()) {
        a.copyTo(result);
        return;
    }
    if (a.isEmpty()) {
        b.copyTo(result);
        return;
    }
    if (const Region* outer = singleRectAround(a, b)) {
        outer->copyTo(result);
        return;
    }
    combine(result, a, b, true);
}

void Region::intersect(Region& result, const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !a.m_bounds.intersects(b.m_bounds)) {
        result.clear();
        return;
    }
    if (&a == &b) {
        a.copyTo(result);
        return;
    }
    if (a.isSingleRect() && b.isSingleRect()) {
        const Rect overlap{std::max(a.m_bounds.left, b.m_bounds.left), std::max(a.m_bounds.top, b.m_bounds.top),
                           std::min(a.m_bounds.right, b.m_bounds.right),
                           std::min(a.m_bounds.bottom, b.m_bounds.bottom)};
        // The overlap is computed before this, because result may be one of the inputs and
        // clearing it would lose the bounds.
        result.clear();
        if (!overlap.isEmpty())
            result.m_bounds = overlap;
        return;
    }
    // Inside a rectangle that holds everything, the intersection is simply the other region.
    if (const Region* outer = singleRectAround(a, b)) {
        (outer == &a ? b : a).copyTo(result);
        return;
    }
    combine(result, a, b, false);
}

// Sweeps both regions' bands top to bottom. Rows covered by one input only are copied (union) or dropped
// (intersection); rows covered by both get the merged or overlapping spans. The result is built apart and then
// replaces the result's contents, so the result may be one of the inputs.
void Region::combine(Region& result, const Region& a, const Region& b, bool unite) {
    // Temporary nodes on the stack let a region without nodes take part in the sweep. They are
    // only read here and never enter the result.
    RegionNode simpleA{nullptr, nullptr, a.m_bounds};
    RegionNode simpleB{nullptr, nullptr, b.m_bounds};
    auto cursorFor = [](const Region& r, RegionNode& simple) {
        BandCursor c;
        c.start = r.m_first != nullptr ? r.m_first : &simple;
        c.end = bandEnd(c.start);
        return c;
    };
    BandCursor ca = cursorFor(a, simpleA);
    BandCursor cb = cursorFor(b, simpleB);

    Region out;
    // Emits one band's spans, then joins it to the band above when they are alike.
    RegionNode* bandStart = nullptr;
    auto emit = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        RegionNode* n = out.newNode({left, top, right, bottom});
        out.append(n);
        if (bandStart == nullptr)
            bandStart = n;
    };
    auto finishBand = [&] {
        // An intersection may find no overlap in a band, and then there is nothing to join.
        if (bandStart != nullptr)
            out.mergeWithBandAbove(bandStart);
        bandStart = nullptr;
    };
    auto copyBand = [&](const BandCursor& c, std::int32_t top, std::int32_t bottom) {
        for (const RegionNode* n = c.start; n != c.end; n = n->next)
            emit(n->rect.left, top, n->rect.right, bottom);
        finishBand();
    };
    auto uniteBands = [&](std::int32_t top, std::int32_t bottom) {
        const RegionNode* x = ca.start;
        const RegionNode* y = cb.start;
        bool open = false;
        std::int32_t left = 0, right = 0;
        // Takes the spans of both bands by left edge and merges them while they touch: [0, 4),
        // [10, 12) and [3, 6) give [0, 6) and [10, 12).
        while (x != ca.end || y != cb.end) {
            const RegionNode* next;
            if (y == cb.end || (x != ca.end && x->rect.left <= y->rect.left)) {
                next = x;
                x = x->next;
            } else {
                next = y;
                y = y->next;
            }
            if (open && next->rect.left <= right) {
                right = std::max(right, next->rect.right);
                continue;
            }
            if (open)
                emit(left, top, right, bottom);
            open = true;
            left = next->rect.left;
            right = next->rect.right;
        }
        // A span is emitted only when the next one starts beyond it, so the last one is still
        // waiting here.
        if (open)
            emit(left, top, right, bottom);
        finishBand();
    };
    auto intersectBands = [&](std::int32_t top, std::int32_t bottom) {
        const RegionNode* x = ca.start;
        const RegionNode* y = cb.start;
        while (x != ca.end && y != cb.end) {
            const std::int32_t left = std::max(x->rect.left, y->rect.left);
            const std::int32_t right = std::min(x->rect.right, y->rect.right);
            if (left < right)
                emit(left, top, right, bottom);
            // The span that ends first cannot meet anything further right, so its side moves on:
            // [0, 10) against [2, 4) and [6, 12) gives [2, 4) and [6, 10).
            if (x->rect.right < y->rect.right)
                x = x->next;
            else
                y = y->next;
        }
        finishBand();
    };

    // Rows above y are done. A band handled in part is entered again at y instead of at its own
    // top, and the lowest possible start lets the first bands begin at theirs.
    std::int32_t y = INT32_MIN;
    // Example: a has rows 0 to 10 and b has rows 5 to 15. The first round handles 0 to 5 from a
    // alone, the second 5 to 10 from both, and a union then copies 10 to 15 after the loop.
    while (ca.valid() && cb.valid()) {
        const std::int32_t aTop = std::max(ca.top(), y);
        const std::int32_t bTop = std::max(cb.top(), y);
        if (aTop < bTop) {
            // Stops at the top of b's band, so that the shared rows are left to the round in which
            // both tops are equal.
            const std::int32_t end = std::min(ca.bottom(), bTop);
            if (unite)
                copyBand(ca, aTop, end);
            y = end;
            if (y >= ca.bottom())
                ca.advance();
        } else if (bTop < aTop) {
            const std::int32_t end = std::min(cb.bottom(), aTop);
            if (unite)
                copyBand(cb, bTop, end);
            y = end;
            if (y >= cb.bottom())
                cb.advance();
        } else {
            const std::int32_t end = std::min(ca.bottom(), cb.bottom());
            if (unite)
                uniteBands(aTop, end);
            else
                intersectBands(aTop, end);
            y = end;
            if (y >= ca.bottom())
                ca.advance();
            if (y >= cb.bottom())
                cb.advance();
        }
    }
    // At most one input has bands left. They belong to a union but cannot be part of an
    // intersection.
    if (unite) {
        for (; ca.valid(); ca.advance())
            copyBand(ca, std::max(ca.top(), y), ca.bottom());
        for (; cb.valid(); cb.advance())
            copyBand(cb, std::max(cb.top(), y), cb.bottom());
    }
    takeOver(result, out);
    // The bounds were not kept up while spans were emitted, so they are worked out from the
    // finished nodes.
    result.recomputeBounds();
}

// ---------------------------------------------------------------------------------------------------------------
// Copying and moving

void Region::copyTo(Region& destination) const {
    if (&destination == this)
        return;
    // A region with one node or none is a single rectangle that the bounds describe in full, so
    // the copy needs no nodes.
    if (m_count <= 1) {
        destination.freeAllNodes();
        destination.m_bounds = m_bounds;
        return;
    }
    // Existing nodes of the destination are overwritten in place; only the difference in number is
    // allocated or freed.
    RegionNode* d = destination.m_first;
    for (const RegionNode* s = m_first; s != nullptr; s = s->next) {
        if (d != nullptr) {
            d->rect = s->rect;
            d = d->next;
        } else {
            destination.append(destination.newNode(s->rect));
        }
    }
    while (d != nullptr) {
        RegionNode* next = d->next;
        destination.unlinkAndFree(d);
        d = next;
    }
    destination.m_bounds = m_bounds;
}

void Region::setRect(const Rect& rect) {
    freeAllNodes();
    m_bounds = rect.isEmpty() ? Rect{} : rect;
}

namespace {

std::int32_t shifted(std::int32_t value, std::int32_t by, bool& clamped) {
    // The sum is formed in 64 bits, so it cannot overflow before it is limited. clamped is set but
    // never reset, so one flag serves many calls.
    const std::int64_t moved = std::int64_t(value) + by;
    const std::int64_t limited = std::clamp<std::int64_t>(moved, INT32_MIN, INT32_MAX);
    clamped = clamped || limited != moved;
    return static_cast<std::int32_t>(limited);
}

Rect shiftedRect(const Rect& r, std::int32_t dx, std::int32_t dy, bool& clamped) {
    return {shifted(r.left, dx, clamped), shifted(r.top, dy, clamped), shifted(r.right, dx, clamped),
            shifted(r.bottom, dy, clamped)};
}

} // namespace

void Region::offset(std::int32_t dx, std::int32_t dy) {
    if (isEmpty() || (dx == 0 && dy == 0))
        return;
    bool clamped = false;
    if (m_first == nullptr) {
        // When clamping leaves no width or height, setRect turns the region into an empty one.
        setRect(shiftedRect(m_bounds, dx, dy, clamped));
        return;
    }
    for (RegionNode* n = m_first; n != nullptr; n = n->next)
        n->rect = shiftedRect(n->rect, dx, dy, clamped);
    m_bounds = shiftedRect(m_bounds, dx, dy, clamped);
    // An unclamped shift moves all edges alike, so the order of the bands and the gaps between
    // them still hold.
    if (!clamped)
        return;
    // Rectangles pressed against the end of the range may now touch, overlap or be empty: build the region anew.
    Region rebuilt;
    for (const RegionNode* n = m_first; n != nullptr; n = n->next)
        rebuilt.addRect(n->rect);
    takeOver(*this, rebuilt);
}

void Region::takeOver(Region& destination, Region& source) {
    // Without this test, moving a region onto itself would free the nodes it is about to take.
    if (&destination == &source)
        return;
    destination.freeAllNodes();
    destination.m_first = source.m_first;
    destination.m_last = source.m_last;
    destination.m_count = source.m_count;
    destination.m_bounds = source.m_bounds;
    // The source gives up its nodes, or both regions would free them later.
    source.m_first = source.m_last = nullptr;
    source.m_count = 0;
    source.m_bounds = Rect{};
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

bool Region::containsPoint(std::int32_t x, std::int32_t y) const {
    if (x < m_bounds.left || x >= m_bounds.right || y < m_bounds.top || y >= m_bounds.bottom)
        return false;
    if (m_count == 0)
        return true;
    for (const RegionNode* n = m_first; n != nullptr; n = n->next) {
        if (n->rect.bottom <= y)
            continue;
        // Nodes are sorted by top and then by left, so once one starts below y, or right of x in
        // the band that holds y, no later one can contain the point.
        if (n->rect.top > y || n->rect.left > x)
            return false;
        if (x < n->rect.right)
            return true;
    }
    return false;
}

RectCoverage Region::classifyRect(const Rect& rect) const {
    if (isEmpty() || rect.isEmpty() || !m_bounds.intersects(rect))
        return RectCoverage::Outside;
    if (isSingleRect())
        return m_bounds.contains(rect) ? RectCoverage::Inside : RectCoverage::Partly;
    // Kept in 64 bits, since the distance between two 32-bit edges may not fit into 32.
    const std::int64_t width = std::int64_t(rect.right) - rect.left;
    bool covered = false;
    bool uncovered = false;
    // y is the bottom of the rows checked so far; a band that starts further down leaves a gap.
    std::int32_t y = rect.top;
    for (const RegionNode* band = m_first; band != nullptr && band->rect.top < rect.bottom;) {
        const RegionNode* end = bandEnd(band);
        if (band->rect.bottom > rect.top) {
            if (band->rect.top > y)
                uncovered = true; // rows between bands
            std::int64_t coveredWidth = 0;
            for (const RegionNode* n = band; n != end; n = n->next) {
                const std::int32_t left = std::max(n->rect.left, rect.left);
                const std::int32_t right = std::min(n->rect.right, rect.right);
                if (left < right)
                    coveredWidth += std::int64_t(right) - left;
            }
            if (coveredWidth > 0)
                covered = true;
            // Spans in a band do not overlap, so their clipped widths can be added: 4 and 3 of a
            // width of 10 make 7, which means that part of these rows is not covered.
            if (coveredWidth < width)
                uncovered = true;
            y = band->rect.bottom;
            if (covered && uncovered)
                return RectCoverage::Partly;
        }
        band = end;
    }
    // The last band may end above the bottom of the rectangle, and the rows below it are not
    // covered.
    if (y < rect.bottom)
        uncovered = true;
    if (!covered)
        return RectCoverage::Outside;
    return uncovered ? RectCoverage::Partly : RectCoverage::Inside;
}

const RegionNode* Region::nextRectIntersecting(const RegionNode* node, const Rect& rect) const {
    // Null starts at the first node. Passing the previous result back in continues after it.
    for (const RegionNode* n = node != nullptr ? node->next : m_first; n != nullptr; n = n->next) {
        if (n->rect.top >= rect.bottom)
            return nullptr; // bands are ordered by top: nothing further down can meet the rectangle
        if (n->rect.intersects(rect))
            return n;
    }
    return nullptr;
}

// m_current points into the region, at its bounds or at a node, so the region must stay alive and
// unchanged while the iterator is in use.
RegionRectIterator::RegionRectIterator(const Region& region, const Rect& area) : m_region(region), m_area(area) {
    if (region.firstNode() == nullptr) {
        if (region.bounds().intersects(area))
            m_current = &region.bounds();
        return;
    }
    m_node = region.nextRectIntersecting(nullptr, area);
    m_current = m_node != nullptr ? &m_node->rect : nullptr;
}

void RegionRectIterator::next() {
    // Either the bounds were the only result or the walk is over. Passing null on to the search
    // would start again at the first node.
    if (m_node == nullptr) {
        m_current = nullptr;
        return;
    }
    m_node = m_region.nextRectIntersecting(m_node, m_area);
    m_current = m_node != nullptr ? &m_node->rect : nullptr;
}

} // namespace OV::GP
