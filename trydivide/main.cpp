#include <cstdio>
#include <iostream>

int main()
{
    // Zero, not left unset. A read that finds no number stores 0, and one out
    // of range stores the nearest limit, but a read that never happens stores
    // nothing: input that ends first, or the second read after the first
    // failed. Such a run then takes the zero path too.
    int var1 = 0;
    int var2 = 0;

    // No line end, so the numbers are typed after the colon. If even the
    // prompt cannot be written, there is no one to ask.
    std::cout << "Enter two numbers:" << std::flush;
    if (!std::cout) {
        std::perror("trydivide: standard output could not be written");
        return 1;
    }
    std::cin >> var1 >> var2;
    std::cout << "Value of var1 is: " << var1 << std::endl;
    std::cout << "Value of var2 is: " << var2 << std::endl;

    try {
        // The test comes before the division, which never sees a zero divisor.
        if (var2 == 0) {
            std::cout << "Attempted to divide by zero" << std::endl;
            throw var2;
        }
        // Wider than the numbers: -2147483648 / -1 is 2147483648, which fits
        // in no 32-bit signed integer.
        long long result = static_cast<long long>(var1) / var2;
        std::cout << "After division, the resultant value is: " << result << std::endl;
    }
    catch (int x) {
        std::cout << "Exception caught" << std::endl;
    }

    std::cout << "End of program" << std::endl;

    // Each line was flushed as it was written, so a line that could not be
    // written has left std::cout failed. errno is the C library's reason for it.
    if (!std::cout) {
        std::perror("trydivide: standard output could not be written");
        return 1;
    }
    return 0;
}
