// A learner runs the programs on a terminal, the tests mostly on pipes: on a
// pseudo-terminal each case must write the same and end the same.
#include <string>

#include <gtest/gtest.h>

#include "cases.h"
#include "process.h"
#include "register_test.h"

namespace {

using runner::outcome;
using runner::Output;
using runner::run_program;
using runner::Streams;

// The terminal's line discipline writes each newline as a carriage return and
// a newline; undone, what the program wrote is left.
std::string as_written(const std::string& shown)
{
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n'))
            text += shown[i];
    return text;
}

void writes_and_ends_as_on_a_pipe(const demo_test::Case& one)
{
    const auto piped = run_program(one.program, one.input);
    const auto shown = run_program(one.program, one.input, Streams{Output::terminal});
    EXPECT_EQ(outcome(shown), outcome(piped));
    EXPECT_EQ(as_written(shown.out), piped.out);
    EXPECT_EQ(shown.err, piped.err);
}

// A test for each case, NAME.terminal.CASE.
// An exception here ends the binary before it lists a test, which fails the
// run: nothing is left out unseen. The cases live as long as the binary.
// NOLINTNEXTLINE(cert-err58-cpp)
const bool registered = [] {
    for (const auto& one : demo_test::all_cases())
        demo_test::register_test(one.program, "terminal." + one.name,
                                 [&one] { writes_and_ends_as_on_a_pipe(one); });
    return true;
}();

}  // namespace
