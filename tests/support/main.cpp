// The test binaries' main: GoogleTest's own, with a terminate handler that
// names the test, the call and the type thrown. An exception that ends the
// program where no test can catch it, as a broken exception list does, then
// fails that test alone, in words.
#include <cstdlib>
#include <exception>
#include <iostream>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "function_output.h"

namespace demo_test {
namespace {

std::terminate_handler runtime_handler = nullptr;

[[noreturn]] void report_and_exit()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::cerr << "std::terminate was called";
    if (test != nullptr)
        std::cerr << " in " << test->test_suite_name() << "." << test->name();
    if (!current_call().empty())
        std::cerr << ", while " << current_call() << " ran";
    std::cerr << ", with " << current_exception_type() << std::endl;
    std::_Exit(1);
}

}  // namespace

void restore_runtime_terminate_handler()
{
    std::set_terminate(runtime_handler);
}

}  // namespace demo_test

int main(int argc, char** argv)
{
    build_settings::take_option(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    demo_test::runtime_handler = std::set_terminate(demo_test::report_and_exit);
    return RUN_ALL_TESTS();
}
