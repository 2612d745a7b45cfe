#pragma once

// The value model of usage events: a property value (a recursive tagged union) and the event the editor builds and
// hands to the tracker.

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace ov::uret {

// A property value. The alternatives, in tag order: blank, signed 64-bit, unsigned 64-bit, double, UTF-8 text,
// list of values, map from UTF-8 text to value (ordered by key). There is no boolean: flags are the integers 0 and 1.
class Value {
public:
    using List = std::vector<Value>;
    using Map = std::map<std::string, Value>;
    using Storage = std::variant<std::monostate, int64_t, uint64_t, double, std::string, List, Map>;

    enum Kind : std::size_t { Blank, Signed, Unsigned, Double, Text, ListKind, MapKind };

    Value() = default;
    template <std::signed_integral T>
    requires(!std::same_as<T, char>) Value(T value) : m_storage(static_cast<int64_t>(value)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) Value(T value) : m_storage(static_cast<uint64_t>(value)) {}
    Value(bool) = delete;
    Value(double value) : m_storage(value) {}
    Value(std::string value) : m_storage(std::move(value)) {}
    Value(const char* value) : m_storage(std::string(value)) {}
    Value(List value) : m_storage(std::move(value)) {}
    Value(Map value) : m_storage(std::move(value)) {}

    std::size_t kind() const { return m_storage.index(); }
    bool isBlank() const { return kind() == Blank; }

    // The alternative T; std::bad_variant_access when the value holds another.
    template <typename T> T& as() { return std::get<T>(m_storage); }
    template <typename T> const T& as() const { return std::get<T>(m_storage); }

    const Storage& storage() const { return m_storage; }

    bool operator==(const Value&) const = default;

private:
    Storage m_storage;
};

// An event as callers build it: the map {"event": name, "properties": {...}}, and whether a failed upload queues it
// again (keep).
struct Event {
    Value value;
    bool keep = false;

    // The named property, created blank when missing. std::bad_variant_access when the value is not a map with a
    // "properties" map.
    Value& property(const std::string& key);
    bool hasProperty(const std::string& key) const;
};

// {"event": name, "properties": {}}.
Event makeEvent(const std::string& name, bool keep);
// "Application start", kept, with "Abnormal termination" 1 when the previous run of the product did not end
// normally, else 0.
Event makeApplicationStartEvent();
// "Application end", kept.
Event makeApplicationEndEvent();

} // namespace ov::uret
