#include "Json.h"

#include "OV/GP/StringUtils.h"

#include <cmath>

namespace ov::uret {

namespace json = web::json;

std::string validUtf8(std::string_view text) {
    // The lenient conversions drop malformed sequences on the way to UTF-16 and back.
    return OV::GP::wideToUtf8(OV::GP::toWide(text));
}

json::value toJson(const Value& value) {
    return std::visit(
        [](const auto& alternative) -> json::value {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return json::value::null();
            } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>) {
                return json::value::number(alternative);
            } else if constexpr (std::is_same_v<T, double>) {
                return std::isfinite(alternative) ? json::value::number(alternative) : json::value::null();
            } else if constexpr (std::is_same_v<T, std::string>) {
                return json::value::string(validUtf8(alternative));
            } else if constexpr (std::is_same_v<T, Value::List>) {
                json::value array = json::value::array(alternative.size());
                for (std::size_t i = 0; i < alternative.size(); ++i) {
                    array[i] = toJson(alternative[i]);
                }
                return array;
            } else {
                json::value object = json::value::object();
                for (const auto& [key, member] : alternative) {
                    object[validUtf8(key)] = toJson(member);
                }
                return object;
            }
        },
        value.storage());
}

bool isValidEvent(const json::value& event) {
    if (!event.is_object()) {
        return false;
    }
    const auto& members = event.as_object();
    const auto name = members.find("event");
    const auto properties = members.find("properties");
    return name != members.end() && name->second.is_string() && !name->second.as_string().empty() &&
           properties != members.end() && properties->second.is_object();
}

void setEventProperty(json::value& event, const std::string& key, const Value& value) {
    if (isValidEvent(event)) {
        event.at("properties")[key] = toJson(value);
    }
}

void removeProperty(json::value& event, const std::string& key) {
    if (isValidEvent(event)) {
        event.at("properties").erase(key);
    }
}

} // namespace ov::uret
