/*
 * Tests Parameter alone and then as part of a Context that stores parameters and passes their
 * values to bound pages. The first tests cover the bounds, the conversions between integer and
 * real, and the listeners of a single parameter. The later ones bind a RecordingPage to parameter
 * ids and compare the hooks it records when parameters are added, replaced or set. Setting a value
 * is not waited for, so these tests drain the context, or look the parameter up from the same
 * thread, before they check the result.
 */
#include "RecordingPage.h"

#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"
#include "ov/pic/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ov::pic::testing {
namespace {

// The look-up is queued behind what this thread has already sent, so it sees an earlier
// setParameterValue without a drain. A missing parameter makes get() throw.
std::int64_t valueOf(Context& context, const char* parameterId) {
    return toInteger(context.getParameter(id(parameterId)).get()->value());
}

// Equal or reversed bounds are refused, while a default outside valid bounds is moved to the
// nearer one: 200 in 0..127 becomes 127, and -3 becomes 0.
TEST(ParameterTest, ConstructorChecksTheBoundsAndClampsTheDefault) {
    struct Case {
        std::int64_t minimum, maximum, defaultValue;
        int code; // -1: constructed
        std::int64_t value;
    };
    for (const Case& c :
         {Case{5, 5, 5, Exception::kMinIsEqualToMax, 0}, Case{10, 0, 5, Exception::kMinIsGreaterThanMax, 0},
          Case{0, 127, 200, -1, 127}, Case{0, 127, -3, -1, 0}, Case{-64, 63, 12, -1, 12}}) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        try {
            const Parameter parameter(id("p.range"), c.minimum, c.maximum, c.defaultValue, "Cutoff", "Hz");
            // Reached only if the constructor did not throw, so a row that expects an error code
            // fails here.
            EXPECT_EQ(c.code, -1);
            EXPECT_EQ(parameter.value(), Value(c.value));
            EXPECT_TRUE(parameter.isInteger());
            // The scale is one divided by the width of the range: both 0..127 and -64..63 give
            // 1/127.
            EXPECT_DOUBLE_EQ(parameter.scale(), 1.0 / static_cast<double>(c.maximum - c.minimum));
            EXPECT_EQ(parameter.name(), "Cutoff");
            EXPECT_EQ(parameter.text(), "Hz");
        } catch (const Exception& failure) {
            // Also catches a throw nobody expected: no thrown code equals the -1 of a row that
            // should be constructed.
            EXPECT_EQ(failure.code(), c.code);
            EXPECT_EQ(failure.detail(), "");
        }
    }
    // The widest range has a finite scale: the bounds' difference does not overflow.
    const Parameter widest(id("p.widest"), std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max(), 0);
    EXPECT_GT(widest.scale(), 0.0);
    // The width is 2^64 - 1, which does not fit into std::int64_t; subtracting the bounds as
    // integers would overflow.
    EXPECT_DOUBLE_EQ(widest.scale(), 1.0 / 18446744073709551615.0);
}

// Converting a double outside the integer's range with a plain cast is undefined in C++, so
// toInteger has to deal with large values, infinities of scale like 1e300, and NaN before it
// casts.
TEST(ParameterTest, ConversionsTruncateSaturateAndMapNanToZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        Value value;
        std::int64_t integer;
    };
    // Truncation goes towards zero, so -2.7 gives -2 and not -3. 9223372036854775808.0 is 2^63,
    // one more than the largest std::int64_t, and has to saturate; its negative is exactly the
    // smallest one.
    for (const Case& c : {Case{Value(12.9), 12}, Case{Value(-2.7), -2}, Case{Value(nan), 0}, Case{Value(1e300), max},
                          Case{Value(9223372036854775808.0), max}, Case{Value(-1e300), min},
                          Case{Value(-9223372036854775808.0), min}, Case{Value(std::int64_t{-5}), -5}}) {
        SCOPED_TRACE(toReal(c.value));
        EXPECT_EQ(toInteger(c.value), c.integer);
    }
    EXPECT_EQ(toReal(Value(std::int64_t{-5})), -5.0);
    EXPECT_EQ(toReal(Value(0.25)), 0.25);
}

