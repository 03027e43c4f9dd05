#include <cerrno>
#include <iostream>
#include <system_error>

int main()
{
    // Zero, not left unset: input that ends or fails before a number is
    // stored leaves the value as it was, and this way such a run takes the
    // zero path like every other unreadable divisor.
    int var1 = 0;
    int var2 = 0;

    // No line end. The read would flush the prompt itself, std::cin being tied
    // to std::cout, but a failed read sets errno too: flushed here, a failed
    // prompt keeps its own reason.
    std::cout << "Enter two numbers:" << std::flush;
    const int prompt_error = std::cout ? 0 : errno;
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
        // in no 32-bit integer.
        long long result = static_cast<long long>(var1) / var2;
        std::cout << "After division, the resultant value is: " << result << std::endl;
    }
    catch (int x) {
        std::cout << "Exception caught" << std::endl;
    }

    std::cout << "End of program" << std::endl;

    // Every line was flushed as it was written, so a line that never reached
    // its reader has left std::cout failed by now, and errno tells why.
    if (!std::cout) {
        const int reason = prompt_error != 0 ? prompt_error : errno;
        std::cerr << "trydivide: standard output could not be written";
        if (reason != 0)
            std::cerr << ": " << std::generic_category().message(reason);
        std::cerr << std::endl;
        return 1;
    }
    return 0;
}
