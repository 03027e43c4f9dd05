// Sends what std::cout is given to a string for as long as it lives.
#pragma once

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

// What calling f writes to std::cout; an exception that f lets out fails the
// test.
template <typename F> std::string output_of(F f)
{
    CoutCapture capture;
    EXPECT_NO_THROW(f());
    return capture.text();
}

}  // namespace demo_test
