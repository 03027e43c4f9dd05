// A program whose output does not reach its reader must not report success,
// and must give the output's own reason.
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace {

using demo_test::Input;
using demo_test::outcome;
using demo_test::Output;
using demo_test::run_program;
using demo_test::Streams;

// trydivide reads two numbers; the others ignore their input. "10 0" makes it
// throw and catch too before it finds out.
const char* const input = "10 0\n";

std::string message(const std::string& program, const std::string& reason)
{
    return program + ": standard output could not be written: " + reason + "\n";
}

bool have_full_device()
{
    return access("/dev/full", W_OK) == 0;
}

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
        if (failure.output == Output::full_device && !have_full_device())
            GTEST_SKIP() << "no /dev/full here";
        for (const auto& program : demo_test::program_names()) {
            const auto run = run_program(program, input, Streams{failure.output});
            EXPECT_EQ(outcome(run), "exit status 1") << program;
            EXPECT_EQ(run.err, message(program, failure.reason));
        }
    }
}

// trydivide reads after its prompt has failed, and a read that fails sets
// errno too: the message must still name the output's reason.
TEST(WriteFailure, NamesTheOutputsReasonWhenTheInputFailsToo)
{
    if (!have_full_device())
        GTEST_SKIP() << "no /dev/full here";
    const std::pair<const char*, Input> inputs[] = {
        {"directory", Input::directory},
        {"closed", Input::closed},
        {"write-only", Input::write_only},
    };
    for (const auto& [what, broken] : inputs) {
        SCOPED_TRACE(std::string("input ") + what);
        for (const auto& program : demo_test::program_names()) {
            const auto run = run_program(program, "", Streams{Output::full_device, broken});
            EXPECT_EQ(outcome(run), "exit status 1") << program;
            EXPECT_EQ(run.err, message(program, "No space left on device"));
        }
    }
}

// Output cut at every byte: a line left unflushed when the program checks its
// output would go unnoticed where the failure starts at the first byte.
TEST(WriteFailure, IsReportedWhereverTheOutputIsCut)
{
    for (const auto& program : demo_test::program_names()) {
        // trydivide on both of its paths.
        const std::vector<std::string> inputs = program == "trydivide"
                                                    ? std::vector<std::string>{"10 0\n", "10 2\n"}
                                                    : std::vector<std::string>{""};
        for (const auto& stdin_text : inputs) {
            const auto whole = run_program(program, stdin_text);
            ASSERT_EQ(outcome(whole), "exit status 0") << program;
            for (std::size_t cut = 0; cut <= whole.out.size(); ++cut) {
                SCOPED_TRACE(program + " cut after " + std::to_string(cut) + " bytes");
                const Streams limited{Output::file, Input::pipe, static_cast<long long>(cut)};
                const auto run = run_program(program, stdin_text, limited);
                EXPECT_EQ(run.out, whole.out.substr(0, cut));
                if (cut < whole.out.size()) {
                    EXPECT_EQ(outcome(run), "exit status 1");
                    EXPECT_EQ(run.err, message(program, "File too large"));
                }
                else {
                    EXPECT_EQ(outcome(run), "exit status 0");
                    EXPECT_EQ(run.err, "");
                }
            }
        }
    }
}

}  // namespace
