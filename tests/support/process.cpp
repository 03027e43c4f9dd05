#include "process.h"

#include "build_settings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace runner {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int remaining_ms(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what is ready on fd into text; false once the pipe is at its end.
bool drain(int fd, std::string& text)
{
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;
}

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A file with no name, open for reading and writing; it goes when it closes.
int unnamed_file()
{
    std::string name = (std::filesystem::temp_directory_path() / "demo_test.XXXXXX").string();
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        fail("mkostemp");
    unlink(name.c_str());
    return fd;
}

// All that a file holds, read without moving its offset.
std::string contents(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

std::string outcome(const Run& run)
{
    if (run.timed_out)
        return "timed out";
    if (run.signal != 0) {
        const std::pair<int, const char*> names[] = {{SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
                                                     {SIGSEGV, "SIGSEGV"}, {SIGPIPE, "SIGPIPE"},
                                                     {SIGKILL, "SIGKILL"}, {SIGXFSZ, "SIGXFSZ"}};
        for (const auto& [number, name] : names)
            if (number == run.signal)
                return std::string("signal ") + name;
        return "signal " + std::to_string(run.signal);
    }
    return "exit status " + std::to_string(run.exit_code);
}

Child::Child(const std::string& program, const Streams& streams)
    : Child(std::vector<std::string>{build_settings::current().programs_dir + "/" + program},
            streams)
{
}

Child::Child(const std::vector<std::string>& argv, const Streams& streams)
{

    // Every descriptor the child is to have is opened here, above the three
    // standard ones, and moved into place after the fork.
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int input = -1;
    switch (streams.input) {
    case Input::pipe:
        if (pipe2(in, O_CLOEXEC) != 0)
            fail("pipe");
        input = in[0];
        in_ = in[1];
        break;
    case Input::directory:
        input = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        break;
    case Input::write_only:
        input = open("/dev/null", O_WRONLY | O_CLOEXEC);
        break;
    case Input::closed:
        break;
    }
    if (streams.input != Input::closed && input < 0)
        fail("standard input");

    int output = -1;
    switch (streams.output) {
    case Output::pipe:
        if (pipe2(out, O_CLOEXEC) != 0)
            fail("pipe");
        output = out[1];
        out_ = out[0];
        break;
    case Output::file:
        output = out_ = unnamed_file();
        out_is_file_ = true;
        break;
    case Output::full_device:
        output = open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (output < 0)
            fail("/dev/full");
        break;
    case Output::named:
        output = open(streams.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0)
            fail(streams.output_path);
        break;
    case Output::closed:
        break;
    case Output::reader_gone:
        if (pipe2(out, O_CLOEXEC) != 0)
            fail("pipe");
        output = out[1];
        close_fd(out[0]);
        break;
    case Output::terminal:
        // The parent reads the master side, as a terminal emulator does.
        out_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (out_ < 0 || grantpt(out_) != 0 || unlockpt(out_) != 0)
            fail("posix_openpt");
        char name[128];
        if (ptsname_r(out_, name, sizeof name) != 0)
            fail("ptsname");
        output = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (output < 0)
            fail("ptsname");
        break;
    }

    int error = output;
    if (!streams.error_to_output) {
        if (pipe2(err, O_CLOEXEC) != 0)
            fail("pipe");
        error = err[1];
        err_ = err[0];
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    std::transform(argv.begin(), argv.end(), std::back_inserter(args),
                   [](const std::string& word) { return const_cast<char*>(word.c_str()); });
    args.push_back(nullptr);
    // The child's environment, made before the fork: a child of a process
    // with threads may call nothing that takes a lock.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string name(*variable, std::strcspn(*variable, "="));
        if (std::find(streams.unset_environment.begin(), streams.unset_environment.end(), name) ==
            streams.unset_environment.end())
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);

    // A child that stops reading must not kill the test with SIGPIPE.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR)
        fail("signal");
    pid_ = fork();
    if (pid_ < 0)
        fail("fork");
    if (pid_ == 0) {
        if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR)
            _exit(126);
        // Every descriptor of the runner's is closed on exec, so that a
        // child started on another thread meanwhile holds none of this
        // child's pipes open: those given as 0, 1 and 2 alone stay open.
        const auto give = [](int fd, int as) {
            if (fd < 0)
                close(as);
            else if (fd == as)
                fcntl(fd, F_SETFD, 0);
            else
                dup2(fd, as);
        };
        give(input, 0);
        give(output, 1);
        give(error, 2);
        for (int fd : {input, output, error, in[1], out[0], err[0], out_})
            if (fd > 2)
                close(fd);
        if (!streams.working_directory.empty() && chdir(streams.working_directory.c_str()) != 0)
            _exit(126);
        if (streams.file_size_limit >= 0) {
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
                _exit(126);
            const auto limit = static_cast<rlim_t>(streams.file_size_limit);
            const rlimit size{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &size) != 0)
                _exit(126);
        }
        execvpe(args[0], args.data(), environment.data());
        _exit(127);
    }
    // The parent keeps its ends of the pipes and the files it reads back.
    if (input >= 0)
        close(input);
    if (output >= 0 && output != out_)
        close(output);
    if (error >= 0 && error != out_ && error != output)
        close(error);
}

