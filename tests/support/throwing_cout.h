// Makes a clause of demo throw a value of the test's choosing out of demo,
// and tells whether the runtime took it for a broken exception list. Needs
// C++14 at most, for std::set_unexpected.
#pragma once

#include <cstdlib>
#include <exception>
#include <ios>
#include <iostream>
#include <streambuf>

namespace demo_test {

// Where the exception object that a ThrowingBuffer threw last lives, for a
// test to see that what reaches it is that very object, not a copy.
inline const void*& last_thrown()
{
    static const void* where = nullptr;
    return where;
}

// Every write to it throws a copy of value. With badbit exceptions on, a
// stream passes that very exception on to its caller, so a clause of demo
// that writes to std::cout throws value out of demo.
template <typename T> class ThrowingBuffer : public std::streambuf {
public:
    explicit ThrowingBuffer(T value) : value_(value) {}

protected:
    int_type overflow(int_type) override
    {
        try {
            throw value_;
        }
        catch (T& thrown) {
            last_thrown() = &thrown;
            throw;
        }
    }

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

// The statuses with which the handlers that set_unexpected_handler and
// set_terminate_handler install end the process. Only a list in a declaration
// makes the runtime call std::unexpected; by default that calls
// std::terminate, which the handlers form calls itself.
const int unexpected_status = 86;
const int terminate_status = 87;

[[noreturn]] inline void exit_as_unexpected()
{
    std::_Exit(unexpected_status);
}

[[noreturn]] inline void exit_as_terminate()
{
    std::_Exit(terminate_status);
}

inline void set_unexpected_handler()
{
    // Deprecated since C++11 and removed in C++17, as the lists themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::set_unexpected(exit_as_unexpected);
#pragma GCC diagnostic pop
}

inline void set_terminate_handler()
{
    std::set_terminate(exit_as_terminate);
}

}  // namespace demo_test
