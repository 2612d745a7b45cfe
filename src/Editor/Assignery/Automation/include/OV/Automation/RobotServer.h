#pragma once

// The editor's automation server: a keyword store served to a test robot over XML-RPC, speaking the remote-library
// protocol ("get_keyword_names", "run_keyword", "get_keyword_documentation", "get_keyword_arguments"). It has no
// thread of its own: `poll`, called on the UI thread, serves requests, so every keyword handler runs there. The
// store is written while keywords are registered, before the first poll.

#include "anyrpc/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace anyrpc {
class XmlHttpServer;
}

namespace ov::robot {

class RobotServer;

namespace detail {

// A keyword's answer: one value, or none. It is held in place, so an answer costs no allocation of its own.
using keyword_answer = std::optional<anyrpc::Value>;

// Takes the request's argument array (read positionally; a read past its end grows it with nil values) and answers
// one new value, or none.
using handler = std::function<keyword_answer(anyrpc::Value& arguments)>;

struct keyword {
    std::string description;
    std::vector<std::string> argument_types; // one per argument
    std::vector<std::string> argument_names; // may be shorter than the types
    handler function;
};

} // namespace detail

// Registers one keyword in three steps: `create` names it, `setArguments` gives its description and argument
// names, `addKeyword` its argument types and handler and hands it to the completion (the server's store).
class KeywordBuilder {
public:
    using Completion = std::function<void(const std::string& name, detail::keyword keyword)>;

    // Refuses an empty completion: std::runtime_error "Functor given to keyword_builder is empty!".
    explicit KeywordBuilder(Completion completion);

    // Refuses an empty name: std::runtime_error "Can not create keyword with empty name".
    KeywordBuilder& create(std::string name);
    KeywordBuilder& setArguments(std::string description, std::vector<std::string> argumentNames);
    // Builds the keyword and completes it; the server refuses a name it already has (see insertKeyword).
    void addKeyword(std::vector<std::string> argumentTypes, detail::handler function);

private:
    Completion m_completion;
    std::string m_name;
    detail::keyword m_keyword;
};

class RobotServer {
public:
    RobotServer();
    ~RobotServer(); // the port closes; replies being written get at most kReplyDrainTime first
    RobotServer(const RobotServer&) = delete;
    RobotServer& operator=(const RobotServer&) = delete;

    static constexpr int kReplyDrainMilliseconds = 200;

    // Listens on the loopback addresses with a backlog of 5; std::runtime_error "can't bind to port for
    // robotframework" when the port cannot be bound on 127.0.0.1, the same text followed by " on ::1" when the
    // machine has ::1 and it cannot be bound there (then nothing listens). Port 0 takes one the system picks.
    void bind(uint16_t port);
    uint16_t port() const;

    // Serves requests for the milliseconds given and returns when they have passed.
    void poll(int milliseconds);

    KeywordBuilder keywordBuilder();
    // Inserts at the keyword's sorted place; a name already present raises std::runtime_error
    // "Redefining keyword \"<name>\"!" and keeps the first.
    void insertKeyword(const std::string& name, const detail::keyword& keyword);

    // The protocol operations (parameters array, result value); their faults are the kit's errors.
    void getKeywordNames(anyrpc::Value& params, anyrpc::Value& result);
    void runKeyword(anyrpc::Value& params, anyrpc::Value& result);
    void getKeywordDocumentation(anyrpc::Value& params, anyrpc::Value& result);
    void getKeywordArguments(anyrpc::Value& params, anyrpc::Value& result);

    // "Arguments: <types joined by spaces>\n\n<description>".
    static std::string formatDocumentation(const std::string& description, const std::vector<std::string>& types);

    // The kit server (tests and measurements hand it request bodies directly).
    anyrpc::XmlHttpServer& httpServer() { return *m_http; }

private:
    const detail::keyword* find(const std::string& name) const;

    std::string m_introduction; // "__intro__": empty, nothing sets it
    std::unique_ptr<anyrpc::XmlHttpServer> m_http;
    std::map<std::string, detail::keyword> m_keywords; // sorted by name, byte-wise
    // A keyword name's hash from its length and its first and last eight bytes: cheap for the call of every
    // run_keyword, and names that share all three only share a bucket, where their texts are compared.
    struct NameHash {
        size_t operator()(std::string_view name) const noexcept;
    };
    // The same keywords by name for run_keyword; the views are the map's own keys, which stay where they are.
    std::unordered_map<std::string_view, const detail::keyword*, NameHash> m_byName;
};

// Result helpers for keyword handlers and run_keyword.
anyrpc::Value makePassResult(anyrpc::Value value);
anyrpc::Value makeFailResult(const std::string& message);
detail::keyword_answer stringResultToRpcValue(std::string text);
detail::keyword_answer stringListToRpcValue(const std::vector<std::string>& texts);
detail::keyword_answer assignmentMapToRpcValue(const std::map<std::string, std::string>& assignments);
// Argument n of a keyword's argument array as text; a missing or non-string argument raises the kit's -32401
// "Not String, type=<type number>".
const std::string& argumentText(anyrpc::Value& arguments, size_t index);

// True when an entry "Assignery.robot_enable" (a file or a folder) lies beside the running executable.
bool isAutomationEnabled();
// The same test for a program at the path (false for an empty path).
bool isAutomationMarkerBeside(const std::filesystem::path& program);

} // namespace ov::robot
