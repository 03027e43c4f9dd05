// How every test binary runs its tests, records_test too: with a terminate
// handler that names the test, the call and the type thrown. An exception
// that ends the program where no test can catch it, as a broken exception
// list does, then fails that test alone, in words. A test that skips fails
// too, and so does a run whose filter names no test. And a program's file
// that a learner has changed is named first, since the tests of what it
// was then fail.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "function_output.h"
#include "process.h"
#include "run_tests.h"
#include "text.h"

namespace demo_test {
namespace {

std::terminate_handler runtime_handler = nullptr;

// std::cerr is tied to std::cout, which it would flush first: a test that
// makes std::cout throw would throw again from here, and the runtime would
// abort in silence. So it is untied first.
[[noreturn]] void report_and_exit()
{
    std::string line = "std::terminate was called";
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr)
        line += std::string(" in ") + test->test_suite_name() + "." + test->name();
    if (!current_call().empty())
        line += ", while " + current_call() + " ran";
    line += ", with " + current_exception_type() + "\n";
    std::cerr.tie(nullptr);
    std::cerr << line;
    std::_Exit(1);
}

// ctest counts a skipped test as passed, and no test here has a reason to
// skip on the system it is built for: a skip is made a failure, before the
// printer, which hears of a test's end after this listener, reports it.
class SkipFails : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        if (test.result()->Skipped())
            ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                          << " skipped, and ctest would count it as passed: a test that cannot "
                             "run here fails, saying why";
    }
};

// The programs' files that differ from what is committed, as git names
// them, each said in a line with how to take it back: a lesson's change
// tried and left in place fails the tests of that program. Asked only of a
// run that failed, since ctest starts a binary for each test and git would
// run as often. Where git cannot tell (no repository, no git), nothing is
// said.
void say_changes_of_ones_own()
{
    const build_settings::Settings& settings = build_settings::current();
    std::vector<std::string> argv = {"git",  "-C", settings.source_dir, "diff", "--name-only",
                                     "HEAD", "--"};
    std::transform(settings.programs.begin(), settings.programs.end(), std::back_inserter(argv),
                   [](const std::string& program) { return program + "/main.cpp"; });
    runner::Run changed;
    try {
        changed = runner::run_command(argv, "", runner::Streams{}, std::chrono::seconds(20));
    }
    catch (const std::exception&) {
        return;
    }
    if (runner::outcome(changed) != "exit status 0")
        return;
    for (const std::string& file : text::lines_of(changed.out))
        std::cout << file << " has a change of its own: ./run --undo "
                  << file.substr(0, file.find('/'))
                  << " takes it back, and until then the tests of what it was fail\n";
}

}  // namespace

void restore_runtime_terminate_handler()
{
    std::set_terminate(runtime_handler);
}

int run_tests()
{
    runtime_handler = std::set_terminate(report_and_exit);
    testing::UnitTest::GetInstance()->listeners().Append(new SkipFails);
    int status = RUN_ALL_TESTS();
    // ctest runs each test by its name: one that names no test, as when the
    // test is gone since ctest listed the binary's tests, runs nothing, and
    // must not pass for it. A shard may be given none.
    const std::string filter = GTEST_FLAG_GET(filter);
    if (!GTEST_FLAG_GET(list_tests) && filter != "*" &&
        std::getenv("GTEST_TOTAL_SHARDS") == nullptr &&
        testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << "no test here is named " << filter << ", so none ran\n";
        status = 1;
    }
    if (status != 0)
        say_changes_of_ones_own();
    return status;
}

}  // namespace demo_test