Child::~Child()
{
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::write_input(const std::string& bytes)
{
    std::size_t done = 0;
    while (in_ >= 0 && done < bytes.size()) {
        ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;  // the child has closed its input; what it did shows in finish()
        done += static_cast<std::size_t>(n);
    }
}

void Child::close_input()
{
    close_fd(in_);
}

std::string Child::read_output(std::size_t bytes, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (out_is_file_) {
        while ((run_.out = contents(out_)).size() < bytes && remaining_ms(deadline) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return run_.out;
    }
    while (out_ >= 0 && run_.out.size() < bytes) {
        pollfd ready{out_, POLLIN, 0};
        int n = poll(&ready, 1, remaining_ms(deadline));
        if (n == 0)
            break;
        if (n > 0 && !drain(out_, run_.out))
            close_fd(out_);
    }
    return run_.out;
}

Run Child::finish(std::chrono::milliseconds timeout)
{
    close_input();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // First the pipes, until the child and whatever it started have closed
    // them; a file needs no reading while the child runs.
    while ((!out_is_file_ && out_ >= 0) || err_ >= 0) {
        pollfd ready[2] = {{out_is_file_ ? -1 : out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int n = poll(ready, 2, remaining_ms(deadline));
        if (n == 0)
            break;
        if (n < 0)
            continue;
        if (ready[0].revents != 0 && !drain(out_, run_.out))
            close_fd(out_);
        if (ready[1].revents != 0 && !drain(err_, run_.err))
            close_fd(err_);
    }
    // Then the child's end, which comes soon after its pipes close, or not at
    // all from one that closed them and went on: it is waited for until the
    // deadline, at shorter intervals first.
    int status = 0;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done < 0 && errno != EINTR)
            fail("waitpid");
        if (done == pid_)
            break;
        if (remaining_ms(deadline) == 0) {
            run_.timed_out = true;
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    pid_ = -1;
    if (out_is_file_)
        run_.out = contents(out_);
    if (WIFEXITED(status) && !run_.timed_out)
        run_.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !run_.timed_out)
        run_.signal = WTERMSIG(status);
    return run_;
}

Run run_command(const std::vector<std::string>& argv, const std::string& input,
                const Streams& streams, std::chrono::milliseconds timeout)
{
    Child child(argv, streams);
    child.write_input(input);
    return child.finish(timeout);
}

Run run_program(const std::string& program, const std::string& input, const Streams& streams,
                std::chrono::milliseconds timeout)
{
    Child child(program, streams);
    child.write_input(input);
    return child.finish(timeout);
}

}  // namespace runner
