#pragma once

// Texts made from a positional pattern: "%1%" stands for the argument, "%%" for one percent sign. The device editors
// form control names and labels from family patterns with it ("%1%_TRIGGER" with "Pad13" gives "Pad13_TRIGGER").

#include <string>
#include <string_view>

namespace OV {

// The pattern with every "%1%" replaced by the argument, inserted unchanged. A malformed pattern, one that refers to
// a second argument or one without any placeholder throws boost::io::format_error (bad_format_string,
// too_few_args, too_many_args); any thread.
std::string formatOneArgument(std::string_view pattern, std::string_view argument);

} // namespace OV
