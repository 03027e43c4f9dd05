// The test binaries' main: GoogleTest's own, run as run_tests.h says.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "run_tests.h"

int main(int argc, char** argv)
{
    build_settings::take_option(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return demo_test::run_tests();
}
