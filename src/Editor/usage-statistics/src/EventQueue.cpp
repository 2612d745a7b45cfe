#include "EventQueue.h"

#include "Json.h"

namespace ov::uret {

namespace {

bool hasPropertiesMap(const Value& value) {
    const auto* map = std::get_if<Value::Map>(&value.storage());
    const auto properties = map != nullptr ? map->find("properties") : Value::Map::const_iterator{};
    return map != nullptr && properties != map->end() && properties->second.kind() == Value::MapKind;
}

} // namespace

void EventQueue::setProperty(const std::string& key, Value value) {
    const std::lock_guard lock(m_mutex);
    m_providers.erase(key);
    m_static[key] = std::move(value);
}

void EventQueue::setPropertyProvider(const std::string& key, PropertyProvider provider) {
    const std::lock_guard lock(m_mutex);
    m_static.erase(key);
    m_providers[key] = std::move(provider);
}

void EventQueue::push(const Event& event, Context context, bool mergeCommon, Completion callback) {
    const std::lock_guard lock(m_mutex);
    Event merged = event;
    // An event that is not {"event", "properties"} has nowhere to take common properties.
    if (mergeCommon && hasPropertiesMap(merged.value)) {
        for (const auto& [key, value] : m_static) {
            if (!merged.hasProperty(key)) {
                merged.property(key) = value;
            }
        }
        for (const auto& [key, provider] : m_providers) {
            if (!merged.hasProperty(key)) {
                merged.property(key) = provider(context);
            }
        }
    }
    web::json::value json = toJson(merged.value);
    setEventProperty(json, "Was cached", Value(uint64_t{0}));
    m_queue.push_back({std::move(json), event.keep, std::move(callback)});
}

void EventQueue::requeue(web::json::value jsonEvent) {
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({std::move(jsonEvent), true, {}});
}

std::vector<EventRecord> EventQueue::takeFront(std::size_t n) {
    const std::lock_guard lock(m_mutex);
    const std::size_t count = std::min(n, m_queue.size());
    std::vector<EventRecord> taken(std::make_move_iterator(m_queue.begin()),
                                   std::make_move_iterator(m_queue.begin() + static_cast<std::ptrdiff_t>(count)));
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

bool EventQueue::empty() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.empty();
}

std::size_t EventQueue::size() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace ov::uret
