/*
 * Pins down how Expected and Status carry either a value or an error, including move-only values,
 * void and error types defined by the caller. Two small functions supply both outcomes for the
 * tests that need them. Asking for the half that is not there ends the process, so those calls run
 * in a child process whose exit and output are then examined.
 */
#include "OV/GP/Expected.h"

#include "ChildProcessOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

using OV::GP::Error;
using OV::GP::Expected;
using OV::GP::Status;
using OV::GP::Testing::runInChildProcess;

namespace {

// Zero counts as not positive, which the child process test relies on to get an error.
Expected<int> parsePositive(int given) {
    if (given <= 0)
        return OV::GP::unexpected(std::errc::invalid_argument, "not positive");
    return given;
}

Status removeNothing(bool fail) {
    if (fail)
        return OV::GP::unexpectedErrno(ENOENT, "removing /nothing");
    return {};
}

// A caller-defined error type, as the pipes use their own result record.
struct PipeLikeError {
    int status = 0;
    int error = 0;
};

} // namespace

TEST(Expected, HoldsTheValueOrTheErrorWithItsCodeAndText) {
    const Expected<int> value = parsePositive(5);
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(static_cast<bool>(value));
    EXPECT_EQ(*value, 5);
    EXPECT_EQ(value.value(), 5);
    EXPECT_EQ(value.value_or(7), 5);

    const Expected<int> failure = parsePositive(-1);
    ASSERT_FALSE(failure.has_value());
    EXPECT_EQ(failure.value_or(7), 7);
    EXPECT_EQ(failure.error(), std::errc::invalid_argument);
    EXPECT_EQ(failure.error().text(), "not positive");
    // The portable error condition must map back to the plain errno number.
    EXPECT_EQ(failure.error().errorNumber(), EINVAL);
    // The message is the caller's text, a colon and a space, then the wording of the code. That
    // wording is taken from the standard library, since it differs between platforms.
    EXPECT_EQ(failure.error().message(),
              "not positive: " + std::make_error_code(std::errc::invalid_argument).message());
}

TEST(Expected, StatusIsSuccessOrAnErrnoError) {
    EXPECT_TRUE(removeNothing(false));
    const Status failed = removeNothing(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), std::errc::no_such_file_or_directory);
    // An errno value belongs to the generic category here, so it compares equal to std::errc
    // constants.
    EXPECT_EQ(failed.error().code().category(), std::generic_category());
    EXPECT_EQ(failed.error().text(), "removing /nothing");
    // An error without a text says what the code says.
    EXPECT_EQ(Error(std::errc::timed_out).message(), std::make_error_code(std::errc::timed_out).message());
}

TEST(Expected, MovesOnlyValuesAndOwnErrorTypes) {
    Expected<std::unique_ptr<int>> owned = std::make_unique<int>(3);
    ASSERT_TRUE(owned);
    // A unique_ptr cannot be copied, so value() must hand out an rvalue when called on an rvalue.
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 3);

    // The value type may itself be the error type: each half keeps its place.
    const Expected<Error> errorAsValue = Error(std::errc::io_error, "kept as a value");
    ASSERT_TRUE(errorAsValue.has_value());
    EXPECT_EQ(errorAsValue->text(), "kept as a value");

    // The error type needs no code or text of its own: the record comes back with both fields
    // unchanged.
    const Expected<size_t, PipeLikeError> pipe = OV::GP::Unexpected(PipeLikeError{3, EPIPE});
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error().status, 3);
    EXPECT_EQ(pipe.error().error, EPIPE);
    // A default-constructed result without a value type means success, as with the empty braces
    // that removeNothing returns.
    const Expected<void, PipeLikeError> done;
    EXPECT_TRUE(done);
}

TEST(Expected, AskingForTheMissingHalfEndsTheProcess) {
    const auto valueOfError = runInChildProcess([] { (void)parsePositive(0).value(); });
    // The helper reports -1 for a child that was ended by a signal and so has no exit code of its
    // own.
    EXPECT_EQ(valueOfError.exitCode, -1) << "ended by abort";
    EXPECT_EQ(valueOfError.output, "Expected: value asked of a result that does not hold it\n");

    const auto errorOfValue = runInChildProcess([] { (void)removeNothing(false).error(); });
    EXPECT_EQ(errorOfValue.exitCode, -1);
    EXPECT_EQ(errorOfValue.output, "Expected: error asked of a result that does not hold it\n");
}
