#include "platform/library/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace OV::Platform {
namespace {

// The C library's mathematics part: present on every system this runs on, depending on the C library itself.
constexpr const char* kMathLibrary = "libm.so.6";

TEST(SharedLibraryTest, LoadsALibraryAndFindsItsOwnSymbols) {
    SharedLibrary library;
    ASSERT_TRUE(library.open(kMathLibrary)) << library.error();
    EXPECT_TRUE(library.error().empty());
    const auto cosine = library.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << library.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_NE(loadedObjectPath(reinterpret_cast<const void*>(cosine)).find("libm"), std::string::npos);
}

TEST(SharedLibraryTest, ASymbolOfADependencyOrOfNoneIsRefusedWithAText) {
    SharedLibrary library;
    ASSERT_TRUE(library.open(kMathLibrary));
    // malloc is reachable through the handle (the C library is a dependency) but is not the library's own.
    EXPECT_EQ(library.symbol("malloc"), nullptr);
    EXPECT_NE(library.error().find("malloc is not defined by libm.so.6"), std::string::npos) << library.error();
    EXPECT_EQ(library.symbol("NoSuchSymbolAnywhere"), nullptr);
    EXPECT_NE(library.error().find("NoSuchSymbolAnywhere"), std::string::npos) << library.error();
}

TEST(SharedLibraryTest, FailuresToLoadSayWhy) {
    SharedLibrary library;
    EXPECT_FALSE(library.open("/nonexistent/libnothing.so"));
    EXPECT_NE(library.error().find("libnothing.so"), std::string::npos) << library.error();
    EXPECT_FALSE(library.isOpen());
    EXPECT_EQ(library.symbol("cos"), nullptr);
    EXPECT_EQ(library.error(), "no library is loaded");
    EXPECT_FALSE(library.open(""));
}

TEST(SharedLibraryTest, OwnershipMovesAndTheLastOwnerUnloads) {
    SharedLibrary first;
    ASSERT_TRUE(first.open(kMathLibrary));
    SharedLibrary second(std::move(first));
    EXPECT_FALSE(first.isOpen()); // NOLINT(bugprone-use-after-move): a moved-from library is closed
    EXPECT_TRUE(second.isOpen());
    EXPECT_NE(second.symbol("sin"), nullptr);
    second.close();
    EXPECT_FALSE(second.isOpen());
}

TEST(SharedLibraryTest, AnAddressOutsideEveryObjectHasNoPath) {
    int onTheStack = 0;
    EXPECT_EQ(loadedObjectPath(&onTheStack), "");
    EXPECT_NE(loadedObjectPath(reinterpret_cast<const void*>(&loadedObjectPath)), "");
}

} // namespace
} // namespace OV::Platform
