#pragma once

// One XML-RPC value: nothing (an invalid value, which holds no type), nil, a boolean, an integer, a double, a
// string, a date-time text, binary bytes, an array or a struct. Structs keep their members in the order they were
// added (a reply's members go out in that order); a member looked up by name is found by comparing bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace anyrpc {

// The type numbers are part of what a client sees: "Not String, type=" names one.
enum class ValueType : int {
    Invalid = 0,
    Null = 1,
    Boolean = 2,
    Integer = 3,
    Double = 4,
    String = 5,
    DateTime = 6,
    Binary = 7,
    Array = 8,
    Map = 9,
};

class Value {
public:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct DateTime {
        std::string text; // as the request wrote it (ISO 8601 basic form)
        bool operator==(const DateTime&) const = default;
    };
    using Bytes = std::vector<uint8_t>;
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Map = std::vector<Member>;

    Value() = default;
    // Builds the held value of type T in place from the arguments (T one of the held types: std::string, Array,
    // Map, ...), so that a value made inside a container or an optional is not built elsewhere and moved in.
    template <typename T, typename... Args>
    explicit Value(std::in_place_type_t<T> type, Args&&... args) : m_data(type, std::forward<Args>(args)...) {}
    static Value null() { return Value(NullTag{}); }
    static Value boolean(bool value) { return Value(value); }
    static Value integer(int64_t value) { return Value(value); }
    static Value real(double value) { return Value(value); }
    static Value string(std::string text) { return Value(std::move(text)); }
    static Value dateTime(std::string text) { return Value(DateTime{std::move(text)}); }
    static Value binary(Bytes bytes) { return Value(std::move(bytes)); }
    static Value array(Array elements = {}) { return Value(std::move(elements)); }
    static Value map(Map members = {}) { return Value(std::move(members)); }

    ValueType type() const { return static_cast<ValueType>(m_data.index()); }
    bool isValid() const { return type() != ValueType::Invalid; }
    bool isString() const { return type() == ValueType::String; }
    bool isArray() const { return type() == ValueType::Array; }
    bool isMap() const { return type() == ValueType::Map; }

    // The held value; the caller has checked the type.
    bool getBoolean() const { return std::get<bool>(m_data); }
    int64_t getInteger() const { return std::get<int64_t>(m_data); }
    double getDouble() const { return std::get<double>(m_data); }
    const std::string& getString() const { return std::get<std::string>(m_data); }
    const DateTime& getDateTime() const { return std::get<DateTime>(m_data); }
    const Bytes& getBinary() const { return std::get<Bytes>(m_data); }
    const Array& getArray() const { return std::get<Array>(m_data); }
    Array& getArray() { return std::get<Array>(m_data); }
    const Map& getMap() const { return std::get<Map>(m_data); }
    Map& getMap() { return std::get<Map>(m_data); }

    // Makes this an empty struct with room for `count` members and answers its members.
    Map& becomeMap(size_t count) {
        Map& members = m_data.emplace<Map>();
        members.reserve(count);
        return members;
    }

    // Element `index` of an array, which grows with nil values up to it first. A value that is not an array
    // becomes an empty one before it grows.
    Value& element(size_t index);
    // Appends to an array (a value that is not one becomes an empty array first).
    void push(Value element);
    // The member of a struct with the name, added as an invalid value when there is none (a value that is not a
    // struct becomes an empty one first).
    Value& member(std::string_view name);
    // The member with the name, or null when this is not a struct or has no such member.
    const Value* findMember(std::string_view name) const;

    // A short text form for messages: strings as they are, numbers in decimal, arrays and structs in brackets.
    std::string toText() const;

    bool operator==(const Value&) const = default;

private:
    template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Value>) explicit Value(T&& value)
        : m_data(std::forward<T>(value)) {}

    std::variant<std::monostate, NullTag, bool, int64_t, double, std::string, DateTime, Bytes, Array, Map> m_data;
};

} // namespace anyrpc
