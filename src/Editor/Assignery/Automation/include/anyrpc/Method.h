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

// Reads element `index` of a parameter array as text: a missing element reads as nil, and anything that is not a
// string raises -32401 "Not String, type=<type number>".
const std::string& stringParameter(Value& params, size_t index);

} // namespace anyrpc
