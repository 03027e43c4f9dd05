#include <cerrno>
#include <exception>
#include <iostream>
#include <system_error>

// demo may let out an int, a char or a double, and nothing else. Up to C++14
// the declaration can say so and the language enforces it, except with
// Microsoft's compilers (MSVC and clang-cl, which both define _MSC_VER): they
// accept the list and ignore it. Everywhere else, C++17 on included, the
// handlers after the body enforce the same rule: the three types pass on,
// anything else ends the program as a broken list would.
#if __cplusplus < 201703L && !defined(_MSC_VER)
#define LIST_IN_DECLARATION
#endif

#ifdef LIST_IN_DECLARATION
void demo(int i) throw(int, char, double)
#else
void demo(int i)
try
#endif
{
    try {
        if (i == 0)
            throw i;
        else if (i == 1)
            throw 'x';
        else if (i == 2)
            throw 10.234;
    }
    catch (char a) {
        std::cout << "Caught: " << a << std::endl;
    }
    catch (int a) {
        std::cout << "Caught: " << a << std::endl;
    }
    catch (double a) {
        std::cout << "Caught: " << a << std::endl;
    }
}
#ifndef LIST_IN_DECLARATION
catch (int)
{
    throw;
}
catch (char)
{
    throw;
}
catch (double)
{
    throw;
}
catch (...)
{
    std::terminate();
}
#endif

int main()
{
    demo(0);
    demo(1);
    demo(2);

    // Every line was flushed as it was written, so a line that never reached
    // its reader has left std::cout failed by now, and errno tells why.
    if (!std::cout) {
        const int reason = errno;
        std::cerr << "throwspec: standard output could not be written";
        if (reason != 0)
            std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << std::endl;
        return 1;
    }
    return 0;
}
