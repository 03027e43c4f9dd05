// calldivide's division where Windows runs it: long has 32 bits there, so a
// quotient kept in long would not hold 2147483648. The probe says how wide
// long is, then divides the two numbers it reads, as calldivide's main would.
#include <climits>
#include <iostream>

void division(int i, int j);

int main()
{
    std::cout << "long has " << sizeof(long) * CHAR_BIT << " bits" << std::endl;
    int i = 0;
    int j = 0;
    if (!(std::cin >> i >> j))
        return 2;
    try {
        division(i, j);
    }
    catch (int x) {
        std::cout << "caught int " << x << std::endl;
    }
    return 0;
}
