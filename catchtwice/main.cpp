#include <cstdio>
#include <iostream>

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
        // Rethrows the exception being handled, the very object, not a copy of
        // a. It leaves the whole try-block, so the handler below never sees it.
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

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("catchtwice: standard output could not be written");
        return 1;
    }
    return 0;
}
