/*
 * Turns a build's NAME=VALUE file into the one Settings that a test binary works from. take_option
 * has to run before the first call of current(), because it leaves the path in chosen_file, and
 * current() reads that once, while it fills its static. A failed read or a complaint from parse
 * ends the program there with status 2, so a caller of current() holds settings that passed the
 * checks. parse gathers its complaints in one string, so a single run shows them all.
 */
#include "build_settings.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "tags.h"
#include "text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace build_settings {
namespace {

// Empty until take_option finds the option; a bare --settings= leaves it empty too, which sends
// current() to the file beside the binary.
std::string chosen_file;

// The file `settings` in the folder of this binary's own file.
std::string file_beside_binary()
{
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path too long for the buffer is cut and returns the buffer's size, so MAX_PATH is a
    // failure just as 0 is.
    if (size == 0 || size == MAX_PATH)
        return "";
    const std::filesystem::path self(std::string(path, size));
#else
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
#endif
    return (self.parent_path() / "settings").string();
}

}  // namespace

std::string parse(const std::string& text, Settings& settings)
{
    std::map<std::string, std::string> values;
    std::string errors;
    int number = 0;
    for (const std::string& line : text::lines_of(text)) {
        ++number;
        // The first '=' splits the line, so a value may hold more: a=b=c sets a to b=c. An empty
        // line has no '=' and is refused.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            errors += "line " + std::to_string(number) + " is no NAME=VALUE: '" + line + "'\n";
            continue;
        }
        if (!values.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            errors += "line " + std::to_string(number) + " sets " + line.substr(0, equals) +
                      " a second time\n";
    }
    // Removes each value it hands out, so that what is left in the map at the end is the unknown
    // names. A missing name gives "" and a complaint, and parsing goes on.
    const auto take = [&](const char* name) {
        const auto value = values.find(name);
        if (value == values.end()) {
            errors += std::string("no line sets ") + name + "\n";
            return std::string();
        }
        std::string taken = value->second;
        values.erase(value);
        return taken;
    };
    settings.source_dir = take("source_dir");
    settings.programs_dir = take("programs_dir");
    settings.exe_suffix = take("exe_suffix");
    settings.programs = text::split(take("programs"), ',');
    settings.reading_input = text::split(take("reading_input"), ',');
    settings.suite_tests = text::split(take("suite_tests"), ',');
    settings.launcher = text::split(take("launcher"), '|');
    settings.leaks_program = take("leaks_program");
    settings.built_dir = take("built_dir");
    const auto flag = [&](const char* name) {
        // Asked before take erases the entry: a missing flag is then reported once, as missing,
        // and not again as being neither true nor false.
        const bool set = values.count(name) != 0;
        const std::string value = take(name);
        if (set && value != "true" && value != "false")
            errors += std::string(name) + " is '" + value + "', not true or false\n";
        return value == "true";
    };
    settings.other_mode = flag("other_mode");
    settings.cxx_standard = take("cxx_standard");
    // Both sides of the comparison are equal in the two refused pairs: true with no number, and
    // false with 17. Digits alone pass, as the checker gives the mode to std::stoi.
    if (settings.cxx_standard.find_first_not_of("0123456789") != std::string::npos ||
        settings.other_mode == settings.cxx_standard.empty())
        errors += "cxx_standard is '" + settings.cxx_standard +
                  "', where other_mode needs a mode's number and no other_mode none\n";
    settings.windows = flag("windows");
    settings.checker_fixtures = flag("checker_fixtures");
    settings.preset = take("preset");
    settings.compiler = take("compiler");
    settings.warnings_as_errors = flag("warnings_as_errors");
    // Computed from four settings, so it must follow the lines that take them.
    settings.tags = pages::build_tags(settings.preset, settings.compiler,
                                      settings.warnings_as_errors, settings.windows);
    for (const auto& unknown : values)
        errors += "no setting is named " + unknown.first + "\n";
    return errors;
}

void take_option(int& argc, char** argv)
{
    // Closes the gaps in place, from argv[1] on: {test, --settings=f, --write} becomes {test,
    // --write} with argc 2. If the option is repeated, the last one wins.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--settings=", 11) == 0)
            chosen_file = argv[i] + 11;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
}

const Settings& current()
{
    static const Settings settings = [] {
        const std::string file = chosen_file.empty() ? file_beside_binary() : chosen_file;
        std::string text;
        Settings read;
        if (file.empty() || !text::read_file(file, text)) {
            std::cerr << "the build's settings cannot be read from '" << file
                      << "': build the tests first, or name the file with --settings=FILE\n";
            std::exit(2);
        }
        const std::string errors = parse(text, read);
        if (!errors.empty()) {
            std::cerr << file << ": not a build's settings:\n" << errors;
            std::exit(2);
        }
        return read;
    }();
    return settings;
}

}  // namespace build_settings
