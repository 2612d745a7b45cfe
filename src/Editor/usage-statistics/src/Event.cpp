#include "OV/URET/Value.h"

#include "RunMarker.h"

namespace ov::uret {

namespace {

const Value::Map* propertiesOf(const Value& value) {
    const auto* map = std::get_if<Value::Map>(&value.storage());
    if (map == nullptr) {
        return nullptr;
    }
    const auto properties = map->find("properties");
    return properties == map->end() ? nullptr : std::get_if<Value::Map>(&properties->second.storage());
}

} // namespace

Value& Event::property(const std::string& key) {
    return value.as<Value::Map>().at("properties").as<Value::Map>()[key];
}

bool Event::hasProperty(const std::string& key) const {
    const Value::Map* properties = propertiesOf(value);
    return properties != nullptr && properties->contains(key);
}

Event makeEvent(const std::string& name, bool keep) {
    return Event{Value(Value::Map{{"event", Value(name)}, {"properties", Value(Value::Map{})}}), keep};
}

Event makeApplicationStartEvent() {
    Event event = makeEvent("Application start", true);
    event.property("Abnormal termination") = Value(int64_t{RunMarker::currentAbnormalEnd() ? 1 : 0});
    return event;
}

Event makeApplicationEndEvent() {
    return makeEvent("Application end", true);
}

} // namespace ov::uret
