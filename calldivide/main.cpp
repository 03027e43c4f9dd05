#include <cstdio>
#include <iostream>

// No try block here: the exception leaves division and is caught by its caller.
void division(int i, int j)
{
    if (j == 0) {
        std::cout << "Attempted to divide by zero" << std::endl;
        throw j;
    }
    // Wider than the operands: -2147483648 / -1 is 2147483648, which fits in
    // no 32-bit signed integer.
    long long result = static_cast<long long>(i) / j;
    std::cout << "After division, the resultant value is: " << result << std::endl;
}

int main()
{
    try {
        division(10, 0);
    }
    catch (int x) {
        std::cout << "Exception caught" << std::endl;
    }

    std::cout << "End of the program" << std::endl;

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("calldivide: standard output could not be written");
        return 1;
    }
    return 0;
}
