#include <climits>
#include <exception>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "function_output.h"

void handler(int i);

namespace {

// The exception being handled, its type and value in words. Each type has its
// own clause, float apart from double, so that a value thrown as another type
// shows as that type.
std::string exception_in_words()
{
    try {
        throw;
    }
    catch (const char* text) {
        return std::string("a const char* \"") + text + "\"";
    }
    catch (char c) {
        return std::string("a char '") + c + "'";
    }
    catch (double d) {
        std::ostringstream text;
        text << "a double " << d;
        return text.str();
    }
    catch (int n) {
        return "an int " + std::to_string(n);
    }
    catch (...) {
        return demo_test::current_exception_type();
    }
}

// A buffer that takes every character one at a time, and notes the exception
// being handled when the first comes: the catch-all handler of the function
// handler gives the exception no name, but it is being handled while the
// handler writes its line.
class HandledWhileWriting : public std::streambuf {
public:
    const std::string& exception() const { return exception_; }
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (text_.empty())
            exception_ = std::current_exception() ? exception_in_words() : "no exception";
        text_ += traits_type::to_char_type(c);
        return c;
    }

private:
    std::string exception_;
    std::string text_;
};

struct Thrown {
    int argument;
    const char* exception;
};

// Each argument throws the type the listing's comment names, with its value.
TEST(Handler, CatchesEachTypeThrownAndWritesOneLine)
{
    const Thrown cases[] = {
        {0, "a const char* \"Value is zero\""},
        {1, "a char 'A'"},
        {2, "a double 1.23"},
        {5, "an int 5"},
        {3, "an int 3"},
        {-1, "an int -1"},
        {INT_MIN, "an int -2147483648"},
        {INT_MAX, "an int 2147483647"},
    };
    for (const auto& thrown : cases) {
        SCOPED_TRACE("handler(" + std::to_string(thrown.argument) + ")");
        HandledWhileWriting buffer;
        demo_test::output_of("handler(" + std::to_string(thrown.argument) + ")", [&] {
            std::streambuf* const captured = std::cout.rdbuf(&buffer);
            handler(thrown.argument);
            std::cout.rdbuf(captured);
        });
        EXPECT_EQ(buffer.text(), "Caught an exception\n");
        EXPECT_EQ(buffer.exception(), thrown.exception);
    }
}

}  // namespace
