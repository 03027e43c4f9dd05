// What __cplusplus the programs are compiled with, against the language mode
// the build names: LOWEST and HIGHEST bound the values that mode may give.
// 23 must be a draft, between C++20's value and C++23's, since the gates name
// it so: g++ 12 gives 202100L and clang++ 14 202101L.
#include <cstdio>

int main()
{
    std::printf("__cplusplus is %ldL\n", static_cast<long>(__cplusplus));
    if (__cplusplus < LOWEST || __cplusplus > HIGHEST) {
        std::printf("expected %s\n", EXPECTED);
        return 1;
    }
    return 0;
}
