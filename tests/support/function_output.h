// What a program's function writes to std::cout when a test calls it, what
// it lets out, and a test's name for an int.
#pragma once

#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace demo_test {

class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// An int as a test's name can hold it: -1 is "minus_1".
inline std::string name_of(int n)
{
    return n < 0 ? "minus_" + std::to_string(-static_cast<long long>(n)) : std::to_string(n);
}

// The call that output_of is making, for a terminate handler to name.
inline std::string& current_call()
{
    static std::string call;
    return call;
}

// The type of the exception being handled, in words, for the types that the
// programs and the tests throw.
inline std::string current_exception_type()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "no exception";
    try {
        std::rethrow_exception(current);
    }
    catch (int) {
        return "an int";
    }
    catch (char) {
        return "a char";
    }
    catch (double) {
        return "a double";
    }
    catch (float) {
        return "a float";
    }
    catch (const char*) {
        return "a const char*";
    }
    catch (const std::exception& e) {
        return std::string("a std::exception: ") + e.what();
    }
    catch (...) {
        return "an exception of a type not named here";
    }
}

// Puts back the handler that std::terminate had before the tests' main.
void restore_runtime_terminate_handler();

// What calling f writes to std::cout. CALL says in words what f does, for the
// failure of an exception that f lets out, or that ends the program.
template <typename F> std::string output_of(const std::string& call, F f)
{
    CoutCapture capture;
    current_call() = call;
    try {
        f();
    }
    catch (...) {
        ADD_FAILURE() << call << " let out " << current_exception_type();
    }
    current_call().clear();
    return capture.text();
}

}  // namespace demo_test
