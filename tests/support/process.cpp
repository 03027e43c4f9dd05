#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace demo_test {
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

}  // namespace

std::string outcome(const Run& run)
{
    if (run.timed_out)
        return "timed out";
    if (run.signal != 0)
        return "signal " + std::to_string(run.signal);
    return "exit " + std::to_string(run.exit_code);
}

const std::vector<std::string>& program_names()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        std::string all = PROGRAM_NAMES;
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find(',', start);
            if (end == std::string::npos)
                end = all.size();
            list.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return list;
    }();
    return names;
}

std::string program_path(const std::string& name)
{
    const char* dir = std::getenv("PROGRAMS_DIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : PROGRAMS_DIR) + "/" + name;
}

Child::Child(const std::string& path, Output output)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        fail("pipe");
    // A child that stops reading must not kill the test with SIGPIPE.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR)
        fail("signal");
    pid_ = fork();
    if (pid_ < 0)
        fail("fork");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(err[1], 2);
        if (output == Output::pipe) {
            dup2(out[1], 1);
        }
        else if (output == Output::full_device) {
            int full = open("/dev/full", O_WRONLY);
            if (full < 0)
                _exit(126);
            dup2(full, 1);
            close(full);
        }
        else {
            close(1);
        }
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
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
    while (done < bytes.size()) {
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
    while (out_ >= 0 || err_ >= 0) {
        pollfd ready[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int n = poll(ready, 2, remaining_ms(deadline));
        if (n == 0) {
            run_.timed_out = true;
            kill(pid_, SIGKILL);
            break;
        }
        if (n < 0)
            continue;
        if (ready[0].revents != 0 && !drain(out_, run_.out))
            close_fd(out_);
        if (ready[1].revents != 0 && !drain(err_, run_.err))
            close_fd(err_);
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status))
        run_.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !run_.timed_out)
        run_.signal = WTERMSIG(status);
    return run_;
}

Run run_program(const std::string& name, const std::string& input, Output output,
                std::chrono::milliseconds timeout)
{
    Child child(program_path(name), output);
    child.write_input(input);
    return child.finish(timeout);
}

}  // namespace demo_test
