/*
 * Gives a value its array and struct access and a readable text for messages. The writing calls,
 * element, push and member, turn a value of another type into an empty container first and lose
 * what it held, while findMember and toText change nothing.
 */
#include "anyrpc/Value.h"

#include <charconv>

namespace anyrpc {

Value& Value::element(size_t index) {
    if (!isArray())
        m_data = Array{};
    Array& elements = getArray();
    // Index 2 on an empty array makes three nulls. Growing may move the elements, so references
    // taken earlier no longer hold; ask for the highest index first.
    if (elements.size() <= index)
        elements.resize(index + 1, Value::null());
    return elements[index];
}

void Value::push(Value element) {
    if (!isArray())
        m_data = Array{};
    getArray().push_back(std::move(element));
}

// Finds or appends, so a name added through here stays unique. An append may move the members and
// end earlier references.
Value& Value::member(std::string_view name) {
    if (!isMap())
        m_data = Map{};
    Map& members = getMap();
    for (Member& existing : members) {
        if (existing.first == name)
            return existing.second;
    }
    return members.emplace_back(std::string(name), Value()).second;
}

// Null stands both for a missing member and for a value that is no struct.
const Value* Value::findMember(std::string_view name) const {
    if (!isMap())
        return nullptr;
    for (const Member& existing : getMap()) {
        if (existing.first == name)
            return &existing.second;
    }
    return nullptr;
}

std::string Value::toText() const {
    switch (type()) {
    case ValueType::Invalid:
        return "invalid";
    case ValueType::Null:
        return "nil";
    case ValueType::Boolean:
        return getBoolean() ? "true" : "false";
    case ValueType::Integer:
        return std::to_string(getInteger());
    case ValueType::Double: {
        char buffer[32];
        // Writes the shortest text that reads back as the same number, at most 24 characters, so
        // the buffer suffices. No terminator is written, hence the end pointer.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, getDouble());
        return std::string(buffer, result.ptr);
    }
    case ValueType::String:
        return getString();
    case ValueType::DateTime:
        return getDateTime().text;
    case ValueType::Binary:
        return "<" + std::to_string(getBinary().size()) + " bytes>";
    case ValueType::Array: {
        std::string text = "[";
        for (const Value& element : getArray()) {
            if (text.size() > 1)
                text += ", ";
            text += element.toText();
        }
        return text + "]";
    }
    case ValueType::Map: {
        std::string text = "{";
        for (const Member& member : getMap()) {
            if (text.size() > 1)
                text += ", ";
            text += member.first + ": " + member.second.toText();
        }
        return text + "}";
    }
    }
    return {};
}

} // namespace anyrpc
