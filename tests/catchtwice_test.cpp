#include <climits>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "function_output.h"

void handler(int i);
int catchtwice_main();

namespace {

TEST(Handler, CatchesAnIntegerItselfAndReturns)
{
    for (int i : {1, 5, -1, INT_MAX}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(demo_test::output_of("handler(" + std::to_string(i) + ")", [&] { handler(i); }),
                  "Caught: " + std::to_string(i) + "\n");
    }
}

TEST(Handler, ReportsTheCharacterAndLetsItOut)
{
    demo_test::CoutCapture capture;
    try {
        handler(0);
        ADD_FAILURE() << "nothing left handler";
    }
    catch (char a) {
        EXPECT_EQ(a, 'x');
    }
    catch (...) {
        ADD_FAILURE() << "something other than a char left handler";
    }
    EXPECT_EQ(capture.text(), "Character x caught inside handler\n");
}

// Keeps, for each line flushed to it, the exception being handled while the
// line was written.
class HandledWhileWriting : public std::stringbuf {
public:
    const std::vector<std::exception_ptr>& handled() const { return handled_; }

protected:
    int sync() override
    {
        handled_.push_back(std::current_exception());
        return 0;
    }

private:
    std::vector<std::exception_ptr> handled_;
};

// The bare throw; passes on the very exception handler caught: a throw of a
// copy, or of another char, would make main handle a new exception object.
TEST(Main, HandlesTheVeryExceptionThatHandlerRethrows)
{
    HandledWhileWriting lines;
    std::streambuf* const old = std::cout.rdbuf(&lines);
    const int status = catchtwice_main();
    std::cout.rdbuf(old);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines.str(), "Inside main\n"
                           "Character x caught inside handler\n"
                           "Character x caught inside main\n"
                           "End\n");
    ASSERT_EQ(lines.handled().size(), 4U);
    EXPECT_EQ(lines.handled()[0], nullptr);
    EXPECT_NE(lines.handled()[1], nullptr);
    EXPECT_TRUE(lines.handled()[2] == lines.handled()[1])
        << "main handles another exception object than the one handler caught";
    EXPECT_EQ(lines.handled()[3], nullptr);
}

}  // namespace
