// One automation request to its reply, in process: the kit's parse, dispatch, keyword and reply writing for
// "run_keyword" with two string arguments and for "get_keyword_names" of a store of 66 keywords, beside pugixml
// parsing the same request bytes and writing the same reply document through its own tree and printer, timed here
// in the same run and the same way.
//
// Goal: at most 2 times the reference. Counters per request kind: us (the server's request), reference_us (medians
// of kRounds rounds of kRequestsPerRound requests each, taken alternately), ratio and goal_met (1 when ratio <= 2).

#include "OV/Automation/RobotServer.h"

#include "anyrpc/XmlHttpServer.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRequestsPerRound = 2000;
constexpr int kRounds = 31;
constexpr double kGoal = 2.0;

using Microseconds = std::chrono::duration<double, std::micro>;

void registerKeywords(ov::robot::RobotServer& server) {
    for (int i = 0; i < 66; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "family%d.keyword.%02d", i % 5, i);
        server.keywordBuilder()
            .create(name)
            .setArguments("A keyword of the table", {"first", "second"})
            .addKeyword({"string", "string"}, [](anyrpc::Value& arguments) {
                return ov::robot::stringResultToRpcValue(ov::robot::argumentText(arguments, 0) +
                                                         ov::robot::argumentText(arguments, 1));
            });
    }
}

std::string runKeywordRequest() {
    return "<?xml version='1.0'?>\n<methodCall>\n<methodName>run_keyword</methodName>\n<params>\n"
           "<param>\n<value><string>family1.keyword.01</string></value>\n</param>\n"
           "<param>\n<value><array><data>\n<value><string>Template 12</string></value>\n"
           "<value><string>Page 3</string></value>\n</data></array></value>\n</param>\n"
           "</params>\n</methodCall>\n";
}

std::string keywordNamesRequest() {
    return "<?xml version='1.0'?>\n<methodCall>\n<methodName>get_keyword_names</methodName>\n<params>\n</params>\n"
           "</methodCall>\n";
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

pugi::xml_node addValue(pugi::xml_node parent, const char* type, const char* text) {
    pugi::xml_node value = parent.append_child("value");
    value.append_child(type).text().set(text);
    return value;
}

// The reference: pugixml parses the request and reads its method name and string parameters, then builds the same
// reply document (the result struct, or the array of names) and prints it unindented.
std::string referenceRoundTrip(const std::string& request, const std::vector<std::string>& names, bool runKeyword) {
    pugi::xml_document call;
    call.load_buffer(request.data(), request.size());
    const pugi::xml_node methodCall = call.child("methodCall");
    std::string gathered = methodCall.child_value("methodName");
    struct StringGatherer : pugi::xml_tree_walker {
        std::string* texts;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && std::string_view(node.name()) == "string")
                *texts += node.child_value();
            return true;
        }
    } gatherer;
    gatherer.texts = &gathered;
    methodCall.child("params").traverse(gatherer);

    pugi::xml_document reply;
    pugi::xml_node declaration = reply.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node value = reply.append_child("methodResponse").append_child("params").append_child("param");
    if (runKeyword) {
        pugi::xml_node result = value.append_child("value").append_child("struct");
        pugi::xml_node status = result.append_child("member");
        status.append_child("name").text().set("status");
        addValue(status, "string", "PASS");
        pugi::xml_node returned = result.append_child("member");
        returned.append_child("name").text().set("return");
        addValue(returned, "string", "Template 12Page 3");
    } else {
        pugi::xml_node data = value.append_child("value").append_child("array").append_child("data");
        for (const std::string& name : names)
            addValue(data, "string", name.c_str());
    }
    StringWriter writer;
    reply.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(gathered);
    return std::move(writer.text);
}

template <class Request> double usPerRequest(Request request) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequestsPerRound; ++i)
        benchmark::DoNotOptimize(request());
    return Microseconds(std::chrono::steady_clock::now() - start).count() / kRequestsPerRound;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(benchmark::State& state, const std::string& request, bool runKeyword) {
    ov::robot::RobotServer server;
    registerKeywords(server);
    std::vector<std::string> names;
    for (const anyrpc::Value& name : [&] {
             anyrpc::Value params = anyrpc::Value::array();
             anyrpc::Value result;
             server.getKeywordNames(params, result);
             return result.getArray();
         }())
        names.push_back(name.getString());

    double served = 0;
    double reference = 0;
    for (auto _ : state) {
        std::vector<double> servedRounds;
        std::vector<double> referenceRounds;
        for (int round = 0; round < kRounds; ++round) {
            servedRounds.push_back(usPerRequest([&] { return server.httpServer().handleRequest(request); }));
            referenceRounds.push_back(usPerRequest([&] { return referenceRoundTrip(request, names, runKeyword); }));
        }
        served = median(servedRounds);
        reference = median(referenceRounds);
    }
    state.counters["us"] = served;
    state.counters["reference_us"] = reference;
    state.counters["ratio"] = served / reference;
    state.counters["goal_met"] = served / reference <= kGoal ? 1.0 : 0.0;
}

void BM_RunKeywordWithTwoStrings(benchmark::State& state) {
    measure(state, runKeywordRequest(), true);
}
BENCHMARK(BM_RunKeywordWithTwoStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeywordNamesOf66(benchmark::State& state) {
    measure(state, keywordNamesRequest(), false);
}
BENCHMARK(BM_KeywordNamesOf66)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
