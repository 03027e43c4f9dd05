#include <cstdio>
#include <iostream>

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
    // The handlers are tried in order, and the first whose type matches the
    // exception takes it. A char matches no int handler, since no arithmetic
    // conversion is made: 'A' comes here and is printed as a letter.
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

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("multicatch: standard output could not be written");
        return 1;
    }
    return 0;
}
