#pragma once

#include <string>
#include <vector>

namespace pages {

// What a console block's tag means: the build a run is shown for, and how
// that build's console shows it. The one table of them, in the order a build
// takes them: a build takes the tag of its preset, then those of the
// presets it is made from (libcxx-cxx17 is libcxx in C++17), then those of
// its compiler, and it shows the plain block where it takes none.
struct Tag {
    std::string name;
    // The compiler (as CMake names it) whose builds take the tag, and
    // whether only where they make warnings errors; "" for none.
    std::string compiler;
    bool warnings_as_errors = false;
    // A Windows console: "> build\\bin\\NAME.exe", then the run alone,
    // its status as `echo %ERRORLEVEL%` shows it, and "..." for lines of
    // Windows' own. The tag of every build for Windows.
    bool windows = false;
    // The language mode its preset builds every program in, "" where it is
    // ./run's own: its blocks show what the compiler says in that mode, and
    // only that preset's build takes them, which is in that mode.
    std::string standard;
};
const std::vector<Tag>& known_tags();

// The tags a build takes, in order.
std::vector<std::string> build_tags(const std::string& preset, const std::string& compiler,
                                    bool warnings_as_errors, bool windows);

}  // namespace pages
