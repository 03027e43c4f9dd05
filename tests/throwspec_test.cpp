// Built in C++14 whatever the mode of demo, for std::set_unexpected. Which form
// of the exception list demo was built with is given by THROW_LIST_FORM:
// "declaration" for the list in demo's declaration, "handlers" for the
// handlers after its body.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <ios>
#include <iostream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"

void demo(int i);

namespace {

struct Call {
    int i;
    std::string output;
};

class Demo : public testing::TestWithParam<Call> {};

TEST_P(Demo, CatchesWhatItThrowsAndReturns)
{
    const Call& call = GetParam();
    EXPECT_EQ(demo_test::output_of([&] { demo(call.i); }), call.output);
}

INSTANTIATE_TEST_SUITE_P(EachPath, Demo,
                         testing::Values(Call{0, "Caught: 0\n"}, Call{1, "Caught: x\n"},
                                         Call{2, "Caught: 10.234\n"}, Call{3, ""}, Call{-1, ""}),
                         [](const testing::TestParamInfo<Call>& info) {
                             return "argument_" + demo_test::name_of(info.param.i);
                         });

// Every write to it throws a copy of value. With badbit exceptions on, a
// stream passes that very exception on to its caller, so a clause of demo
// that writes to std::cout throws value out of demo.
template <typename T> class ThrowingBuffer : public std::streambuf {
public:
    explicit ThrowingBuffer(T value) : value_(value) {}

protected:
    int_type overflow(int_type) override { throw value_; }

private:
    T value_;
};

// Sends std::cout to a throwing buffer for as long as it lives.
template <typename T> class CoutThrowing {
public:
    explicit CoutThrowing(T value) : buffer_(value), old_(std::cout.rdbuf(&buffer_))
    {
        std::cout.exceptions(std::ios_base::badbit);
    }
    ~CoutThrowing()
    {
        std::cout.exceptions(std::ios_base::goodbit);
        std::cout.rdbuf(old_);
        std::cout.clear();
    }
    CoutThrowing(const CoutThrowing&) = delete;
    CoutThrowing& operator=(const CoutThrowing&) = delete;

private:
    ThrowingBuffer<T> buffer_;
    std::streambuf* old_;
};

template <typename T> void expect_passes(T value)
{
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE("demo(" + std::to_string(i) + ")");
        try {
            CoutThrowing<T> throwing(value);
            demo(i);
            ADD_FAILURE() << "nothing left demo";
        }
        catch (T a) {
            EXPECT_EQ(a, value);
        }
        catch (...) {
            ADD_FAILURE() << "something of another type left demo";
        }
    }
}

// The three listed types leave demo unhindered, each caught as itself.
TEST(DemoListedTypes, PassOutUnchanged)
{
    expect_passes(7);
    expect_passes('q');
    expect_passes(2.5);
}

// Ends the process in a way of its own, so that a test sees the runtime call
// it. Only a list in the declaration makes the runtime call it: the handlers
// form calls std::terminate, which aborts.
const int unexpected_status = 86;

[[noreturn]] void exit_as_unexpected()
{
    std::_Exit(unexpected_status);
}

void set_unexpected_handler()
{
    // Deprecated since C++11 and removed in C++17, as the lists themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::set_unexpected(exit_as_unexpected);
#pragma GCC diagnostic pop
}

// A type outside the list leaving demo.
struct ForeignValue {
    const char* what;
    void (*leave_demo)(int i);
};

// If nothing stopped the value at demo's boundary, it would reach the test
// framework and the child would exit with another status.
TEST(DemoDeathTest, AnotherTypeLeavingEndsTheProgram)
{
    const bool declared = std::strcmp(THROW_LIST_FORM, "declaration") == 0;
    ASSERT_TRUE(declared || std::strcmp(THROW_LIST_FORM, "handlers") == 0) << THROW_LIST_FORM;
    // A float, which must not pass as the double it converts to, and what a
    // failing stream really throws.
    const ForeignValue foreign_values[] = {
        {"float",
         [](int i) {
             CoutThrowing<float> throwing(1.5F);
             demo(i);
         }},
        {"std::ios_base::failure",
         [](int i) {
             CoutThrowing<std::ios_base::failure> throwing(std::ios_base::failure("write failed"));
             demo(i);
         }},
    };
    const std::function<bool(int)> ended =
        declared ? std::function<bool(int)>(testing::ExitedWithCode(unexpected_status))
                 : testing::KilledBySignal(SIGABRT);
    for (const auto& foreign : foreign_values) {
        for (int i : {0, 1, 2}) {
            SCOPED_TRACE(std::string(foreign.what) + " from demo(" + std::to_string(i) + ")");
            EXPECT_EXIT(
                {
                    set_unexpected_handler();
                    foreign.leave_demo(i);
                },
                ended, "")
                << (declared ? "expected the unexpected handler to end it"
                             : "expected std::terminate to end it, without the unexpected handler");
        }
    }
}

}  // namespace
