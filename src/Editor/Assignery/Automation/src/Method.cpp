/*
 * Keeps a list of callable methods and runs them by name, starting with three built-in system
 * methods. MethodManager::execute looks a name up and raises kMethodNotFound when nothing matches.
 * A multicall goes through MultiCallRun: its constructor takes the calls out of the parameters,
 * runNext is repeated until the run is finished, and takeResult hands over the answers. The
 * built-in methods refer back to the manager or its list, so the manager has to stay where it was
 * built.
 */
#include "anyrpc/Method.h"

#include "anyrpc/XmlRpc.h"

#include <exception>
#include <utility>

namespace anyrpc {
namespace {

class ListMethods final : public Method {
public:
    explicit ListMethods(const std::vector<std::unique_ptr<Method>>& methods)
        : Method("system.listMethods", "Returns a list of the methods the server has"), m_methods(methods) {}
    void execute(Value&, Value& result) override {
        result = Value::array();
        for (const auto& method : m_methods)
            result.push(Value::string(method->name()));
    }

private:
    // A reference to the manager's own list, so methods added later are listed too, as is this
    // one.
    const std::vector<std::unique_ptr<Method>>& m_methods;
};

class MethodHelp final : public Method {
public:
    explicit MethodHelp(const std::vector<std::unique_ptr<Method>>& methods)
        : Method("system.methodHelp", "Returns the help text of the named method"), m_methods(methods) {}
    void execute(Value& params, Value& result) override {
        const std::string& name = stringParameter(params, 0);
        for (const auto& method : m_methods) {
            if (method->name() == name) {
                result = Value::string(method->help());
                return;
            }
        }
        throw AnyRpcException(kMethodNotFound, "Method not found");
    }

private:
    const std::vector<std::unique_ptr<Method>>& m_methods;
};

// Runs several calls in one request, all at once (the server itself spreads them over its turns).
class MultiCall final : public Method {
public:
    explicit MultiCall(MethodManager& manager)
        : Method("system.multicall", "Runs several calls in one request and returns their results in order"),
          m_manager(manager) {}
    void execute(Value& params, Value& result) override {
        MultiCallRun run(m_manager, params);
        while (!run.finished())
            run.runNext();
        result = run.takeResult();
    }

private:
    MethodManager& m_manager;
};

} // namespace

MethodManager::MethodManager() {
    m_methods.push_back(std::make_unique<ListMethods>(m_methods));
    m_methods.push_back(std::make_unique<MethodHelp>(m_methods));
    m_methods.push_back(std::make_unique<MultiCall>(*this));
}

MethodManager::~MethodManager() = default;

// Names are not compared here. As find returns the first match, a second method of the same name
// would be listed but not reached.
void MethodManager::addMethod(std::unique_ptr<Method> method) {
    m_methods.push_back(std::move(method));
}

Method* MethodManager::find(const std::string& name) const {
    for (const auto& method : m_methods) {
        if (method->name() == name)
            return method.get();
    }
    return nullptr;
}

void MethodManager::execute(const std::string& name, Value& params, Value& result) {
    Method* method = find(name);
    if (method == nullptr)
        throw AnyRpcException(kMethodNotFound, "Method not found");
    method->execute(params, result);
}

// With no parameters at all, element(0) supplies a null, which ends in the same fault as any other
// value that is not an array. Both checks come before the move, so refused parameters keep their
// calls.
MultiCallRun::MultiCallRun(MethodManager& manager, Value& params) : m_manager(manager) {
    Value& calls = params.element(0);
    if (!calls.isArray())
        throw AnyRpcException(kInvalidParams, "Invalid parameters: system.multicall expects an array of calls");
    if (calls.getArray().size() > kMaxCalls)
        throw AnyRpcException(kInvalidParams, "Invalid parameters: system.multicall takes at most " +
                                                  std::to_string(kMaxCalls) + " calls");
    m_calls = std::move(calls.getArray());
}

// Must not be called once the run is finished, as m_next is used unchecked.
void MultiCallRun::runNext() {
    Value answer = runOne(m_calls[m_next]);
    // Drops the call and its arguments as soon as it is answered, so that they do not pile up
    // beside the answers.
    m_calls[m_next] = Value();
    ++m_next;
    // Counted as the reply will carry it, so that a few calls with huge answers stop as early as many small ones.
    m_answerBytes += writeResponse(answer).size();
    // The answer that crosses the limit is not kept: the whole multicall ends in one fault instead
    // of a partial list. Moving m_next to the end keeps the remaining calls from being run.
    if (m_answerBytes > kMaxAnswerBytes) {
        m_next = m_calls.size();
        throw AnyRpcException(kInternalError, "Answer too large: system.multicall answers at most " +
                                                  std::to_string(kMaxAnswerBytes) + " bytes");
    }
    m_answers.push(std::move(answer));
}

// Moves the answers out, so it is meant to be called once, after the last runNext.
Value MultiCallRun::takeResult() {
    return std::move(m_answers);
}

// Each element of the array is a struct with "methodName" and "params"; a call's own fault is its answer.
Value MultiCallRun::runOne(Value& call) {
    try {
        // findMember also gives null when the call is not a struct, so that case gets the same
        // fault.
        const Value* name = call.findMember("methodName");
        if (name == nullptr || !name->isString())
            throw AnyRpcException(kInvalidParams, "Invalid parameters: a call has no method name");
        // A nested multicall would run all its calls inside this single step, and could nest
        // further.
        if (name->getString() == "system.multicall")
            throw AnyRpcException(kInvalidParams, "Invalid parameters: system.multicall cannot be nested");
        Value params = Value::array();
        if (const Value* given = call.findMember("params"); given != nullptr && given->isArray())
            params = *given;
        Value answer;
        m_manager.execute(name->getString(), params, answer);
        // A successful answer travels in an array of one, which tells it from a fault: 5 is sent
        // as [5], a failure as a struct with faultCode and faultString.
        Value wrapped = Value::array();
        wrapped.push(std::move(answer));
        return wrapped;
    } catch (const AnyRpcException& error) {
        Value fault = Value::map();
        fault.member("faultCode") = Value::integer(error.code());
        fault.member("faultString") = Value::string(error.message());
        return fault;
    }
}

// A missing parameter is a type error, not an access out of range: with one parameter and index 2,
// element grows the list to three and returns a null. The returned reference points into params
// and holds only while that value stays in place.
const std::string& stringParameter(Value& params, size_t index) {
    const Value& value = params.element(index);
    if (!value.isString())
        throw AnyRpcException(kInvalidValueType, "Not String, type=" + std::to_string(static_cast<int>(value.type())));
    return value.getString();
}

} // namespace anyrpc
