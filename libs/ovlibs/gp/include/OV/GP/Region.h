#pragma once

// Regions: sets of pixels made of non-overlapping integer rectangles, the dirty and clip areas of the widget
// layers. A region is either simple (just its bounds rectangle, no nodes) or banded: a doubly linked list of
// rectangle nodes, grouped into bands of equal top and bottom, ordered top to bottom and left to right.
// The nodes come from one process-wide pool (startRegionPool / stopRegionPool).
//
// Invariants of the banded form:
//  - bands are ordered by top and do not overlap vertically;
//  - within a band the spans are ordered by left and neither overlap nor touch;
//  - two bands that touch vertically never have identical span lists;
//  - the bounds are the bounding box of the nodes.
// A region is owned by one thread at a time; only the node pool is shared.

#include <cstdint>

namespace OV::GP {

// Covers the pixels left <= x < right, top <= y < bottom.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool isEmpty() const { return left >= right || top >= bottom; }
    // True when every pixel of r is a pixel of this rectangle (r not empty).
    constexpr bool contains(const Rect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    // True when the two rectangles share at least one pixel.
    constexpr bool intersects(const Rect& r) const {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// One rectangle of a banded region.
struct RegionNode {
    RegionNode* prev;
    RegionNode* next;
    Rect rect;
};

// The answer of Region::classifyRect.
enum class RectCoverage : int { Inside = 0, Outside = 1, Partly = 2 };

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    // Adds the rectangle's pixels; an empty rectangle changes nothing.
    void addRect(const Rect& rect);
    // result = a | b and result = a & b; result may be a or b itself.
    static void unite(Region& result, const Region& a, const Region& b);
    static void intersect(Region& result, const Region& a, const Region& b);
    // Makes the destination equal to this region, reusing its nodes.
    void copyTo(Region& destination) const;
    // Clears the region and makes it the one rectangle (empty when the rectangle is empty).
    void setRect(const Rect& rect);
    // Moves every rectangle and the bounds; an empty region stays empty. Coordinates that would leave the 32-bit
    // range stop at its ends, and rectangles squeezed empty there are dropped.
    void offset(std::int32_t dx, std::int32_t dy);
    // The destination frees its nodes and takes the source's; the source is left empty.
    static void takeOver(Region& destination, Region& source);

    bool containsPoint(std::int32_t x, std::int32_t y) const;
    RectCoverage classifyRect(const Rect& rect) const;
    // The next node after the given one (from the first node when null) whose rectangle shares a pixel with the
    // rectangle, or null. A simple region has no nodes; callers use its bounds.
    const RegionNode* nextRectIntersecting(const RegionNode* node, const Rect& rect) const;

    // Sets the bounds to the nodes' bounding box; a simple region with empty bounds becomes all zeros.
    void recomputeBounds();
    // Frees every node and sets the bounds to zero.
    void clear();

    bool isEmpty() const { return m_count == 0 && m_bounds.isEmpty(); }
    // Simple and not empty, or banded with one node.
    bool isSingleRect() const { return m_count == 1 || (m_count == 0 && !m_bounds.isEmpty()); }
    const Rect& bounds() const { return m_bounds; }
    const RegionNode* firstNode() const { return m_first; }
    std::uint32_t nodeCount() const { return m_count; }

    // Calls f(const Rect&) for every rectangle, top to bottom and left to right (the bounds of a simple region).
    template <typename F> void forEachRect(F&& f) const {
        if (m_count == 0) {
            if (!m_bounds.isEmpty())
                f(m_bounds);
            return;
        }
        for (const RegionNode* n = m_first; n != nullptr; n = n->next)
            f(n->rect);
    }

private:
    RegionNode* newNode(const Rect& rect);
    void insertBefore(RegionNode* position, RegionNode* node);
    void append(RegionNode* node);
    void unlinkAndFree(RegionNode* node);
    void freeAllNodes();

    void insertBanded(const Rect& rect);
    RegionNode* splitBandAbove(RegionNode* band, std::int32_t y);
    RegionNode* splitBandBelow(RegionNode* band, RegionNode* nextBand, std::int32_t y);
    RegionNode* mergeSpanIntoBand(RegionNode* band, RegionNode* nextBand, std::int32_t left, std::int32_t right);
    RegionNode* mergeWithBandAbove(RegionNode* band);

    static const Region* singleRectAround(const Region& a, const Region& b);
    static void combine(Region& result, const Region& a, const Region& b, bool unite);

    RegionNode* m_first = nullptr;
    RegionNode* m_last = nullptr;
    std::uint32_t m_count = 0;
    Rect m_bounds{};
};

// Walks the rectangles of a region that share a pixel with a rectangle, top to bottom: the bounds alone when the
// region is simple. The region must not change during the walk.
//     for (RegionRectIterator it(region, area); it.valid(); it.next()) use(it.rect());
class RegionRectIterator {
public:
    RegionRectIterator(const Region& region, const Rect& area);

    bool valid() const { return m_current != nullptr; }
    // The whole rectangle of the region (not cut to the area).
    const Rect& rect() const { return *m_current; }
    void next();

private:
    const Region& m_region;
    Rect m_area;
    const RegionNode* m_node = nullptr;
    const Rect* m_current = nullptr;
};

// Returns one node to the pool.
void freeRegionNode(RegionNode* node);

// Counted start and stop of the node pool. The widget library starts it at initialisation and stops it at
// shut-down; the last stop releases all its memory, so no region may hold nodes then.
bool startRegionPool();
void stopRegionPool();

} // namespace OV::GP