TEST(ParameterTest, SetValueClampsAndSkipsTheCurrentValue) {
    Parameter parameter(id("p.volume"), 0, 127, 64);
    std::vector<Value> heard;
    // Listens to the parameter directly, without a context, so the values arrive during setValue
    // and need no waiting.
    OV::GP::ScopedConnection listening = parameter.subject().connect([&](const Value& v) { heard.push_back(v); });
    // Clamped to 127 and announced. The next two calls also come to 127, the current value, and
    // are dropped: the comparison is made after clamping. Then -4 becomes 0 and is announced.
    parameter.setValue(std::int64_t{300});
    parameter.setValue(std::int64_t{300});
    parameter.setValue(std::int64_t{127});
    parameter.setValue(std::int64_t{-4});
    EXPECT_EQ(heard, (std::vector<Value>{Value(std::int64_t{127}), Value(std::int64_t{0})}));

    heard.clear();
    parameter.setValue(std::numeric_limits<double>::quiet_NaN()); // not at least the minimum: the minimum, unchanged
    parameter.setValue(200.5);
    // Set directly with a double, the listener hears the bound as a double too, 127.0 and not the
    // integer 127. Through a Context an integer parameter keeps its kind, as a later test checks.
    EXPECT_EQ(heard, (std::vector<Value>{Value(127.0)}));
}

// A context without views: parameters reach pages through their bindings, whether or not a page is
// shown.
class ContextParameterTest : public ::testing::Test {
protected:
    // A page bound to p.volume as an integer and to p.cutoff in all three kinds, pushed; its record cleared.
    RecordingPage& pushBoundPage() {
        auto page = std::make_unique<RecordingPage>("page.mixer");
        page->bindParameter({id("p.volume"), ValueKind::Integer});
        page->bindParameter({id("p.cutoff"), ValueKind::Real});
        page->bindParameter({id("p.cutoff"), ValueKind::Normalized});
        page->bindParameter({id("p.cutoff"), ValueKind::Real}); // held once
        RecordingPage& pushed = *page;
        m_context.pushPage(std::move(page)).get();
        // Pushing announces parameters that the context already holds, so those events are removed
        // and the tests see only what follows.
        pushed.clearEvents();
        return pushed;
    }

    Context m_context;
};

TEST_F(ContextParameterTest, APagePushedAfterItsParametersHearsOfThemBeforeThePushIsDone) {
    m_context.addParameter(Parameter(id("p.volume"), 0, 127, 100), false).get();
    // No binding names p.other, so it must not appear among the page's events.
    m_context.addParameter(Parameter(id("p.other"), 0, 1, 0), false).get();
    auto page = std::make_unique<RecordingPage>("page.mixer");
    page->bindParameter({id("p.volume"), ValueKind::Integer});
    page->bindParameter({id("p.volume"), ValueKind::Normalized});
    const RecordingPage& pushed = *page;
    // Once get() returns the announcements have been made, so the events can be read without a
    // drain.
    m_context.pushPage(std::move(page)).get();
    // Two bindings of one id: two announcements. The listeners are subscribed by then.
    EXPECT_EQ(pushed.events(),
              (Events{"parameterAdded p.volume 100", "changed", "parameterAdded p.volume 100", "changed"}));
    m_context.setParameterValue(id("p.volume"), Value(std::int64_t{127}));
    drain(m_context);
    // Four events from the push and four from the new value: each of the two bindings adds a
    // "changed" and a "parameterChanged".
    EXPECT_EQ(pushed.events().size(), 8u);
    EXPECT_EQ(pushed.events()[5], "parameterChanged p.volume 127");
    // The normalized value is the position within the range: 127 in 0..127 is 1.000.
    EXPECT_EQ(pushed.events()[7], "parameterChanged p.volume 1.000 normalized");
}

