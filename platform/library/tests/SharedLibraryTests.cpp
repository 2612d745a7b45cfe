/*
 * Tests the loader wrapper and the check before loading against the system's own mathematics
 * library, so no library has to be built for them. Failures are compared by error code, and for
 * SharedLibrary also by the text in error(). The file check gets its bad inputs from a scratch
 * folder, among them a copy of that library cut in half.
 */
#include "platform/library/SharedLibrary.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/library/LibraryFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>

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
    // Traces the address back to its file, which shows that the function came from the library
    // that was opened.
    EXPECT_NE(loadedObjectPath(reinterpret_cast<const void*>(cosine)).find("libm"), std::string::npos);
}

TEST(SharedLibraryTest, ASymbolOfADependencyOrOfNoneIsRefusedWithAText) {
    SharedLibrary library;
    ASSERT_TRUE(library.open(kMathLibrary));
    // malloc is reachable through the handle (the C library is a dependency) but is not the library's own.
    EXPECT_EQ(library.symbol("malloc"), nullptr);
    // The text names the library as it was given to open, not the file the loader found for it.
    EXPECT_NE(library.error().find("malloc is not defined by libm.so.6"), std::string::npos) << library.error();
    // This lookup fails in dlsym itself, so the text is the loader's and not the one about a
    // foreign symbol.
    EXPECT_EQ(library.symbol("NoSuchSymbolAnywhere"), nullptr);
    EXPECT_NE(library.error().find("NoSuchSymbolAnywhere"), std::string::npos) << library.error();
}

TEST(SharedLibraryTest, FailuresToLoadSayWhy) {
    SharedLibrary library;
    const auto missing = library.open("/nonexistent/libnothing.so");
    ASSERT_FALSE(missing);
    // The path holds a slash, so open asks stat for the reason and gets ENOENT.
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(missing.error().text(), library.error());
    EXPECT_NE(library.error().find("libnothing.so"), std::string::npos) << library.error();
    EXPECT_FALSE(library.isOpen());
    // A lookup without a library replaces the text of the failed load, as the next line shows.
    EXPECT_EQ(library.symbol("cos"), nullptr);
    EXPECT_EQ(library.error(), "no library is loaded");
    EXPECT_EQ(library.open("").error(), std::errc::invalid_argument);
    // Without a slash stat is not asked, so the code is ENOEXEC even though no such file exists.
    EXPECT_EQ(library.open("libnothing-anywhere.so").error(), std::errc::executable_format_error)
        << "a bare name that the loader finds nowhere";
}

// What may go to the loader: a whole regular file. A FIFO, a folder and an ELF file cut short are refused before.
TEST(LibraryFileTest, OnlyAWholeRegularFileGoesToTheLoader) {
    // std::cos is overloaded, so the cast picks the version for double; its address leads to the
    // library file wherever the system keeps it.
    const std::string math =
        loadedObjectPath(reinterpret_cast<const void*>(static_cast<double (*)(double)>(&std::cos)));
    ASSERT_FALSE(math.empty());
    EXPECT_TRUE(checkLibraryFile(math)) << math;

    const OV::TestSupport::ScratchFolder scratch;
    const std::filesystem::path cut = scratch / "cut.so";
    std::filesystem::copy_file(math, cut);
    // The first half still starts with the ELF mark, so the refusal comes from headers that name
    // bytes past the new end.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    // No writer ever opens this FIFO, so a check that opened it in blocking mode would hang the
    // test.
    ASSERT_EQ(::mkfifo((scratch / "fifo.so").c_str(), 0600), 0);
    // A folder can be opened for reading and is refused only for its type, whereas the missing
    // file already fails in open.
    const struct {
        const char* label;
        std::filesystem::path path;
        std::errc expected;
    } refused[] = {
        {"cut short", cut, std::errc::executable_format_error},
        {"a FIFO", scratch / "fifo.so", std::errc::invalid_argument},
        {"a folder", scratch.path(), std::errc::invalid_argument},
        {"missing", scratch / "none.so", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : refused) {
        const auto checked = checkLibraryFile(c.path.string());
        ASSERT_FALSE(checked) << c.label;
        EXPECT_EQ(checked.error(), c.expected) << c.label << ": " << checked.error().message();
    }
}

TEST(SharedLibraryTest, OwnershipMovesAndTheLastOwnerUnloads) {
    SharedLibrary first;
    ASSERT_TRUE(first.open(kMathLibrary));
    SharedLibrary second(std::move(first));
    EXPECT_FALSE(first.isOpen()); // NOLINT(bugprone-use-after-move): a moved-from library is closed
    EXPECT_TRUE(second.isOpen());
    // The handle still works under its new owner, so the move has not closed it.
    EXPECT_NE(second.symbol("sin"), nullptr);
    // The test program uses the same library itself, so only isOpen() is checked and not whether
    // the code has left memory.
    second.close();
    EXPECT_FALSE(second.isOpen());
}

TEST(SharedLibraryTest, AnAddressOutsideEveryObjectHasNoPath) {
    // The stack belongs to no loaded object, while the function's address below lies in one.
    int onTheStack = 0;
    EXPECT_EQ(loadedObjectPath(&onTheStack), "");
    EXPECT_NE(loadedObjectPath(reinterpret_cast<const void*>(&loadedObjectPath)), "");
}

} // namespace
} // namespace OV::Platform
