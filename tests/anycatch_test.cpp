#include <climits>

#include <gtest/gtest.h>

#include "capture.h"

void handler(int i);

namespace {

// Each argument throws a different type, or the same type with another value.
TEST(Handler, TakesEveryTypeWithOneLine)
{
    for (int i : {0, 1, 2, 5, 3, -1, INT_MIN, INT_MAX}) {
        demo_test::CoutCapture capture;
        EXPECT_NO_THROW(handler(i)) << i;
        EXPECT_EQ(capture.text(), "Caught an exception\n") << i;
    }
}

}  // namespace
