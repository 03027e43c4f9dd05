#include <cstdio>
#include <iostream>

void handler(int i)
{
    try {
        if (i == 0)
            throw "Value is zero";
        else if (i == 1)
            throw 'A';
        else if (i == 2)
            throw 1.23;
        else
            throw i;
    }
    // A catch-all handler takes an exception of any type, here a const char*,
    // a char, a double and an int, but gives it no name to read it by.
    catch (...) {
        std::cout << "Caught an exception" << std::endl;
    }
}

int main()
{
    std::cout << "Multiple catch statements" << std::endl;
    handler(1);
    handler(0);
    handler(2);
    handler(5);

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("anycatch: standard output could not be written");
        return 1;
    }
    return 0;
}
