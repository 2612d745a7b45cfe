/*
 * Turns the text of an XML-RPC request into a MethodCall, and a Value or a fault into response
 * text. parseMethodCall loads the body into a pugixml tree and gives each parameter to readValue,
 * which recurses through readArray and readStruct with a depth that grows by one per container.
 * Whatever these readers refuse ends in the same kParseError exception, so a caller gets a whole
 * call or none. Writing goes the other way: writeResponse and writeFault wrap what writeValue
 * appends, level by level, to one shared string. Nothing is kept between calls.
 */
#include "anyrpc/XmlRpc.h"

#include "anyrpc/Method.h"

#include "OV/GP/Digest.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>

namespace anyrpc {
namespace {

// Being noreturn lets readValue end in this call without returning a value on that path.
[[noreturn]] void parseError() {
    throw AnyRpcException(kParseError, "Parse error");
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int64_t readInteger(std::string_view text, bool thirtyTwoBits) {
    // std::from_chars skips no blanks and takes no leading plus sign, so both are removed first: "
    // +42\n" is read as 42.
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses leftovers: "12a" parses as 12 but stops at
    // the 'a'. Empty text and numbers beyond 64 bits are refused here too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        parseError();
    // 2147483648 fits int64_t but not <int> or <i4>, so it is refused there and accepted as <i8>.
    if (thirtyTwoBits && (value < INT32_MIN || value > INT32_MAX))
        parseError();
    return value;
}

double readDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every machine. It also
    // takes "inf" and "nan", which writeValue can produce; a number too large for a double, such
    // as 1e999, is an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        parseError();
    return value;
}

Value readValue(const pugi::xml_node& node, int depth);

Value readArray(const pugi::xml_node& node, int depth) {
    // Bounds the recursion for hostile or broken input. A parameter is read at depth 0 and its
    // elements at 1, so a container at depth kMaxNesting is refused while a plain value there
    // still passes.
    if (depth >= kMaxNesting)
        parseError();
    const pugi::xml_node data = node.child("data");
    if (!data)
        parseError();
    Value array = Value::array();
    for (const pugi::xml_node& element : data.children()) {
        // Text between the elements is passed over; an element of another name is an error.
        if (element.type() != pugi::node_element)
            continue;
        if (std::strcmp(element.name(), "value") != 0)
            parseError();
        array.push(readValue(element, depth + 1));
    }
    return array;
}

Value readStruct(const pugi::xml_node& node, int depth) {
    if (depth >= kMaxNesting)
        parseError();
    Value map = Value::map();
    for (const pugi::xml_node& member : node.children()) {
        if (member.type() != pugi::node_element)
            continue;
        if (std::strcmp(member.name(), "member") != 0)
            parseError();
        const pugi::xml_node name = member.child("name");
        const pugi::xml_node value = member.child("value");
        // A present but empty <name/> passes this check and gives the member name "".
        if (!name || !value)
            parseError();
        map.member(name.child_value()) = readValue(value, depth + 1);
    }
    return map;
}

// A <value> element: its one typed child, or its text as a string when it has none.
Value readValue(const pugi::xml_node& node, int depth) {
    pugi::xml_node typed;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // A second element makes the type ambiguous, so <value><int>1</int><int>2</int></value> is
        // refused.
        if (typed)
            parseError();
        typed = child;
    }
    if (!typed)
        return Value::string(node.child_value());
    const char* type = typed.name();
    // child_value() gives "" and not null when there is no text. <string/> thus becomes an empty
    // string, while <int/> is refused by readInteger.
    const char* text = typed.child_value();
    if (std::strcmp(type, "string") == 0)
        return Value::string(text);
    if (std::strcmp(type, "i4") == 0 || std::strcmp(type, "int") == 0)
        return Value::integer(readInteger(text, true));
    if (std::strcmp(type, "i8") == 0)
        return Value::integer(readInteger(text, false));
    if (std::strcmp(type, "boolean") == 0) {
        // After trimming, just "1" and "0" pass; the word "true" is a parse error.
        const std::string_view flag = trimmed(text);
        if (flag == "1")
            return Value::boolean(true);
        if (flag == "0")
            return Value::boolean(false);
        parseError();
    }
    if (std::strcmp(type, "double") == 0)
        return Value::real(readDouble(text));
    // The text is stored trimmed but is not checked to be a date here.
    if (std::strcmp(type, "dateTime.iso8601") == 0)
        return Value::dateTime(std::string(trimmed(text)));
    if (std::strcmp(type, "base64") == 0) {
        // Base64 is often wrapped over several lines, so blanks are dropped wherever they stand
        // before decoding.
        std::string compact;
        for (const char* c = text; *c != '\0'; ++c) {
            if (!isBlank(*c))
                compact += *c;
        }
        auto bytes = OV::GP::base64Decode(compact);
        if (!bytes)
            parseError();
        return Value::binary(std::move(*bytes));
    }
    // The depth is passed on unchanged, because readArray and readStruct add the one for their own
    // elements.
    if (std::strcmp(type, "array") == 0)
        return readArray(typed, depth);
    if (std::strcmp(type, "struct") == 0)
        return readStruct(typed, depth);
    if (std::strcmp(type, "nil") == 0)
        return Value::null();
    parseError();
}

// --- writing ---

// Appends text escaped for XML character data; what XML 1.0 cannot carry becomes U+FFFD.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\r':
                out += "&#13;"; // kept through the reader's line-end normalisation
                break;
            case '\t':
            case '\n':
                out += static_cast<char>(c);
                break;
            // What is left here are control characters, which are replaced below 0x20, and
            // ordinary ASCII, which is copied.
            default:
                if (c < 0x20)
                    out += kReplacement;
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length from the lead byte, then continuation bytes, no overlong forms, no
        // surrogates, nothing above U+10FFFF, and not the non-characters U+FFFE and U+FFFF.
        size_t length = 0;
        uint32_t code = 0;
        // The masks keep the payload bits of the lead byte. A stray continuation byte or another
        // impossible lead matches no range and leaves length at 0, which marks it invalid.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        }
        // The size check comes before the loop, so a sequence cut off at the end of the text is
        // not read past its last byte.
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x02 to 0x82
            // to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (valid) {
            // The smallest code that needs this length catches overlong forms: E0 80 80 gives 0,
            // below 0x800.
            const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            valid = code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE &&
                    code != 0xFFFF;
        }
        if (valid) {
            out.append(text.data() + i, length);
            i += length;
        } else {
            out += kReplacement;
            // Steps over one byte and not the whole sequence, so good text after a broken lead
            // survives: C3 41 becomes U+FFFD and 'A'. The surrogate ED A0 80 therefore yields
            // three replacements.
            ++i;
        }
    }
}

