// The checker's own mechanism, where no fixture page can show it: how a
// fixture's outcome is judged, and a change that the build step has not
// built as the page now has it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "build_settings.h"
#include "check.h"
#include "process.h"
#include "report.h"
#include "suite.h"

namespace {

checker::Outcome failing_with(const std::string& error)
{
    checker::Outcome outcome;
    outcome.errors.push_back(error);
    return outcome;
}

// A folder of a test's own, in the build's own tests/work/: made anew, and
// gone with the test, so that two builds testing at once do not meet.
class WorkDir {
public:
    explicit WorkDir(const std::string& name)
        : path_(std::filesystem::path(build_settings::current().built_dir).parent_path() / "work" /
                name)
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~WorkDir() { std::filesystem::remove_all(path_); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// calldivide's file as committed, which a record's change is made to.
std::string calldivide_listing()
{
    std::string listing;
    EXPECT_TRUE(
        text::read_file(build_settings::current().source_dir + "/calldivide/main.cpp", listing));
    return listing;
}

// A record of a run of calldivide's on a page, at `where`: its block's
// command, what it shows, and the page's line where its text starts.
pages::Record calldivide_run(const std::string& where, const std::string& screen = "",
                             const std::string& command = "$ ./run calldivide", int first_line = 0)
{
    pages::Record record;
    record.program = "calldivide";
    record.where = where;
    pages::PageRun run;
    run.command = command;
    run.screen = screen;
    run.first_line = first_line;
    record.shows = run;
    return record;
}

// The runners' own child, as the build makes it: given arguments, it writes
// each on a line; given none, it outlives any limit a test gives it.
std::string runner_child()
{
    const build_settings::Settings& settings = build_settings::current();
    return (std::filesystem::path(settings.built_dir).parent_path() / "runner_child").string() +
           settings.exe_suffix;
}

// A change of calldivide's as the build leaves it in dir: the key of the
// diff and file it was made from, its outcome, and what the compiler said.
void leave_change(const std::filesystem::path& dir, const std::string& diff,
                  const std::string& listing, const std::string& outcome, const std::string& log)
{
    std::ofstream(dir / "source-key", std::ios::binary) << checker::source_key(diff, listing);
    std::ofstream(dir / "outcome", std::ios::binary) << outcome;
    std::ofstream(dir / "log", std::ios::binary) << log;
}

// How a build in `mode` ("" for ./run's own) checks a record against the
// change in dir, which holds this build's calldivide as the change's
// program.
checker::Setup setup_in(const std::filesystem::path& dir, const std::string& mode)
{
    const build_settings::Settings& settings = build_settings::current();
    const std::string program = "calldivide" + settings.exe_suffix;
    if (!std::filesystem::exists(dir / program))
        std::filesystem::copy_file(settings.programs_dir + "/" + program, dir / program);
    checker::Setup setup;
    setup.built = dir.string();
    setup.source_dir = settings.source_dir;
    setup.suffix = settings.exe_suffix;
    setup.windows = settings.windows;
    setup.mode = mode;
    setup.other_mode = !mode.empty();
    return setup;
}

TEST(FixtureVerdict, PassesOnlyAFixtureThatFailsForItsReason)
{
    const struct {
        const char* what = "";
        checker::Outcome outcome;
        const char* verdict_starts = "";
    } cases[] = {
        {"fails for its reason", failing_with("x.md:3: the block is never closed"), ""},
        {"passes", checker::Outcome{}, "x.md: passed, but must fail: the block is never closed"},
        {"fails for another reason", failing_with("x.md:3: a second diff in one section"),
         "x.md: must fail for this reason: the block is never closed\nbut failed for another:\n"
         "x.md:3: a second diff in one section"},
    };
    for (const auto& one : cases) {
        const std::string verdict =
            checker::fixture_verdict(one.outcome, "x.md", "the block is never closed");
        EXPECT_EQ(verdict.substr(0, std::string(one.verdict_starts).size()), one.verdict_starts)
            << one.what;
        EXPECT_EQ(verdict.empty(), std::string(one.verdict_starts).empty()) << one.what;
    }
    // A difference counts as a failure, and its text is searched too.
    checker::Outcome differing;
    differing.differences.push_back({"x.md:3: how it ended", "exit status 0", "signal SIGABRT", 3});
    EXPECT_EQ(checker::fixture_verdict(differing, "x.md", "how it ended"), "");
    EXPECT_NE(checker::fixture_verdict(differing, "x.md", "standard error"), "");
}

// A record fails its test for each error it has, as for each difference: a
// record whose page breaks a rule fails though its run agrees. The failures
// are caught here, so the variables they name are static.
TEST(Report, FailsTheTestForAnErrorAloneAndForADifference)
{
    static pages::Record record;
    static checker::Outcome outcome;
    checker::report(record, outcome);
    outcome.errors = {"page.md:3: an error of the record alone"};
    EXPECT_NONFATAL_FAILURE(checker::report(record, outcome), "an error of the record alone");
    outcome.errors.clear();
    outcome.differences.push_back(
        {"page.md:3: how it ended", "exit status 0", "signal SIGABRT", 3});
    EXPECT_NONFATAL_FAILURE(checker::report(record, outcome), "signal SIGABRT");
}

// A record's program that never ends is ended at the record's limit, and
// the record fails as timed out, long before the test's own limit.
TEST(RecordRun, EndsAProgramThatOutlivesItsLimit)
{
    const build_settings::Settings& settings = build_settings::current();
    const pages::Record record = calldivide_run("page.md:3: 'A run'");
    checker::Setup setup;
    setup.program = runner_child();
    setup.windows = settings.windows;
    setup.source_dir = settings.source_dir;
    setup.suffix = settings.exe_suffix;
    setup.run_limit = std::chrono::milliseconds(500);
    const auto start = std::chrono::steady_clock::now();
    const std::string failures = checker::failure_text(checker::check(record, setup));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(failures.find("timed out"), std::string::npos) << failures;
#ifndef _WIN32
    // A learner's run, under ./run --check, says only that it was stopped:
    // what its screen held then is no answer to compare. It runs on a
    // terminal, which the Windows runner has none of.
    setup.learners_command = {"sh", "-c", "echo begun; sleep 60"};
    setup.learners_limit = std::chrono::milliseconds(500);
    const std::string learners = checker::failure_text(checker::check(record, setup));
    EXPECT_EQ(learners, "page.md:3: 'A run': the run did not end within 500 ms, and was stopped\n")
        << learners;
#endif
}

// The pages' tool leaves each change with the key of the text it was made
// from, and the build its outcome: a record whose diff or program changed
// since, or whose change is not compiled yet, is not run, and says what to
// do.
TEST(ChangeBuilt, IsNotRunWhenThePageOrTheProgramChangedSince)
{
    const WorkDir work("change_built");
    const std::filesystem::path& dir = work.path();
    const std::string listing = calldivide_listing();
    pages::Record record = calldivide_run("page.md:3: 'A change'");
    record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
    const checker::Setup setup = setup_in(dir, "");
    for (const bool current : {false, true}) {
        leave_change(dir, current ? record.diff : "another diff", listing, "not applied",
                     "error: corrupt patch\n");
        const std::string failures = checker::failure_text(checker::check(record, setup));
        EXPECT_EQ(failures.find("is not built as the page and calldivide/main.cpp now have it") !=
                      std::string::npos,
                  !current)
            << failures;
        // Built from the text at hand, the build's own outcome is reported.
        EXPECT_EQ(failures.find("the diff does not apply") != std::string::npos, current)
            << failures;
    }
    // Made from the text at hand, and not compiled yet: no outcome.
    std::filesystem::remove(dir / "outcome");
    const std::string failures = checker::failure_text(checker::check(record, setup));
    EXPECT_NE(failures.find("is not built as the page and calldivide/main.cpp now have it"),
              std::string::npos)
        << failures;
}

// A second diff in one section is refused after the first one's run too,
// not only while the first waits for its run: every record of the page
// fails for it. (A fixture page holds one run, so this one is read here.)
TEST(PageRecords, RefuseASecondDiffAfterTheFirstOnesRun)
{
    const WorkDir work("second_diff");
    const std::filesystem::path& dir = work.path();
    const auto change = [](const char* end) {
        return std::string("```diff\n--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n"
                           "@@ -26,1 +26,1 @@\n"
                           "-    std::cout << \"End of the program\" << std::endl;\n"
                           "+    std::cout << \"") +
               end +
               "\" << std::endl;\n```\n\n<details>\n\n```console\n$ ./run calldivide\n"
               "run: building calldivide\nAttempted to divide by zero\nException caught\n" +
               end + "\n```\n\n</details>\n\n";
    };
    std::ofstream(dir / "page.md", std::ios::binary)
        << "# Two changes\n\n## One section\n\n" + change("End") + change("The end");
    pages::Page page;
    ASSERT_TRUE(pages::read_page((dir / "page.md").string(), "page.md", page));
    const std::vector<pages::Record> records =
        pages::page_records(page, "calldivide", {}, calldivide_listing(), "calldivide.lesson.");
    ASSERT_EQ(records.size(), 2U);
    for (const pages::Record& record : records)
        EXPECT_NE(record.errors.find("page.md:26: 'One section': a second diff in one section"),
                  std::string::npos)
            << record.name << ": " << record.errors;
}

// What a terminal shows: the text of each line, as Wine's console draws it
// with the cursor's moves and erasures, without colours; a sequence not
// known stays, to be seen.
TEST(TerminalScreen, IsTheTextOfEachLine)
{
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"a\r\nb\r\r\n", "a\nb\n"},
        {"\x1b[?25lCaught:\x1b[K\x1b[1C0\x1b[?25h\r\n", "Caught: 0\n"},
        {"\x1b[1mmain.cpp:\x1b[31m error\x1b[0m\r\n", "main.cpp: error\n"},
        {"abc\rX\x1b[K\r\n", "X\n"},
        {"end", "end"},
        {"\x1b[2J\x1b]0;title\a", "\\e[2J\\e]0;title\a"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(checker::terminal_screen(one.bytes), one.shown) << one.bytes;
}

// A difference shows as a unified diff, two lines about each change, a hunk
// for changes further apart, and a lost line end said in words; then the
// text got, whole.
TEST(UnifiedDiff, ShowsTheLinesThatDiffer)
{
    const struct {
        const char* expected;
        const char* got;
        const char* diff;
    } cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"1\n2\n3\n4\n5\n", "1\n2\nthree\n4\n5\n", "@@ -1,5 +1,5 @@\n 1\n 2\n-3\n+three\n 4\n 5\n"},
        {"1\n2\n3\n", "1\n2\n", "@@ -1,3 +1,2 @@\n 1\n 2\n-3\n"},
        {"", "x\n", "@@ -1,0 +1,1 @@\n+x\n"},
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\n", "A\nb\nc\nd\ne\nf\ng\nh\nI\n",
         "@@ -1,3 +1,3 @@\n-a\n+A\n b\n c\n@@ -7,3 +7,3 @@\n g\n h\n-i\n+I\n"},
        {"x\n", "x", "\\ what it got has no line end after its last line\n"},
        {"x\ny", "x\nz\n",
         "@@ -1,2 +1,2 @@\n x\n-y\n+z\n\\ the expected text has no line end after its last line\n"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(checker::unified_diff(one.expected, one.got), one.diff) << one.expected;
    const checker::Difference difference{"the screen differs", "a\nb\n", "a\nc\n", 3};
    EXPECT_EQ(checker::difference_text(difference),
              "the screen differs\n--- expected\n+++ got\n@@ -1,2 +1,2 @@\n a\n-b\n+c\n"
              "--- what it got, whole:\na\nc\n---");
}

#ifndef _WIN32
// Through ./run, the run is the command's, on a terminal: its last line says
// how the program ended, and its own status must agree; a Windows block is
// the screen Wine's console draws.
TEST(Through, TakesTheCommandsScreenAndStatus)
{
    const auto dir = std::filesystem::path(build_settings::current().built_dir).parent_path() /
                     "work" / "through";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto command = (dir / "run").string();
    const struct {
        const char* what;
        const char* script;  // what the command does, in sh
        bool windows;
        const char* screen;
        const char* ending;
        const char* failure;  // "" where it passes
    } cases[] = {
        {"aborted",
         "echo 'run: building calldivide'; echo A; echo 'run: calldivide: signal SIGABRT'; exit "
         "134",
         false, "run: building calldivide\nA\n", "signal SIGABRT", ""},
        {"its status not the line's", "echo A; echo 'run: calldivide: signal SIGABRT'; exit 0",
         false, "A\n", "signal SIGABRT",
         "./run ended with exit status 0, where its last line says calldivide ended with signal "
         "SIGABRT"},
        {"a status that does not fit",
         "echo A; echo 'run: calldivide: exit status -1073741676'; exit 1", true, "A\n",
         "exit status -1073741676", ""},
        {"ended without a line", "echo A; exit 3", false, "A\n", "exit status 0",
         "./run ended with exit status 3, and no line of its own says how calldivide ended"},
        {"Wine's console", "printf '\\033[?25lA\\033[K\\033[1Cb\\r\\n'; echo 'wine: a fault'", true,
         "A b\n...\n", "exit status 0", ""},
        {"the screen differs", "echo B", false, "A\n", "exit status 0",
         "the screen, from line 4 of the page on, differs"},
    };
    for (const auto& one : cases) {
        std::ofstream(command) << "#!/bin/sh\n" << one.script << "\n";
        std::filesystem::permissions(command, std::filesystem::perms::owner_all);
        pages::Record record =
            calldivide_run("page.md:3: 'A run'", one.screen,
                           one.windows ? "> build\\bin\\calldivide.exe" : "$ ./run calldivide", 3);
        record.ending = one.ending;
        checker::Setup setup;
        setup.learners_command = {command};
        setup.windows = one.windows;
        setup.source_dir = dir.string();
        const std::string failures = checker::failure_text(checker::check(record, setup));
        if (std::string(one.failure).empty())
            EXPECT_EQ(failures, "") << one.what;
        else
            EXPECT_NE(failures.find(one.failure), std::string::npos) << one.what << ":\n"
                                                                     << failures;
    }
    std::filesystem::remove_all(dir);
}
#endif

// A section whose heading names a language mode: a build in an older mode
// must not build its change and compares no block; one in that mode or
// later must build it, and passes over a block that says "not built" for the
// first that shows a run; a build that names no mode compares as ever.
TEST(ModeHeading, DecidesWhetherTheChangeMustBuildAndWhichBlockIsCompared)
{
    const WorkDir work("mode_heading");
    const std::filesystem::path& dir = work.path();
    const std::string listing = calldivide_listing();
    const auto block = [](const std::string& where, const std::string& screen,
                          const std::string& ending) {
        pages::Record record = calldivide_run(where, screen);
        record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
        record.mode = "17";
        record.ending = ending;
        return record;
    };
    const std::string ran = "run: building calldivide\nAttempted to divide by zero\n"
                            "Exception caught\nEnd of the program\n";
    pages::Record record = block("page.md:5", "run: building calldivide\nerror: no\n", "not built");
    const pages::Record later = block("page.md:12", ran, "exit status 0");
    record.fallback_blocks.push_back(
        {later.where, later.ending, std::get<pages::PageRun>(later.shows)});
    // C++23, a draft to the compilers, is the one mode whose build may leave
    // the change unbuilt, where the block says so: its library may lack it.
    const struct {
        const char* heading;
        const char* mode;
        const char* outcome;
        const char* later_screen;
        const char* failure;  // "" where it passes
    } cases[] = {
        {"17", "14", "built", "",
         "page.md:5: the heading names C++17, and the change builds in this "
         "build's C++14"},
        {"17", "14", "not built", "", ""},
        {"17", "17", "not built", "", "the change does not build in this build's C++17"},
        {"17", "20", "built", "", ""},
        {"17", "23", "not built", "", "the change does not build in this build's C++23"},
        {"17", "17", "built", "run: building calldivide\nEnd of the program\n",
         "page.md:12: the screen, from line 2 of the page on, differs"},
        {"17", "", "not built", "", ""},
        {"17", "", "built", "", "page.md:5: how it ended"},
        {"23", "23", "not built", "", ""},
        {"23", "23", "built", "", ""},
        {"23", "20", "built", "", "the heading names C++23, and the change builds"},
        // "(until C++17)": compared in an older mode alone, built or not.
        {"<17", "14", "built", "", "page.md:5: how it ended"},
        {"<17", "14", "not built", "", ""},
        {"<17", "17", "built", "", ""},
        {"<17", "20", "not built", "", ""},
    };
    for (const auto& one : cases) {
        pages::Record tried = record;
        tried.mode = one.heading;
        if (*one.later_screen != '\0')
            tried.fallback_blocks[0].shows.screen = one.later_screen;
        leave_change(dir, tried.diff, listing, one.outcome, "error: no\n");
        const std::string failures =
            checker::failure_text(checker::check(tried, setup_in(dir, one.mode)));
        const std::string label =
            std::string("heading C++") + one.heading + ", mode '" + one.mode + "', " + one.outcome;
        if (*one.failure == '\0')
            EXPECT_EQ(failures, "") << label;
        else
            EXPECT_NE(failures.find(one.failure), std::string::npos) << label << "\n" << failures;
    }
}

// A change built with a warning: a build in ./run's own mode compares what
// the compiler said with the page's lines; one whose programs are in
// another mode, where the compiler may say other things, compares only the
// run after them, and takes the page's lines where that run is the page's.
TEST(OtherModeBuilding, TakesThePagesCompilerLinesOnlyInAnotherMode)
{
    const WorkDir work("other_mode_building");
    pages::Record record = calldivide_run(
        "page.md:5",
        "run: building calldivide\ncalldivide/main.cpp:3:9: warning: as the page has it\n"
        "Attempted to divide by zero\nException caught\nEnd of the program\n");
    record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
    record.ending = "exit status 0";
    leave_change(work.path(), record.diff, calldivide_listing(), "built",
                 "calldivide/main.cpp:3:9: warning: as this compiler has it\n");
    for (const char* mode : {"", "14"}) {
        const checker::Setup setup = setup_in(work.path(), mode);
        const std::string failures = checker::failure_text(checker::check(record, setup));
        if (setup.other_mode)
            EXPECT_EQ(failures, "") << "in C++" << mode;
        else
            EXPECT_NE(failures.find("page.md:5: the screen, from line 2 of the page on, differs"),
                      std::string::npos)
                << failures;
    }
}

// A build's settings file: every setting once, each a NAME=VALUE line. A
// file that is not one is refused, for what is wrong with it, before any
// test is run on it.
TEST(BuildSettings, AreReadOnlyFromAWholeFile)
{
    const std::string whole =
        "source_dir=/p\nprograms_dir=/p/build/bin\nexe_suffix=.exe\nprograms=a,b\n"
        "reading_input=a\npreset=libcxx-cxx17\ncompiler=Clang\nwarnings_as_errors=false\n"
        "suite_tests=records\nlauncher=valgrind|--a=1,2\n"
        "leaks_program=\nbuilt_dir=/p/build/tests/built\nwindows=false\n"
        "checker_fixtures=true\nother_mode=true\ncxx_standard=17\n";
    build_settings::Settings settings;
    ASSERT_EQ(build_settings::parse(whole, settings), "");
    EXPECT_EQ(settings.programs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(settings.launcher, (std::vector<std::string>{"valgrind", "--a=1,2"}));
    EXPECT_EQ(settings.exe_suffix, ".exe");
    EXPECT_TRUE(settings.leaks_program.empty());
    EXPECT_TRUE(settings.other_mode);
    EXPECT_EQ(settings.cxx_standard, "17");
    EXPECT_EQ(settings.tags, (std::vector<std::string>{"libcxx-cxx17", "libcxx", "strict-clang"}));
    EXPECT_FALSE(settings.windows);
    const struct {
        std::string text;
        const char* error;
    } wrong[] = {
        {whole + "preset=libcxx\n", "line 17 sets preset a second time"},
        {whole + "launcher\n", "line 17 is no NAME=VALUE: 'launcher'"},
        {whole + "=x\n", "line 17 is no NAME=VALUE: '=x'"},
        {whole + "tags=libcxx\n", "no setting is named tags"},
        {whole.substr(whole.find('\n') + 1), "no line sets source_dir"},
        {whole.substr(0, whole.rfind("other_mode")) + "other_mode=\ncxx_standard=\n",
         "other_mode is '', not true or false"},
        {whole.substr(0, whole.rfind("cxx_standard")) + "cxx_standard=\n",
         "cxx_standard is '', where other_mode needs a mode's number and no other_mode none"},
    };
    for (const auto& one : wrong) {
        build_settings::Settings read;
        EXPECT_EQ(build_settings::parse(one.text, read), std::string(one.error) + "\n") << one.text;
    }
}

// A fixture is found by its file: one that must-fail.txt does not name
// fails, whether a folder, a page or a record's files; what the suite takes
// by name stands apart.
TEST(FixturesAreListed, EachFixtureFileIsNamed)
{
    const auto dir = std::filesystem::path(build_settings::current().built_dir).parent_path() /
                     "work" / "fixtures_listed";
    std::filesystem::remove_all(dir);
    for (const char* folder : {"calldivide", "a_folder", "listed_folder", "leaks"})
        std::filesystem::create_directories(dir / folder);
    for (const char* file : {"calldivide/a_page.md", "calldivide/listed.md",
                             "calldivide/a_record.stdout", "calldivide/a_record.diff",
                             "calldivide/listed_record.stdout", "calldivide/target_definition.md"})
        std::ofstream(dir / file) << "x";
    const std::string list =
        "# a comment: calldivide/a_page.md\ncalldivide/listed.md: a reason\n"
        "windows calldivide/listed_record: a reason\nlisted_folder: a reason\n";
    EXPECT_EQ(checker::unlisted_fixtures(dir.string(), "f", list, {"calldivide"}),
              "f/a_folder is a fixture that must-fail.txt does not name, so no test checks it\n"
              "f/calldivide/a_page.md is a fixture that must-fail.txt does not name, so no test "
              "checks it\n"
              "f/calldivide/a_record is a fixture that must-fail.txt does not name, so no test "
              "checks it\n");
    std::filesystem::remove_all(dir);
}

// The root README names as many programs as PROGRAMS has, and lists their
// lessons in its order: a seventh program, or one moved, is seen.
TEST(ReadmePrograms, AreThoseOfTheBuildInItsOrder)
{
    const std::string readme = "# X\n\nTwo small console programs. Each is one file.\n\n"
                               "## The lessons\n\n1. [a](a/README.md): one.\n"
                               "2. [b](b/README.md): another, [see](README.md#x).\n\n"
                               "## More\n\n[c](c/README.md)\n";
    EXPECT_EQ(checker::readme_program_errors(readme, {"a", "b"}), "");
    EXPECT_EQ(checker::readme_program_errors(readme, {"b", "a"}),
              "README.md:5: the lessons listed are a;b, and PROGRAMS in CMakeLists.txt has b;a, "
              "in that order\n");
    EXPECT_EQ(checker::readme_program_errors(readme, {"a", "b", "c"}),
              "README.md: it says 'two small console programs', and PROGRAMS in CMakeLists.txt "
              "has 3 (three)\n"
              "README.md:5: the lessons listed are a;b, and PROGRAMS in CMakeLists.txt has a;b;c, "
              "in that order\n");
}

// The blocks of a page a build takes, in order: its preset's, those of the
// presets it is made from, its compiler's; a build for Windows takes the
// Windows console's.
TEST(BuildTags, FollowThePresetThenTheCompiler)
{
    const struct {
        const char* preset;
        const char* compiler;
        bool warnings_as_errors;
        bool windows;
        std::vector<std::string> tags;
    } builds[] = {
        {"default", "GNU", false, false, {}},
        {"", "GNU", true, false, {"strict-gcc"}},
        {"sanitize", "GNU", false, false, {"sanitize"}},
        {"cxx17", "GNU", true, false, {"cxx17", "strict-gcc"}},
        {"release-gcc", "GNU", true, false, {"strict-gcc"}},
        {"strict-clang", "Clang", true, false, {"strict-clang"}},
        {"libcxx-cxx17", "Clang", false, false, {"libcxx-cxx17", "libcxx", "strict-clang"}},
        {"mingw", "GNU", false, true, {"mingw"}},
        {"mingw", "GNU", true, true, {"mingw", "strict-gcc"}},
    };
    for (const auto& build : builds)
        EXPECT_EQ(pages::build_tags(build.preset, build.compiler, build.warnings_as_errors,
                                    build.windows),
                  build.tags)
            << build.preset << " " << build.compiler;
}

// The runner gives a child what it asks for, or refuses in words: a named
// file is made empty first, on Linux and on Windows alike; each argument
// comes whole; a child that outlives its time is ended, and said to have
// timed out.
TEST(Runner, WritesANamedFileAnewGivesTheEnvironmentAndEndsAChildOnTime)
{
    const build_settings::Settings& settings = build_settings::current();
    const std::string program = settings.programs_dir + "/calldivide" + settings.exe_suffix;
    const auto file =
        std::filesystem::path(settings.built_dir).parent_path() / "work" / "runner_named";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << std::string(4096, '#');
    runner::Streams streams;
    streams.output = runner::Output::named;
    streams.output_path = file.string();
    EXPECT_EQ(runner::outcome(runner::run_command({program}, "", streams)), "exit status 0");
    std::string written;
    ASSERT_TRUE(text::read_file(file.string(), written));
    EXPECT_EQ(written.find('#'), std::string::npos) << written;
    EXPECT_EQ(written.rfind("Attempted to divide by zero", 0), 0U) << written;
#ifdef _WIN32
    for (const runner::Output output :
         {runner::Output::file, runner::Output::full_device, runner::Output::closed,
          runner::Output::reader_gone, runner::Output::terminal}) {
        streams.output = output;
        EXPECT_THROW(runner::run_command({program}, "", streams), std::invalid_argument);
    }
    for (const runner::Input input :
         {runner::Input::directory, runner::Input::closed, runner::Input::write_only}) {
        runner::Streams reading;
        reading.input = input;
        EXPECT_THROW(runner::run_command({program}, "", reading), std::invalid_argument);
    }
    runner::Streams limited;
    limited.file_size_limit = 1;
    EXPECT_THROW(runner::run_command({program}, "", limited), std::invalid_argument);
    runner::Streams unset;
    unset.unset_environment = {"PATH"};
    EXPECT_THROW(runner::run_command({program}, "", unset), std::invalid_argument);
#else
    // The child goes without what it is to go without, and this process
    // keeps it, for the next child.
    setenv("RUNNER_TEST_VARIABLE", "kept", 1);
    runner::Streams unset;
    unset.unset_environment = {"RUNNER_TEST_VARIABLE"};
    const std::vector<std::string> echo = {"sh", "-c", "echo ${RUNNER_TEST_VARIABLE-gone}"};
    EXPECT_EQ(runner::run_command(echo, "", unset).out, "gone\n");
    EXPECT_EQ(runner::run_command(echo, "", {}).out, "kept\n");
    unsetenv("RUNNER_TEST_VARIABLE");
    // What a child that runs out of time started ends with it, at any depth:
    // ./run, under ./run --check, starts the learner's program, which may
    // start its own. Each is gone, or left for its new parent to reap.
    const runner::Run left =
        runner::run_command({"sh", "-c", "sh -c 'sleep 60 & echo $!; wait' & wait"}, "", {},
                            std::chrono::milliseconds(500));
    EXPECT_EQ(runner::outcome(left), "timed out");
    const std::string grandchild = left.out.substr(0, left.out.find('\n'));
    ASSERT_FALSE(grandchild.empty());
    // A SIGKILL sent is not yet one taken: a second at most is given.
    std::string state;
    for (int k = 0; k < 100 && text::read_file("/proc/" + grandchild + "/stat", state) &&
                    state.find(") Z ") == std::string::npos;
         ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (text::read_file("/proc/" + grandchild + "/stat", state)) {
        EXPECT_NE(state.find(") Z "), std::string::npos) << "still running: " << state;
    }
#endif
    const std::string child = runner_child();
    // Each argument reaches the child whole: on Windows, one command line
    // that the child splits again, where a space ends an argument unquoted.
    const std::string line_end = settings.windows ? "\r\n" : "\n";
    EXPECT_EQ(runner::run_command({child, "two words", "one"}, "", {}).out,
              "two words" + line_end + "one" + line_end);
    const auto start = std::chrono::steady_clock::now();
    const runner::Run run = runner::run_command({child}, "", {}, std::chrono::milliseconds(500));
    EXPECT_EQ(runner::outcome(run), "timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A test that ends through std::terminate fails alone, by its name and the
// type that ended it, with the status of a failure; here as a test that
// makes std::cout throw ends, where the handler's own writing must not flush
// std::cout again.
TEST(TerminateDeathTest, NamesTheTestAndTheException)
{
    struct Throwing : std::streambuf {
        int_type overflow(int_type) override { throw 7; }
    };
    EXPECT_EXIT(
        {
            static Throwing buffer;
            std::cout.rdbuf(&buffer);
            std::cout.exceptions(std::ios_base::badbit);
            []() noexcept { std::cout << 'x'; }();
        },
        testing::ExitedWithCode(1),
        "std::terminate was called in TerminateDeathTest.NamesTheTestAndTheException, with an int");
}

// Fails where DEMO_TEST_FAIL_ON_PURPOSE is set, and else passes: what
// tests.a_failing_run_fails runs, to see a failing test fail its binary's
// run, which is all ctest sees of it.
TEST(TestRun, FailsWhereAsked)
{
    if (std::getenv("DEMO_TEST_FAIL_ON_PURPOSE") != nullptr)
        ADD_FAILURE() << "failing on purpose, as asked";
}

// A console block that differs is written back as the build shows it, with
// the status of a Windows console as cmd shows it, not in ./run's words.
TEST(WritePages, WritesAWindowsStatusAsCmdShowsIt)
{
    const build_settings::Settings& settings = build_settings::current();
    pages::Record record =
        calldivide_run("page.md:3: 'A Windows run'", "Attempted to divide by zero\n",
                       "> build\\bin\\calldivide.exe", 3);
    checker::Setup setup;
    setup.program = settings.programs_dir + "/calldivide" + settings.exe_suffix;
    setup.windows = settings.windows;
    setup.source_dir = settings.source_dir;
    // On Linux, a status a Windows program could end with, given by a shell
    // that runs the program and then exits with it.
    std::string status = "0";
#ifndef _WIN32
    setup.launcher = {"sh", "-c", "\"$0\" && exit 3"};
    status = "3";
#endif
    const checker::Outcome outcome = checker::check(record, setup);
    EXPECT_EQ(outcome.block, "> build\\bin\\calldivide.exe\nAttempted to divide by zero\n"
                             "Exception caught\nEnd of the program\n> echo %ERRORLEVEL%\n" +
                                 status + "\n");
}

#ifndef _WIN32
// The pages' tool and the records' binary of this build, and a tree of the
// test's own: its pages and programs' files, and settings that name them,
// for this build's programs and commands.
class Tree {
public:
    explicit Tree(const char* folder) : work_(folder)
    {
        const build_settings::Settings& build = build_settings::current();
        std::filesystem::create_directories(dir() / "built");
        std::string text;
        const std::string file =
            (std::filesystem::path(build.built_dir).parent_path() / "settings").string();
        EXPECT_TRUE(text::read_file(file, text)) << file;
        for (const std::string& line : text::lines_of(text)) {
            const std::string name = line.substr(0, line.find('='));
            if (name == "source_dir")
                settings_ += "source_dir=" + (dir() / "tree").string() + "\n";
            else if (name == "built_dir")
                settings_ += "built_dir=" + (dir() / "built").string() + "\n";
            else if (name == "checker_fixtures")
                settings_ += "checker_fixtures=false\n";
            else
                settings_ += line + "\n";
        }
        write_settings(settings_);
    }
    const std::filesystem::path& dir() const { return work_.path(); }
    const std::string& settings() const { return settings_; }

    void write_settings(const std::string& text) const
    {
        std::ofstream(dir() / "settings", std::ios::binary) << text;
    }
    void page(const std::string& program, const std::string& text) const
    {
        const std::filesystem::path folder = dir() / "tree" / program;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(
            build_settings::current().source_dir + "/" + program + "/main.cpp", folder / "main.cpp",
            std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "README.md", std::ios::binary) << text;
    }
    std::string read(const std::string& file) const
    {
        std::string text;
        text::read_file((dir() / file).string(), text);
        return text;
    }
    // The folders of built/ that built/changes.cmake names, in its order.
    std::vector<std::string> listed_changes() const
    {
        std::vector<std::string> folders;
        for (const std::string& line : text::lines_of(read("built/changes.cmake")))
            if (text::starts_with(line, "lesson_change(") && text::ends_with(line, ")"))
                folders.push_back(
                    line.substr(line.find(' ') + 1, line.size() - line.find(' ') - 2));
        return folders;
    }
    // Runs a tool of this build's tests/ folder, or the file given, on these
    // settings.
    runner::Run run(const std::vector<std::string>& words, const std::string& tool = "") const
    {
        std::vector<std::string> command = {
            tool.empty()
                ? (std::filesystem::path(build_settings::current().built_dir).parent_path() /
                   words[0])
                      .string()
                : tool};
        command.insert(command.end(), words.begin() + 1, words.end());
        for (std::string& word : command)
            if (word == "{settings}")
                word = "--settings=" + (dir() / "settings").string();
        runner::Streams streams;
        streams.error_to_output = true;
        return runner::run_command(command, "", streams, std::chrono::minutes(2));
    }

private:
    WorkDir work_;
    std::string settings_;
};

const char* const trydivide_change =
    "```diff\n"
    "--- a/trydivide/main.cpp\n"
    "+++ b/trydivide/main.cpp\n"
    "@@ -20,3 +20,3 @@ int main()\n"
    "     std::cin >> var1 >> var2;\n"
    "-    std::cout << \"Value of var1 is: \" << var1 << std::endl;\n"
    "+    std::cout << \"First: \" << var1 << std::endl;\n"
    "     std::cout << \"Value of var2 is: \" << var2 << std::endl;\n"
    "```\n";

// The write mode, as tests/write-pages runs it, on pages of its own: every
// block that differs is written in its place, though a block above it grew;
// the typed input goes back after the prompt, after a change's build lines
// too, and an exercise's block is its answer's run once built; a block that breaks a rule of the
// page is left as it is, and the rest of the page written; only the pages of the programs named,
// where any are.
TEST(WritePages, WritesEachBlockInItsPlace)
{
    const Tree tree("write_pages");
    const std::string end = "End of the program\n```\n";
    tree.page("calldivide", "# Two runs\n\n## The first grows\n\n```console\n$ ./run calldivide\n"
                            "```\n\nBetween them.\n\n## The second\n\n```console\n"
                            "$ ./run calldivide\nAttempted to divide by zero\nA line more\n" +
                                end + "\nAfter them.\n");
    const std::string typed_page =
        "# Typed\n\n## Plain\n\n```console\n$ ./run trydivide\nEnter two numbers:10 2\n"
        "Value of var1 is: 10\n```\n\n## A change\n\n" +
        std::string(trydivide_change) +
        "\n<details>\n\n```console\n$ ./run trydivide\nrun: building trydivide\n"
        "Enter two numbers:10 0\n```\n\n</details>\n\n## Exercises\n\n### The first\n\n"
        "```console\n$ ./run trydivide\nEnter two numbers:10 0\n```\n\n<details>\n\n" +
        std::string(trydivide_change) + "\n</details>\n";
    tree.page("trydivide", typed_page);
    const std::string broken = "# A block that breaks a rule\n\n## Elided\n\n```console\n"
                               "$ ./run multicatch\n...\nCaught: A\n```\n";
    tree.page("multicatch", broken + "\n## Kept\n\n```console\n$ ./run multicatch\n```\n");
    const runner::Run made = tree.run({"pages", "write-changes", "{settings}"});
    ASSERT_EQ(runner::outcome(made), "exit status 0") << made.out;
    // The build's part, which compiles the change, is not the tools': a
    // program that prints what the change makes trydivide print for 10 0
    // stands for it, as built.
    const std::string folder = tree.listed_changes().at(0);
    const std::filesystem::path program = tree.dir() / "built" / folder / "trydivide";
    std::ofstream(program) << "#!/bin/sh\nprintf 'Enter two numbers:'\nread a b\n"
                              "printf 'First: %s\\nValue of var2 is: %s\\n' \"$a\" \"$b\"\n"
                              "printf 'Attempted to divide by zero\\nException caught\\n'\n"
                              "echo 'End of program'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(tree.dir() / "built" / folder / "outcome") << "built";
    std::ofstream(tree.dir() / "built" / folder / "log") << "";
    // The pages of the programs named alone, then all.
    const runner::Run one = tree.run({"records_test", "{settings}", "--write", "calldivide"});
    EXPECT_EQ(runner::outcome(one), "exit status 0") << one.out;
    EXPECT_EQ(tree.read("tree/trydivide/README.md"), typed_page);
    const runner::Run written = tree.run({"records_test", "{settings}", "--write"});
    EXPECT_EQ(runner::outcome(written), "exit status 1") << written.out;
    EXPECT_NE(written.out.find("write-pages: left multicatch/README.md:6 as it is: it breaks a "
                               "rule of the page"),
              std::string::npos)
        << written.out;

    const std::string shown = "Attempted to divide by zero\nException caught\n" + end;
    EXPECT_EQ(tree.read("tree/calldivide/README.md"),
              "# Two runs\n\n## The first grows\n\n```console\n$ ./run calldivide\n" + shown +
                  "\nBetween them.\n\n## The second\n\n```console\n$ ./run calldivide\n" + shown +
                  "\nAfter them.\n");
    const std::string rest = "Value of var2 is: 0\nAttempted to divide by zero\n"
                             "Exception caught\nEnd of program\n```\n";
    EXPECT_EQ(tree.read("tree/trydivide/README.md"),
              "# Typed\n\n## Plain\n\n```console\n$ ./run trydivide\nEnter two numbers:10 2\n"
              "Value of var1 is: 10\nValue of var2 is: 2\n"
              "After division, the resultant value is: 5\nEnd of program\n```\n\n## A change\n\n" +
                  std::string(trydivide_change) +
                  "\n<details>\n\n```console\n$ ./run trydivide\nrun: building trydivide\n"
                  "Enter two numbers:10 0\nFirst: 10\n" +
                  rest +
                  "\n</details>\n\n## Exercises\n\n### The first\n\n```console\n$ ./run "
                  "trydivide\nEnter two numbers:10 0\nFirst: 10\n" +
                  rest + "\n<details>\n\n" + trydivide_change + "\n</details>\n");
    EXPECT_EQ(tree.read("tree/multicatch/README.md"),
              broken + "\n## Kept\n\n```console\n$ ./run multicatch\nMultiple catch statements\n"
                       "Caught: A\nCaught: 0\nCaught: 2\nCaught: 10\n```\n");
}

// The pages' tool makes each change once, for the build to compile: two
// records of one change share its folder; a change made from the same text
// is left as it was, with what the build made of it, and the list is not
// written again, so that nothing is compiled or configured again; a diff or
// a program's file changed is a change of its own, in a new folder, and the
// old one goes once no list has it; a diff that does not apply is no target,
// and its folder says why.
TEST(ChangeMade, IsMadeOnceAndListedForTheBuild)
{
    const Tree tree("change_made");
    const std::string section = std::string(trydivide_change) +
                                "\n<details>\n\n```console\n$ ./run trydivide\n"
                                "run: building trydivide\nEnter two numbers:10 0\n```\n\n"
                                "</details>\n";
    std::string unapplied = trydivide_change;
    unapplied.replace(unapplied.find("std::cin"), 8, "std::cout");
    const auto page = [&](const std::string& change) {
        tree.page("trydivide", "# Changes\n\n## A change\n\n" + change + "\n## Again\n\n" + change +
                                   "\n## Not applied\n\n" + unapplied +
                                   "\n<details>\n\n```console\n$ ./run trydivide\n```\n\n"
                                   "</details>\n");
    };
    const auto made = [&] {
        const runner::Run run = tree.run({"pages", "write-changes", "{settings}"});
        EXPECT_EQ(runner::outcome(run), "exit status 0") << run.out;
        return tree.listed_changes();
    };
    page(section);
    const std::vector<std::string> first = made();
    ASSERT_EQ(first.size(), 1U) << tree.read("built/changes.cmake");
    const std::filesystem::path folder = tree.dir() / "built" / first[0];
    EXPECT_NE(tree.read("built/" + first[0] + "/tree/trydivide/main.cpp").find("\"First: \""),
              std::string::npos);
    const auto not_applied = std::find_if(
        std::filesystem::directory_iterator(tree.dir() / "built"),
        std::filesystem::directory_iterator(), [&](const std::filesystem::directory_entry& entry) {
            return entry.is_directory() && entry.path().filename() != first[0];
        });
    ASSERT_NE(not_applied, std::filesystem::directory_iterator());
    const std::string unapplied_folder = "built/" + not_applied->path().filename().string();
    EXPECT_EQ(tree.read(unapplied_folder + "/outcome"), "not applied");
    EXPECT_NE(tree.read(unapplied_folder + "/log"), "");

    // Made again from the same text: as the build left it.
    std::ofstream(folder / "outcome") << "built";
    const std::filesystem::path source = folder / "tree" / "trydivide" / "main.cpp";
    const auto source_time = std::filesystem::last_write_time(source);
    const auto list_time = std::filesystem::last_write_time(tree.dir() / "built" / "changes.cmake");
    EXPECT_EQ(made(), first);
    EXPECT_EQ(tree.read("built/" + first[0] + "/outcome"), "built");
    EXPECT_EQ(std::filesystem::last_write_time(source), source_time);
    EXPECT_EQ(std::filesystem::last_write_time(tree.dir() / "built" / "changes.cmake"), list_time);

    // The diff changed, then the program's file it is made to.
    std::string changed = section;
    changed.replace(changed.find("First: "), 7, "One: ");
    page(changed);
    const std::vector<std::string> diff_changed = made();
    ASSERT_EQ(diff_changed.size(), 1U);
    EXPECT_NE(diff_changed, first);
    // The build that the old list configured still builds the old change.
    EXPECT_TRUE(std::filesystem::exists(source)) << "the change of the list before is gone";
    std::ofstream(tree.dir() / "tree" / "trydivide" / "main.cpp", std::ios::app) << "// more\n";
    const std::vector<std::string> listing_changed = made();
    ASSERT_EQ(listing_changed.size(), 1U);
    EXPECT_NE(listing_changed, diff_changed);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "a change no list has is kept";
    EXPECT_TRUE(text::ends_with(
        tree.read("built/" + listing_changed[0] + "/tree/trydivide/main.cpp"), "// more\n"));
}

// A test binary whose run fails names each program's file that differs
// from what is committed, with the command that takes it back; a run that
// passes says nothing of it.
TEST(ChangeOfOnesOwn, IsNamedWhereARunFails)
{
    const Tree tree("change_of_ones_own");
    const std::string block = "# Runs\n\n## Plain\n\n```console\n$ ./run calldivide\n";
    const std::string output =
        "Attempted to divide by zero\nException caught\nEnd of the program\n";
    tree.page("calldivide", block + output + "```\n");
    const std::string root = (tree.dir() / "tree").string();
    for (const std::vector<std::string>& git :
         {std::vector<std::string>{"init", "-q"},
          {"add", "."},
          {"-c", "user.name=tests", "-c", "user.email=tests@example.com", "commit", "-q", "-m",
           "pages"}}) {
        std::vector<std::string> command = {"git", "-C", root};
        command.insert(command.end(), git.begin(), git.end());
        const runner::Run run = runner::run_command(command, "", {}, std::chrono::seconds(20));
        ASSERT_EQ(runner::outcome(run), "exit status 0") << run.err;
    }
    std::ofstream(tree.dir() / "tree" / "calldivide" / "main.cpp", std::ios::app) << "// mine\n";
    const std::string named = "calldivide/main.cpp has a change of its own: ./run --undo "
                              "calldivide takes it back";
    const runner::Run passed =
        tree.run({"records_test", "{settings}", "--gtest_filter=calldivide.*"});
    EXPECT_EQ(runner::outcome(passed), "exit status 0") << passed.out;
    EXPECT_EQ(passed.out.find(named), std::string::npos) << passed.out;

    tree.page("calldivide", block + "Attempted to divide\n```\n");
    std::ofstream(tree.dir() / "tree" / "calldivide" / "main.cpp", std::ios::app) << "// mine\n";
    const runner::Run failed =
        tree.run({"records_test", "{settings}", "--gtest_filter=calldivide.*"});
    EXPECT_EQ(runner::outcome(failed), "exit status 1") << failed.out;
    EXPECT_NE(failed.out.find(named), std::string::npos) << failed.out;
}
#endif

}  // namespace
