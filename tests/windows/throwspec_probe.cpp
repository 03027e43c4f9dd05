// demo's exception list where GoogleTest's death tests are not at hand: each
// run tries the one case it reads from standard input, and its exit status
// tells what happened.
//   int, char, double   that type leaves demo and is caught as itself, with
//                       its value: "caught TYPE VALUE", status 0
//   float               a type outside the list: the program must end, which
//                       shows as the abort status (3 on Windows)
//   float-handlers      the same with an unexpected handler that exits with 86
//                       and a terminate handler that exits with 87: only a
//                       list in demo's declaration calls the first
//   float-terminate     the same with the terminate handler alone: both forms
//                       end through std::terminate
#include <iostream>
#include <string>

#include "throwing_cout.h"

void demo(int i);

namespace {

template <typename T> int leave_demo(const char* type, T value)
{
    try {
        demo_test::CoutThrowing<T> throwing(value);
        demo(0);
    }
    catch (T a) {
        std::cout << "caught " << type << " " << a << std::endl;
        return a == value ? 0 : 1;
    }
    catch (...) {
        std::cout << "caught a value of another type" << std::endl;
        return 1;
    }
    std::cout << "nothing left demo" << std::endl;
    return 1;
}

}  // namespace

int main()
{
    std::string what;
    std::cin >> what;
    if (what == "int")
        return leave_demo("int", 7);
    if (what == "char")
        return leave_demo("char", 'q');
    if (what == "double")
        return leave_demo("double", 2.5);
    if (what == "float" || what == "float-handlers" || what == "float-terminate") {
        if (what == "float-handlers")
            demo_test::set_unexpected_handler();
        if (what != "float")
            demo_test::set_terminate_handler();
        leave_demo("float", 1.5F);
        std::cout << "the program went on" << std::endl;
        return 1;
    }
    std::cerr << "throwspec_probe reads one of int, char, double, float, float-handlers and "
                 "float-terminate"
              << std::endl;
    return 2;
}
