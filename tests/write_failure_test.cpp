// A program whose output does not reach its reader must not report success.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "process.h"

namespace {

using demo_test::outcome;
using demo_test::Output;
using demo_test::run_program;

// trydivide reads two numbers; the others ignore their input. "10 0" makes it
// throw and catch too before it finds out.
const char* const input = "10 0\n";

struct Failure {
    const char* what;
    Output output;
    const char* reason;  // the system's, as the message gives it
};

TEST(WriteFailure, GivesStatusOneAndTheReason)
{
    // The full device last: where there is none, the test is skipped from there.
    const Failure failures[] = {
        {"closed output", Output::closed, "Bad file descriptor"},
        {"full device", Output::full_device, "No space left on device"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        if (failure.output == Output::full_device && access("/dev/full", W_OK) != 0)
            GTEST_SKIP() << "no /dev/full here";
        for (const auto& program : demo_test::program_names()) {
            const auto run = run_program(program, input, failure.output);
            EXPECT_EQ(outcome(run), "exit 1") << program;
            EXPECT_EQ(run.err,
                      program + ": standard output could not be written: " + failure.reason + "\n");
        }
    }
}

}  // namespace
