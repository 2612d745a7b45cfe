#pragma once

// The tracker's queue of events waiting for upload, already in JSON form, and the common properties merged into
// each event as it is queued. One mutex guards all of it; providers run under it and must not call back.

#include "OV/URET/UsageStatistics.h"

#include <cpprest/json.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ov::uret {

// Called once by the worker after the upload attempt that carried the event: (success, response or failure text).
using Completion = std::function<void(bool success, const std::string& responseText)>;
using PropertyProvider = std::function<Value(Context)>;

struct EventRecord {
    web::json::value json;
    bool keep = false;
    Completion callback;
};

class EventQueue {
public:
    // A static common property; replaces a provider of the same key.
    void setProperty(const std::string& key, Value value);
    // A dynamic common property, evaluated when an event is queued; replaces a static one of the same key.
    void setPropertyProvider(const std::string& key, PropertyProvider provider);

    // Merges the common properties the event lacks (when mergeCommon), converts it to JSON, sets "Was cached" to 0
    // and appends it.
    void push(const Event& event, Context context, bool mergeCommon, Completion callback);
    // Appends a copy of a queued event that failed to upload: kept, no callback.
    void requeue(web::json::value jsonEvent);
    // Removes and returns the oldest min(n, size) records, oldest first.
    std::vector<EventRecord> takeFront(std::size_t n);

    bool empty() const;
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::deque<EventRecord> m_queue;
    std::map<std::string, Value> m_static;
    std::map<std::string, PropertyProvider> m_providers;
};

} // namespace ov::uret
