/*
 * Checks regions, which are pixel sets kept as separate half-open rectangles in bands, and the
 * node pool they draw from. Fixed cases compare the rectangles read back in order, mostly as text
 * so that failures are readable. The random test applies each operation to a region and to a
 * bitmap, derives the banded form from the bitmap and compares the two. RegionTest starts the pool
 * before each test and stops it afterwards, while the pool tests drive start, growth, failure and
 * release by hand.
 */
#include "OV/GP/Region.h"
#include "OV/GP/RegularAllocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using OV::GP::Rect;
using OV::GP::RectCoverage;
using OV::GP::Region;
using OV::GP::RegionNode;

namespace {

std::string toText(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string toText(const std::vector<Rect>& rects) {
    std::string text;
    for (const Rect& r : rects)
        text += toText(r);
    // An empty list gets a visible word, so a failure message does not show a blank side.
    return text.empty() ? "(none)" : text;
}

// A region of one rectangle can exist without nodes, so walking from firstNode() would miss it;
// forEachRect reports it too.
std::vector<Rect> rectsOf(const Region& region) {
    std::vector<Rect> rects;
    region.forEachRect([&](const Rect& r) { rects.push_back(r); });
    return rects;
}

// The pixels of a region on a small grid, and the one banded form those pixels have: rows split into maximal
// runs, equal neighbouring rows joined into bands.
class Bitmap {
public:
    static constexpr int kSize = 40;

    // Parts outside the grid are dropped silently. Rectangles given to both a bitmap and a region
    // must therefore lie within 0 to kSize, or the two would no longer hold the same pixels.
    void add(const Rect& r) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSize); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, kSize); ++x)
                at(x, y) = true;
    }
    // Points outside the grid count as unset, which lets callers probe one pixel beyond the edges
    // or classify a rectangle that sticks out.
    bool get(int x, int y) const {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && m_bits[std::size_t(y * kSize + x)];
    }
    // The result is a new bitmap, so it can be assigned to one of the inputs.
    static Bitmap unite(const Bitmap& a, const Bitmap& b) {
        Bitmap r;
        for (std::size_t i = 0; i < r.m_bits.size(); ++i)
            r.m_bits[i] = a.m_bits[i] || b.m_bits[i];
        return r;
    }
    static Bitmap intersect(const Bitmap& a, const Bitmap& b) {
        Bitmap r;
        for (std::size_t i = 0; i < r.m_bits.size(); ++i)
            r.m_bits[i] = a.m_bits[i] && b.m_bits[i];
        return r;
    }

    // Collects the runs of set pixels in each row. A row with the same runs as the one above
    // stretches the current band down by one; any other row starts a new band. For {0,0,10,10} and
    // {0,10,20,20}, rows 0 to 9 hold the run 0-10 and row 10 holds 0-20, which gives two
    // rectangles.
    std::vector<Rect> canonicalRects() const {
        std::vector<Rect> rects;
        std::vector<std::pair<int, int>> previous;
        std::size_t bandBegin = 0;
        for (int y = 0; y <= kSize; ++y) {
            std::vector<std::pair<int, int>> spans;
            for (int x = 0; y < kSize && x < kSize;) {
                if (!get(x, y)) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < kSize && get(x, y))
                    ++x;
                spans.emplace_back(start, x);
            }
            // An empty row never extends a band. It falls through and empties the remembered runs,
            // so equal runs on both sides of a gap stay two bands.
            if (!spans.empty() && spans == previous) {
                // The rectangles from bandBegin on are those of the current band, so just these
                // grow.
                for (std::size_t i = bandBegin; i < rects.size(); ++i)
                    rects[i].bottom = y + 1;
                continue;
            }
            bandBegin = rects.size();
            for (auto [l, r] : spans)
                rects.push_back({l, y, r, y + 1});
            previous = spans;
        }
        return rects;
    }

    // Counts the set pixels and compares them with the area: {5,0,15,10} over a filled {0,0,10,10}
    // has 50 of 100 and is Partly. Pixels beyond the grid count as unset, so a rectangle that
    // sticks out is never Inside.
    RectCoverage classify(const Rect& r) const {
        if (r.isEmpty())
            return RectCoverage::Outside;
        long covered = 0;
        long total = long(r.right - r.left) * (r.bottom - r.top);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                covered += get(x, y) ? 1 : 0;
        if (covered == 0)
            return RectCoverage::Outside;
        return covered == total ? RectCoverage::Inside : RectCoverage::Partly;
    }

