/*
 * Offers a set of named keywords to a robot over XML-RPC. The constructor registers four remote
 * methods, which RPCMethod forwards to member functions of the server. Keywords come in through
 * keywordBuilder and insertKeyword, are owned by m_keywords and are found through the index
 * m_byName. Requests are worked on only while poll runs, so the program has to call it regularly
 * after bind. A request that names no known keyword raises a fault, while a keyword that throws a
 * std::exception is answered with a FAIL struct.
 */
#include "OV/Automation/RobotServer.h"

#include "anyrpc/Method.h"
#include "anyrpc/XmlHttpServer.h"

#include "OV/GP/ModuleHandle.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace ov::robot {
namespace {

using anyrpc::AnyRpcException;
using anyrpc::Value;

// What "__init__" documents: how a robot makes the remote library that talks to this server.
constexpr std::string_view kInitDocumentation =
    "Connects to a remote keyword server at the given address.\n\n"
    "The address is the server's URI, for example http://127.0.0.1:8270. A missing scheme means "
    "HTTP: the editor serves its keywords on port 8270 of the loopback address while the "
    "automation marker lies beside its program.\n\n"
    "The optional timeout bounds how long one keyword call may take before the robot gives up on the server. It is "
    "given in seconds (for example 2.25) or in the robot's time format (for example 1 minute 30 seconds); without "
    "it, calls wait as long as the server needs. Each call uses a fresh connection, so a server that went away "
    "and came back is reached again without a new import of the library.";
// Any edit of the text above has to change this number too, or the build stops.
static_assert(kInitDocumentation.size() == 670, "the initialiser's documentation is 670 characters long");

constexpr std::string_view kStatusMember = "status";
constexpr std::string_view kReturnMember = "return";

// Makes the result the PASS struct {status: "PASS", return: the answer, or "" for none}, built where it stays: every
// keyword call answers one, so its members are built in place and the answer is moved once, into its member.
void assignPassResult(Value& result, detail::keyword_answer& answer) {
    Value::Map& members = result.becomeMap(2);
    members.emplace_back(std::piecewise_construct, std::forward_as_tuple(kStatusMember),
                         std::forward_as_tuple(std::in_place_type<std::string>, "PASS"));
    // Two branches rather than a conditional, whose value would be one more move of the answer.
    if (answer && answer->isValid())
        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(kReturnMember),
                             std::forward_as_tuple(std::move(*answer)));
    else
        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(kReturnMember),
                             std::forward_as_tuple(std::in_place_type<std::string>));
}

} // namespace

namespace detail {

// Joins a member function of the server to the method interface, so that one class serves all four
// remote methods. It keeps a plain pointer to the server, which therefore has to stay at its
// address as long as the method exists.
class RPCMethod final : public anyrpc::Method {
public:
    using Operation = void (RobotServer::*)(anyrpc::Value&, anyrpc::Value&);
    RPCMethod(std::string name, std::string help, RobotServer& server, Operation operation)
        : Method(std::move(name), std::move(help)), m_server(&server), m_operation(operation) {}
    void execute(anyrpc::Value& params, anyrpc::Value& result) override { (m_server->*m_operation)(params, result); }

private:
    RobotServer* m_server;
    Operation m_operation;
};

} // namespace detail

// --- the builder ---

KeywordBuilder::KeywordBuilder(Completion completion) : m_completion(std::move(completion)) {
    // Checked at once, so that a missing completion shows where the builder is made and not later
    // in addKeyword.
    if (!m_completion)
        throw std::runtime_error("Functor given to keyword_builder is empty!");
}

// Only an empty name is refused here; a name already in use is noticed when the finished keyword
// reaches insertKeyword.
KeywordBuilder& KeywordBuilder::create(std::string name) {
    if (name.empty())
        throw std::runtime_error("Can not create keyword with empty name");
    m_name = std::move(name);
    return *this;
}

// There may be fewer names than the types given to addKeyword: getKeywordArguments makes up the
// rest.
KeywordBuilder& KeywordBuilder::setArguments(std::string description, std::vector<std::string> argumentNames) {
    m_keyword.description = std::move(description);
    m_keyword.argument_names = std::move(argumentNames);
    return *this;
}

// The last step of the chain: the completion gets the name, description and argument names as they
// stand now, so create and setArguments have to come first. The keyword is given away by move, so
// the builder should not be counted on to still hold it.
void KeywordBuilder::addKeyword(std::vector<std::string> argumentTypes, detail::handler function) {
    m_keyword.argument_types = std::move(argumentTypes);
    m_keyword.function = std::move(function);
    m_completion(m_name, std::move(m_keyword));
}

// --- the server ---

RobotServer::RobotServer() : m_http(std::make_unique<anyrpc::XmlHttpServer>()) {
    auto& methods = m_http->methodManager();
    methods.addMethod(std::make_unique<detail::RPCMethod>("get_keyword_names", "List all keywords available", *this,
                                                          &RobotServer::getKeywordNames));
    methods.addMethod(
        std::make_unique<detail::RPCMethod>("run_keyword", "Run a keyword", *this, &RobotServer::runKeyword));
    methods.addMethod(std::make_unique<detail::RPCMethod>("get_keyword_documentation", "get keyword documentation",
                                                          *this, &RobotServer::getKeywordDocumentation));
    methods.addMethod(std::make_unique<detail::RPCMethod>("get_keyword_arguments", "get list of arguments for keyword",
                                                          *this, &RobotServer::getKeywordArguments));
}

