// Checks one record: runs its program once and compares what it did with
// what the record says, byte for byte.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "pages.h"

namespace checker {

// How the record's program is run in this build.
struct Setup {
    std::string program;                // the built program, where the record has no change
    std::vector<std::string> launcher;  // runs a program on Linux, such as valgrind
    bool windows = false;               // a Windows program: lines end in CR LF
    // A build whose programs are in a language mode of its own, not
    // ./run's: there a page's compiler lines are not compared, but where
    // the block is of a preset of that mode (pages::Tag::standard).
    bool other_mode = false;
    std::string mode;  // that mode, "17" for C++17, "" where the build names none
    bool reads_input = false;
    std::string built;  // where the build left the record's change (change_folder)
    std::string work;   // a folder of the check's own
    std::string source_dir;
    std::string suffix;  // of a program's file
    // Where set, the run is the learner's: this command, ./run [--preset
    // TAG] NAME, run in source_dir on a terminal, the change made there
    // first. Then what the terminal shows is compared whole, ./run's lines
    // for building and for the ending its own, and its exit status must be
    // the one its line names.
    std::vector<std::string> learners_command;
    // Where learners_command is ./run --try, which makes the change itself: the line
    // it ends with, after the program's run, and the command that takes the
    // change back after each run, ./run --undo NAME.
    std::string trailer;
    std::vector<std::string> after_each;
    // The longest the learner's command may run, building first where it
    // must, before it is stopped.
    std::chrono::milliseconds learners_limit = std::chrono::minutes(5);
    // The longest a record's program may run before it is ended, and the
    // record fails as timed out: below the tests' own limit, so that a
    // program that never ends is named by its record, not cut short by
    // ctest with the whole test.
    std::chrono::milliseconds run_limit = std::chrono::seconds(60);
};

// A difference: what differs, what was expected, what came, and the page's
// line of the first difference (0 where the record stands on no page).
struct Difference {
    std::string what;
    std::string expected;
    std::string got;
    int line = 0;
};

struct Outcome {
    std::vector<std::string> errors;  // the record's own, and what no text shows
    std::vector<Difference> differences;
    // The block as this build shows it, from its command to its last line,
    // where the run differs from the page: what the mode that writes pages
    // puts in its place.
    std::string block;
};

bool failed(const Outcome& outcome);
// What is wrong with a fixture's outcome, "" where it failed for its reason:
// a fixture that passes, or fails for another reason, fails.
std::string fixture_verdict(const Outcome& outcome, const std::string& where,
                            const std::string& reason);
std::string failure_text(const Outcome& outcome);  // every failure, as one text

// A difference as a failure shows it: what differs; the lines that differ,
// as a unified diff of the expected text against the text got, with two
// lines about each change; and then the text got, whole, as the screen held
// it.
std::string difference_text(const Difference& difference);

// The unified diff of two texts, line by line, each hunk with `context`
// lines about its changes; "" where they are the same.
std::string unified_diff(const std::string& expected, const std::string& got, int context = 2);

Outcome check(const pages::Record& record, const Setup& setup);

// What a terminal shows of the bytes written to it, a line of text for each
// line of cells: the line ends the terminal's line discipline writes (CR
// LF), and the cursor's moves and erasures by which Wine's console draws
// text there; colours change no character. A control sequence it does not
// know stays in the text, as \e[, so that a difference shows it.
std::string terminal_screen(const std::string& bytes);

// What the build step leaves for a record's change: the key of what it was
// made from (the diff and the program's file as they were).
std::string source_key(const std::string& diff, const std::string& listing);

// The folder of the build's built_dir that holds a record's change, made and
// built: named for its program and the key of what it is made from, so that
// the records of one change share it.
std::string change_folder(const pages::Record& record, const std::string& listing);

}  // namespace checker
