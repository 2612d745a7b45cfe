/*
 * Checks reading calls with parseMethodCall and writing answers with writeResponse and writeFault,
 * then the Value type that both use. The reading tests assemble their XML from small string
 * helpers and compare the parsed parameters with Values built by hand, or the thrown code with
 * kParseError. The writing tests either compare the complete output text or parse it again with
 * pugixml, so that escaping is judged by an independent reader. No state is shared between tests.
 */
#include "anyrpc/Method.h"
#include "anyrpc/XmlRpc.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace anyrpc {
namespace {

// The params text is inserted unescaped, so a case can pass broken or unexpected markup straight
// to the parser.
std::string call(const std::string& params) {
    return "<methodCall><methodName>m</methodName><params>" + params + "</params></methodCall>";
}
std::string param(const std::string& value) {
    return "<param><value>" + value + "</value></param>";
}

// Returns 0 when the body parses, so a wrongly accepted body shows up as 0 against the expected
// code. Exceptions of other types are not caught here and fail the calling test.
int faultOf(const std::string& body) {
    try {
        parseMethodCall(body);
    } catch (const AnyRpcException& error) {
        EXPECT_EQ(error.message(), "Parse error");
        return error.code();
    }
    return 0;
}

// Depth counts array elements only: nestedArrays(1) is one array holding the untyped value "x",
// itself inside the param's value. The text is built in loops, so even 10000 levels cost no
// recursion on this side.
std::string nestedArrays(int depth) {
    std::string value;
    for (int i = 0; i < depth; ++i)
        value += "<array><data><value>";
    value += "x";
    for (int i = 0; i < depth; ++i)
        value += "</value></data></array>";
    return call(param(value));
}

TEST(XmlRpcRead, EveryValueTypeOfACall) {
    // Besides one value of each type, the input carries spaces around the method name, a plus
    // sign, a line break inside the base64 text and values without a type element.
    const MethodCall parsed = parseMethodCall(
        "<?xml version=\"1.0\"?>\n<methodCall><methodName> run_keyword </methodName><params>" + param("plain") +
        param("<string>a &amp; &lt;b&gt; &#233;</string>") + param("<i4>-7</i4>") + param("<int>+12</int>") +
        param("<i8>9000000000</i8>") + param("<boolean>1</boolean>") + param("<double>-2.5</double>") +
        param("<dateTime.iso8601>20261218T11:36:00</dateTime.iso8601>") + param("<base64>aGVs\nbG8=</base64>") +
        param("<nil/>") + param("<array><data><value>1</value><value><int>2</int></value></data></array>") +
        param("<struct><member><name>k</name><value>v</value></member><member><name>a</name><value><int>1</int>"
              "</value></member></struct>") +
        "</params></methodCall>");
    EXPECT_EQ(parsed.methodName, "run_keyword");
    const Value::Array& p = parsed.params.getArray();
    // An assertion that ends the test, because the lines below index up to p[11].
    ASSERT_EQ(p.size(), 12u);
    EXPECT_EQ(p[0], Value::string("plain"));
    // The reference &#233; is U+00E9, which is the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(p[1], Value::string("a & <b> \xC3\xA9"));
    EXPECT_EQ(p[2], Value::integer(-7));
    EXPECT_EQ(p[3], Value::integer(12));
    EXPECT_EQ(p[4], Value::integer(9000000000));
    EXPECT_EQ(p[5], Value::boolean(true));
    EXPECT_EQ(p[6], Value::real(-2.5));
    EXPECT_EQ(p[7], Value::dateTime("20261218T11:36:00"));
    EXPECT_EQ(p[8], Value::binary({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(p[9], Value::null());
    // A value without a type element is text even when it looks like a number: the first 1 stays a
    // string, the second is an integer.
    EXPECT_EQ(p[10], Value::array({Value::string("1"), Value::integer(2)}));
    EXPECT_EQ(p[11], Value::map({{"k", Value::string("v")}, {"a", Value::integer(1)}}));
    // A call without a params element yields an empty array, not null.
    EXPECT_EQ(parseMethodCall("<methodCall><methodName>m</methodName></methodCall>").params, Value::array());
}

TEST(XmlRpcRead, WhatIsNotACallIsAParseError) {
    // Each entry breaks one rule. 2147483648 is 2^31, one more than a signed 32-bit integer holds,
    // so i4 refuses it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "hello"},
        {"unclosed", "<methodCall><methodName>m</methodName><params>"},
        {"another document", "<methodResponse/>"},
        {"no method name", "<methodCall><params/></methodCall>"},
        {"unknown type", call(param("<float>1</float>"))},
        {"two typed children", call(param("<int>1</int><int>2</int>"))},
        {"integer with letters", call(param("<int>12a</int>"))},
        {"i4 beyond 32 bits", call(param("<i4>2147483648</i4>"))},
        {"boolean 2", call(param("<boolean>2</boolean>"))},
        {"double text", call(param("<double>one</double>"))},
        {"bad base64", call(param("<base64>!!!</base64>"))},
        {"array without data", call(param("<array><value>1</value></array>"))},
        {"member without value", call(param("<struct><member><name>k</name></member></struct>"))},
        {"param without value", call("<param/>")},
        {"65 nested arrays", nestedArrays(65)},
        {"10000 nested arrays", nestedArrays(10000)},
    };
    for (const auto& [what, body] : cases)
        EXPECT_EQ(faultOf(body), kParseError) << what;
    // The accepted side of the nesting limit: 64 arrays parse, while 65 are a parse error above.
    EXPECT_NO_THROW(parseMethodCall(nestedArrays(64)));
}

TEST(XmlRpcRead, ADocumentTypeNeverExpandsEntities) {
    const MethodCall parsed = parseMethodCall(
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY e \"expanded\"><!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<methodCall><methodName>m</methodName><params>" +
        param("<string>&e;&x;</string>") + "</params></methodCall>");
    const std::string& text = parsed.params.getArray().at(0).getString();
    // Only the absence of the entities' contents is required; how the unexpanded references appear
    // in the text is left open.
    EXPECT_EQ(text.find("expanded"), std::string::npos);
    EXPECT_EQ(text.find("root"), std::string::npos);
}

// A written response read back by an XML parser: the value's text.
std::string writtenString(const std::string& text) {
    pugi::xml_document document;
    const std::string written = writeResponse(Value::string(text));
    EXPECT_TRUE(document.load_string(written.c_str())) << written;
    // The text is copied into the returned string before the document, which owns the characters,
    // is destroyed.
    return document.select_node("/methodResponse/params/param/value/string").node().child_value();
}

TEST(XmlRpcWrite, TextsXmlCannotCarryBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // Each byte that is not part of an allowed character becomes one U+FFFD: the cut sequence E2
    // 82 gives two, the surrogate ED A0 80 three, and F4 90 80 80, which would be U+110000, four.
    // The carriage return must be written as a character reference, since pugixml turns a literal
    // one into a line feed by default. The NUL case passes its length because a plain literal
    // would end there.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a<b>&c", "a<b>&c"},
        {"tab\tline\ncarriage\r", "tab\tline\ncarriage\r"},
        {std::string("nul\0x", 5), "nul" + replacement + "x"},
        {"bell\x07", "bell" + replacement},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {"lone \xFF byte", "lone " + replacement + " byte"},
        {"cut \xE2\x82", "cut " + replacement + replacement},
        {"overlong \xC0\xAF", "overlong " + replacement + replacement},
        {"surrogate \xED\xA0\x80", "surrogate " + replacement + replacement + replacement},
        {"nonchar \xEF\xBF\xBE", "nonchar " + replacement + replacement + replacement},
        {"beyond \xF4\x90\x80\x80", "beyond " + replacement + replacement + replacement + replacement},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(writtenString(text), expected) << text;
}

TEST(XmlRpcWrite, ResponsesAndFaultsReadBackAsWritten) {
    Value result = Value::map();
    // -1 is written as int, but 5000000000 exceeds 32 bits and becomes i8. A default-constructed
    // Value is written as nil, just like null. The bytes 1 and 2 encode to AQI=. Adding z before a
    // shows that members are not sorted.
    result.member("z") = Value::array({Value::integer(-1), Value::integer(5000000000), Value::boolean(false),
                                       Value::real(0.1), Value::null(), Value::binary({1, 2}), Value()});
    result.member("a") = Value::dateTime("20261218T00:00:00");
    EXPECT_EQ(writeResponse(result),
              "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param><value><struct>"
              "<member><name>z</name><value><array><data><value><int>-1</int></value><value><i8>5000000000</i8></value>"
              "<value><boolean>0</boolean></value><value><double>0.1</double></value><value><nil/></value>"
              "<value><base64>AQI=</base64></value><value><nil/></value></data></array></value></member>"
              "<member><name>a</name><value><dateTime.iso8601>20261218T00:00:00</dateTime.iso8601></value></member>"
              "</struct></value></param></params></methodResponse>\r\n");
    EXPECT_EQ(writeFault(-32601, "Method <not> found"),
              "<?xml version=\"1.0\"?>\r\n<methodResponse><fault><value><struct>"
              "<member><name>faultCode</name><value><int>-32601</int></value></member>"
              "<member><name>faultString</name><value><string>Method &lt;not&gt; found</string></value></member>"
              "</struct></value></fault></methodResponse>\r\n");
}

TEST(XmlRpcValues, ArraysGrowWithNilAndStructsKeepTheirOrder) {
    Value params = Value::array({Value::string("only")});
    // Asking for index 2 of a one-element array extends it to three, filling indexes 1 and 2 with
    // nil.
    EXPECT_EQ(params.element(2), Value::null());
    EXPECT_EQ(params.getArray().size(), 3u);
    EXPECT_EQ(params.element(1).type(), ValueType::Null);
    try {
        stringParameter(params, 1);
        // Reached only if stringParameter does not throw; FAIL then returns from the test.
        FAIL() << "a nil argument read as text";
    } catch (const AnyRpcException& error) {
        EXPECT_EQ(error.code(), kInvalidValueType);
        EXPECT_EQ(error.message(), "Not String, type=1");
    }
    // A default-constructed Value becomes a map on its first member access.
    Value map;
    map.member("b") = Value::integer(1);
    map.member("a") = Value::integer(2);
    // Setting b again replaces its value but keeps its place, so b still comes before a.
    map.member("b") = Value::integer(3);
    EXPECT_EQ(map, Value::map({{"b", Value::integer(3)}, {"a", Value::integer(2)}}));
    EXPECT_EQ(map.toText(), "{b: 3, a: 2}");
}

} // namespace
} // namespace anyrpc
