// A learner runs the programs on a terminal, the tests mostly on pipes: on a
// pseudo-terminal each case must write the same and end the same.
#include <string>

#include <gtest/gtest.h>

#include "process.h"

namespace {

using demo_test::outcome;
using demo_test::Output;
using demo_test::run_program;
using demo_test::Streams;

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

TEST(Terminal, EveryCaseWritesAndEndsAsOnAPipe)
{
    for (const auto& one : demo_test::all_cases()) {
        SCOPED_TRACE(one.program + ", case " + one.name);
        const auto piped = run_program(one.program, one.input);
        const auto shown = run_program(one.program, one.input, Streams{Output::terminal});
        EXPECT_EQ(outcome(shown), outcome(piped));
        EXPECT_EQ(as_written(shown.out), piped.out);
        EXPECT_EQ(shown.err, piped.err);
    }
}

}  // namespace
