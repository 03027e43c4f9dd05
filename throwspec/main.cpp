#include <cstdio>
#include <exception>
#include <iostream>

// demo may let out an int, a char or a double, and nothing else. Up to C++14
// a dynamic exception specification in the declaration says so, and the
// language enforces it. C++17 removed it, and the compilers that define
// _MSC_VER never enforce it: MSVC by its documentation, clang-cl as clang
// does for its target. There the handlers of a function-try-block keep the
// rule: the three types are rethrown, anything else calls std::terminate.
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

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("throwspec: standard output could not be written");
        return 1;
    }
    return 0;
}
