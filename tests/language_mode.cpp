// What __cplusplus a program is compiled with, against the language mode the
// build names: LOWEST and HIGHEST bound the values that mode may give, as
// cmake/language-mode.cmake's table has them. And the mode is the
// standard's, without GNU extensions: g++ and clang++ define __STRICT_ANSI__
// for -std=c++NN, not for -std=gnu++NN.
#include <cstdio>

int main()
{
    int status = 0;
    std::printf("__cplusplus is %ldL\n", static_cast<long>(__cplusplus));
    if (__cplusplus < LOWEST || __cplusplus > HIGHEST) {
        std::printf("expected %s\n", EXPECTED);
        status = 1;
    }
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__STRICT_ANSI__)
    std::printf("GNU extensions are on: the mode is gnu++, not c++\n");
    status = 1;
#endif
    return status;
}
