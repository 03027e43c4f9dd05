// The test binaries' main: GoogleTest's own, with a terminate handler that
// names the test, the call and the type thrown. An exception that ends the
// program where no test can catch it, as a broken exception list does, then
// fails that test alone, in words.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "function_output.h"

namespace demo_test {
namespace {

std::terminate_handler runtime_handler = nullptr;

// The line goes out through C's stderr, not std::cerr: std::cerr is tied to
// std::cout, which it would flush first, and a test that makes std::cout
// throw would throw again from here, and the runtime would abort in silence.
[[noreturn]] void report_and_exit()
{
    std::string line = "std::terminate was called";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr)
        line += std::string(" in ") + test->test_suite_name() + "." + test->name();
    if (!current_call().empty())
        line += ", while " + current_call() + " ran";
    line += ", with " + current_exception_type() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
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