private:
    // std::vector<bool> packs its values into bits, so a plain bool& is not possible and its proxy
    // is returned by value.
    std::vector<bool>::reference at(int x, int y) { return m_bits[std::size_t(y * kSize + x)]; }
    std::vector<bool> m_bits = std::vector<bool>(kSize * kSize, false);
};

// Checks the region against its oracle: the exact rectangles, the links, the bounds and every point.
void expectMatches(const Region& region, const Bitmap& bitmap, const std::string& where) {
    // The ASSERT macros below leave just this function. A caller that loops has to ask
    // HasFatalFailure() to stop.
    SCOPED_TRACE(where);
    const std::vector<Rect> expected = bitmap.canonicalRects();
    const std::vector<Rect> actual = rectsOf(region);
    ASSERT_EQ(toText(actual), toText(expected));

    std::uint32_t count = 0;
    const RegionNode* previous = nullptr;
    // Each prev must name the node visited just before, null for the first, and the walk must meet
    // as many nodes as nodeCount() says. A region kept without nodes gives zero on both sides.
    for (const RegionNode* n = region.firstNode(); n != nullptr; n = n->next) {
        ASSERT_EQ(n->prev, previous);
        previous = n;
        ++count;
    }
    EXPECT_EQ(count, region.nodeCount());

    Rect box{};
    if (!expected.empty()) {
        box = expected.front();
        // The top is not updated, because bands run from top to bottom and the first rectangle
        // already has the smallest one.
        for (const Rect& r : expected) {
            box.left = std::min(box.left, r.left);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
    }
    EXPECT_EQ(toText(region.bounds()), toText(box));

    // The range starts at -1 and includes kSize, so the pixels just outside each edge are checked
    // as well.
    for (int y = -1; y <= Bitmap::kSize; ++y)
        for (int x = -1; x <= Bitmap::kSize; ++x)
            ASSERT_EQ(region.containsPoint(x, y), bitmap.get(x, y)) << "point " << x << "," << y;
}

class RegionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OV::GP::startRegionPool()); }
    // Regions local to a test body are destroyed before this runs, so their nodes are back in the
    // pool when it stops.
    void TearDown() override { OV::GP::stopRegionPool(); }

    // Counts the nodes of all living regions, not of one; a test has to account for each region it
    // still holds.
    static std::size_t usedSlots() { return OV::GP::DA::regionNodePool().stats().usedSlots; }
};

struct AddCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected; // rectangles read back, in order
};

