// What a build tells its tests of itself: where its programs and sources are,
// how it runs them, which blocks of a page are its own. CMake writes it as a
// plain file of the build's own, tests/settings, one NAME=VALUE line a
// setting, and a test binary reads it when it runs. So the test files compile
// alike in every build folder and language mode, and a test binary can be run
// on another file: a copy with another launcher, say (--settings=FILE).
#pragma once

#include <string>
#include <vector>

namespace build_settings {

struct Settings {
    std::string source_dir;    // the project's root
    std::string programs_dir;  // where the programs are built
    std::string exe_suffix;    // and the suffix of their files
    // Comma-separated in the file: the programs in the order a reader meets
    // them, those that read standard input, and the test files the build
    // builds, NAME for tests/NAME_test.cpp, or leaves out, NAME/WHY.
    std::vector<std::string> programs;
    std::vector<std::string> reading_input;
    std::vector<std::string> suite_tests;
    // What decides which blocks of a page are this build's: the preset it
    // was made with, its compiler as CMake names it, whether it makes
    // warnings errors, and whether it is for Windows; and the tags those
    // give it (pages::build_tags), which the file does not hold.
    std::string preset;
    std::string compiler;
    bool warnings_as_errors = false;
    std::vector<std::string> tags;
    // The command each record's program runs under, '|' between its words in
    // the file (a word may hold a comma), and the program that must fail
    // under it for leaking; empty where there is none.
    std::vector<std::string> launcher;
    std::string leaks_program;
    std::string built_dir;    // where the build made and built the lessons' changes
    bool other_mode = false;  // every program in a mode the build names, not its default
    bool windows = false;     // programs for Windows, whose lines end in CR LF
    // The mode other_mode says the build names, "17" for C++17, "" for none.
    std::string cxx_standard;
    // Whether the checker's own fixtures are this build's records: in a
    // build that runs another build's checker, they are that build's.
    bool checker_fixtures = true;
};

// Reads settings from the text of a file: "" where every setting stands
// once, else what is wrong (a line that is no setting, one unknown, one
// twice or missing).
std::string parse(const std::string& text, Settings& settings);

// Takes --settings=FILE out of a test binary's arguments, before anything
// reads the settings.
void take_option(int& argc, char** argv);

// The settings of the build this binary is of: the file --settings= named,
// else `settings` beside the binary. A file that cannot be read, or is
// wrong, ends the program with its reason.
const Settings& current();

}  // namespace build_settings
