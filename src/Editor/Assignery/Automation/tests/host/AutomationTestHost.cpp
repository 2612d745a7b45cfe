// A host for the automation server's end-to-end checks: a RobotServer with a few test keywords on a port the system
// picks (or the one given), polled every 16 ms as the editor's UI tick does. It prints "port <n>" once it listens
// and ends after the keyword "app.quit" has been answered (the checks kill it when they fail first).

#include "OV/Automation/RobotServer.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using ov::robot::RobotServer;
using ov::robot::detail::keyword_answer;

// The app.quit handler keeps a reference to quit, so the flag must outlive the server that holds
// the handler.
void registerTestKeywords(RobotServer& server, bool& quit) {
    server.keywordBuilder()
        .create("app.quit")
        .setArguments("Quit Application", {})
        .addKeyword({}, [&quit](anyrpc::Value&) {
            // The flag is read between polls, so the poll in progress still runs to its end before
            // the loop stops.
            quit = true;
            return ov::robot::stringResultToRpcValue("1");
        });
    server.keywordBuilder()
        .create("test.echo")
        .setArguments("Answer the text", {"text"})
        .addKeyword({"string"}, [](anyrpc::Value& arguments) {
            return ov::robot::stringResultToRpcValue(ov::robot::argumentText(arguments, 0));
        });
    server.keywordBuilder()
        .create("test.join")
        .setArguments("Join two texts", {"first"})
        .addKeyword({"string", "string"}, [](anyrpc::Value& arguments) {
            return ov::robot::stringResultToRpcValue(ov::robot::argumentText(arguments, 0) +
                                                     ov::robot::argumentText(arguments, 1));
        });
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    server.keywordBuilder()
        .create("test.fail")
        .setArguments("Fail always", {})
        .addKeyword({}, [](anyrpc::Value&) -> keyword_answer { throw std::runtime_error("the keyword failed"); });
    // Hands back a default-constructed keyword_answer, the case of a keyword that finishes without
    // a value.
    server.keywordBuilder()
        .create("test.nothing")
        .setArguments("Answer nothing", {})
        .addKeyword({}, [](anyrpc::Value&) { return keyword_answer(); });
    server.keywordBuilder()
        .create("test.names")
        .setArguments("Answer a list and a map", {})
        .addKeyword({}, [](anyrpc::Value&) {
            // The answer has three elements: the texts b and a, in that unsorted order, then the
            // map.
            auto list = ov::robot::stringListToRpcValue({"b", "a"});
            list->push(*ov::robot::assignmentMapToRpcValue({{"z", "1"}, {"a", "2"}}));
            return list;
        });
    server.keywordBuilder()
        .create("test.raw")
        .setArguments("Answer bytes XML cannot carry", {})
        .addKeyword({}, [](anyrpc::Value&) {
            // The literal is split after each escape because a following letter such as b or c
            // would be read as another hex digit. The length is 13: five letters, the single bytes
            // 01 and FF, and two three-byte sequences.
            return ov::robot::stringResultToRpcValue(std::string("a\x01"
                                                                 "b\xFF"
                                                                 "c\xED\xA0\x80"
                                                                 "d\xEF\xBF\xBF"
                                                                 "e",
                                                                 13));
        });
}

} // namespace

int main(int argc, char** argv) {
    // A missing argument, or one without leading digits, gives 0, which leaves the choice of port
    // to the system.
    const auto port = static_cast<uint16_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0);
    bool quit = false;
    {
        // The inner block destroys the server before "bye" is printed, and while quit still
        // exists.
        RobotServer server;
        registerTestKeywords(server, quit);
        try {
            server.bind(port);
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        // Asked of the server after bind, because the requested port may have been 0.
        std::printf("port %u\n", static_cast<unsigned>(server.port()));
        // Output to a pipe is normally buffered in full, so without the flush a parent process
        // would wait for the port line while this loop runs.
        std::fflush(stdout);
        while (!quit)
            server.poll(16);
    }
    std::printf("bye\n");
    return 0;
}
