#include <cerrno>
#include <iostream>
#include <system_error>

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
    // Takes a value of any type, and so cannot name or look at it.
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

    // Every line was flushed as it was written, so a line that never reached
    // its reader has left std::cout failed by now, and errno tells why.
    if (!std::cout) {
        const int reason = errno;
        std::cerr << "anycatch: standard output could not be written";
        if (reason != 0)
            std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << std::endl;
        return 1;
    }
    return 0;
}
