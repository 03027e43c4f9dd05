#include <cerrno>
#include <iostream>
#include <system_error>

void handler(int i)
{
    try {
        if (i == 0)
            throw 0;
        else if (i == 1)
            throw 'A';
        else if (i == 2)
            throw i;
        else
            throw 10;
    }
    // A clause is chosen by the exact type thrown: 'A' comes here and is
    // printed as a letter, never converted to the int it could be.
    catch (char var) {
        std::cout << "Caught: " << var << std::endl;
    }
    catch (int var) {
        std::cout << "Caught: " << var << std::endl;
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
        std::cerr << "multicatch: standard output could not be written";
        if (reason != 0)
            std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << std::endl;
        return 1;
    }
    return 0;
}
