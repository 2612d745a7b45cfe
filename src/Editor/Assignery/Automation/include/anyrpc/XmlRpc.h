#pragma once

// XML-RPC's wire form: a method call read from a request body, and a method response or fault written as text.

#include "anyrpc/Value.h"

#include <string>
#include <string_view>

namespace anyrpc {

struct MethodCall {
    std::string methodName;
    Value params = Value::array();
};

// Arrays and structs may nest this deep in a call; deeper calls are parse errors (the reader recurses).
inline constexpr int kMaxNesting = 64;

// Reads a method call. Anything that is not one (not well-formed XML, unknown value types, bad numbers, nesting
// beyond kMaxNesting) raises -32700 "Parse error". Entities other than XML's own are never expanded.
MethodCall parseMethodCall(std::string_view body);

// The response documents. Texts that XML 1.0 cannot carry (control characters, invalid UTF-8, non-characters)
// go out as U+FFFD, so that every reply is well-formed.
std::string writeResponse(const Value& result);
std::string writeFault(int code, std::string_view message);

} // namespace anyrpc
