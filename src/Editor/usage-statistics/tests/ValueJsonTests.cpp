/*
 * Pins down how values and events become JSON and how the event queue stores them. Values are
 * serialized and compared as exact text, so key order and number format count too. Events are
 * built as value maps, changed either there or in their JSON form, then pushed into a queue whose
 * records are taken out and checked. No test here sends anything.
 */
#include "EventQueue.h"
#include "Json.h"

#include "OV/URET/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ov::uret;

TEST(ValueJson, EachAlternativeHasItsJsonForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        Value value;
        const char* json;
    };
    // The largest unsigned case is 2^64 - 1, which a signed 64-bit value can't hold. JSON has no
    // NaN or infinity, hence null. In the invalid text, \xc3 opens a two-byte sequence but "("
    // can't continue it, so only \xc3 goes and "(" stays. The literal is split after \xff because
    // the "b" would otherwise be read as another hex digit. Map keys sort by byte, so "A" precedes
    // "b".
    const std::vector<Case> cases = {
        {"blank", Value(), "null"},
        {"signed", Value(int64_t{-42}), "-42"},
        {"unsigned beyond signed range", Value(uint64_t{18446744073709551615u}), "18446744073709551615"},
        {"double", Value(2.5), "2.5"},
        {"NaN", Value(nan), "null"},
        {"infinity", Value(inf), "null"},
        {"negative infinity", Value(-inf), "null"},
        {"text", Value("Caf\xc3\xa9"), "\"Caf\xc3\xa9\""},
        {"invalid UTF-8 dropped",
         Value(std::string("a\xff"
                           "b\xc3(c")),
         "\"ab(c\""},
        {"list in order", Value(Value::List{Value(3), Value("x"), Value()}), "[3,\"x\",null]"},
        {"map in key order, keys cleaned",
         Value(Value::Map{{"b", Value(1)}, {"A", Value(2)}, {"k\xfe", Value(uint64_t{3})}}),
         "{\"A\":2,\"b\":1,\"k\":3}"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toJson(testCase.value).serialize(), testCase.json) << testCase.label;
    }
}

TEST(ValueJson, PropertyFunctionsActOnlyOnValidEvents) {
    const std::vector<std::pair<const char*, const char*>> invalid = {
        {"not an object", "[1]"},
        {"empty name", R"({"event":"","properties":{}})"},
        {"name not a string", R"({"event":1,"properties":{}})"},
        {"no properties", R"({"event":"E"})"},
        {"properties not an object", R"({"event":"E","properties":[]})"},
    };
    // Both calls must leave an invalid event untouched, which a fresh parse of the same text
    // proves. Removing "event" would also expose a removal that reached the top level instead of
    // the properties.
    for (const auto& [label, text] : invalid) {
        web::json::value event = web::json::value::parse(text);
        EXPECT_FALSE(isValidEvent(event)) << label;
        setEventProperty(event, "k", Value(1));
        removeProperty(event, "event");
        EXPECT_EQ(event.serialize(), web::json::value::parse(text).serialize()) << label;
    }

    web::json::value event = toJson(makeEvent("E", false).value);
    ASSERT_TRUE(isValidEvent(event));
    setEventProperty(event, "token", Value("t"));
    // Set after "token" yet serialized before it, and 2.0 is written as 2.
    setEventProperty(event, "A", Value(2.0));
    EXPECT_EQ(event.serialize(), R"({"event":"E","properties":{"A":2,"token":"t"}})");
    removeProperty(event, "token");
    EXPECT_EQ(event.serialize(), R"({"event":"E","properties":{"A":2}})");
}

