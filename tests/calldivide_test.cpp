/*
 * Checks division by the text it writes to std::cout and by what it throws. Nonzero divisors run
 * as a table of parameterized cases, each comparing the whole output, while a zero divisor must
 * write one line and then throw an int.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "function_output.h"

void division(int i, int j);

namespace {

struct Call {
    int i;
    int j;
    std::string output;
};

class Division : public testing::TestWithParam<Call> {};

TEST_P(Division, WritesTheQuotientAndThrowsNothing)
{
    const Call& call = GetParam();
    EXPECT_EQ(demo_test::output_of("division(" + std::to_string(call.i) + ", " +
                                       std::to_string(call.j) + ")",
                                   [&] { division(call.i, call.j); }),
              call.output);
}

// The quotient is truncated toward zero: -7 / 2 gives -3, not -4.
INSTANTIATE_TEST_SUITE_P(
    NonZeroDivisor, Division,
    testing::Values(Call{7, 2, "After division, the resultant value is: 3\n"},
                    Call{-7, 2, "After division, the resultant value is: -3\n"},
                    Call{7, -2, "After division, the resultant value is: -3\n"},
                    Call{0, 5, "After division, the resultant value is: 0\n"},
                    Call{INT_MIN, -1, "After division, the resultant value is: 2147483648\n"},
                    Call{INT_MIN, 1, "After division, the resultant value is: -2147483648\n"}),
    [](const testing::TestParamInfo<Call>& info) {
        // Test names may hold only letters, digits and underscores, so a minus sign cannot appear
        // in one.
        return demo_test::name_of(info.param.i) + "_by_" + demo_test::name_of(info.param.j);
    });

TEST(DivisionByZero, ThrowsTheIntegerZeroAfterItsOneLine)
{
    for (int i : {10, 0, -1, INT_MIN, INT_MAX}) {
        demo_test::CoutCapture capture;
        try {
            division(i, 0);
            ADD_FAILURE() << "nothing thrown for " << i;
        }
        catch (int x) {
            // What is thrown is the divisor, so x is 0 whatever i was.
            EXPECT_EQ(x, 0);
        }
        catch (...) {
            ADD_FAILURE() << "not an int thrown for " << i;
        }
        EXPECT_EQ(capture.text(), "Attempted to divide by zero\n") << i;
    }
}

}  // namespace
