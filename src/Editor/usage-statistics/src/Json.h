#pragma once

// JSON forms of values and queued events (cpprestsdk values: objects keep their members ordered by key).

#include "OV/URET/Value.h"

#include <cpprest/json.h>

#include <string>
#include <string_view>

namespace ov::uret {

// Blank, NaN and infinities become null; integers stay integers; texts (map keys too) lose invalid UTF-8 sequences.
web::json::value toJson(const Value& value);

// The text with every invalid UTF-8 sequence left out.
std::string validUtf8(std::string_view text);

// An object whose "event" is a non-empty string and whose "properties" is an object.
bool isValidEvent(const web::json::value& event);
// properties[key] := the JSON form of value; nothing on an event that is not valid.
void setEventProperty(web::json::value& event, const std::string& key, const Value& value);
// Removes properties[key]; nothing on an event that is not valid.
void removeProperty(web::json::value& event, const std::string& key);

} // namespace ov::uret
