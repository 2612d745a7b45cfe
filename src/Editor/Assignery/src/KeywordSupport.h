#pragma once

// What the automation keywords' handlers share: their table rows, how they read their arguments (by position, as
// text; numbers with strtoul, values with strtof, flags as the exact text "1"), how they answer, and the selected
// device they work on. A handler that cannot do its work throws std::runtime_error, which the server answers as a
// FAIL result with that text.

#include "OV/Automation/RobotServer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OV {

class IController;
class Model;

namespace Keywords {

using Handler = ov::robot::detail::keyword_answer (*)(anyrpc::Value& arguments);

// One keyword: its name, the description it documents and traces, its argument names (unused ones null) and its
// handler.
struct KeywordRow {
    const char* name;
    const char* description;
    std::array<const char*, 2> arguments;
    Handler handler;

    size_t argumentCount() const { return arguments[1] != nullptr ? 2 : arguments[0] != nullptr ? 1 : 0; }
};

// The keywords of the application, its configuration, the hardware service, the window and the devices.
std::span<const KeywordRow> applicationKeywords();
// The keywords of the selected device's templates, page sets and assignments.
std::span<const KeywordRow> templateKeywords();

// The FAIL texts of the keywords.
inline constexpr const char* kNoDeviceSelected = "No device selected";
inline constexpr const char* kIndexOutOfRange = "Index out of range";
inline constexpr const char* kNotFinite = "Value is not a finite number";

// ---- arguments ----
const std::string& text(anyrpc::Value& arguments, size_t index);
// strtoul base 10, kept in 32 bits: leading blanks skipped, the digits up to the first other character, 0 without.
uint32_t number(anyrpc::Value& arguments, size_t index);
// True only for the text "1".
bool flag(anyrpc::Value& arguments, size_t index);
// strtof of the text.
float value(anyrpc::Value& arguments, size_t index);

// ---- answers ----
ov::robot::detail::keyword_answer answer(std::string text);
ov::robot::detail::keyword_answer answer(uint64_t number);
ov::robot::detail::keyword_answer answerFlag(bool on);
// The "1" of a keyword that changed something.
ov::robot::detail::keyword_answer done();

// ---- the device worked on ----
// The selected controller and its model; std::runtime_error kNoDeviceSelected without them.
IController& selectedController();
Model& selectedModel();

} // namespace Keywords
} // namespace OV
