#include <csignal>
#include <ios>
#include <iostream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"

void demo(int i);

namespace {

struct Call {
    int i;
    std::string output;
};

class Demo : public testing::TestWithParam<Call> {};

TEST_P(Demo, CatchesWhatItThrowsAndReturns)
{
    const Call& call = GetParam();
    EXPECT_EQ(demo_test::output_of([&] { demo(call.i); }), call.output);
}

INSTANTIATE_TEST_SUITE_P(EachPath, Demo,
                         testing::Values(Call{0, "Caught: 0\n"}, Call{1, "Caught: x\n"},
                                         Call{2, "Caught: 10.234\n"}, Call{3, ""}, Call{-1, ""}));

// Accepts nothing, so every write to it fails.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// demo throws only its own three types, but each clause writes to std::cout: a
// failing buffer with exceptions on makes that write throw std::ios_base::failure,
// a type outside the list. If nothing stopped it at demo's boundary, it would
// reach the test framework, and the child would exit instead of aborting.
TEST(DemoDeathTest, AnotherTypeLeavingEndsTheProgram)
{
    for (int i : {0, 1, 2}) {
        EXPECT_EXIT(
            {
                FailingBuffer failing;
                std::cout.rdbuf(&failing);
                std::cout.exceptions(std::ios_base::badbit);
                demo(i);
            },
            testing::KilledBySignal(SIGABRT), "")
            << "demo(" << i << ")";
    }
}

}  // namespace
