#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "function_output.h"
#include "pages.h"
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

// The two numbers that `std::cin >> var1 >> var2` leaves on this input,
// each 0 where no read stores one.
std::pair<int, int> stored(const std::string& input)
{
    int var1 = 0;
    int var2 = 0;
    Extraction cin(input);
    cin.read(var1);
    cin.read(var2);
    return {var1, var2};
}

// trydivide's output cases, tests/cases/trydivide: inputs and the exact
// output each gives, written by hand, edge values among them. They, not the
// program's own steps, are the oracle of the generated inputs' runs.
struct WrittenCase {
    std::string name;
    std::string input;
    std::string output;
};

const std::vector<WrittenCase>& written_cases()
{
    static const std::vector<WrittenCase> cases = [] {
        const std::vector<pages::Record> records =
            pages::case_records(build_settings::current().source_dir + "/tests/cases",
                                "tests/cases", {"trydivide"}, "", "");
        std::vector<WrittenCase> read;
        std::transform(
            records.begin(), records.end(), std::back_inserter(read),
            [](const pages::Record& record) {
                return WrittenCase{record.name, record.input, pages::case_of(record)->out};
            });
        return read;
    }();
    return cases;
}

// An output as its shape and its numbers: each line's last word that is a
// number is taken out into `numbers`, in order, and left as # in `shape`.
struct Reading {
    std::string shape;
    std::vector<long long> numbers;
};

bool is_number(const std::string& word)
{
    const std::size_t digits = !word.empty() && word[0] == '-' ? 1 : 0;
    // Longer than any int, or than the one quotient beyond them: no number.
    return word.size() > digits && word.size() <= 11 &&
           word.find_first_not_of("0123456789", digits) == std::string::npos;
}

Reading reading_of(const std::string& out)
{
    Reading reading;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = std::min(out.find('\n', start), out.size());
        std::string line = out.substr(start, end - start);
        const std::size_t space = line.rfind(' ');
        if (space != std::string::npos && is_number(line.substr(space + 1))) {
            reading.numbers.push_back(std::stoll(line.substr(space + 1)));
            line.replace(space + 1, std::string::npos, "#");
        }
        reading.shape += line + out.substr(end, 1);
        start = end + 1;
    }
    return reading;
}

// The shapes of the written cases' outputs: of those whose second number,
// the divisor, is zero, and of the others; and what is wrong where the cases
// show one path in two shapes, or not at all.
struct Shapes {
    std::string zero_divisor;
    std::string quotient;
    std::string errors;
};

const Shapes& written_shapes()
{
    static const Shapes shapes = [] {
        Shapes found;
        for (const WrittenCase& written : written_cases()) {
            const Reading reading = reading_of(written.output);
            if (reading.numbers.size() < 2) {
                found.errors += written.name + ": shows no divisor\n";
                continue;
            }
            std::string& shape = reading.numbers[1] == 0 ? found.zero_divisor : found.quotient;
            if (shape.empty())
                shape = reading.shape;
            else if (shape != reading.shape)
                found.errors += written.name + ": shaped\n" + reading.shape +
                                "where another case of its path is\n" + shape;
        }
        if (found.zero_divisor.empty())
            found.errors += "no written case divides by zero\n";
        if (found.quotient.empty())
            found.errors += "no written case divides by a number other than zero\n";
        return found;
    }();
    return shapes;
}

// Whether q is a / b truncated toward zero, found by multiplying back:
// a = q * b + r, where r is smaller than b in size, and zero or of a's sign.
bool is_truncated_quotient(long long a, long long b, long long q)
{
    // No quotient of two ints is larger in size; and q * b stays in range.
    if (std::llabs(q) > (1LL << 31))
        return false;
    const long long r = a - q * b;
    return std::llabs(r) < std::llabs(b) && (r == 0 || (r < 0) == (a < 0));
}

// What is wrong with an output of trydivide's for the numbers it stored: it
// is shaped as the written cases of its path are, a zero divisor's or
// another's, echoes the numbers, and shows their quotient truncated toward
// zero.
std::string output_errors(const std::string& out, int dividend, int divisor)
{
    const Shapes& shapes = written_shapes();
    const Reading reading = reading_of(out);
    const bool zero = divisor == 0;
    if (reading.shape != (zero ? shapes.zero_divisor : shapes.quotient) ||
        reading.numbers.size() != (zero ? 2U : 3U))
        return std::string("not shaped as the written cases of ") +
               (zero ? "a zero divisor" : "a quotient") + " are:\n" + reading.shape;
    if (reading.numbers[0] != dividend || reading.numbers[1] != divisor)
        return "echoes " + std::to_string(reading.numbers[0]) + " and " +
               std::to_string(reading.numbers[1]) + ", where the input stores " +
               std::to_string(dividend) + " and " + std::to_string(divisor);
    if (!zero && !is_truncated_quotient(dividend, divisor, reading.numbers[2]))
        return std::to_string(reading.numbers[2]) + " is not " + std::to_string(dividend) + " / " +
               std::to_string(divisor) + " truncated toward zero";
    return "";
}

// The written cases show both paths, a shape each, and agree with the model
// of extraction and with division by multiplying back: a case written wrong,
// or a model that reads otherwise than they show, fails here.
TEST(TrydivideWrittenCases, AgreeWithTheModelAndTheDivision)
{
    ASSERT_EQ(written_shapes().errors, "");
    for (const WrittenCase& written : written_cases()) {
        SCOPED_TRACE(written.name);
        const auto [dividend, divisor] = stored(written.input);
        EXPECT_EQ(output_errors(written.output, dividend, divisor), "");
    }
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
        const auto [dividend, divisor] = stored(input);
        ASSERT_EQ(output_errors(out, dividend, divisor), "") << "got:\n" << out;
        zero_paths += divisor == 0 ? 1 : 0;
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
        const auto [dividend, divisor] = stored(input);
        ASSERT_EQ(output_errors(run.out, dividend, divisor), "") << "got:\n" << run.out;
    }
}

}  // namespace
