/*
 * Checks that formatOneArgument puts its one argument in place of every "%1%" and lets the
 * exceptions of Boost.Format through when pattern and argument do not fit.
 */
#include "OV/GP/FormatText.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* pattern;
    const char* argument;
    const char* expected;
};

TEST(FormatOneArgument, FillsEveryPlaceholderAndKeepsTheRest) {
    const FormatCase cases[] = {
        {"%1%_TRIGGER", "Pad13", "Pad13_TRIGGER"},
        {"%1%-%1%", "A", "A-A"},
        {"100%% %1%", "Vol", "100% Vol"},
        {"%1%_A", "", "_A"},
        {"%1%", "%2%", "%2%"}, // the argument is inserted as it is, never read as a pattern
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV::formatOneArgument(c.pattern, c.argument), c.expected) << c.pattern;
}

TEST(FormatOneArgument, ABadPatternRaisesTheFormatError) {
    EXPECT_THROW(OV::formatOneArgument("%1", "x"), boost::io::bad_format_string);
    // Only one argument is ever supplied, so a pattern that mentions "%2%" cannot be filled, and
    // one without a placeholder leaves the argument over.
    EXPECT_THROW(OV::formatOneArgument("%1%%2%", "x"), boost::io::too_few_args);
    EXPECT_THROW(OV::formatOneArgument("no placeholder", "x"), boost::io::too_many_args);
}

} // namespace
