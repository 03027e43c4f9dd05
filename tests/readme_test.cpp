// Every console transcript in the README is a real run of the program it names.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace {

using demo_test::outcome;
using demo_test::run_program;

struct Transcript {
    std::string program;
    std::string screen;  // what the terminal shows after the command line
};

std::vector<Transcript> transcripts()
{
    std::ifstream in(README);
    std::vector<Transcript> found;
    std::string line;
    const std::string command = "$ ./run ";
    while (std::getline(in, line)) {
        if (line != "```console")
            continue;
        Transcript t;
        if (std::getline(in, line) && line.rfind(command, 0) == 0)
            t.program = line.substr(command.size());
        while (std::getline(in, line) && line != "```")
            t.screen += line + "\n";
        found.push_back(t);
    }
    return found;
}

TEST(Readme, TranscriptsAreRealRuns)
{
    // On a terminal what trydivide reads shows after its prompt, echoed as it
    // is typed; piped, the input is not echoed.
    const std::string prompt = "Enter two numbers:";
    std::map<std::string, int> shown;
    for (const auto& t : transcripts()) {
        SCOPED_TRACE("transcript of " + t.program);
        ASSERT_FALSE(t.program.empty()) << "a console block that runs no program";
        std::string input;
        std::string expected = t.screen;
        if (t.program == "trydivide") {
            ASSERT_EQ(expected.rfind(prompt, 0), 0U);
            const auto end = expected.find('\n');
            input = expected.substr(prompt.size(), end + 1 - prompt.size());
            expected.erase(prompt.size(), input.size());
        }
        const auto run = run_program(t.program, input);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(outcome(run), "exit 0");
        ++shown[t.program];
    }
    for (const auto& program : demo_test::program_names())
        EXPECT_GE(shown[program], program == "trydivide" ? 2 : 1) << program;
}

}  // namespace