TEST_F(RegionTest, AddRectBuildsTheBandedForm) {
    // In the cross case, the cuts at y 4 and y 6 split the tall bar into three bands, and the
    // middle run 4-6 disappears in 0-10. In the first widened case, adding 5-9 turns the upper run
    // 0-5 into 0-9, equal to the band below, so both become {0,0,9,20}.
    const std::vector<AddCase> cases = {
        {"empty rectangle changes nothing", {{5, 5, 5, 9}, {3, 4, 2, 8}}, {}},
        {"first rectangle is the region", {{1, 2, 5, 6}}, {{1, 2, 5, 6}}},
        {"touching side by side merge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"touching below with the same span merge", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
        {"touching above with the same span merge", {{0, 10, 10, 20}, {0, 0, 10, 10}}, {{0, 0, 10, 20}}},
        {"L shape gives two bands", {{0, 0, 10, 10}, {0, 10, 20, 20}}, {{0, 0, 10, 10}, {0, 10, 20, 20}}},
        {"inner rectangle changes nothing", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
        {"outer rectangle replaces", {{2, 2, 5, 5}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        {"gap between spans stays", {{0, 0, 4, 2}, {6, 0, 9, 2}}, {{0, 0, 4, 2}, {6, 0, 9, 2}}},
        {"bridge joins two spans", {{0, 0, 4, 2}, {6, 0, 9, 2}, {4, 0, 6, 2}}, {{0, 0, 9, 2}}},
        {"cross splits into three bands", {{4, 0, 6, 10}, {0, 4, 10, 6}}, {{4, 0, 6, 4}, {0, 4, 10, 6}, {4, 6, 6, 10}}},
        {"gap between bands is filled and the bands join", {{0, 0, 5, 2}, {0, 4, 5, 6}, {0, 2, 5, 4}}, {{0, 0, 5, 6}}},
        {"widened band becomes equal to the band below and joins it",
         {{0, 0, 5, 10}, {0, 10, 9, 20}, {5, 0, 9, 10}},
         {{0, 0, 9, 20}}},
        {"band left alone still joins a widened band above",
         {{0, 0, 5, 10}, {0, 10, 9, 20}, {5, 0, 9, 20}},
         {{0, 0, 9, 20}}},
        {"rectangle reaching above the first band, through a gap and below the last",
         {{2, 4, 4, 6}, {2, 8, 4, 9}, {1, 0, 3, 12}},
         {{1, 0, 3, 4}, {1, 4, 4, 6}, {1, 6, 3, 8}, {1, 8, 4, 9}, {1, 9, 3, 12}}},
        {"spans are ordered by left in each band",
         {{8, 0, 9, 3}, {0, 0, 1, 3}, {4, 1, 5, 2}},
         {{0, 0, 1, 1}, {8, 0, 9, 1}, {0, 1, 1, 2}, {4, 1, 5, 2}, {8, 1, 9, 2}, {0, 2, 1, 3}, {8, 2, 9, 3}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        Region region;
        for (const Rect& r : c.added)
            region.addRect(r);
        EXPECT_EQ(toText(rectsOf(region)), toText(c.expected));
        if (c.expected.empty()) {
            // Ignored empty rectangles must leave no trace in the bounds either.
            EXPECT_EQ(region.bounds(), (Rect{0, 0, 0, 0}));
        }
    }
}

TEST_F(RegionTest, UnionWithItselfAndIntersectionOfDisjointRegions) {
    Region a;
    a.addRect({0, 0, 10, 10});
    a.addRect({0, 10, 20, 20});
    const std::vector<Rect> before = rectsOf(a);

    Region same;
    Region::unite(same, a, a);
    EXPECT_EQ(toText(rectsOf(same)), toText(before));
    // Here the destination is also both inputs, so the old nodes must not be lost before they have
    // been read.
    Region::unite(a, a, a);
    EXPECT_EQ(toText(rectsOf(a)), toText(before));

    Region b;
    b.addRect({30, 0, 40, 5});
    b.addRect({30, 30, 40, 35});
    Region none;
    // The destination starts with a rectangle, so the intersection has to remove old content as
    // well as find nothing new.
    none.addRect({1, 1, 2, 2});
    Region::intersect(none, a, b);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.nodeCount(), 0u);
    EXPECT_EQ(none.bounds(), (Rect{0, 0, 0, 0}));

    // Bounds overlap but no pixel is shared: the sweep finds nothing either.
    Region c;
    // This rectangle fills the empty upper right corner of a, and the next one starts at y 20,
    // exactly where a ends.
    c.addRect({10, 0, 20, 10});
    c.addRect({0, 20, 5, 25});
    Region::intersect(none, a, c);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.bounds(), (Rect{0, 0, 0, 0}));
}

TEST_F(RegionTest, ClassifyRect) {
    // Two forms are tried: a region built from one rectangle, which has no nodes, and one with
    // three nodes in two bands.
    Region single({0, 0, 10, 10});
    Region banded;
    banded.addRect({0, 0, 10, 10});
    banded.addRect({20, 0, 30, 10});
    banded.addRect({0, 20, 30, 30});
    struct Case {
        const Region* region;
        Rect rect;
        RectCoverage expected;
    };
    const Case cases[] = {
        {&single, {5, 0, 15, 10}, RectCoverage::Partly},
        {&single, {2, 2, 8, 8}, RectCoverage::Inside},
        {&single, {0, 0, 10, 10}, RectCoverage::Inside},
        {&single, {10, 0, 20, 10}, RectCoverage::Outside}, // touching is not overlapping
        {&single, {3, 3, 3, 9}, RectCoverage::Outside},    // empty rectangle
        {&banded, {1, 1, 9, 9}, RectCoverage::Inside},
        {&banded, {12, 1, 18, 9}, RectCoverage::Outside}, // between two spans
        {&banded, {1, 12, 9, 18}, RectCoverage::Outside}, // between two bands
        {&banded, {1, 5, 9, 25}, RectCoverage::Partly},   // crosses the gap between bands
        {&banded, {5, 5, 25, 8}, RectCoverage::Partly},   // crosses the gap between spans
        {&banded, {0, 20, 30, 30}, RectCoverage::Inside},
        {&banded, {0, 25, 30, 35}, RectCoverage::Partly}, // reaches below the region
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.region->classifyRect(c.rect), c.expected) << toText(c.rect);
    EXPECT_EQ(Region().classifyRect({0, 0, 5, 5}), RectCoverage::Outside);
}

TEST_F(RegionTest, NextRectIntersecting) {
    Region region;
    region.addRect({0, 0, 10, 10});
    region.addRect({20, 0, 30, 10});
    region.addRect({0, 20, 30, 30});
    ASSERT_EQ(region.nodeCount(), 3u);

    // Null starts the search, and passing the last hit continues behind it. The area meets all
    // three rectangles, which come in list order until null ends the walk.
    const RegionNode* n = region.nextRectIntersecting(nullptr, {5, 5, 25, 25});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n, region.firstNode());
    n = region.nextRectIntersecting(n, {5, 5, 25, 25});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->rect, (Rect{20, 0, 30, 10}));
    n = region.nextRectIntersecting(n, {5, 5, 25, 25});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->rect, (Rect{0, 20, 30, 30}));
    EXPECT_EQ(region.nextRectIntersecting(n, {5, 5, 25, 25}), nullptr);

    EXPECT_EQ(region.nextRectIntersecting(nullptr, {12, 0, 18, 15}), nullptr);
    EXPECT_EQ(region.nextRectIntersecting(nullptr, {0, 10, 30, 20}), nullptr); // touching only
    // A region built from one rectangle has no node to return, so the answer is null although the
    // two overlap. Code that must handle this form needs bounds() or RegionRectIterator.
    EXPECT_EQ(Region({0, 0, 5, 5}).nextRectIntersecting(nullptr, {0, 0, 5, 5}), nullptr);
}

TEST_F(RegionTest, CopyTakeOverAndClear) {
    Region source;
    source.addRect({0, 0, 4, 4});
    source.addRect({6, 0, 9, 4});
    source.addRect({0, 6, 9, 8});
    const std::string expected = toText(rectsOf(source));

    Region bigger; // more nodes than the source: the surplus goes back to the pool
    for (int i = 0; i < 6; ++i)
        bigger.addRect({i * 3, 20, i * 3 + 1, 21});
    source.copyTo(bigger);
    EXPECT_EQ(toText(rectsOf(bigger)), expected);
    EXPECT_EQ(bigger.bounds(), source.bounds());

    Region smaller({0, 0, 1, 1});
    source.copyTo(smaller);
    EXPECT_EQ(toText(rectsOf(smaller)), expected);
    // All three regions now hold three nodes each, 9 slots in total. A higher count would mean
    // that the three surplus nodes of the bigger region were not returned.
    EXPECT_EQ(usedSlots(), 3u * source.nodeCount());

    // A single-node source makes the destination simple.
    Region oneNode;
    oneNode.addRect({0, 0, 2, 2});
    // Touches the first rectangle on its right side, so both merge into a single node.
    oneNode.addRect({2, 0, 5, 2});
    ASSERT_EQ(oneNode.nodeCount(), 1u);
    oneNode.copyTo(bigger);
    // The copy keeps its rectangle in the bounds alone, although its source has one node.
    EXPECT_EQ(bigger.nodeCount(), 0u);
    EXPECT_EQ(bigger.bounds(), (Rect{0, 0, 5, 2}));

    Region target;
    target.addRect({50, 50, 60, 60});
    target.addRect({70, 50, 80, 60});
    // The target's own two nodes must go back to the pool before or during the move; the zero
    // count at the end of the test depends on it.
    Region::takeOver(target, source);
    EXPECT_EQ(toText(rectsOf(target)), expected);
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.firstNode(), nullptr);
    EXPECT_EQ(source.bounds(), (Rect{0, 0, 0, 0}));

    target.clear();
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(target.bounds(), (Rect{0, 0, 0, 0}));
    // After the target, these two are the last with nodes: three here and one in oneNode. The
    // bigger region lost its nodes in the copy and the source in the move.
    smaller.clear();
    oneNode.clear();
    EXPECT_EQ(usedSlots(), 0u);
}

