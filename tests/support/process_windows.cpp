// The runner on Windows: a child process with its standard handles on pipes,
// or standard output on a named file, and its whole status. What else a
// Streams can ask for, a Linux process's descriptors and terminal, is refused
// here in words, not run on a pipe instead.
#include "process.h"

#include <cstdint>
#include <stdexcept>
#include <thread>
#include <windows.h>

namespace runner {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": Windows error " + std::to_string(GetLastError()));
}

// One argument as the C runtime splits a command line back into them.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// A pipe whose one end the child inherits.
void inheritable_pipe(HANDLE& read, HANDLE& write, bool child_reads)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0))
        fail("CreatePipe");
    if (!SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0))
        fail("SetHandleInformation");
}

void read_all(HANDLE pipe, std::string& text)
{
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
}

void refuse_what_windows_cannot_give(const Streams& streams)
{
    if (streams.output != Output::pipe && streams.output != Output::named)
        throw std::invalid_argument("the Windows runner gives standard output to a pipe or a "
                                    "named file alone");
    if (streams.input != Input::pipe)
        throw std::invalid_argument("the Windows runner gives standard input from a pipe alone");
    if (streams.file_size_limit != -1)
        throw std::invalid_argument("the Windows runner sets no limit on a file's size");
    if (!streams.unset_environment.empty())
        throw std::invalid_argument("the Windows runner gives the child this process's "
                                    "environment whole");
}

// The ends of the child's standard handles: the child's inherited, the
// parent's not. Standard output on a named file has no reading end, and
// standard error on standard output's handle none of its own.
struct Handles {
    HANDLE in_read = nullptr, in_write = nullptr;
    HANDLE out_read = nullptr, out_write = nullptr;
    HANDLE err_read = nullptr, err_write = nullptr;
};

Handles open_handles(const Streams& streams)
{
    Handles handles;
    inheritable_pipe(handles.in_read, handles.in_write, true);
    if (streams.output == Output::named) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handles.out_write = CreateFileA(streams.output_path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handles.out_write == INVALID_HANDLE_VALUE)
            fail(streams.output_path);
    }
    else {
        inheritable_pipe(handles.out_read, handles.out_write, false);
    }
    if (streams.error_to_output)
        handles.err_write = handles.out_write;
    else
        inheritable_pipe(handles.err_read, handles.err_write, false);
    return handles;
}

PROCESS_INFORMATION start(const std::vector<std::string>& argv, const Handles& handles,
                          const std::string& working_directory)
{
    std::string command;
    for (const std::string& argument : argv)
        command += (command.empty() ? "" : " ") + quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.in_read;
    startup.hStdOutput = handles.out_write;
    startup.hStdError = handles.err_write;
    PROCESS_INFORMATION child{};
    const char* directory = working_directory.empty() ? nullptr : working_directory.c_str();
    // On a busy machine Wine was seen to refuse a start now and then with
    // ERROR_INTERNAL_ERROR, for a program that started when asked again: that
    // error alone is waited out, three tries in all; any other fails at once.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, directory,
                           &startup, &child))
            return child;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3)
            fail("CreateProcess " + command);
        Sleep(200);
    }
}

// Writes the input and reads both outputs side by side until the child ends
// or its time does; then its whole status, as cmd shows it: a signed 32-bit
// number.
Run communicate(HANDLE process, const Handles& handles, const std::string& input,
                std::chrono::milliseconds timeout)
{
    Run run;
    std::thread writer([&] {
        DWORD n = 0;
        std::size_t done = 0;
        while (done < input.size() &&
               WriteFile(handles.in_write, input.data() + done,
                         static_cast<DWORD>(input.size() - done), &n, nullptr))
            done += n;
        CloseHandle(handles.in_write);
    });
    std::thread out_reader([&] {
        if (handles.out_read != nullptr)
            read_all(handles.out_read, run.out);
    });
    std::thread err_reader([&] {
        if (handles.err_read != nullptr)
            read_all(handles.err_read, run.err);
    });
    if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_TIMEOUT) {
        run.timed_out = true;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    writer.join();
    out_reader.join();
    err_reader.join();
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    run.exit_code = static_cast<int>(static_cast<std::int32_t>(code));
    return run;
}

}  // namespace

std::string outcome(const Run& run)
{
    if (run.timed_out)
        return "timed out";
    return "exit status " + std::to_string(run.exit_code);
}

Run run_command(const std::vector<std::string>& argv, const std::string& input,
                const Streams& streams, std::chrono::milliseconds timeout)
{
    refuse_what_windows_cannot_give(streams);
    Handles handles = open_handles(streams);
    const PROCESS_INFORMATION child = start(argv, handles, streams.working_directory);
    // The parent keeps its own ends alone, so that each pipe ends with the
    // child.
    CloseHandle(child.hThread);
    CloseHandle(handles.in_read);
    CloseHandle(handles.out_write);
    if (!streams.error_to_output)
        CloseHandle(handles.err_write);
    Run run = communicate(child.hProcess, handles, input, timeout);
    CloseHandle(child.hProcess);
    for (HANDLE handle : {handles.out_read, handles.err_read})
        if (handle != nullptr)
            CloseHandle(handle);
    return run;
}

}  // namespace runner
