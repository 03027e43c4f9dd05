// Runs a built program as a child process and collects what it did.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace runner {

// Where the child's standard output goes: reader_gone is a pipe whose reading
// end is closed before the child starts, terminal a pseudo-terminal, named
// the file that Streams names, made empty first. The Windows runner gives
// a pipe or a named file alone, and refuses the others.
enum class Output { pipe, file, full_device, closed, reader_gone, terminal, named };

// Where its standard input comes from: a pipe the test writes to, or one of
// the ways it cannot be read.
enum class Input { pipe, directory, closed, write_only };

struct Streams {
    Output output = Output::pipe;
    Input input = Input::pipe;
    // The largest file the child may write, -1 for no limit. A write past it
    // fails with "File too large" instead of killing the child with SIGXFSZ.
    long long file_size_limit = -1;
    // Standard error to where standard output goes, as a terminal shows
    // both: then Run's out holds both, and err nothing.
    bool error_to_output = false;
    std::string output_path{};        // for Output::named
    std::string working_directory{};  // the child's, where it is not the test's
    // Variables of this process's environment that the child's goes without.
    std::vector<std::string> unset_environment{};
};

struct Run {
    std::string out;
    std::string err;
    int exit_code = -1;  // set when the child exited
    int signal = 0;      // set when a signal ended it
    bool timed_out = false;
};

// "exit status N", "signal SIGNAME" or "timed out", as ./run spells an
// ending: one text to compare, so that a failure shows how the child ended.
// On Windows N is the whole status, a signed 32-bit number as cmd shows it.
std::string outcome(const Run& run);

// Runs the command argv (its program and arguments) on input, within the
// timeout. The one runner of every record, on Linux and on Windows.
Run run_command(const std::vector<std::string>& argv, const std::string& input,
                const Streams& streams = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(60));

#ifndef _WIN32
// A built program, or the command argv, started with its standard error on a
// pipe.
class Child {
public:
    explicit Child(const std::string& program, const Streams& streams = {});
    Child(const std::vector<std::string>& argv, const Streams& streams);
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
    int out_ = -1;  // a pipe, or a file when out_is_file_
    int err_ = -1;
    bool out_is_file_ = false;
    Run run_;
};

Run run_program(const std::string& program, const std::string& input, const Streams& streams = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(20));
#endif

}  // namespace runner
