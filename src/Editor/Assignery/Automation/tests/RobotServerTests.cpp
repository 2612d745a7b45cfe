/*
 * Checks a RobotServer's answers, its keyword registration, its port and the marker that enables
 * automation. The fixture registers four keywords before each of its tests; call() writes an
 * XML-RPC body, hands it to handleRequest in process and returns the reply decoded by readReply,
 * so those checks need no client socket. The raw text stays in lastReply for failure messages. Two
 * fixture tests also use runKeyword or the keyword builder directly. The tests without the fixture
 * use a real port and a scratch folder.
 */
#include "OV/Automation/RobotServer.h"

#include "anyrpc/Method.h"
#include "anyrpc/XmlHttpServer.h"
#include "anyrpc/XmlRpc.h"

#include "OV/GP/ModuleHandle.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ov::robot {
namespace {

using anyrpc::Value;

// A server with keywords like the editor's: every argument "string", names as the tables give them.
class RobotServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are registered in the order b, a, c, d on purpose: TheFourProtocolMethods
        // expects them sorted, which a list in registration order would not satisfy.
        m_server.keywordBuilder()
            .create("b.echo")
            .setArguments("Answer the text", {"text"})
            .addKeyword({"string"},
                        [](Value& arguments) { return stringResultToRpcValue(argumentText(arguments, 0)); });
        // Has two argument types but one argument name, so that the name given to the unnamed
        // second argument can be checked.
        m_server.keywordBuilder()
            .create("a.join")
            .setArguments("Join", {"first"})
            .addKeyword({"string", "string"}, [](Value& arguments) {
                return stringResultToRpcValue(argumentText(arguments, 0) + argumentText(arguments, 1));
            });
        // The lambda never returns, so its return type has to be spelled out to fit the handler
        // type.
        m_server.keywordBuilder()
            .create("c.fail")
            .setArguments("Fail", {})
            .addKeyword({}, [](Value&) -> detail::keyword_answer { throw std::out_of_range("no such page"); });
        // Registers a null handler; running this keyword is expected to pass with an empty return.
        m_server.keywordBuilder().create("d.none").setArguments("Nothing", {}).addKeyword({}, nullptr);
    }

    // A call's reply through the kit, as a connection produces it.
    Value call(const std::string& method, Value::Array params = {}) {
        std::string body = "<methodCall><methodName>" + method + "</methodName><params>";
        // Lets the production writer encode each parameter, then cuts the piece from "<param>" up
        // to "</params>" out of its response. The search cannot hit "<params>", because '>' must
        // follow "param", nor text inside a value, because '<' is escaped there.
        for (const Value& param : params) {
            const std::string response = anyrpc::writeResponse(param);
            const size_t begin = response.find("<param>");
            body += response.substr(begin, response.find("</params>") - begin);
        }
        body += "</params></methodCall>";
        // The comma operator stores the raw reply first and then decodes it. readReply takes its
        // argument by value, so its edits leave lastReply as the server sent it.
        return lastReply = m_server.httpServer().handleRequest(body), readReply(lastReply);
    }

    // A response read with the call reader: the same value syntax under another root (a fault's value as the one
    // parameter).
    static Value readReply(std::string reply) {
        // Replaces the first occurrence, and nothing when there is none, so one sequence of calls
        // serves normal replies and faults alike.
        const auto replace = [&reply](const std::string& from, const std::string& to) {
            if (const size_t at = reply.find(from); at != std::string::npos)
                reply.replace(at, from.size(), to);
        };
        replace("<methodResponse>", "<methodCall><methodName>reply</methodName>");
        replace("</methodResponse>", "</methodCall>");
        replace("<fault>", "<params><param>");
        replace("</fault>", "</param></params>");
        // at(0) throws when the reply holds no parameter, so an empty reply fails the test instead
        // of reading out of bounds.
        return anyrpc::parseMethodCall(reply).params.getArray().at(0);
    }

    // Builds the struct that writeFault sends, so a fault is compared by both its code and its
    // full text.
    static Value fault(int code, const std::string& text) {
        return Value::map({{"faultCode", Value::integer(code)}, {"faultString", Value::string(text)}});
    }
    static Value strings(std::initializer_list<const char*> texts) {
        Value::Array elements;
        for (const char* text : texts)
            elements.push_back(Value::string(text));
        return Value::array(std::move(elements));
    }

    RobotServer m_server;
    std::string lastReply;
};