TEST_F(ContextParameterTest, ValuesReachTheBoundPagesInTheirKinds) {
    RecordingPage& page = pushBoundPage();
    // Two announcements for three bindings of p.cutoff, because the repeated Real binding is held
    // once.
    m_context.addParameter(Parameter(id("p.cutoff"), 0, 127, 64), true).get();
    EXPECT_EQ(page.events(),
              (Events{"parameterAdded p.cutoff 64", "changed", "parameterAdded p.cutoff 64", "changed"}));
    page.clearEvents();

    m_context.setParameterValue(id("p.cutoff"), Value(std::int64_t{127}));
    m_context.setParameterValue(id("p.cutoff"), Value(0.0));
    // The parameter is an integer one, so 0.4 is truncated to 0 before it is compared with the
    // current value.
    m_context.setParameterValue(id("p.cutoff"), Value(0.4));              // 0 again: nobody is told
    m_context.setParameterValue(id("p.missing"), Value(std::int64_t{3})); // ignored
    drain(m_context);
    // Two effective values, each told to two bindings in the order they were made: real, then
    // normalized. "changed" comes before "parameterChanged" here, while it follows
    // "parameterAdded".
    EXPECT_EQ(page.events(),
              (Events{"changed", "parameterChanged p.cutoff 127.000 real", "changed",
                      "parameterChanged p.cutoff 1.000 normalized", "changed", "parameterChanged p.cutoff 0.000 real",
                      "changed", "parameterChanged p.cutoff 0.000 normalized"}));
}

TEST_F(ContextParameterTest, IntegerParametersTakeTruncatedClampedValues) {
    // A range around 0, so that a NaN's minimum differs from the 0 that toInteger makes of it.
    m_context.addParameter(Parameter(id("p.volume"), -10, 127, 0), false).get();
    struct Case {
        Value sent;
        std::int64_t stored;
    };
    // -1e300 first saturates to the smallest integer and is then clamped to -10. NaN also ends at
    // -10, not at the 0 that toInteger alone would give.
    for (const Case& c : {Case{Value(12.9), 12}, Case{Value(std::int64_t{300}), 127}, Case{Value(-1e300), -10},
                          Case{Value(1e300), 127}, Case{Value(std::numeric_limits<double>::quiet_NaN()), -10},
                          Case{Value(-2.5), -2}, Case{Value(std::int64_t{5}), 5}}) {
        SCOPED_TRACE(toReal(c.sent));
        m_context.setParameterValue(id("p.volume"), c.sent);
        EXPECT_EQ(valueOf(m_context, "p.volume"), c.stored);
        // Index 1 is the integer alternative of the Value: a double that was sent must not change
        // the stored kind.
        EXPECT_EQ(m_context.getParameter(id("p.volume")).get()->value().which(), 1) << "an integer parameter stays one";
    }
}

TEST_F(ContextParameterTest, ReAddingAnIdenticalParameterKeepsItsValueAndTellsNobody) {
    m_context.addParameter(Parameter(id("p.volume"), 0, 127, 10, "Volume", "dB"), false).get();
    RecordingPage& page = pushBoundPage();
    // Moves the value away from the default of 10, so that a parameter stored anew would show up
    // as 10 instead of 90.
    m_context.setParameterValue(id("p.volume"), Value(std::int64_t{90}));
    drain(m_context);
    page.clearEvents();

    // With or without replace, an equal definition changes nothing. The current value is not part
    // of the comparison, since 90 differs from the new object's 10.
    for (bool replace : {false, true})
        m_context.addParameter(Parameter(id("p.volume"), 0, 127, 10, "Volume", "dB"), replace).get();
    EXPECT_EQ(valueOf(m_context, "p.volume"), 90);
    EXPECT_TRUE(page.events().empty());
}

