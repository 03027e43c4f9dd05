// A program that decides on a value it never gave: valgrind's memcheck, as
// the memcheck gate runs it, must fail it, as it fails the program that
// leaks. The read is the point.
#include <cstdio>

int main()
{
    int* value = new int;              // NOLINT: left without a value, on purpose
    const bool odd = *value % 2 != 0;  // NOLINT: the read memcheck must report
    delete value;
    std::printf("%s\n", odd ? "odd" : "even");
    return 0;
}