TEST(ValueJson, EventPropertiesAreReachedThroughTheEventMap) {
    Event event = makeEvent("Counted", true);
    EXPECT_TRUE(event.keep);
    EXPECT_FALSE(event.hasProperty("n"));
    event.property("n") = Value(uint64_t{7});
    EXPECT_TRUE(event.hasProperty("n"));
    EXPECT_EQ(toJson(event.value).serialize(), R"({"event":"Counted","properties":{"n":7}})");

    // Built without makeEvent to get broken shapes. The query answers false on a value that is no
    // map, while access throws: bad_variant_access when the value holds text, out_of_range when
    // the map lacks "properties".
    Event malformed{Value("not a map"), false};
    EXPECT_FALSE(malformed.hasProperty("n"));
    EXPECT_THROW(malformed.property("n"), std::bad_variant_access);
    Event noProperties{Value(Value::Map{{"event", Value("E")}}), false};
    EXPECT_THROW(noProperties.property("n"), std::out_of_range);
}

TEST(EventQueue, PushMergesCommonPropertiesWhereTheEventHasNone) {
    EventQueue queue;
    queue.setProperty("App name", Value("Orvanta Assignery"));
    queue.setProperty("Shared", Value(1));
    // Starts at a context that no push below uses, so the later check proves the provider ran.
    Context seen = -1;
    queue.setPropertyProvider("time", [&seen](Context context) {
        seen = context;
        return Value(int64_t{1000});
    });
    // A key is either static or dynamic: the later kind replaces the earlier.
    queue.setPropertyProvider("Shared", [](Context) { return Value("dynamic"); });
    // Replaces the provider with a static 5, and the next call replaces that again; the 1000 in
    // the first record shows that the last one won.
    queue.setProperty("time", Value(int64_t{5}));
    queue.setPropertyProvider("time", [&seen](Context context) {
        seen = context;
        return Value(int64_t{1000});
    });

    Event own = makeEvent("Own", false);
    own.property("App name") = Value("mine");
    // Unlike "App name", this value doesn't survive the push: the record holds 0 instead of 9.
    own.property("Was cached") = Value(9);
    queue.push(own, 17, true, {});
    // With false as the third argument no common properties are merged, but "Was cached" is still
    // added.
    queue.push(makeEvent("Plain", true), 0, false, {});
    queue.push(Event{Value("no map"), false}, 0, true, {}); // nothing to merge into; still queued

    ASSERT_EQ(queue.size(), 3u);
    const auto records = queue.takeFront(10);
    // Still 17, although two pushes with context 0 followed: the provider runs neither for an
    // unmerged event nor for one without a map.
    EXPECT_EQ(seen, 17);
    EXPECT_EQ(records[0].json.serialize(),
              R"({"event":"Own","properties":{"App name":"mine","Shared":"dynamic","Was cached":0,"time":1000}})");
    EXPECT_FALSE(records[0].keep);
    EXPECT_EQ(records[1].json.serialize(), R"({"event":"Plain","properties":{"Was cached":0}})");
    EXPECT_TRUE(records[1].keep);
    EXPECT_EQ(records[2].json.serialize(), R"("no map")");
}

TEST(EventQueue, TakeFrontAndRequeueKeepQueueOrder) {
    EventQueue queue;
    int called = 0;
    for (int i = 0; i < 5; ++i) {
        queue.push(makeEvent("E" + std::to_string(i), false), 0, false,
                   [&called](bool, const std::string&) { ++called; });
    }
    auto first = queue.takeFront(2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].json.at("event").as_string(), "E0");
    EXPECT_EQ(first[1].json.at("event").as_string(), "E1");
    // Only the JSON goes back, so E0 joins the end as a new record, with keep true and no
    // callback, though it was pushed with keep false and a callback. E1 is not requeued, which
    // leaves E2, E3, E4, E0.
    queue.requeue(first[0].json);
    auto rest = queue.takeFront(50);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[2].json.at("event").as_string(), "E4");
    EXPECT_EQ(rest[3].json.at("event").as_string(), "E0");
    EXPECT_TRUE(rest[3].keep);
    EXPECT_FALSE(rest[3].callback);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.takeFront(3).empty());
    // Taking, requeueing and dropping records must not run their callbacks.
    EXPECT_EQ(called, 0);
}
