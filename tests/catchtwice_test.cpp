#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"

void handler(int i);

namespace {

TEST(Handler, CatchesAnIntegerItselfAndReturns)
{
    for (int i : {1, 5, -1, INT_MAX}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demo_test::output_of([&] { handler(i); }), "Caught: " + std::to_string(i) + "\n");
    }
}

TEST(Handler, ReportsTheCharacterAndLetsItOut)
{
    demo_test::CoutCapture capture;
    try {
        handler(0);
        ADD_FAILURE() << "nothing left handler";
    }
    catch (char a) {
        EXPECT_EQ(a, 'x');
    }
    catch (...) {
        ADD_FAILURE() << "something other than a char left handler";
    }
    EXPECT_EQ(capture.text(), "Character x caught inside handler\n");
}

}  // namespace
