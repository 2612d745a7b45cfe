// The LED plan of the groove-box handlers: after values moved, exactly the units that read a moved assignment (itself,
// one of its LED children, or the control of an assignment of the unit) are computed again, in the plan's order,
// together with the units that reported a change when last computed.

#include "../../src/groovebox/GrooveLedPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::Groove {
namespace {

class PlanLEDs : public Interfaces::LEDs {
public:
    PlanLEDs() : LEDs(8, nullptr) {}
    bool flush(bool) override { return true; }
};

// Enough units that the plan's reader table holds keys that collide: every unit reads its own button assignment;
// every seventh also reads the next unit's (shared readers); every fifth assignment has an LED child; one
// assignment on a control of its own is read by no unit.
struct PlanFixture {
    static constexpr uint32_t kUnits = 400;

    PlanFixture() {
        for (uint32_t u = 0; u < kUnits; ++u) {
            assignments.push_back(std::make_unique<Assignment>());
            assignments.back()->controlId = ControlClass::Button | u;
        }
        for (uint32_t u = 0; u < kUnits; u += 5) {
            children.push_back(std::make_unique<Assignment>());
            children.back()->controlId = ControlClass::LedChild | u;
            assignments[u]->ledChildren.push_back(children.back().get());
        }
        unread.controlId = ControlClass::Knob | 1;
        plan.start(LedPlan::keyOf(&map, leds, 0));
        for (uint32_t u = 0; u < kUnits; ++u) {
            const Assignment* other = u % 7 == 0 ? assignments[(u + 1) % kUnits].get() : nullptr;
            plan.add({static_cast<uint16_t>(u < kUnits / 2 ? 0 : 1), u, 0, assignments[u].get(), other});
        }
        plan.finish();
    }

    // What the plan should compute when only `moved` moved, worked out from the layout above.
    std::vector<uint32_t> readersOf(const ValueJournal::Entry& moved) const {
        std::vector<uint32_t> units;
        for (uint32_t u = 0; u < kUnits; ++u) {
            const Assignment* own = assignments[u].get();
            const Assignment* other = u % 7 == 0 ? assignments[(u + 1) % kUnits].get() : nullptr;
            bool reads = false;
            for (const Assignment* a : {own, other}) {
                if (a == nullptr)
                    continue;
                if (moved.assignment == nullptr) {
                    reads |= a->controlId == moved.controlId;
                    continue;
                }
                reads |= a == moved.assignment || std::find(a->ledChildren.begin(), a->ledChildren.end(),
                                                            moved.assignment) != a->ledChildren.end();
            }
            if (reads)
                units.push_back(u);
        }
        return units;
    }

    // The units a partial pass computes; compute answers true ("changed") for the units in changing.
    std::vector<uint32_t> computeMoved(const std::vector<uint32_t>& changing = {}) {
        std::vector<uint32_t> computed;
        plan.computeMoved(map.valueJournal().entries(), [&](const LedPlan::Unit& unit) {
            computed.push_back(unit.index);
            return std::find(changing.begin(), changing.end(), unit.index) != changing.end();
        });
        map.valueJournal().clear();
        return computed;
    }

    BrakkaStudio::Map map{0};
    PlanLEDs leds;
    std::vector<std::unique_ptr<Assignment>> assignments;
    std::vector<std::unique_ptr<Assignment>> children;
    Assignment unread;
    LedPlan plan;
};

TEST(GrooveLedPlan, EachMovedAssignmentOrControlComputesExactlyItsReaders) {
    PlanFixture f;
    std::vector<ValueJournal::Entry> moves;
    for (const auto& a : f.assignments) {
        moves.push_back({a.get(), NoControl});
        moves.push_back({nullptr, a->controlId});
    }
    for (const auto& child : f.children)
        moves.push_back({child.get(), NoControl});
    moves.push_back({&f.unread, NoControl});
    moves.push_back({nullptr, f.unread.controlId});
    moves.push_back({nullptr, ControlClass::Button | PlanFixture::kUnits}); // a control no assignment has
    for (const ValueJournal::Entry& moved : moves) {
        SCOPED_TRACE(moved.assignment != nullptr
                         ? "assignment on control " + std::to_string(moved.assignment->controlId)
                         : "control " + std::to_string(moved.controlId));
        moved.assignment != nullptr ? f.map.valueJournal().record(moved.assignment)
                                    : f.map.valueJournal().recordControl(moved.controlId);
        EXPECT_EQ(f.computeMoved(), f.readersOf(moved));
    }
}

TEST(GrooveLedPlan, SeveralMovesComputeEachReaderOnceInPlanOrder) {
    PlanFixture f;
    // Unit 14 reads assignments 14 and 15; assignment 15 is read by units 14 and 15; child of 10 by unit 10.
    f.map.valueJournal().record(f.assignments[15].get());
    f.map.valueJournal().recordControl(ControlClass::Button | 14);
    f.map.valueJournal().record(f.assignments[10]->ledChildren.front());
    f.map.valueJournal().record(f.assignments[399].get());
    f.map.valueJournal().record(f.assignments[15].get());
    EXPECT_EQ(f.computeMoved(), (std::vector<uint32_t>{10, 14, 15, 399}));
}

TEST(GrooveLedPlan, AUnitThatReportedAChangeIsComputedAgainUntilItReportsNone) {
    PlanFixture f;
    // The whole pass of kind 1 (units 200-399): units 250 and 399 report a change.
    std::vector<uint32_t> whole;
    const bool changed = f.plan.computeKind(1, [&](const LedPlan::Unit& unit) {
        whole.push_back(unit.index);
        return unit.index == 250 || unit.index == 399;
    });
    EXPECT_TRUE(changed);
    ASSERT_EQ(whole.size(), 200u);
    EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end()));
    EXPECT_EQ(whole.front(), 200u);

    struct Pass {
        std::vector<uint32_t> moved;    // assignments whose values moved before the pass
        std::vector<uint32_t> changing; // units that report a change in it
        std::vector<uint32_t> computed;
    };
    const Pass passes[] = {
        {{}, {399}, {250, 399}}, // both are computed again; 399 changes once more
        {{3}, {3}, {3, 399}},    // 250 is done; 3 moved and reports a change
        {{}, {}, {3}},           // 399 is done; 3 is computed again
        {{}, {}, {}},            // nothing moved, nothing reported
        {{250}, {}, {250}},      // a moved unit that reported a change before is computed once
    };
    for (size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        for (const uint32_t a : passes[i].moved)
            f.map.valueJournal().record(f.assignments[a].get());
        EXPECT_EQ(f.computeMoved(passes[i].changing), passes[i].computed);
    }
}

TEST(GrooveLedPlan, HoldsOnlyForItsTemplateLayoutBufferAndState) {
    PlanFixture f;
    EXPECT_TRUE(f.plan.isFor(&f.map, f.leds, 0));
    EXPECT_FALSE(f.plan.isFor(&f.map, f.leds, 1));
    PlanLEDs otherLeds;
    EXPECT_FALSE(f.plan.isFor(&f.map, otherLeds, 0));
    BrakkaStudio::Map otherMap(0);
    EXPECT_FALSE(f.plan.isFor(&otherMap, f.leds, 0));
    EXPECT_FALSE(f.plan.isFor(nullptr, f.leds, 0));
    f.map.getPageCollection(1, 0)->selectPage(1); // another pad-group page: the layout moved
    EXPECT_FALSE(f.plan.isFor(&f.map, f.leds, 0));
}

} // namespace
} // namespace OV::QHL2::Groove
