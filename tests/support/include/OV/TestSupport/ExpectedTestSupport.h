#pragma once

// Test support: what an OV::GP::Expected or Status failed with, comparable in one expectation.

#include "OV/GP/Expected.h"

#include <system_error>

namespace OV::TestSupport {

// The error code the result failed with; no error (a default code) when it holds its value.
template <class T> std::error_code errorCodeOf(const GP::Expected<T>& result) {
    return result ? std::error_code() : result.error().code();
}

// The error code the result failed with (`out` left as it was), or no error with the value moved into `out`.
template <class T> std::error_code errorCodeInto(GP::Expected<T> result, T& out) {
    if (!result) {
        return result.error().code();
    }
    out = std::move(*result);
    return {};
}

// The error number the result failed with (its code's value); 0 when it holds its value.
template <class T> int errorNumberOf(const GP::Expected<T>& result) {
    return result ? 0 : result.error().errorNumber();
}

} // namespace OV::TestSupport
