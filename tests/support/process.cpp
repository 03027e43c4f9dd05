#include "process.h"

#include "build_settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace runner {
namespace {

// Takes the reason from errno, so it belongs straight after the call that failed.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int remaining_ms(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A passed deadline gives 0, since poll would take a negative timeout as no limit at all.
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
    // A read interrupted by a signal is no end, so the caller polls again. Any other error counts
    // as one: on Linux a terminal's master side gives EIO, not 0, once the other side is closed.
    return n < 0 && errno == EINTR;
}

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The loops that read and write take -1 as a stream that has ended.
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
    // The size so far is the next offset: after one full buffer, 4096. The child's descriptor
    // shares its offset with this one, so a plain read would move where the child writes next.
    while ((n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A standard stream of a child's: the descriptor the child is given, -1 for
// the stream closed, and the end the parent keeps, -1 for none.
struct Ends {
    int child = -1;
    int parent = -1;
};

Ends pipe_ends(bool child_reads)
{
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe");
    return child_reads ? Ends{ends[0], ends[1]} : Ends{ends[1], ends[0]};
}

int opened(const std::string& path, int flags, const std::string& what)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(what);
    return fd;
}

Ends input_ends(Input input)
{
    switch (input) {
    case Input::pipe:
        return pipe_ends(true);
    case Input::directory:
        return {opened("/", O_RDONLY | O_DIRECTORY, "standard input")};
    case Input::write_only:
        return {opened("/dev/null", O_WRONLY, "standard input")};
    case Input::closed:
        break;
    }
    return {};
}

// The parent reads the master side, as a terminal emulator does.
Ends terminal_ends()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        fail("posix_openpt");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        fail("ptsname");
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        fail("ptsname");
    return {terminal, master};
}

Ends output_ends(const Streams& streams)
{
    switch (streams.output) {
    case Output::pipe:
        return pipe_ends(false);
    case Output::file: {
        const int file = unnamed_file();
        return {file, file};
    }
    case Output::full_device:
        return {opened("/dev/full", O_WRONLY, "/dev/full")};
    case Output::named:
        return {opened(streams.output_path, O_WRONLY | O_CREAT | O_TRUNC, streams.output_path)};
    case Output::closed:
        break;
    case Output::reader_gone: {
        Ends ends = pipe_ends(false);
        close_fd(ends.parent);
        return ends;
    }
    case Output::terminal:
        return terminal_ends();
    }
    return {};
}

// What the child execs, made before the fork: a child of a process with
// threads may call nothing that takes a lock.
struct Exec {
    std::vector<char*> args;
    std::vector<char*> environment;
};

std::vector<char*> words(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    std::transform(argv.begin(), argv.end(), std::back_inserter(args),
                   [](const std::string& word) { return const_cast<char*>(word.c_str()); });
    args.push_back(nullptr);
    return args;
}

std::vector<char*> environment_without(const std::vector<std::string>& unset)
{
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string name(*variable, std::strcspn(*variable, "="));
        if (std::find(unset.begin(), unset.end(), name) == unset.end())
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    return environment;
}

// The child's side of the fork: its standard streams given as 0, 1 and 2,
// the parent's ends closed, its folder and its limit set, and the exec.
[[noreturn]] void exec_child(const std::array<int, 3>& given, const std::array<int, 3>& parents,
                             const Streams& streams, const Exec& exec)
{
    if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR)
        _exit(126);
    // Every descriptor of the runner's is closed on exec, so that a child
    // started on another thread meanwhile holds none of this child's pipes
    // open: those given as 0, 1 and 2 alone stay open.
    for (int as = 0; as < 3; ++as) {
        const int fd = given[static_cast<std::size_t>(as)];
        if (fd < 0)
            close(as);
        else if (fd == as)
            fcntl(fd, F_SETFD, 0);
        else
            dup2(fd, as);
    }
    for (const std::array<int, 3>& fds : {given, parents})
        for (int fd : fds)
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
    execvpe(exec.args[0], exec.args.data(), exec.environment.data());
    _exit(127);
}

// The processes started by pid, and theirs, as Linux lists each thread's
// children; none where it does not list them.
std::vector<pid_t> children_of(pid_t pid)
{
    std::vector<pid_t> found;
    // A process may end while its threads are read: then the listing ends,
    // with no exception.
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream listed(task->path() / "children");
        pid_t child = 0;
        while (listed >> child)
            found.push_back(child);
    }
    return found;
}

// Ends pid and every process it started, and theirs: a child ended alone
// leaves what it started running, as ./run leaves a learner's program that
// never ends. Each is stopped before its children are read, so that none
// starts another meanwhile, and all are killed once the whole tree is known.
void kill_tree(pid_t pid)
{
    std::vector<pid_t> tree = {pid};
    for (std::size_t k = 0; k < tree.size(); ++k) {
        kill(tree[k], SIGSTOP);
        for (pid_t child : children_of(tree[k]))
            if (std::find(tree.begin(), tree.end(), child) == tree.end())
                tree.push_back(child);
    }
    for (pid_t each : tree)
        kill(each, SIGKILL);
}

// The child's streams, closed in the parent once the child has them, all but
// `kept`, the file that the parent reads back.
void close_given(const std::array<int, 3>& given, int kept)
{
    const auto [input, output, error] = given;
    if (input >= 0)
        close(input);
    if (output >= 0 && output != kept)
        close(output);
    if (error >= 0 && error != kept && error != output)
        close(error);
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
        // A signal not in the table shows its number: SIGTERM gives "signal 15".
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
    const Ends input = input_ends(streams.input);
    in_ = input.parent;
    const Ends output = output_ends(streams);
    out_ = output.parent;
    out_is_file_ = streams.output == Output::file;
    const Ends error = streams.error_to_output ? Ends{output.child, -1} : pipe_ends(false);
    err_ = error.parent;
    const Exec exec{words(argv), environment_without(streams.unset_environment)};
    // A child that stops reading must not kill the test with SIGPIPE.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR)
        fail("signal");
    pid_ = fork();
    if (pid_ < 0)
        fail("fork");
    if (pid_ == 0)
        exec_child({input.child, output.child, error.child}, {in_, out_, err_}, streams, exec);
    // The parent keeps its ends of the pipes and the files it reads back.
    close_given({input.child, output.child, error.child}, out_);
}

Child::~Child()
{
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    if (pid_ > 0) {
        kill_tree(pid_);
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
        // SIGPIPE is ignored in the parent, so a closed reader shows up here as an error.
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
    // `bytes` counts from the child's start, not from the last call: with 5 already read, asking
    // for 8 waits for 3 more.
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
            kill_tree(pid_);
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
    // The timeout starts here, once the input is written.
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
