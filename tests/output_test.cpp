// Every case under cases/<program>/ is a name and a few files: NAME.stdout holds
// the exact bytes the program must write; NAME.stdin what it reads (none when
// absent), NAME.stderr what it writes to standard error (nothing when absent),
// NAME.status its exit status (0 when absent).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using demo_test::outcome;
using demo_test::run_program;

struct Case {
    std::string program;
    fs::path base;  // the case's files without their ending
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.base.string();
}

// The fallback is for a file that cannot be opened; an empty file gives an empty string instead.
std::string read_or(const fs::path& file, const std::string& fallback)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fallback;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Case> all_cases()
{
    std::vector<Case> cases;
    for (const auto& program : demo_test::program_names()) {
        const fs::path dir = fs::path(CASES_DIR) / program;
        // directory_iterator would throw on a folder that is not there, and this runs while tests
        // are still being registered.
        if (!fs::is_directory(dir))
            continue;
        // Only a .stdout file makes a case; a .stdin alone is passed over. stem drops just the
        // last ending: a.b.stdout gives a.b.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".stdout")
                cases.push_back({program, entry.path().parent_path() / entry.path().stem()});
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same on each run.
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.base < b.base; });
    return cases;
}

class Output : public testing::TestWithParam<Case> {};

TEST_P(Output, IsExactlyTheExpectedBytes)
{
    const Case& c = GetParam();
    const fs::path base = c.base;
    // The ending is appended, not swapped in with replace_extension, which would turn a.b into
    // a.stdin.
    auto with = [&](const char* ending) { return fs::path(base.string() + ending); };
    const std::string expected_status = read_or(with(".status"), "0\n");

    const auto run = run_program(c.program, read_or(with(".stdin"), ""));

    // With "(missing)", an unreadable .stdout does not pass for a program that writes nothing.
    EXPECT_EQ(run.out, demo_test::as_written(read_or(with(".stdout"), "(missing)")));
    EXPECT_EQ(run.err, demo_test::as_written(read_or(with(".stderr"), "")));
    EXPECT_EQ(outcome(run) + "\n", "exit " + expected_status);
}

// all_cases skips a program without cases silently; this test makes that a failure.
TEST(OutputCases, EveryProgramHasSome)
{
    const auto cases = all_cases();
    for (const auto& program : demo_test::program_names())
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                                [&](const Case& c) { return c.program == program; }))
            << program << " has no output case";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Output, testing::ValuesIn(all_cases()), [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.program + "_" + info.param.base.filename().string();
        // Names that differ only in punctuation, such as a-b and a_b, become the same here, and
        // GoogleTest refuses duplicates.
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

}  // namespace