TEST_F(ContextParameterTest, ADifferentParameterUnderAStoredIdNeedsReplace) {
    m_context.addParameter(Parameter(id("p.volume"), 0, 127, 10, "Volume"), false).get();
    for (const char* name : {"Volume", "Level"}) {
        SCOPED_TRACE(name);
        try {
            // "Volume" is sent with a maximum of 100, "Level" with the stored maximum of 127 but
            // another name. Both also bring a default of 5 instead of 10.
            m_context
                .addParameter(Parameter(id("p.volume"), 0, name == std::string("Level") ? 127 : 100, 5, name), false)
                .get();
            FAIL() << "added";
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.code(), Exception::kIdAlreadyExists);
            EXPECT_EQ(failure.detail(), "");
        }
    }
    // A refused definition leaves the stored bounds, name and value as they were.
    const Parameter* stored = m_context.getParameter(id("p.volume")).get();
    EXPECT_EQ(stored->maximum(), Value(std::int64_t{127}));
    EXPECT_EQ(stored->name(), "Volume");
    EXPECT_EQ(toInteger(stored->value()), 10);
}

TEST_F(ContextParameterTest, AReplacedParameterIsAnnouncedAgainAndItsListenersMove) {
    m_context.addParameter(Parameter(id("p.volume"), 0, 127, 10), false).get();
    RecordingPage& page = pushBoundPage();
    m_context.addParameter(Parameter(id("p.volume"), 0, 15, 3), true).get();
    // The page is told again with the new default of 3, and this is done by the time the future is
    // ready.
    EXPECT_EQ(page.events(), (Events{"parameterAdded p.volume 3", "changed"}));
    EXPECT_EQ(m_context.getParameter(id("p.volume")).get()->maximum(), Value(std::int64_t{15}));
    page.clearEvents();

    // 100 fits the old range but is clamped to 15 by the new one, so the event shows which
    // parameter the listener is on.
    m_context.setParameterValue(id("p.volume"), Value(std::int64_t{100}));
    drain(m_context);
    // One listener, on the new parameter: the old one's went with its subject.
    EXPECT_EQ(page.events(), (Events{"changed", "parameterChanged p.volume 15"}));
}

TEST_F(ContextParameterTest, LookingUpAMissingParameterFailsWithCode3AndNoDetail) {
    try {
        m_context.getParameter(id("p.missing")).get();
        FAIL() << "found";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.code(), Exception::kIdDoesNotExist);
        // Unlike a missing view or page, whose id is given as the detail, a missing parameter
        // leaves it empty.
        EXPECT_EQ(failure.detail(), "");
    }
}

TEST_F(ContextParameterTest, ABindingMadeAfterThePushSubscribesOnTheWorker) {
    m_context.addParameter(Parameter(id("p.late"), 0, 10, 4), false).get();
    auto page = std::make_unique<RecordingPage>("page.late");
    RecordingPage& pushed = *page;
    m_context.pushPage(std::move(page)).get();
    // The binding is queued before the value set below by the same thread, so the listener is in
    // place when 9 arrives.
    pushed.bindParameter({id("p.late"), ValueKind::Integer}); // from this thread: handed to the worker
    m_context.setParameterValue(id("p.late"), Value(std::int64_t{9}));
    drain(m_context);
    // There is no "parameterAdded": a binding made this late hears of later changes, not of the
    // parameter it found.
    EXPECT_EQ(pushed.events(), (Events{"changed", "parameterChanged p.late 9"}));
}

TEST_F(ContextParameterTest, AFailingHookFailsTheAnnouncementButTheParameterStays) {
    struct FailingPage : RecordingPage {
        FailingPage() : RecordingPage("page.failing") {}
        void parameterAdded(const Parameter&) override { throw std::runtime_error("no room"); }
    };
    auto page = std::make_unique<FailingPage>();
    // The parameter does not exist yet, so the push has nothing to announce and succeeds; the hook
    // throws only once it is added.
    page->bindParameter({id("p.volume"), ValueKind::Integer});
    m_context.pushPage(std::move(page)).get();
    // The hook's own exception type comes through the future unchanged.
    EXPECT_THROW(m_context.addParameter(Parameter(id("p.volume"), 0, 127, 1), false).get(), std::runtime_error);
    // The parameter is stored before the pages are told, so a failing page does not undo the
    // addition.
    EXPECT_EQ(valueOf(m_context, "p.volume"), 1);
}

} // namespace
} // namespace ov::pic::testing
