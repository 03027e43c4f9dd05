// A program whose output does not reach its reader must not report success,
// and must give the output's own reason.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cases.h"
#include "process.h"
#include "register_test.h"

namespace {

using runner::Input;
using runner::outcome;
using runner::Output;
using runner::run_program;
using runner::Streams;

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

void gives_status_one_and_the_reason()
{
    // The full device last: where there is none, the closed output is still
    // checked, and the test fails for the device it could not write to.
    const Failure failures[] = {
        {"closed output", Output::closed, "Bad file descriptor"},
        {"full device", Output::full_device, "No space left on device"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        if (failure.output == Output::full_device && !have_full_device()) {
            ADD_FAILURE() << "no /dev/full on this host: a write to a full device is not tested";
            continue;
        }
        // Every input a program's cases give it, each path it takes.
        for (const auto& one : demo_test::all_cases()) {
            const auto run = run_program(one.program, one.input, Streams{failure.output});
            EXPECT_EQ(outcome(run), "exit status 1") << one.program << ", case " << one.name;
            EXPECT_EQ(run.err, message(one.program, failure.reason));
        }
    }
}

// A reader that has gone is no error the program reports: the write raises
// SIGPIPE, whose default action ends the program, silently, as the README says.
void a_reader_gone_ends_the_program_by_sigpipe()
{
    for (const auto& one : demo_test::all_cases()) {
        const auto run = run_program(one.program, one.input, Streams{Output::reader_gone});
        EXPECT_EQ(outcome(run), "signal SIGPIPE") << one.program << ", case " << one.name;
        EXPECT_EQ(run.err, "") << one.program << ", case " << one.name;
    }
}

// A program that reads does so after its prompt has failed, and a read that
// fails sets errno too: the message must still name the output's reason.
void names_the_outputs_reason_when_the_input_fails_too()
{
    if (!have_full_device())
        FAIL() << "no /dev/full on this host: a write to a full device is not tested";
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
void is_reported_wherever_the_output_is_cut(const demo_test::Case& one)
{
    const auto whole = run_program(one.program, one.input);
    ASSERT_EQ(outcome(whole), "exit status 0");
    for (std::size_t cut = 0; cut <= whole.out.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        const Streams limited{Output::file, Input::pipe, static_cast<long long>(cut)};
        const auto run = run_program(one.program, one.input, limited);
        EXPECT_EQ(run.out, whole.out.substr(0, cut));
        if (cut < whole.out.size()) {
            EXPECT_EQ(outcome(run), "exit status 1");
            EXPECT_EQ(run.err, message(one.program, "File too large"));
        }
        else {
            EXPECT_EQ(outcome(run), "exit status 0");
            EXPECT_EQ(run.err, "");
        }
    }
}

// Named program first: programs.write_failure.WHAT for what every program
// does, and NAME.write_failure.CASE for each case, so that they run side by
// side.
// An exception here ends the binary before it lists a test, which fails the
// run: nothing is left out unseen. The cases live as long as the binary.
// NOLINTNEXTLINE(cert-err58-cpp)
const bool registered = [] {
    demo_test::register_test("programs", "write_failure.gives_status_one_and_the_reason",
                             gives_status_one_and_the_reason);
    demo_test::register_test("programs", "write_failure.a_reader_gone_ends_the_program_by_sigpipe",
                             a_reader_gone_ends_the_program_by_sigpipe);
    demo_test::register_test("programs",
                             "write_failure.names_the_outputs_reason_when_the_input_fails_too",
                             names_the_outputs_reason_when_the_input_fails_too);
    for (const auto& one : demo_test::all_cases())
        demo_test::register_test(one.program, "write_failure." + one.name,
                                 [&one] { is_reported_wherever_the_output_is_cut(one); });
    return true;
}();

}  // namespace
