// The programs and their output cases, as the build's settings and
// tests/cases name them: the list of the tests that run every case. On Linux
// and on Windows alike.
#pragma once

#include <string>
#include <vector>

namespace demo_test {

// The programs in their order.
const std::vector<std::string>& program_names();

// One of a program's output cases: its name, and what it gives the program on
// standard input (nothing where the case has no .stdin file).
struct Case {
    std::string program;
    std::string name;
    std::string input;
};

// Every case of every program, in the programs' order and then by name.
const std::vector<Case>& all_cases();

}  // namespace demo_test
