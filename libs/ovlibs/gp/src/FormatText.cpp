#include "OV/GP/FormatText.h"

#include <boost/format.hpp>

namespace OV {

std::string formatOneArgument(std::string_view pattern, std::string_view argument) {
    // Every check of the format library on: bad pattern, too few and too many arguments.
    boost::format format{std::string(pattern)};
    format.exceptions(boost::io::all_error_bits);
    format % argument;
    return format.str();
}

} // namespace OV
