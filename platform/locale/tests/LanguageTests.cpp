/*
 * Drives userLanguage and upperCaseSimple through tables of inputs and expected results, with the
 * locale variables set by each test so that the settings of whoever runs it do not count.
 */
#include "platform/locale/Language.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/locale/CaseMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Sets the three locale variables, an empty pointer unsetting one.
void setLocaleVariables(OV::TestSupport::ScopedEnvironment& environment, const char* lcAll, const char* lcMessages,
                        const char* lang) {
    // All three are set or unset each time, so none keeps a value from outside the test.
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    for (const auto& [name, value] : variables)
        value ? environment.set(name, value) : environment.unset(name);
}

} // namespace

TEST(PlatformLocale, UserLanguageFromEnvironment) {
    // A null pointer stands for an unset variable. "C.UTF-8" is cut to "C" before its length is
    // checked, and "d3" has a valid length but fails on the digit.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "fr_FR", "de_DE.UTF-8", "fr"},
        {"ja_JP.eucJP", "fr_FR", "de_DE.UTF-8", "ja"},
        {"", "", "it_IT@euro", "it"}, // empty variables count as unset
        {nullptr, nullptr, "ES", "es"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, "C", ""},
        {"C", nullptr, "de_DE", ""}, // LC_ALL wins even when it names no language
        {nullptr, nullptr, "d3_DE", ""},
        {nullptr, nullptr, "ast_ES", "ast"},
    };
    for (const auto& c : cases) {
        OV::TestSupport::ScopedEnvironment environment;
        setLocaleVariables(environment, c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(OV::Platform::userLanguage(), c.expected) << (c.lang ? c.lang : "-");
    }
}

TEST(PlatformLocale, UpperCaseSimpleIgnoresUserLocale) {
    OV::TestSupport::ScopedEnvironment environment;
    // Turkish rules turn 'i' into U+0130, so the 'I' expected below would fail if the user's
    // locale had a say.
    setLocaleVariables(environment, "tr_TR.UTF-8", nullptr, nullptr);
    // U+00DF stays because its capital form is two letters, which a one to one mapping cannot
    // give. U+10428 does have a capital, but lies above U+FFFF and is returned as it is.
    const struct {
        char32_t in;
        char32_t out;
    } cases[] = {
        {U'a', U'A'},     {U'i', U'I'},       {U'Z', U'Z'},       {U'1', U'1'},     {0x0131, U'I'},
        {0x2C65, 0x023A}, {0x00E9, 0x00C9},   {0x00DF, 0x00DF},   {0x03C2, 0x03A3}, {0x0450, 0x0400},
        {0xFF41, 0xFF21}, {0x10428, 0x10428}, {0x1F600, 0x1F600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV::Platform::upperCaseSimple(c.in), c.out) << std::hex << unsigned(c.in);
}
