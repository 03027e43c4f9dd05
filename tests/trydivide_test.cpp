#include <climits>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "process.h"

namespace {

using namespace std::chrono_literals;
using demo_test::Child;
using demo_test::outcome;

const std::string_view prompt = "Enter two numbers:";

// As a terminal user types: the prompt shows while the program waits, and
// the first number with its line end brings no echo yet, since both numbers
// are read before either is written.
TEST(TrydivideAtATerminal, ShowsThePromptThenEchoesOnlyAfterBothNumbers)
{
    Child child("trydivide");

    // The prompt comes, however slow the machine. Then ask for one byte more
    // than there should be: each wait runs its full time, and anything
    // written too early shows up.
    EXPECT_EQ(child.read_output(prompt.size(), 20s), prompt);
    EXPECT_EQ(child.read_output(prompt.size() + 1, 1s), prompt);
    child.write_input("12\n");
    EXPECT_EQ(child.read_output(prompt.size() + 1, 1s), prompt);

    child.write_input("4\n");
    const auto run = child.finish(20s);
    EXPECT_EQ(run.out, std::string(prompt) + "Value of var1 is: 12\n"
                                             "Value of var2 is: 4\n"
                                             "After division, the resultant value is: 3\n"
                                             "End of program\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(outcome(run), "exit 0");
}

// Picks one element of a fixed array.
template <typename T, std::size_t N> const T& one_of(const T (&items)[N], std::mt19937& random)
{
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Inputs made of the pieces that trip formatted extraction.
std::string generated_input(std::mt19937& random)
{
    static const std::string pieces[] = {"0",
                                         "-0",
                                         "+0",
                                         "1",
                                         "-1",
                                         "2147483647",
                                         "-2147483648",
                                         "2147483648",
                                         "-2147483649",
                                         "99999999999999999999",
                                         "-99999999999999999999",
                                         "+",
                                         "-",
                                         "--5",
                                         "+-5",
                                         "0x10",
                                         "1e5",
                                         "3.5",
                                         ",",
                                         "abc",
                                         "\xff"};
    static const char white[] = {' ', '\t', '\n', '\r', '\v', '\f'};
    std::string input;
    const int parts = std::uniform_int_distribution<int>(0, 5)(random);
    for (int part = 0; part < parts; ++part) {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
        case 1:
        case 2:
            input += std::to_string(static_cast<std::int32_t>(random()));
            break;
        case 3:
            input += std::to_string(std::uniform_int_distribution<int>(-20, 20)(random));
            break;
        case 4:
        case 5:
            input += one_of(pieces, random);
            break;
        case 6:
            input += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            break;
        default:
            break;
        }
        const int spaces = std::uniform_int_distribution<int>(0, 3)(random);
        for (int s = 0; s < spaces; ++s)
            input += one_of(white, random);
    }
    return input;
}

TEST(TrydivideGenerated, EveryRunAgreesWithItself)
{
    const std::regex shape(std::string(prompt) +
                           "Value of var1 is: (-?[0-9]+)\n"
                           "Value of var2 is: (-?[0-9]+)\n"
                           "(Attempted to divide by zero\nException caught\n|"
                           "After division, the resultant value is: (-?[0-9]+)\n)"
                           "End of program\n");
    // A fixed seed, so that a failure comes back on every run.
    std::mt19937 random(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    int zero_paths = 0;
    const int runs = 3000;
    for (int n = 0; n < runs; ++n) {
        const std::string input = generated_input(random);
        SCOPED_TRACE("input: \"" + input + "\"");
        const auto run = demo_test::run_program("trydivide", input);
        ASSERT_EQ(outcome(run), "exit 0");
        ASSERT_EQ(run.err, "");
        std::smatch lines;
        ASSERT_TRUE(std::regex_match(run.out, lines, shape)) << run.out;

        const long long var1 = std::stoll(lines[1]);
        const long long var2 = std::stoll(lines[2]);
        ASSERT_GE(var1, INT_MIN);
        ASSERT_LE(var1, INT_MAX);
        ASSERT_GE(var2, INT_MIN);
        ASSERT_LE(var2, INT_MAX);
        if (var2 == 0) {
            ASSERT_FALSE(lines[4].matched) << run.out;
            ++zero_paths;
        }
        else {
            ASSERT_TRUE(lines[4].matched) << run.out;
            ASSERT_EQ(std::stoll(lines[4]), var1 / var2);
        }
    }
    // Both paths must have been taken often, or the inputs prove little.
    EXPECT_GT(zero_paths, runs / 10);
    EXPECT_LT(zero_paths, runs * 9 / 10);
}

}  // namespace
