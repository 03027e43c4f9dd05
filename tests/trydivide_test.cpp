#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "function_output.h"
#include "process.h"

int trydivide_main();

namespace {

using namespace std::chrono_literals;
using runner::Child;
using runner::outcome;

const std::string_view prompt = "Enter two numbers:";

// As a terminal user types: the prompt shows on the terminal while the program
// waits, and the first number with its line end brings no echo yet, since both
// numbers are read before either is written. The terminal ends each line with
// a carriage return too. Each wait asks for one byte more than there should
// be, so it runs its full time and anything written too early shows up; the
// two waits are two tests, which run side by side.
std::string answer()
{
    return std::string(prompt) + "Value of var1 is: 12\r\n"
                                 "Value of var2 is: 4\r\n"
                                 "After division, the resultant value is: 3\r\n"
                                 "End of program\r\n";
}

// The prompt comes, however slow the machine.
void expect_prompt(Child& child)
{
    EXPECT_EQ(child.read_output(prompt.size(), 20s), prompt);
}

// The whole answer comes while the input is still open: a program that read
// on past the two numbers would wait here for more.
void expect_answer(Child& child)
{
    EXPECT_EQ(child.read_output(answer().size(), 20s), answer());
    const auto run = child.finish(20s);
    EXPECT_EQ(run.out, answer());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(outcome(run), "exit status 0");
}

TEST(TrydivideAtATerminal, ShowsThePromptAndWaitsForTheNumbers)
{
    Child child("trydivide", runner::Streams{runner::Output::terminal});
    expect_prompt(child);
    EXPECT_EQ(child.read_output(prompt.size() + 1, 1s), prompt);
    child.write_input("12\n4\n");
    expect_answer(child);
}

TEST(TrydivideAtATerminal, EchoesNothingAfterTheFirstNumberAlone)
{
    Child child("trydivide", runner::Streams{runner::Output::terminal});
    expect_prompt(child);
    child.write_input("12\n");
    EXPECT_EQ(child.read_output(prompt.size() + 1, 1s), prompt);
    child.write_input("4\n");
    expect_answer(child);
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

// What `std::cin >> var1 >> var2` stores since C++11, in the classic locale,
// read from the input as the standard's rules say, not as a library does.
class Extraction {
public:
    explicit Extraction(const std::string& text) : text_(text) {}

    // White space is skipped; an optional sign and decimal digits are the
    // number. No digits: 0 is stored and the stream fails. Beyond int's range:
    // the nearest limit, and the stream fails. The end of input first, or any
    // read after a failure: nothing is stored.
    void read(int& n)
    {
        if (failed_)
            return;
        while (pos_ < text_.size() && std::strchr(" \t\n\v\f\r", text_[pos_]) != nullptr &&
               text_[pos_] != '\0')
            ++pos_;
        if (pos_ == text_.size()) {
            failed_ = true;
            return;
        }
        const bool negative = text_[pos_] == '-';
        if (text_[pos_] == '-' || text_[pos_] == '+')
            ++pos_;
        long long value = 0;
        bool digits = false;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            digits = true;
            // Past 2^32 the value only needs to be known as out of range.
            if (value <= (1LL << 32))
                value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (negative)
            value = -value;
        if (!digits)
            n = 0;
        else if (value > INT_MAX)
            n = INT_MAX;
        else if (value < INT_MIN)
            n = INT_MIN;
        else
            n = static_cast<int>(value);
        failed_ = !digits || value != n;
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// The whole output of a run on this input, by the program's own steps.
std::string expected_run(const std::string& input)
{
    int var1 = 0;
    int var2 = 0;
    Extraction cin(input);
    cin.read(var1);
    cin.read(var2);
    std::string out = std::string(prompt) + "Value of var1 is: " + std::to_string(var1) +
                      "\nValue of var2 is: " + std::to_string(var2) + "\n";
    if (var2 == 0)
        out += "Attempted to divide by zero\nException caught\n";
    else
        out += "After division, the resultant value is: " +
               std::to_string(static_cast<long long>(var1) / var2) + "\n";
    return out + "End of program\n";
}

// What trydivide's main writes when std::cin holds the input, and what it
// returns: the same extraction as in its own process, without a process.
std::string output_of_main(const std::string& input, int& status)
{
    std::istringstream in(input);
    std::streambuf* const old = std::cin.rdbuf(in.rdbuf());
    std::cin.clear();
    demo_test::CoutCapture capture;
    status = trydivide_main();
    std::cin.rdbuf(old);
    std::cin.clear();
    return capture.text();
}

TEST(TrydivideGenerated, StoresWhatTheStandardSays)
{
    // A fixed seed, so that a failure comes back on every run.
    std::mt19937 random(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    int zero_paths = 0;
    const int runs = 3000;
    for (int n = 0; n < runs; ++n) {
        const std::string input = generated_input(random);
        SCOPED_TRACE("input: \"" + input + "\"");
        int status = -1;
        const std::string out = output_of_main(input, status);
        ASSERT_EQ(status, 0);
        const std::string expected = expected_run(input);
        ASSERT_EQ(out, expected) << "expected (by the model) and got (from trydivide) differ";
        if (expected.find("Exception caught") != std::string::npos)
            ++zero_paths;
    }
    // Both paths must have been taken often, or the inputs prove little.
    EXPECT_GT(zero_paths, runs / 10);
    EXPECT_LT(zero_paths, runs * 9 / 10);
}

// The generated inputs prove the extraction that trydivide's own process
// makes too: a few of them, run as the program itself.
TEST(TrydivideGenerated, StoresTheSameInItsOwnProcess)
{
    std::mt19937 random(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int n = 0; n < 30; ++n) {
        const std::string input = generated_input(random);
        SCOPED_TRACE("input: \"" + input + "\"");
        const auto run = runner::run_program("trydivide", input);
        ASSERT_EQ(outcome(run), "exit status 0");
        ASSERT_EQ(run.err, "");
        ASSERT_EQ(run.out, expected_run(input));
    }
}

}  // namespace
