// A test file whose test skips: ctest would count it as passed.
#include <gtest/gtest.h>

TEST(Division, IsNotRunHere)
{
    GTEST_SKIP() << "not here";
}
