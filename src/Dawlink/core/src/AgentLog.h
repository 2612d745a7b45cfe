#pragma once

// The agent core's failure lines: "Dlnk: <Class>::<method>(): <detail>" at level 2, when the trace admits them.

#include <exception>
#include <string_view>

namespace OV::dawcontrol::detail {

inline constexpr const char* kAgentLogChannel = "Dlnk";

// Logs the failure of a caught exception; call it inside a catch block (it rethrows to read the exception).
void logCaughtFailure(std::string_view where) noexcept;

// Runs the function and logs whatever it throws; answers whether it returned normally.
template <class Function> bool runLogged(std::string_view where, Function& function) noexcept {
    try {
        function();
        return true;
    } catch (...) {
        logCaughtFailure(where);
        return false;
    }
}

} // namespace OV::dawcontrol::detail
