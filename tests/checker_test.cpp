// The checker's own mechanism, where no fixture page can show it: how a
// fixture's outcome is judged, and a change that the build step has not
// built as the page now has it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "check.h"
#include "process.h"
#include "suite.h"

namespace {

pages::Outcome failing_with(const std::string& error)
{
    pages::Outcome outcome;
    outcome.errors.push_back(error);
    return outcome;
}

TEST(FixtureVerdict, PassesOnlyAFixtureThatFailsForItsReason)
{
    const struct {
        const char* what = "";
        pages::Outcome outcome;
        const char* verdict_starts = "";
    } cases[] = {
        {"fails for its reason", failing_with("x.md:3: the block is never closed"), ""},
        {"passes", pages::Outcome{}, "x.md: passed, but must fail: the block is never closed"},
        {"fails for another reason", failing_with("x.md:3: a second diff in one section"),
         "x.md: must fail for this reason: the block is never closed\nbut failed for another:\n"
         "x.md:3: a second diff in one section"},
    };
    for (const auto& one : cases) {
        const std::string verdict =
            pages::fixture_verdict(one.outcome, "x.md", "the block is never closed");
        EXPECT_EQ(verdict.substr(0, std::string(one.verdict_starts).size()), one.verdict_starts)
            << one.what;
        EXPECT_EQ(verdict.empty(), std::string(one.verdict_starts).empty()) << one.what;
    }
    // A difference counts as a failure, and its text is searched too.
    pages::Outcome differing;
    differing.differences.push_back({"x.md:3: how it ended", "exit status 0", "signal SIGABRT", 3});
    EXPECT_EQ(pages::fixture_verdict(differing, "x.md", "how it ended"), "");
    EXPECT_NE(pages::fixture_verdict(differing, "x.md", "standard error"), "");
}

// The build step leaves each change with the key of the text it was built
// from: a record whose diff or program changed since is not run on the old
// build, and says what to do.
TEST(ChangeBuilt, IsNotRunWhenThePageOrTheProgramChangedSince)
{
    // In the build's own folder: two builds testing at once do not meet.
    const auto dir = std::filesystem::path(build_settings::current().built_dir).parent_path() /
                     "work" / "change_built";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string listing;
    ASSERT_TRUE(
        pages::read_file(build_settings::current().source_dir + "/calldivide/main.cpp", listing));
    pages::Record record;
    record.program = "calldivide";
    record.where = "page.md:3: 'A change'";
    record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
    pages::PageRun run;
    run.command = "$ ./run calldivide";
    record.shows = run;
    pages::Setup setup;
    setup.built = dir.string();
    setup.source_dir = build_settings::current().source_dir;
    for (const bool current : {false, true}) {
        std::ofstream(dir / "source-key")
            << pages::source_key(current ? record.diff : "another diff", listing);
        std::ofstream(dir / "outcome") << "not applied";
        std::ofstream(dir / "log") << "error: corrupt patch\n";
        const std::string failures = pages::failure_text(pages::check(record, setup));
        EXPECT_EQ(failures.find("is not built as the page and calldivide/main.cpp now have it") !=
                      std::string::npos,
                  !current)
            << failures;
        // Built from the text at hand, the build's own outcome is reported.
        EXPECT_EQ(failures.find("the diff does not apply") != std::string::npos, current)
            << failures;
    }
    std::filesystem::remove_all(dir);
}

// A section whose heading names a language mode: a build in an older mode
// must not build its change and compares no block; one in that mode or
// later must build it, and passes over a block that says "not built" for the
// first that shows a run; a build that names no mode compares as ever.
TEST(ModeHeading, DecidesWhetherTheChangeMustBuildAndWhichBlockIsCompared)
{
    const build_settings::Settings& settings = build_settings::current();
    const auto dir =
        std::filesystem::path(settings.built_dir).parent_path() / "work" / "mode_heading";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string program = "calldivide" + settings.exe_suffix;
    std::filesystem::copy_file(settings.programs_dir + "/" + program, dir / program);
    std::string listing;
    ASSERT_TRUE(pages::read_file(settings.source_dir + "/calldivide/main.cpp", listing));
    const auto block = [](const std::string& where, const std::string& screen,
                          const std::string& ending) {
        pages::Record record;
        record.program = "calldivide";
        record.where = where;
        record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
        record.mode = "17";
        record.ending = ending;
        pages::PageRun run;
        run.command = "$ ./run calldivide";
        run.screen = screen;
        record.shows = run;
        return record;
    };
    const std::string ran = "run: building calldivide\nAttempted to divide by zero\n"
                            "Exception caught\nEnd of the program\n";
    pages::Record record = block("page.md:5", "run: building calldivide\nerror: no\n", "not built");
    const pages::Record later = block("page.md:12", ran, "exit status 0");
    record.later.push_back({later.where, later.ending, std::get<pages::PageRun>(later.shows)});
    const struct {
        const char* mode;
        const char* outcome;
        const char* later_screen;
        const char* failure;  // "" where it passes
    } cases[] = {
        {"14", "built", "",
         "page.md:5: the heading names C++17, and the change builds in this "
         "build's C++14"},
        {"14", "not built", "", ""},
        {"17", "not built", "", "the change does not build in this build's C++17"},
        {"20", "built", "", ""},
        {"17", "built", "run: building calldivide\nEnd of the program\n",
         "page.md:12: the screen, from line 2 of the page on, differs"},
        {"", "not built", "", ""},
        {"", "built", "", "page.md:5: how it ended"},
    };
    for (const auto& one : cases) {
        pages::Record tried = record;
        if (*one.later_screen != '\0')
            tried.later[0].shows.screen = one.later_screen;
        pages::Setup setup;
        setup.built = dir.string();
        setup.source_dir = settings.source_dir;
        setup.suffix = settings.exe_suffix;
        setup.windows = settings.windows;
        setup.mode = one.mode;
        setup.other_mode = !setup.mode.empty();
        std::ofstream(dir / "source-key", std::ios::binary)
            << pages::source_key(tried.diff, listing);
        std::ofstream(dir / "outcome", std::ios::binary) << one.outcome;
        std::ofstream(dir / "log", std::ios::binary) << "error: no\n";
        const std::string failures = pages::failure_text(pages::check(tried, setup));
        const std::string label = std::string("mode '") + one.mode + "', " + one.outcome;
        if (*one.failure == '\0')
            EXPECT_EQ(failures, "") << label;
        else
            EXPECT_NE(failures.find(one.failure), std::string::npos) << label << "\n" << failures;
    }
    std::filesystem::remove_all(dir);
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
        "checker_fixtures=true\ncompile_commands=/p/build/compile_commands.json\n"
        "compiler_launcher=\nlink=c++|-o|{out}|{object}\nother_mode=true\ncxx_standard=17\n";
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
    EXPECT_EQ(settings.link, (std::vector<std::string>{"c++", "-o", "{out}", "{object}"}));
    const struct {
        std::string text;
        const char* error;
    } wrong[] = {
        {whole + "preset=libcxx\n", "line 20 sets preset a second time"},
        {whole + "launcher\n", "line 20 is no NAME=VALUE: 'launcher'"},
        {whole + "=x\n", "line 20 is no NAME=VALUE: '=x'"},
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
    EXPECT_EQ(pages::unlisted_fixtures(dir.string(), "f", list, {"calldivide"}),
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
    EXPECT_EQ(pages::readme_program_errors(readme, {"a", "b"}), "");
    EXPECT_EQ(pages::readme_program_errors(readme, {"b", "a"}),
              "README.md:5: the lessons listed are a;b, and PROGRAMS in CMakeLists.txt has b;a, "
              "in that order\n");
    EXPECT_EQ(pages::readme_program_errors(readme, {"a", "b", "c"}),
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
// file is made empty first, on Linux and on Windows alike; a child that
// outlives its time is ended, and said to have timed out.
TEST(Runner, WritesANamedFileAnewAndEndsAChildOnTime)
{
    const build_settings::Settings& settings = build_settings::current();
    const std::string program = settings.programs_dir + "/calldivide" + settings.exe_suffix;
    const auto file =
        std::filesystem::path(settings.built_dir).parent_path() / "work" / "runner_named";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << std::string(4096, '#');
    demo_test::Streams streams;
    streams.output = demo_test::Output::named;
    streams.output_path = file.string();
    EXPECT_EQ(demo_test::outcome(demo_test::run_command({program}, "", streams)), "exit status 0");
    std::string written;
    ASSERT_TRUE(pages::read_file(file.string(), written));
    EXPECT_EQ(written.find('#'), std::string::npos) << written;
    EXPECT_EQ(written.rfind("Attempted to divide by zero", 0), 0U) << written;
#ifdef _WIN32
    for (const demo_test::Output output :
         {demo_test::Output::file, demo_test::Output::full_device, demo_test::Output::closed,
          demo_test::Output::reader_gone, demo_test::Output::terminal}) {
        streams.output = output;
        EXPECT_THROW(demo_test::run_command({program}, "", streams), std::invalid_argument);
    }
    for (const demo_test::Input input :
         {demo_test::Input::directory, demo_test::Input::closed, demo_test::Input::write_only}) {
        demo_test::Streams reading;
        reading.input = input;
        EXPECT_THROW(demo_test::run_command({program}, "", reading), std::invalid_argument);
    }
    demo_test::Streams limited;
    limited.file_size_limit = 1;
    EXPECT_THROW(demo_test::run_command({program}, "", limited), std::invalid_argument);
#else
    const auto start = std::chrono::steady_clock::now();
    const demo_test::Run run =
        demo_test::run_command({"sleep", "30"}, "", {}, std::chrono::milliseconds(200));
    EXPECT_EQ(demo_test::outcome(run), "timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
#endif
}

}  // namespace
