// The pane list and the error sinks.

#include "OV/QWL/WidgetLibrary.h"

#include <algorithm>
#include <utility>

namespace OV::QWL {

namespace {

struct SinkEntry {
    ErrorSinkToken token;
    ErrorSink sink;
};

std::vector<Pane*>& paneList() {
    static std::vector<Pane*> panes;
    return panes;
}

std::vector<SinkEntry>& sinkList() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}

ErrorSinkToken g_lastToken = 0;

} // namespace

void registerPane(Pane* pane) {
    paneList().push_back(pane);
}

void unregisterPane(Pane* pane) {
    std::erase(paneList(), pane);
}

const std::vector<Pane*>& registeredPanes() {
    return paneList();
}

ErrorSinkToken addErrorSink(ErrorSink sink) {
    if (!sink)
        return 0;
    const ErrorSinkToken token = ++g_lastToken;
    sinkList().push_back({token, std::move(sink)});
    return token;
}

bool removeErrorSink(ErrorSinkToken token) {
    return std::erase_if(sinkList(), [token](const SinkEntry& e) { return e.token == token; }) != 0;
}

void reportWidgetLibraryError(const std::string& message) {
    // A sink may add or remove sinks: the message goes to the sinks present when it was reported.
    const std::vector<SinkEntry> sinks = sinkList();
    for (const SinkEntry& entry : sinks) {
        std::string copy = message;
        entry.sink(copy);
    }
}

} // namespace OV::QWL