TEST_F(RobotServerTest, TheFourProtocolMethods) {
    const Value names = strings({"a.join", "b.echo", "c.fail", "d.none"});
    EXPECT_EQ(call("get_keyword_names"), names);
    // Surplus parameters must not change the answer of a method that needs none.
    EXPECT_EQ(call("get_keyword_names", {Value::string("x"), Value::integer(1)}), names);
    // The second argument has a type but no name and is reported as "arg2", numbered from one.
    EXPECT_EQ(call("get_keyword_arguments", {Value::string("a.join")}), strings({"first", "arg2"}));
    EXPECT_EQ(call("get_keyword_arguments", {Value::string("c.fail")}), Value::array());
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("b.echo")}),
              Value::string("Arguments: string\n\nAnswer the text"));
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("a.join")}),
              Value::string("Arguments: string string\n\nJoin"));
    // Without argument types the first line keeps the blank after its colon, and the comparison
    // includes it.
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("c.fail")}), Value::string("Arguments: \n\nFail"));
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("__intro__")}), Value::string(""));
    // Pins the length and not the wording: an edit that changes the size of this text must change
    // the number here as well.
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("__init__")}).getString().size(), 670u);

    const auto run = [&](const char* name, Value::Array arguments) {
        return call("run_keyword", {Value::string(name), Value::array(std::move(arguments))});
    };
    // a.join declares two arguments; the third is expected to be dropped without an error, leaving
    // "x" + "y" = "xy".
    EXPECT_EQ(run("a.join", {Value::string("x"), Value::string("y"), Value::string("ignored")}),
              Value::map({{"status", Value::string("PASS")}, {"return", Value::string("xy")}}));
    EXPECT_EQ(run("d.none", {}), Value::map({{"status", Value::string("PASS")}, {"return", Value::string("")}}));
    // A standard exception from a keyword is a result with status FAIL that carries its what()
    // text. It is not a protocol fault, unlike the argument errors in FaultsOfTheProtocol.
    EXPECT_EQ(run("c.fail", {}), Value::map({{"status", Value::string("FAIL")},
                                             {"error", Value::string("no such page")},
                                             {"return", Value::string("")}}));
}

TEST_F(RobotServerTest, FaultsOfTheProtocol) {
    // Each row gives a request and the fault it must produce. In the first two rows the keyword
    // exists but its argument is missing or is not a string; that must come back as a fault and
    // not as a FAIL status.
    const struct {
        const char* what;
        std::string method;
        Value::Array params;
        Value expected;
    } cases[] = {
        {"a missing argument",
         "run_keyword",
         {Value::string("a.join"), Value::array({Value::string("x")})},
         fault(-32401, "Not String, type=1")},
        {"a number argument",
         "run_keyword",
         {Value::string("b.echo"), Value::array({Value::integer(4)})},
         fault(-32401, "Not String, type=3")},
        {"arguments not an array",
         "run_keyword",
         {Value::string("b.echo"), Value::string("x")},
         fault(-32602, "Invalid argument type. Parameters are not an array!")},
        {"no arguments",
         "run_keyword",
         {Value::string("b.echo")},
         fault(-32602, "Invalid argument type. Parameters are not an array!")},
        {"a number as keyword",
         "run_keyword",
         {Value::integer(7), Value::array()},
         fault(-32602, "Invalid argument type. Keyword name must be a string: 7")},
        {"unknown keyword run",
         "run_keyword",
         {Value::string("nope"), Value::array()},
         fault(-32601, "Unknown method name: nope")},
        {"unknown keyword documented",
         "get_keyword_documentation",
         {Value::string("nope")},
         fault(-32601, "Unknown keyword name: nope")},
        {"unknown keyword's arguments",
         "get_keyword_arguments",
         {Value::string("nope")},
         fault(-32601, "Unknown keyword name: nope")},
        {"documentation of a number",
         "get_keyword_documentation",
         {Value::boolean(true)},
         fault(-32602, "Invalid argument type. Keyword name must be a string: true")},
        {"arguments of a number",
         "get_keyword_arguments",
         {Value::integer(5)},
         fault(-32602, "Invalid argument type. Keyword name must a string: 5")},
        {"another method", "get_library_information", {}, fault(-32601, "Method not found")},
    };
    // The loop goes on after a mismatch, so one run shows each failing row with its label and the
    // raw reply.
    for (const auto& c : cases)
        EXPECT_EQ(call(c.method, c.params), c.expected) << c.what << "\n" << lastReply;
    // The element is never closed, so the body fails to load as XML. The failure must still come
    // back as a well-formed fault reply.
    EXPECT_EQ(readReply(m_server.httpServer().handleRequest("<methodCall>")), fault(-32700, "Parse error"));
}