// The drain only serves the sockets: requests still waiting in the queue are not started, and a
// client that does not read its reply holds the destructor up no longer than the limit.
RobotServer::~RobotServer() {
    // A keyword that ends the program ("app.quit") is answered before the port closes.
    m_http->finishReplies(std::chrono::milliseconds(kReplyDrainMilliseconds));
}

// Listens on loopback only, with a backlog of 5. Port 0 lets the system choose, and port() then
// tells which one it took. Both is also the outcome on a machine without IPv6 loopback, where IPv4
// alone is enough.
void RobotServer::bind(uint16_t port) {
    switch (m_http->bindAndListen(port, 5)) {
    case anyrpc::XmlHttpServer::Listening::Both:
        return;
    case anyrpc::XmlHttpServer::Listening::Ipv4Refused:
        throw std::runtime_error("can't bind to port for robotframework");
    case anyrpc::XmlHttpServer::Listening::Ipv6Refused:
        throw std::runtime_error("can't bind to port for robotframework on ::1");
    }
}

// Is 0 until bind has succeeded.
uint16_t RobotServer::port() const {
    return m_http->port();
}

// Keywords run in here, on the caller's thread. The time is a budget for starting work, not a
// limit on a keyword: one that takes longer is not interrupted. A budget of 0 starts no request.
// When a running keyword calls this again, the sockets are served but no further request starts.
void RobotServer::poll(int milliseconds) {
    m_http->work(std::chrono::milliseconds(milliseconds));
}

// The completion captures this server, so a builder must not be used after the server is gone.
KeywordBuilder RobotServer::keywordBuilder() {
    return KeywordBuilder([this](const std::string& name, detail::keyword keyword) { insertKeyword(name, keyword); });
}

void RobotServer::insertKeyword(const std::string& name, const detail::keyword& keyword) {
    // try_emplace leaves an existing entry untouched, so after the exception the first keyword of
    // that name still works.
    const auto [at, inserted] = m_keywords.try_emplace(name, keyword);
    if (!inserted)
        throw std::runtime_error("Redefining keyword \"" + name + "\"!");
    // The index points at the keyword inside m_keywords. That container must therefore keep its
    // elements at fixed addresses, and an entry may not be removed there without removing it here.
    m_byName.emplace(at->first, &at->second);
}

// Reads at most 16 bytes of a name, however long it is: the first eight and, beyond eight bytes,
// the last eight. Of a name of 20 bytes, bytes 8 to 11 are not looked at, so names that differ
// only there collide and are told apart by the index's comparison.
size_t RobotServer::NameHash::operator()(std::string_view name) const noexcept {
    uint64_t head = 0;
    uint64_t tail = 0;
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!name.empty())
        std::memcpy(&head, name.data(), std::min<size_t>(name.size(), sizeof head));
    if (name.size() > sizeof tail)
        std::memcpy(&tail, name.data() + name.size() - sizeof tail, sizeof tail);
    // The length is mixed in because short names are padded with zeros: without it, a name and the
    // same name followed by a zero byte would hash alike.
    const uint64_t mixed = (head * 0x9E3779B97F4A7C15u) ^ ((tail + name.size()) * 0xC2B2AE3D27D4EB4Fu);
    // Multiplication carries differences only towards the high bits; the shift brings them down
    // for tables that pick a bucket by the low ones.
    return size_t(mixed ^ (mixed >> 29));
}

// Null means unknown; the callers turn that into a fault that quotes the name.
const detail::keyword* RobotServer::find(const std::string& name) const {
    const auto at = m_byName.find(name);
    return at != m_byName.end() ? at->second : nullptr;
}

void RobotServer::getKeywordNames(Value&, Value& result) {
    Value::Array names;
    names.reserve(m_keywords.size());
    for (const auto& entry : m_keywords)
        names.push_back(Value::string(entry.first));
    result = Value::array(std::move(names));
}

void RobotServer::runKeyword(Value& params, Value& result) {
    // The arguments' place first: the parameters grow to hold it, and the name stays where it is from then on.
    Value& arguments = params.element(1);
    const Value& name = params.element(0);
    if (!name.isString())
        throw AnyRpcException(anyrpc::kInvalidParams,
                              "Invalid argument type. Keyword name must be a string: " + name.toText());
    // A call that leaves the arguments out fails here, as the place made for them holds a null. A
    // keyword without arguments still needs an empty array.
    if (!arguments.isArray())
        throw AnyRpcException(anyrpc::kInvalidParams, "Invalid argument type. Parameters are not an array!");
    const detail::keyword* keyword = find(name.getString());
    if (keyword == nullptr)
        throw AnyRpcException(anyrpc::kMethodNotFound, "Unknown method name: " + name.getString());
    try {
        // A keyword registered without a function passes with an empty answer. The function gets
        // the request's own arguments, not a copy, and may change them.
        detail::keyword_answer answer = keyword->function ? keyword->function(arguments) : std::nullopt;
        assignPassResult(result, answer);
    } catch (const std::exception& error) {
        result = makeFailResult(error.what());
    }
}

