#pragma once

// The kit's method registry: named XML-RPC methods with help texts, the faults they raise, and the kit's own
// "system." methods.

#include "anyrpc/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace anyrpc {

// The fault codes the kit and its methods answer with.
enum FaultCode : int {
    kParseError = -32700,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    kInvalidValueType = -32401,
};

// An error a method raises to answer its call with a fault. It is deliberately not a standard exception: code
// that catches those (a keyword's FAIL result) lets it through to the client.
class AnyRpcException {
public:
    AnyRpcException(int code, std::string message) : m_code(code), m_message(std::move(message)) {}
    int code() const { return m_code; }
    const std::string& message() const { return m_message; }

private:
    int m_code;
    std::string m_message;
};

class Method {
public:
    Method(std::string name, std::string help) : m_name(std::move(name)), m_help(std::move(help)) {}
    virtual ~Method() = default;
    Method(const Method&) = delete;
    Method& operator=(const Method&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& help() const { return m_help; }
    // Runs the call: `params` is the call's parameter array (a read past its end grows it with nil values).
    virtual void execute(Value& params, Value& result) = 0;

private:
    std::string m_name;
    std::string m_help;
};

// Owns the registered methods and answers calls by name, the kit's "system.listMethods", "system.methodHelp" and
// "system.multicall" included.
class MethodManager {
public:
    MethodManager();
    ~MethodManager();

    void addMethod(std::unique_ptr<Method> method);

    // Runs the method of that name; an unknown name raises -32601 "Method not found".
    void execute(const std::string& name, Value& params, Value& result);

private:
    Method* find(const std::string& name) const;

    std::vector<std::unique_ptr<Method>> m_methods; // in registration order, the system methods first
};

// A "system.multicall" in progress, run one call at a time so that its caller can spread the calls over several
// turns of its loop. At most kMaxCalls calls (more: -32602 before any runs), and the answers together at most
// kMaxAnswerBytes of XML (past that no further call runs and the whole call answers -32603 "Answer too large").
class MultiCallRun {
public:
    static constexpr size_t kMaxCalls = 64;
    static constexpr size_t kMaxAnswerBytes = 1024 * 1024;

    // Takes the call array (parameter 0); raises -32602 for anything but an array of at most kMaxCalls.
    MultiCallRun(MethodManager& manager, Value& params);

    bool finished() const { return m_next >= m_calls.size(); }
    // Runs the next call and keeps its answer: a one-element array holding the result, or a fault struct.
    void runNext();
    // The answers in call order, once finished.
    Value takeResult();

private:
    Value runOne(Value& call);

    MethodManager& m_manager;
    Value::Array m_calls;
    size_t m_next = 0;
    size_t m_answerBytes = 0;
    Value m_answers = Value::array();
};

// Reads element `index` of a parameter array as text: a missing element reads as nil, and anything that is not a
// string raises -32401 "Not String, type=<type number>".
const std::string& stringParameter(Value& params, size_t index);

} // namespace anyrpc
