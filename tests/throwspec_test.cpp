// Built in C++14 whatever the mode of demo, for std::set_unexpected. Which form
// of the exception list demo was built with is given by THROW_LIST_FORM:
// "declaration" for the list in demo's declaration, "handlers" for the
// handlers after its body.
#include <csignal>
#include <cstring>
#include <ios>
#include <string>

#include <gtest/gtest.h>

#include "function_output.h"
#include "throwing_cout.h"

void demo(int i);

namespace {

using demo_test::CoutThrowing;

struct Call {
    int i;
    std::string output;
};

class Demo : public testing::TestWithParam<Call> {};

TEST_P(Demo, CatchesWhatItThrowsAndReturns)
{
    const Call& call = GetParam();
    EXPECT_EQ(demo_test::output_of("demo(" + std::to_string(call.i) + ")", [&] { demo(call.i); }),
              call.output);
}

INSTANTIATE_TEST_SUITE_P(EachPath, Demo,
                         testing::Values(Call{0, "Caught: 0\n"}, Call{1, "Caught: x\n"},
                                         Call{2, "Caught: 10.234\n"}, Call{3, ""}, Call{-1, ""}),
                         [](const testing::TestParamInfo<Call>& info) {
                             return "argument_" + demo_test::name_of(info.param.i);
                         });

template <typename T> void expect_passes(T value)
{
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE("demo(" + std::to_string(i) + ")");
        try {
            CoutThrowing<T> throwing(value);
            demo(i);
            ADD_FAILURE() << "nothing left demo";
        }
        catch (T& a) {
            EXPECT_EQ(a, value);
            EXPECT_EQ(&a, demo_test::last_thrown()) << "a copy left demo, not the exception thrown";
        }
        catch (...) {
            ADD_FAILURE() << "something of another type left demo";
        }
    }
}

// The three listed types leave demo unhindered, each caught as itself: the
// very exception object thrown inside it.
TEST(DemoListedTypes, PassOutUnchanged)
{
    expect_passes(7);
    expect_passes('q');
    expect_passes(2.5);
}

// A type outside the list leaving demo.
struct ForeignValue {
    const char* what;
    void (*leave_demo)(int i);
};

// If nothing stopped the value at demo's boundary, it would reach the test
// framework and the child would exit with another status. The handlers set
// show the road: only a list in the declaration calls std::unexpected, whose
// default calls std::terminate, as the handlers form does itself.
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
    const struct {
        const char* handlers;
        bool unexpected_handler;
        int status;
    } roads[] = {
        {"both handlers", true,
         declared ? demo_test::unexpected_status : demo_test::terminate_status},
        {"a terminate handler alone", false, demo_test::terminate_status},
    };
    for (const auto& road : roads) {
        for (const auto& foreign : foreign_values) {
            for (int i : {0, 1, 2}) {
                SCOPED_TRACE(std::string(foreign.what) + " from demo(" + std::to_string(i) +
                             "), with " + road.handlers);
                EXPECT_EXIT(
                    {
                        if (road.unexpected_handler)
                            demo_test::set_unexpected_handler();
                        demo_test::set_terminate_handler();
                        foreign.leave_demo(i);
                    },
                    testing::ExitedWithCode(road.status), "")
                    << (road.status == demo_test::unexpected_status
                            ? "expected the unexpected handler to end it"
                            : "expected std::terminate to end it");
            }
        }
    }
    // With the runtime's own handlers, std::terminate aborts: on Windows,
    // abort ends the program with status 3.
#ifdef _WIN32
    const auto aborted = testing::ExitedWithCode(3);
#else
    const auto aborted = testing::KilledBySignal(SIGABRT);
#endif
    EXPECT_EXIT(
        {
            demo_test::restore_runtime_terminate_handler();
            foreign_values[0].leave_demo(2);
        },
        aborted, "");
}

}  // namespace