void writeValue(std::string& out, const Value& value) {
    out += "<value>";
    switch (value.type()) {
    case ValueType::Invalid:
    case ValueType::Null:
        out += "<nil/>";
        break;
    case ValueType::Boolean:
        out += value.getBoolean() ? "<boolean>1</boolean>" : "<boolean>0</boolean>";
        break;
    case ValueType::Integer: {
        const int64_t number = value.getInteger();
        // Matches the ranges of readInteger: 2147483647 goes out as <int>, 2147483648 as <i8>.
        // Writing the latter as <int> would make readValue refuse it.
        const bool small = number >= INT32_MIN && number <= INT32_MAX;
        out += small ? "<int>" : "<i8>";
        out += std::to_string(number);
        out += small ? "</int>" : "</i8>";
        break;
    }
    case ValueType::Double: {
        // The shortest form of a double takes at most 24 characters, as in
        // -2.2250738585072014e-308, so to_chars has room and its error code needs no check.
        char buffer[32];
        const double number = value.getDouble();
        // Shortest exact form; not-a-number and infinities as "nan", "inf", "-inf", which readers take.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out += "<double>";
        out.append(buffer, result.ptr);
        out += "</double>";
        break;
    }
    case ValueType::String:
        out += "<string>";
        appendEscaped(out, value.getString());
        out += "</string>";
        break;
    case ValueType::DateTime:
        out += "<dateTime.iso8601>";
        appendEscaped(out, value.getDateTime().text);
        out += "</dateTime.iso8601>";
        break;
    case ValueType::Binary: {
        const auto& bytes = value.getBinary();
        out += "<base64>";
        // Base64 text holds no '<', '>' or '&', so it goes out without escaping.
        out += OV::GP::base64Encode(bytes.data(), bytes.size());
        out += "</base64>";
        break;
    }
    case ValueType::Array:
        out += "<array><data>";
        for (const Value& element : value.getArray())
            writeValue(out, element);
        out += "</data></array>";
        break;
    case ValueType::Map:
        out += "<struct>";
        for (const auto& [name, member] : value.getMap()) {
            out += "<member><name>";
            // Member names are free text like strings and need the same escaping.
            appendEscaped(out, name);
            out += "</name>";
            writeValue(out, member);
            out += "</member>";
        }
        out += "</struct>";
        break;
    }
    out += "</value>";
}

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\r\n";

} // namespace

MethodCall parseMethodCall(std::string_view body) {
    // The tree owns the strings that name() and child_value() point into. Whatever goes into the
    // result must be copied before this local is destroyed.
    pugi::xml_document document;
    // Default parsing: XML's own entities and character references only; a document type is skipped, never read.
    if (!document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
        parseError();
    const pugi::xml_node call = document.child("methodCall");
    if (!call)
        parseError();
    const pugi::xml_node name = call.child("methodName");
    if (!name)
        parseError();
    MethodCall result;
    result.methodName = std::string(trimmed(name.child_value()));
    // A call without <params> is accepted and adds no parameters.
    if (const pugi::xml_node params = call.child("params")) {
        for (const pugi::xml_node& param : params.children()) {
            if (param.type() != pugi::node_element)
                continue;
            if (std::strcmp(param.name(), "param") != 0)
                parseError();
            const pugi::xml_node value = param.child("value");
            if (!value)
                parseError();
            result.params.push(readValue(value, 0));
        }
    }
    return result;
}

std::string writeResponse(const Value& result) {
    std::string out;
    out.reserve(256);
    out += kDeclaration;
    out += "<methodResponse><params><param>";
    writeValue(out, result);
    out += "</param></params></methodResponse>\r\n";
    return out;
}

std::string writeFault(int code, std::string_view message) {
    Value fault = Value::map();
    // The fault is an ordinary struct, so writeValue escapes the message like other strings.
    fault.member("faultCode") = Value::integer(code);
    fault.member("faultString") = Value::string(std::string(message));
    std::string out;
    out += kDeclaration;
    out += "<methodResponse><fault>";
    writeValue(out, fault);
    out += "</fault></methodResponse>\r\n";
    return out;
}

} // namespace anyrpc
