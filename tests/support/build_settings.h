// What a build tells its tests of itself: where its programs and sources are,
// how it runs them, which blocks of a page are its own. CMake writes the
// values into a file of the build's own, build_settings.cpp, so that the
// test files compile alike in every build folder and language mode.
#pragma once

namespace build_settings {

// The project's root.
extern const char* const source_dir;
// Where the programs are built, and the suffix of their files.
extern const char* const programs_dir;
extern const char* const exe_suffix;
// Comma-separated: the programs in the order a reader meets them, those that
// read standard input, the tags of this build's own page blocks, the suite's
// own test files.
extern const char* const programs;
extern const char* const reading_input;
extern const char* const tags;
extern const char* const suite_tests;
// The command each record's program runs under ('|' between its words), and
// the program that must fail under it for leaking; empty where there is none.
extern const char* const launcher;
extern const char* const leaks_program;
// Where the build step left the lessons' changes.
extern const char* const built_dir;
// Whether every program is built in a mode the build names, not its default.
extern const bool other_mode;

}  // namespace build_settings
