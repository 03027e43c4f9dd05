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

TEST(WriteFailure, FullDeviceGivesStatusOneAndTheReason)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    for (const auto& program : demo_test::program_names()) {
        const auto run = run_program(program, input, Output::full_device);
        EXPECT_EQ(outcome(run), "exit 1") << program;
        EXPECT_EQ(run.err,
                  program + ": standard output could not be written: No space left on device\n");
    }
}

TEST(WriteFailure, ClosedOutputGivesStatusOneAndTheReason)
{
    for (const auto& program : demo_test::program_names()) {
        const auto run = run_program(program, input, Output::closed);
        EXPECT_EQ(outcome(run), "exit 1") << program;
        EXPECT_EQ(run.err,
                  program + ": standard output could not be written: Bad file descriptor\n");
    }
}

}  // namespace
