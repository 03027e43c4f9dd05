// The pages and the cases, read into records: each run that a lesson page
// shows or a case under tests/cases holds, with what it must show. This is
// the one reader of both: the tests check its records, the build step
// builds their changes, and CI reads the README's commands through it.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tags.h"
#include "text.h"

namespace pages {

// A fenced block: its info string, its text, the page's line of the text's
// first line, the heading it stands under, and whether it stands inside a
// <details> section.
struct Block {
    std::string kind;
    std::string text;
    int line = 0;
    int end_line = 0;  // the line of the fence that closes it, 0 for none
    std::string heading;
    int heading_line = 0;
    bool collapsed = false;
    // The level-2 heading it stands under, such as "Exercises"; and the prose
    // that follows it, up to the next block, heading or <details>: after a
    // change's diff, its question.
    std::string part;
    std::string after;
};

// A code span of the page's prose, `like this`: its text, its line, and the
// heading it stands under, and its line.
struct Span {
    std::string text;
    int line = 0;
    std::string heading;
    int heading_line = 0;
};

// A link of the prose, [text](target): its line, where it lands, and the
// text it shows, which may begin on the line before.
struct Link {
    int line = 0;
    std::string target;
    std::string text;
};

// A page as a rendered page shows it: its blocks, its links and code spans
// (outside the blocks) and what a renderer would show otherwise than the
// blocks read, each problem as "LINE: what".
struct Page {
    std::string path;
    std::string shown;  // the path as a failure names it
    std::vector<Block> blocks;
    std::vector<Link> links;
    // Links of a form the checker does not follow, refused: their lines and
    // forms, such as a reference-style link.
    std::vector<std::pair<int, std::string>> unread_links;
    std::vector<std::string> problems;
    std::vector<Span> spans;
    // Each section's prose outside its blocks, its lines joined by spaces,
    // by its heading's line (0 before the first heading).
    std::map<int, std::string> prose;
};

// Reads the page at path; false where there is no such file.
bool read_page(const std::string& path, const std::string& shown, Page& page);

// The part of a page that holds its exercises: each section under it, its
// heading level 3, asks the learner for a change of their own, shows the run
// that a right answer gives, and hides one right answer, a diff, in a
// <details> section.
inline const char* const exercises_part = "Exercises";

// A page's changes to try, or its exercises, in the page's order: each
// section's heading and its diff (the change, or the exercise's answer).
struct Step {
    std::string heading;
    const Block* diff = nullptr;
};
std::vector<Step> changes_of(const Page& page);
std::vector<Step> exercises_of(const Page& page);

// The anchor a rendered page gives a heading: lower case, without
// punctuation but - and _, spaces made -.
std::string heading_anchor(const std::string& heading);

// A heading as a test's name takes it: lower case words joined by _.
std::string test_name(const std::string& heading);

// The language mode a heading ends with in parentheses, "17" for
// "### Counting (C++17)", "<17" for "### A handler (until C++17)", "" for
// none; `error` says why a mode that is none of C++11, 14, 17, 20, 23 (or,
// after "until", of the last four) is refused.
std::string heading_mode(const std::string& heading, std::string& error);

// What is wrong with the hunks of a diff of `listing`: each hunk whose
// header does not count the lines its body holds, or does not stand where
// its lines stand in the file, a line each. git apply reads a hunk as long
// as its header says, so a line more after it is never applied; and it takes
// a hunk found elsewhere at an offset, where the learner's lines are others.
std::string hunk_errors(const std::string& diff, const std::string& listing);

// A line for each link of the page that lands on no file, or on no heading
// of the page it names, and for each link of a form it does not follow, which is refused.
std::string link_errors(const Page& page);

// What a case compares: standard output and standard error, apart.
struct CaseOutputs {
    std::string out;
    std::string err;
    std::string output_to;  // a file standard output goes to, not compared
};

// What a page's run shows, its screen: both outputs as a terminal
// interleaves them, after ./run's lines for building; and where its block
// stands, for a failure to point at and for the mode that writes it back.
struct PageRun {
    std::string screen;
    std::string command;  // the block's first line
    std::string page;     // the page's path
    int first_line = 0;   // the page's line where the block's text starts
    int end_line = 0;     // and of the fence that closes it
    std::string tag;      // the build tag of the block taken, "" for the plain one
};

// Another block of a run that a build may take: where it stands, how it
// ends and what it shows.
struct OtherBlock {
    std::string where;
    std::string ending;
    PageRun shows;
};

// One run to check, and what it must show: a case, a page's run, or, for a
// record of errors alone, neither.
struct Record {
    std::string program;
    std::string name;     // the test's name, program first
    std::string where;    // where it stands, for a failure to name
    std::string heading;  // of a page's run: its section's
    std::string input;
    bool has_input = false;
    std::variant<std::monostate, CaseOutputs, PageRun> shows;
    std::string ending = "exit status 0";
    std::string diff;    // a change to main.cpp, built before the run
    std::string errors;  // what is wrong with the record itself, which fails it
    // The language mode the section's heading names, "17" for "(C++17)",
    // "<17" for "(until C++17)", "" for none; and there, the run's other
    // blocks this build takes after the one in `shows`, in the order it
    // takes them: a build in that mode passes over a block that says "not
    // built".
    std::string mode;
    std::vector<OtherBlock> fallback_blocks;
    // An exercise's run: the block shows the run once the answer is built,
    // with none of ./run's lines for building it. And the record of the
    // program as committed against that block, which must differ: an
    // exercise that the committed program already passes asks for nothing.
    bool built_first = false;
    bool unsolved = false;
};

// What a record compares: nothing, for a record of errors alone; or the
// outputs of a case, or the run of a page, and nullptr for the other kind.
inline bool runs(const Record& record)
{
    return !std::holds_alternative<std::monostate>(record.shows);
}
inline const CaseOutputs* case_of(const Record& record)
{
    return std::get_if<CaseOutputs>(&record.shows);
}
inline const PageRun* run_of(const Record& record)
{
    return std::get_if<PageRun>(&record.shows);
}

// The records of a lesson page of `program`, for a build that takes the
// blocks of `tags` before the plain one. `listing` is the program's main.cpp,
// which a cpp block must quote. Each record is named PREFIX + its heading.
std::vector<Record> page_records(const Page& page, const std::string& program,
                                 const std::vector<std::string>& tags, const std::string& listing,
                                 const std::string& prefix);

// The cases under dir (PROGRAM/NAME.stdout, NAME.stdin beside it), named
// PREFIX + PROGRAM.case.NAME, and a record that fails for each file that is
// not a case's and each program that has none, named `files_check`.
std::vector<Record> case_records(const std::string& dir, const std::string& shown,
                                 const std::vector<std::string>& programs,
                                 const std::string& prefix, const std::string& files_check);

// A record of errors alone: it fails with them, or passes where there are none.
Record error_record(const std::string& name, const std::string& where, const std::string& errors);

}  // namespace pages
