/*
 * Calls handler with seven arguments and compares all that each call writes, newline included,
 * with the expected text.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "function_output.h"

void handler(int i);

namespace {

struct Call {
    int i;
    std::string output;
};

class Handler : public testing::TestWithParam<Call> {};

// Exactly one line each time, and the character as a letter, never its code.
TEST_P(Handler, CatchesWhatItThrowsAndWritesOneLine)
{
    const Call& call = GetParam();
    EXPECT_EQ(
        demo_test::output_of("handler(" + std::to_string(call.i) + ")", [&] { handler(call.i); }),
        call.output);
}

// 3 and -1 lie just outside 0 to 2, and the two ends of int far outside; all four must give 10.
INSTANTIATE_TEST_SUITE_P(EachPath, Handler,
                         testing::Values(Call{0, "Caught: 0\n"}, Call{1, "Caught: A\n"},
                                         Call{2, "Caught: 2\n"}, Call{3, "Caught: 10\n"},
                                         Call{-1, "Caught: 10\n"}, Call{INT_MAX, "Caught: 10\n"},
                                         Call{INT_MIN, "Caught: 10\n"}),
                         [](const testing::TestParamInfo<Call>& info) {
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // the minus of -1 cannot stand.
                             return "argument_" + demo_test::name_of(info.param.i);
                         });

}  // namespace