TEST_F(RobotServerTest, TheKitsSystemMethods) {
    // This list is compared in order: the system methods come first, then the four of the
    // protocol, without sorting.
    const Value methods = call("system.listMethods");
    EXPECT_EQ(methods, strings({"system.listMethods", "system.methodHelp", "system.multicall", "get_keyword_names",
                                "run_keyword", "get_keyword_documentation", "get_keyword_arguments"}));
    EXPECT_EQ(call("system.methodHelp", {Value::string("get_keyword_arguments")}),
              Value::string("get list of arguments for keyword"));
    // One call that succeeds and one to an unknown method, to show that a failure does not spoil
    // its neighbour. The good result comes wrapped in an array of one element, and the fault
    // stands as a bare struct, which lets a client tell them apart.
    const Value calls = Value::array({Value::map({{"methodName", Value::string("get_keyword_arguments")},
                                                  {"params", Value::array({Value::string("b.echo")})}}),
                                      Value::map({{"methodName", Value::string("nope")}, {"params", Value::array()}})});
    EXPECT_EQ(call("system.multicall", {calls}),
              Value::array({Value::array({strings({"text"})}), fault(-32601, "Method not found")}));
}

// Names alike in length and in their first and last eight bytes, and names of up to eight bytes, are each found as
// themselves.
TEST_F(RobotServerTest, NamesAlikeAtBothEndsAreEachTheirOwnKeyword) {
    // The two device names are 25 bytes long and share "device.q" and "selected", differing just
    // in the middle. "abcdefgh" and "abcdefg" sit at and just below eight bytes.
    const char* names[] = {"device.query.one.selected", "device.query.two.selected", "x", "", "abcdefgh", "abcdefg"};
    for (const char* name : names) {
        // An empty name cannot be registered, so it is skipped here and looked up below, where it
        // must throw.
        if (*name != '\0')
            m_server.keywordBuilder().create(name).setArguments("Answer the name", {}).addKeyword({}, [name](Value&) {
                return stringResultToRpcValue(name);
            });
    }
    for (const char* name : names) {
        // Both values are made anew for each name, so a result left by the previous keyword cannot
        // satisfy the comparison.
        Value params = Value::array({Value::string(name), Value::array()});
        Value result;
        if (*name == '\0') {
            EXPECT_THROW(m_server.runKeyword(params, result), anyrpc::AnyRpcException);
            continue;
        }
        m_server.runKeyword(params, result);
        EXPECT_EQ(result, Value::map({{"status", Value::string("PASS")}, {"return", Value::string(name)}})) << name;
    }
}

TEST_F(RobotServerTest, RegistrationErrors) {
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the message and rethrows; without the rethrow
                // EXPECT_THROW would see no exception and fail.
                m_server.keywordBuilder().create("b.echo").setArguments("Second", {}).addKeyword({}, nullptr);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Redefining keyword \"b.echo\"!");
                throw;
            }
        },
        std::runtime_error);
    // The refused second registration must leave the first keyword's documentation as it was.
    EXPECT_EQ(call("get_keyword_documentation", {Value::string("b.echo")}),
              Value::string("Arguments: string\n\nAnswer the text"));
    try {
        // create() itself must throw, before arguments or a handler are given.
        m_server.keywordBuilder().create("");
        FAIL() << "an empty name was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can not create keyword with empty name");
    }
    try {
        KeywordBuilder builder(nullptr);
        FAIL() << "a builder without completion was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Functor given to keyword_builder is empty!");
    }
}

TEST(RobotServerPort, ATakenPortIsRefusedAndAPollLastsItsBudget) {
    RobotServer first;
    // Port 0 lets the system pick a free port, which port() must then report. This avoids clashes
    // with whatever else runs on the machine.
    first.bind(0);
    ASSERT_NE(first.port(), 0);
    RobotServer second;
    try {
        second.bind(first.port());
        FAIL() << "a taken port was bound";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "can't bind to port for robotframework");
    }
    const auto started = std::chrono::steady_clock::now();
    // Nothing is connected, yet the poll must use up its 16 ms and not return early.
    first.poll(16);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(16));
}

TEST(AutomationMarker, AnyEntryBesideTheProgramEnablesIt) {
    OV::TestSupport::ScratchFolder folder;
    // The program file is never created; the answer depends on the marker in its folder.
    const std::filesystem::path program = folder.path() / "assignery";
    EXPECT_FALSE(isAutomationMarkerBeside(program));
    EXPECT_FALSE(isAutomationMarkerBeside({}));
    std::filesystem::create_directory(folder.path() / "Assignery.robot_enable"); // an empty folder counts
    EXPECT_TRUE(isAutomationMarkerBeside(program));
    std::filesystem::remove(folder.path() / "Assignery.robot_enable");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next check.
    std::ofstream(folder.path() / "Assignery.robot_enable").put('\n');
    EXPECT_TRUE(isAutomationMarkerBeside(program));
    // Compares two answers and expects neither value, so the test passes whether or not a marker
    // lies beside the test program.
    EXPECT_EQ(isAutomationEnabled(), isAutomationMarkerBeside(OV::GP::moduleFilePathForward()));
}

} // namespace
} // namespace ov::robot