void RobotServer::getKeywordDocumentation(Value& params, Value& result) {
    const Value& name = params.element(0);
    if (!name.isString())
        throw AnyRpcException(anyrpc::kInvalidParams,
                              "Invalid argument type. Keyword name must be a string: " + name.toText());
    // The two reserved names are answered before the lookup, so a keyword registered under one of
    // them would not have its own documentation shown.
    if (name.getString() == "__init__") {
        result = Value::string(std::string(kInitDocumentation));
        return;
    }
    if (name.getString() == "__intro__") {
        result = Value::string(m_introduction);
        return;
    }
    const detail::keyword* keyword = find(name.getString());
    if (keyword == nullptr)
        throw AnyRpcException(anyrpc::kMethodNotFound, "Unknown keyword name: " + name.getString());
    result = Value::string(formatDocumentation(keyword->description, keyword->argument_types));
}

void RobotServer::getKeywordArguments(Value& params, Value& result) {
    const Value& name = params.element(0);
    if (!name.isString())
        throw AnyRpcException(anyrpc::kInvalidParams,
                              "Invalid argument type. Keyword name must a string: " + name.toText());
    const detail::keyword* keyword = find(name.getString());
    if (keyword == nullptr)
        throw AnyRpcException(anyrpc::kMethodNotFound, "Unknown keyword name: " + name.getString());
    Value::Array names;
    // The types decide how many arguments there are. Types "string" and "int" with the single name
    // "path" give "path" and "arg2"; names beyond the last type are left out.
    for (size_t i = 0; i < keyword->argument_types.size(); ++i) {
        names.push_back(Value::string(i < keyword->argument_names.size() ? keyword->argument_names[i]
                                                                         : "arg" + std::to_string(i + 1)));
    }
    result = Value::array(std::move(names));
}

// Types "string" and "int" give the line "Arguments: string int", then an empty line and the
// description. Without types the first line still stands, with nothing after the colon.
std::string RobotServer::formatDocumentation(const std::string& description, const std::vector<std::string>& types) {
    std::string text = "Arguments: ";
    for (size_t i = 0; i < types.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += types[i];
    }
    text += "\n\n";
    text += description;
    return text;
}

// --- results ---

Value makePassResult(Value value) {
    Value result;
    // The value is wrapped because assignPassResult moves the answer out of an optional; an
    // invalid value ends up as an empty string.
    detail::keyword_answer answer(std::move(value));
    assignPassResult(result, answer);
    return result;
}

// Carries an empty "return" as well, so that a reader finds "status" and "return" in passed and
// failed results alike.
Value makeFailResult(const std::string& message) {
    Value::Map members;
    members.reserve(3);
    members.emplace_back("status", Value::string("FAIL"));
    members.emplace_back("error", Value::string(message));
    members.emplace_back("return", Value::string(""));
    return Value::map(std::move(members));
}

detail::keyword_answer stringResultToRpcValue(std::string text) {
    // The first tag builds the value inside the optional, the second picks its string form, so no
    // temporary value is made and moved.
    return detail::keyword_answer(std::in_place, std::in_place_type<std::string>, std::move(text));
}

detail::keyword_answer stringListToRpcValue(const std::vector<std::string>& texts) {
    // An empty list stays an empty array and is not the same as no answer.
    Value::Array elements;
    elements.reserve(texts.size());
    for (const std::string& text : texts)
        elements.push_back(Value::string(text));
    return Value::array(std::move(elements));
}

detail::keyword_answer assignmentMapToRpcValue(const std::map<std::string, std::string>& assignments) {
    // Members come out in key order. They can be appended without looking for duplicates, as the
    // keys of a map are unique.
    Value::Map members;
    members.reserve(assignments.size());
    for (const auto& [key, text] : assignments)
        members.emplace_back(key, Value::string(text));
    return Value::map(std::move(members));
}

// Counts from 0. A missing argument raises the same type error as one that is not a string.
const std::string& argumentText(Value& arguments, size_t index) {
    return anyrpc::stringParameter(arguments, index);
}

// Looks at the disk on each call, so a marker added or removed while the program runs counts from
// the next call on.
bool isAutomationEnabled() {
    return isAutomationMarkerBeside(OV::GP::moduleFilePathForward());
}

// Only the marker's existence counts, not its content: for /opt/app/editor it is
// /opt/app/Assignery.robot_enable.
bool isAutomationMarkerBeside(const std::filesystem::path& program) {
    // Without this, an empty path would make the marker's path relative and look in the current
    // directory.
    if (program.empty())
        return false;
    // With an error code, a directory that cannot be examined counts as having no marker instead
    // of raising an exception.
    std::error_code error;
    return std::filesystem::exists(program.parent_path() / "Assignery.robot_enable", error);
}

} // namespace ov::robot
