// Runs a built program as a child process and collects what it did.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace demo_test {

// Where the child's standard output goes.
enum class Output { pipe, full_device, closed };

struct Run {
    std::string out;
    std::string err;
    int exit_code = -1;  // set when the child exited
    int signal = 0;      // set when a signal ended it
    bool timed_out = false;
};

// "exit N", "signal N" or "timed out": one text to compare, so that a failure
// shows how the child ended.
std::string outcome(const Run& run);

// The programs in their order, and the path of one of them. PROGRAMS_DIR in the
// environment points the tests at another set of the same programs.
const std::vector<std::string>& program_names();
std::string program_path(const std::string& name);

// A child started with its standard input and error on pipes.
class Child {
public:
    explicit Child(const std::string& path, Output output = Output::pipe);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write_input(const std::string& bytes);
    void close_input();
    // What the child writes to standard output within the timeout, waiting
    // until at least `bytes` have come.
    std::string read_output(std::size_t bytes, std::chrono::milliseconds timeout);
    // Closes standard input, collects the rest of both outputs and the exit.
    Run finish(std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    Run run_;
};

Run run_program(const std::string& name, const std::string& input, Output output = Output::pipe,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace demo_test
