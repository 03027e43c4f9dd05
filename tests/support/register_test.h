// A test registered at run time, for tests made from data: one for each case
// of a program, named as the suite names its tests, program first. Where
// the registration itself fails, as when the cases cannot be read, the test
// binary ends at once: its tests are not listed, which fails the run, rather
// than left out.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace demo_test {

class FunctionTest : public testing::Test {
public:
    explicit FunctionTest(std::function<void()> body) : body_(std::move(body)) {}
    void TestBody() override { body_(); }

private:
    std::function<void()> body_;
};

inline void register_test(const std::string& suite, const std::string& name,
                          const std::function<void()>& body)
{
    testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [body]() -> testing::Test* { return new FunctionTest(body); });
}

}  // namespace demo_test
