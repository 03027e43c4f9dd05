#include <climits>

#include <string>

#include <gtest/gtest.h>

#include "function_output.h"

void handler(int i);

namespace {

// Each argument throws a different type, or the same type with another value.
TEST(Handler, TakesEveryTypeWithOneLine)
{
    for (int i : {0, 1, 2, 5, 3, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demo_test::output_of("handler(" + std::to_string(i) + ")", [&] { handler(i); }),
                  "Caught an exception\n");
    }
}

}  // namespace
