// Every record a build checks: the output cases, every run the lesson pages
// show, the checker's own fixtures (which must fail, each for its reason),
// and the records of errors alone that say what is missing or unknown. The
// test binary checks them; the build step builds their changes first, and
// both take the same list from here.
#pragma once

#include <string>
#include <vector>

#include "build_settings.h"
#include "pages.h"

namespace checker {

// What a build gives the suite: the project's folder, its programs, which of
// them read input, and the build tags its pages' blocks are taken by.
struct Build {
    std::string source_dir;
    std::vector<std::string> programs;
    std::vector<std::string> reading_input;
    std::vector<std::string> tags;
    // The test files the build builds, and those it leaves out, with why
    // (test_file_errors in suite.cpp).
    std::vector<std::string> suite_tests;
    std::string preset;  // the configure preset the build was made with
    bool windows = false;
    // Whether the checker's own fixtures are among the records: a build that
    // runs another build's checker leaves them to that build.
    bool checker_fixtures = true;
    // Where a launcher such as valgrind runs the records: a program that
    // leaks, whose record must fail.
    std::string leaks_program;
};

struct Entry {
    pages::Record record;
    // The built program the record runs: a program's name, or the path of
    // one of the suite's own.
    std::string program{};
    std::string must_fail{};  // the reason a fixture must fail for
};

std::vector<Entry> suite(const Build& build);

// What the suite is to list for the build that `settings` describe.
Build build_of(const build_settings::Settings& settings);

// A line for each fixture in dir, found by its file, that `list` (the text of
// must-fail.txt) does not name, so that nothing would check it: a folder of
// dir's own, or in a program's folder a page (NAME.md) or a record's files
// (NAME.stdout and the others beside it). What the suite or the build takes
// by name is apart: leaks/, warns/ and calldivide/target_definition.md.
std::string unlisted_fixtures(const std::string& dir, const std::string& shown,
                              const std::string& list, const std::vector<std::string>& programs);

// What the root README, `text`, says of the programs that PROGRAMS does not:
// how many there are, in the words "N small console programs", and which, in
// its list of lessons, linked in order under "## The lessons". A line each.
std::string readme_program_errors(const std::string& text,
                                  const std::vector<std::string>& programs);

}  // namespace checker