TEST_F(RegionTest, RecomputeBounds) {
    Region simple({3, 4, 3, 9}); // empty rectangle: stored as zeros
    simple.recomputeBounds();
    EXPECT_EQ(simple.bounds(), (Rect{0, 0, 0, 0}));

    Region banded;
    banded.addRect({5, 0, 10, 2});
    banded.addRect({0, 4, 3, 6});
    banded.recomputeBounds();
    // The left edge comes from the second band and the right edge from the first, so looking at
    // one band would not be enough.
    EXPECT_EQ(banded.bounds(), (Rect{0, 0, 10, 6}));
}

// Random sequences of adds, unions, intersections, copies and moves on two regions, each step checked against a
// bitmap of the same pixels.
TEST_F(RegionTest, RandomSequencesMatchABitmapOracle) {
    // Fixed seeds make a failure repeatable with the same standard library. The distribution's
    // results are not laid down by the standard, so another library may produce other sequences.
    for (unsigned seed : {1u, 2u, 3u, 7u, 42u, 1234u, 99991u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto coordinate = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        auto randomRect = [&] {
            // Mostly small rectangles on a coarse grid, so that edges often touch and coincide.
            const int step = coordinate(0, 3) == 0 ? 1 : 4;
            int left = coordinate(0, 10) * step;
            int top = coordinate(0, 10) * step;
            int width = coordinate(0, 4) * step;
            int height = coordinate(0, 4) * step;
            // On the coarse grid the left edge can reach 40 and the width 16, so right and bottom
            // are cut at kSize to fit the bitmap. A left edge of 40 or a width of 0 gives an empty
            // rectangle, which is a wanted case too.
            return Rect{left, top, std::min(left + width, Bitmap::kSize), std::min(top + height, Bitmap::kSize)};
        };

        std::array<Region, 2> regions;
        std::array<Bitmap, 2> bitmaps;
        for (int step = 0; step < 300; ++step) {
            const int which = coordinate(0, 1);
            const int other = 1 - which;
            // Half of the steps add a rectangle and 5 to 8 come up once in ten each. A 9 clears
            // only one time in four, so the regions have time to become complex.
            const int operation = coordinate(0, 9);
            std::string where = "step " + std::to_string(step) + " op " + std::to_string(operation);
            if (operation <= 4) {
                const Rect r = randomRect();
                regions[which].addRect(r);
                bitmaps[which].add(r);
                where += " add " + toText(r);
            } else if (operation == 5) {
                Region::unite(regions[which], regions[which], regions[other]);
                bitmaps[which] = Bitmap::unite(bitmaps[which], bitmaps[other]);
            } else if (operation == 6) {
                // The destination is the second input here and the first input in the union above,
                // so overlap of result and input is tried on both sides.
                Region::intersect(regions[which], regions[other], regions[which]);
                bitmaps[which] = Bitmap::intersect(bitmaps[which], bitmaps[other]);
            } else if (operation == 7) {
                // Into a third region, then back by copy.
                Region result;
                // Gives the result old content that the following operation has to replace.
                result.addRect(randomRect());
                const bool unite = coordinate(0, 1) == 0;
                if (unite)
                    Region::unite(result, regions[0], regions[1]);
                else
                    Region::intersect(result, regions[0], regions[1]);
                const Bitmap expected =
                    unite ? Bitmap::unite(bitmaps[0], bitmaps[1]) : Bitmap::intersect(bitmaps[0], bitmaps[1]);
                expectMatches(result, expected, where + " into a third region");
                result.copyTo(regions[which]);
                bitmaps[which] = expected;
            } else if (operation == 8) {
                // Works on a copy, because taking over empties its source and the other region
                // must keep its pixels.
                Region moved(regions[other]);
                Region::takeOver(regions[which], moved);
                bitmaps[which] = bitmaps[other];
            } else if (coordinate(0, 3) == 0) {
                regions[which].clear();
                bitmaps[which] = Bitmap();
            }
            for (int i = 0; i < 2; ++i)
                expectMatches(regions[i], bitmaps[i], where + " region " + std::to_string(i));
            // Temporary regions of the branches are destroyed by now, so each used slot must
            // belong to one of the two regions; a surplus is a leaked node.
            ASSERT_EQ(usedSlots(), std::size_t(regions[0].nodeCount() + regions[1].nodeCount())) << where;

            const Rect probe = randomRect();
            ASSERT_EQ(regions[which].classifyRect(probe), bitmaps[which].classify(probe))
                << where << " classify " << toText(probe);
            std::vector<const RegionNode*> expectedHits;
            // Finds the hits by testing each node in turn, then compares pointers with the search,
            // so a missed, repeated or misplaced node fails. Without nodes, both lists are empty.
            for (const RegionNode* n = regions[which].firstNode(); n != nullptr; n = n->next)
                if (n->rect.intersects(probe))
                    expectedHits.push_back(n);
            std::vector<const RegionNode*> hits;
            for (const RegionNode* n = regions[which].nextRectIntersecting(nullptr, probe); n != nullptr;
                 n = regions[which].nextRectIntersecting(n, probe))
                hits.push_back(n);
            ASSERT_EQ(hits, expectedHits) << where << " intersecting " << toText(probe);
            // A fatal failure inside expectMatches returns only from that function; without this
            // check the remaining steps would run on regions that are already wrong.
            if (HasFatalFailure())
                return;
        }
    }
}

// Every node is a slot of the pool: once the pool's first block is there, region work takes no heap memory.
TEST_F(RegionTest, NodesComeOnlyFromThePool) {
    const auto before = OV::GP::DA::regionNodePool().stats();
    ASSERT_EQ(before.blocks, 1u);
    // The glibc call reports the bytes in use on the heap. Nothing between the two readings may
    // keep an allocation of its own, or the comparison at the end would fail for another reason.
    const std::size_t heapBefore = mallinfo2().uordblks;
    std::size_t peakNodes = 0;
    {
        Region a;
        Region b;
        Region c;
        for (int i = 0; i < 200; ++i) {
            // Neither 7 nor 13 shares a factor with 300, so the 200 left edges within each region
            // are all different and the rectangles scatter.
            a.addRect({(i * 7) % 300, (i * 11) % 300, (i * 7) % 300 + 5, (i * 11) % 300 + 3});
            b.addRect({(i * 13) % 300, (i * 5) % 300, (i * 13) % 300 + 9, (i * 5) % 300 + 2});
        }
        Region::unite(c, a, b);
        Region::intersect(a, a, c);
        Region::unite(b, c, b);
        c.copyTo(a);
        // Read while the regions are alive; the later check for more than 100 nodes proves that
        // the test gave the pool real work.
        peakNodes = usedSlots();
    }
    const std::size_t heapAfter = mallinfo2().uordblks;
    const auto after = OV::GP::DA::regionNodePool().stats();
    EXPECT_GT(peakNodes, 100u);
    EXPECT_EQ(after.usedSlots, 0u);
    EXPECT_EQ(after.blocks, 1u);
    EXPECT_EQ(after.totalBytes, before.totalBytes);
    EXPECT_EQ(heapAfter, heapBefore);
}

TEST_F(RegionTest, PoolIsSharedByThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has its own regions and shares just the pool, so this says nothing about
        // using one region from two threads. The number t is captured by value because the loop
        // goes on changing it.
        threads.emplace_back([t] {
            for (int round = 0; round < 50; ++round) {
                Region region;
                for (int i = 0; i < 40; ++i)
                    region.addRect({i * 3 + t, i, i * 3 + t + 1, i + 2});
                Region copy(region);
                Region::intersect(copy, copy, region);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(usedSlots(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// The node pool

TEST(RegionPoolTest, StoppingAsOftenAsStartedReleasesEverything) {
    auto& pool = OV::GP::DA::regionNodePool();
    OV::GP::stopRegionPool(); // a stop without a start does nothing
    EXPECT_EQ(pool.users(), 0);

    ASSERT_TRUE(OV::GP::startRegionPool());
    // The second start adds a user but no block, as the count of 1 below shows.
    ASSERT_TRUE(OV::GP::startRegionPool());
    auto stats = pool.stats();
    EXPECT_TRUE(stats.configured);
    EXPECT_EQ(stats.blocks, 1u);
    EXPECT_EQ(stats.largestSlotsPerBlock, 8192u);
    // The largest size describes blocks that exist, while the current size is what the next block
    // will get, here twice the first.
    EXPECT_EQ(stats.currentSlotsPerBlock, 16384u);
    EXPECT_GE(stats.slotSize, sizeof(RegionNode) + sizeof(void*));
    EXPECT_EQ(pool.tracker().bytesHeld(), stats.totalBytes);

    {
        // Past the first block: a second block of twice the size.
        std::vector<Region> regions(9000);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            regions[i].addRect({0, 0, 1, 1});
            regions[i].addRect({2, 0, 3, 1});
        }
        stats = pool.stats();
        EXPECT_EQ(stats.blocks, 2u);
        EXPECT_EQ(stats.usedSlots, 18000u);
        EXPECT_EQ(stats.largestSlotsPerBlock, 16384u);
    }
    stats = pool.stats();
    EXPECT_EQ(stats.usedSlots, 0u);
    EXPECT_EQ(stats.blocks, 1u); // emptied blocks go back except the newest

    // One user is left after this stop, so the block stays; only the stop that ends the last use
    // releases it.
    OV::GP::stopRegionPool();
    EXPECT_EQ(pool.stats().blocks, 1u);
    OV::GP::stopRegionPool();
    stats = pool.stats();
    EXPECT_FALSE(stats.configured);
    EXPECT_EQ(stats.blocks, 0u);
    EXPECT_EQ(stats.totalBytes, 0u);
    EXPECT_EQ(pool.tracker().bytesHeld(), 0u);
    EXPECT_EQ(pool.tracker().blocksHeld(), 0u);

    // A second start configures afresh: first block of 8192 slots again.
    ASSERT_TRUE(OV::GP::startRegionPool());
    stats = pool.stats();
    EXPECT_EQ(stats.blocks, 1u);
    EXPECT_EQ(stats.largestSlotsPerBlock, 8192u);
    EXPECT_EQ(stats.currentSlotsPerBlock, 16384u);
    OV::GP::stopRegionPool();
}

// A small pool whose raw blocks can be made to fail.
class SmallPool : public OV::GP::DETAIL::TURegularAllocator {
public:
    explicit SmallPool(std::size_t first, std::size_t max) {
        OV::GP::DETAIL::RegularAllocatorSettings settings;
        settings.nodeSize = 24;
        settings.firstSlotsPerBlock = first;
        settings.maxSlotsPerBlock = max;
        configure(settings);
    }
    // Makes just the raw memory request fail; the bookkeeping stays that of the base class, so its
    // real failure path is tested.
    void* allocateRawBlock(std::size_t bytes) override {
        return failBlocks ? nullptr : TURegularAllocator::allocateRawBlock(bytes);
    }
    bool failBlocks = false;
};

TEST(RegionPoolTest, BlocksGrowToTheMaximumAndEmptyBlocksGoBack) {
    SmallPool pool(4, 12);
    std::vector<void*> nodes;
    // The first number is a running total, not an amount per step. Node 5 opens the block of 8,
    // and doubling to 16 is then cut to 12. Blocks of 4, 8 and 12 hold 24 nodes, so node 25 opens
    // the fourth.
    struct Step {
        std::size_t allocatedTotal;
        std::size_t blocks;
        std::size_t nextBlockSlots;
    };
    // 4, then 8, then 12 (the maximum), then 12 again.
    const Step steps[] = {{1, 1, 8}, {4, 1, 8}, {5, 2, 12}, {12, 2, 12}, {13, 3, 12}, {24, 3, 12}, {25, 4, 12}};
    for (const Step& step : steps) {
        while (nodes.size() < step.allocatedTotal)
            nodes.push_back(pool.allocate());
        const auto stats = pool.stats();
        EXPECT_EQ(stats.blocks, step.blocks) << step.allocatedTotal;
        EXPECT_EQ(stats.currentSlotsPerBlock, step.nextBlockSlots) << step.allocatedTotal;
        EXPECT_EQ(stats.usedSlots, step.allocatedTotal);
    }
    // Distinct, writable nodes.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        std::memset(nodes[i], int(i), 24);
    // All nodes are filled before the first is checked, so nodes that overlap would show a later
    // value. Byte 23 is the last of the 24 in a node.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(nodes[i])[23], static_cast<unsigned char>(i));

    // Emptying the first block (4 slots) releases it; a freed slot is handed out again before a new block.
    const std::size_t bytesBefore = pool.stats().totalBytes;
    // Blocks fill in order: nodes 0 to 3 lie in the first, 4 to 11 in the second, 12 to 23 in the
    // third and 24 in the fourth.
    for (int i = 0; i < 4; ++i)
        pool.deallocate(nodes[std::size_t(i)]);
    EXPECT_EQ(pool.stats().blocks, 3u);
    EXPECT_LT(pool.stats().totalBytes, bytesBefore);
    pool.deallocate(nodes[5]);
    // The same address comes back, so nodes[5] is in use again and the loop below frees it exactly
    // once.
    EXPECT_EQ(pool.allocate(), nodes[5]);

    // Emptying the newest block keeps it.
    pool.deallocate(nodes[24]);
    EXPECT_EQ(pool.stats().blocks, 3u);
    // Empties the second and third blocks, which go back; the newest is empty too but stays, so
    // one block remains.
    for (std::size_t i = 4; i < 24; ++i)
        pool.deallocate(nodes[i]);
    EXPECT_EQ(pool.stats().blocks, 1u);
    EXPECT_EQ(pool.stats().usedSlots, 0u);
    // Gives back the empty block that deallocating had kept.
    pool.releaseAll();
    EXPECT_EQ(pool.tracker().bytesHeld(), 0u);
}

TEST(RegionPoolTest, AFailedBlockRaisesBadAllocAndLeavesThePoolUsable) {
    SmallPool pool(2, 8);
    void* a = pool.allocate();
    // Fills the first block of two slots, so the next allocation has to ask for a new block.
    void* b = pool.allocate();
    pool.failBlocks = true;
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    const auto stats = pool.stats();
    EXPECT_EQ(stats.blocks, 1u);
    // The failed request must not count as a used slot or a block, since the same pool is used
    // again below.
    EXPECT_EQ(stats.usedSlots, 2u);
    pool.failBlocks = false;
    void* c = pool.allocate();
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(pool.stats().blocks, 2u);
    // The first block is emptied out of order with the second still in use; nodes taken before the
    // failure can be returned as usual.
    pool.deallocate(a);
    pool.deallocate(b);
    pool.deallocate(c);
}

} // namespace

namespace {

// Collects whole rectangles, not their overlap with the area: {5,5,25,8} still yields (0,0,10,10).
std::vector<Rect> iterated(const Region& region, const Rect& area) {
    std::vector<Rect> rects;
    for (OV::GP::RegionRectIterator it(region, area); it.valid(); it.next())
        rects.push_back(it.rect());
    return rects;
}

} // namespace

TEST(RegionMoves, OffsetMovesEveryRectangleAndTheBounds) {
    Region region;
    region.addRect({0, 0, 10, 10});
    region.addRect({20, 5, 30, 15});
    region.offset(3, -4);
    // The rectangles share rows 5 to 10, so the region has bands 0-5, 5-10 with two spans, and
    // 10-15. Moving by 3 and -4 turns the first, (0,0,10,5), into (3,-4,13,1).
    EXPECT_EQ(toText(rectsOf(region)), "(3,-4,13,1)(3,1,13,6)(23,1,33,6)(23,6,33,11)");
    EXPECT_EQ(region.bounds(), (Rect{3, -4, 33, 11}));

    Region simple(Rect{1, 2, 3, 4});
    simple.offset(-1, -2);
    EXPECT_EQ(simple.bounds(), (Rect{0, 0, 2, 2}));

    Region empty;
    empty.offset(5, 5);
    EXPECT_TRUE(empty.isEmpty());
    // Zero bounds must not be moved along, or an empty region would report {5,5,5,5}.
    EXPECT_EQ(empty.bounds(), Rect{});
}

TEST(RegionMoves, OffsetPastTheRangeStopsAtItsEnd) {
    Region region;
    region.addRect({INT32_MAX - 20, 0, INT32_MAX - 10, 10});
    region.addRect({0, 20, 10, 30});
    // The right edge would be INT32_MAX + 5, which a 32-bit int cannot hold, so it stops at
    // 2147483647 while the left edge becomes 2147483642.
    region.offset(15, 0);
    // The far rectangle is squeezed to [MAX-5, MAX) and the near one moves whole.
    EXPECT_EQ(toText(rectsOf(region)), "(2147483642,0,2147483647,10)(15,20,25,30)");

    Region gone(Rect{INT32_MAX - 5, 0, INT32_MAX, 5});
    // Both vertical edges would pass the limit and stop at the same value, which leaves no width
    // and so an empty region.
    gone.offset(10, 0);
    EXPECT_TRUE(gone.isEmpty());
}

TEST(RegionMoves, SetRectReplacesEverything) {
    Region region;
    region.addRect({0, 0, 10, 10});
    region.addRect({20, 20, 30, 30});
    region.setRect({1, 1, 2, 2});
    // The two old nodes are gone and the new rectangle needs none, yet it is still read back
    // below.
    EXPECT_EQ(region.nodeCount(), 0u);
    EXPECT_EQ(toText(rectsOf(region)), "(1,1,2,2)");
    region.setRect({5, 5, 5, 9});
    EXPECT_TRUE(region.isEmpty());
}

TEST(RegionMoves, RectIteratorYieldsTheRectanglesMeetingTheArea) {
    Region region;
    region.addRect({0, 0, 10, 10});
    region.addRect({20, 0, 30, 10});
    region.addRect({0, 40, 10, 50});
    EXPECT_EQ(toText(iterated(region, {5, 5, 25, 8})), "(0,0,10,10)(20,0,30,10)");
    // The area runs down the gap between x 10 and x 20, and the lower rectangle ends at x 10, so
    // nothing meets it.
    EXPECT_EQ(toText(iterated(region, {12, 0, 18, 100})), "(none)");
    EXPECT_EQ(toText(iterated(region, {-100, -100, 100, 100})), "(0,0,10,10)(20,0,30,10)(0,40,10,50)");

    const Region simple(Rect{0, 0, 4, 4});
    // The iterator also yields the rectangle of a region without nodes, which nextRectIntersecting
    // does not. The area in the next check starts at x 4, where the half-open rectangle ends, so
    // it only touches.
    EXPECT_EQ(toText(iterated(simple, {3, 3, 9, 9})), "(0,0,4,4)");
    EXPECT_EQ(toText(iterated(simple, {4, 0, 9, 9})), "(none)");
    EXPECT_EQ(toText(iterated(Region(), {0, 0, 9, 9})), "(none)");
}
