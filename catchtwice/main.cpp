#include <cerrno>
#include <iostream>
#include <system_error>

void handler(int i)
{
    try {
        if (i == 0)
            throw 'x';
        else
            throw i;
    }
    catch (char a) {
        std::cout << "Character " << a << " caught inside handler" << std::endl;
        // Passes on the exception being handled, not a copy of a: it leaves the
        // whole try statement, so the clause below never sees it.
        throw;
    }
    catch (int j) {
        std::cout << "Caught: " << j << std::endl;
    }
}

int main()
{
    std::cout << "Inside main" << std::endl;
    try {
        handler(0);
        // Never reached: the first call ends with the rethrown character.
        handler(1);
    }
    catch (char a) {
        std::cout << "Character " << a << " caught inside main" << std::endl;
    }

    std::cout << "End" << std::endl;

    // Every line was flushed as it was written, so a line that never reached
    // its reader has left std::cout failed by now, and errno tells why.
    if (!std::cout) {
        const int reason = errno;
        std::cerr << "catchtwice: standard output could not be written";
        if (reason != 0)
            std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << std::endl;
        return 1;
    }
    return 0;
}
