/*
 * Turns the exception now being handled into one warning line in the trace, giving the place that
 * failed and the exception's text.
 */
#include "AgentLog.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <functional>
#include <string>

namespace OV::dawcontrol::detail {

namespace {

std::string describeCurrentException() {
    try {
        // With no exception being handled, this bare throw would end the process through
        // std::terminate instead of reaching the handlers below.
        throw;
    } catch (const std::bad_function_call&) {
        return "bad_function_call";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

} // namespace

void logCaughtFailure(std::string_view where) noexcept {
    try {
        const std::string detail = describeCurrentException();
        serverTrace(QHL2::SERVER::kTraceWarning, kAgentLogChannel, "%s: %.*s: %s\n", int(where.size()), where.data(),
                    detail.c_str());
    } catch (...) {
        // Nothing is left to tell when even the line cannot be formatted.
    }
}

} // namespace OV::dawcontrol::detail
