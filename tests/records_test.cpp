// Every record of the build as a test of its own, named program first: the
// output cases (NAME.case.CASE), the lessons' runs (NAME.lesson.HEADING),
// the exercises' (NAME.exercise.HEADING, and NAME.unsolved.HEADING for the
// program as committed, which must not pass one),
// the checker's own fixtures (checker.FAULT), which must fail for their
// reason, and the checks of what is missing or unknown.
//
//   records_test [GoogleTest's options]   the tests
//   records_test --installed=DIR ...      the cases alone, run on the
//                                         programs installed in DIR, as
//                                         the tests installed.NAME.case.CASE,
//                                         and one that they are DIR's
//   records_test --write [NAME...]        writes each block of the pages (of
//                                         the programs named, or of all)
//                                         that differs from what this build
//                                         shows, as it shows it
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "check.h"
#include "report.h"
#include "run_tests.h"
#include "suite.h"

namespace fs = std::filesystem;

namespace {

checker::Setup setup_for(const checker::Build& build, const checker::Entry& entry,
                         const std::string& programs_dir)
{
    const build_settings::Settings& settings = build_settings::current();
    checker::Setup setup;
    const std::string& program = entry.program;
    setup.program = program.find('/') != std::string::npos
                        ? program
                        : programs_dir + "/" + program + settings.exe_suffix;
    setup.launcher = settings.launcher;
    setup.windows = build.windows;
    setup.other_mode = settings.other_mode;
    setup.mode = settings.cxx_standard;
    setup.reads_input = std::find(build.reading_input.begin(), build.reading_input.end(),
                                  entry.record.program) != build.reading_input.end();
    if (!entry.record.diff.empty()) {
        std::string listing;
        text::read_file(build.source_dir + "/" + entry.record.program + "/main.cpp", listing);
        setup.built = settings.built_dir + "/" + checker::change_folder(entry.record, listing);
    }
    setup.source_dir = build.source_dir;
    setup.suffix = settings.exe_suffix;
    return setup;
}

class RecordTest : public testing::Test {
public:
    RecordTest(checker::Build build, checker::Entry entry, std::string programs_dir)
        : build_(std::move(build)), entry_(std::move(entry)), programs_dir_(std::move(programs_dir))
    {
    }

    void TestBody() override
    {
        const checker::Outcome outcome =
            checker::check(entry_.record, setup_for(build_, entry_, programs_dir_));
        if (entry_.must_fail.empty()) {
            checker::report(entry_.record, outcome);
            return;
        }
        // A fixture: it must fail, and for its own reason.
        const std::string verdict =
            checker::fixture_verdict(outcome, entry_.record.where, entry_.must_fail);
        if (!verdict.empty())
            ADD_FAILURE() << verdict;
    }

private:
    checker::Build build_;
    checker::Entry entry_;
    std::string programs_dir_;
};

// The cases run the programs of the folder they are given, each one there:
// the build's own, or, installed, the install step's, never the build's, or a
// case would pass unseen on a program that the install step left out.
class ProgramsTest : public testing::Test {
public:
    ProgramsTest(checker::Build build, std::string dir, bool installed)
        : build_(std::move(build)), dir_(std::move(dir)), installed_(installed)
    {
    }

    void TestBody() override
    {
        const build_settings::Settings& settings = build_settings::current();
        EXPECT_EQ(fs::equivalent(dir_, settings.programs_dir), !installed_)
            << dir_ << (installed_ ? " is the build's own" : " is not the build's");
        for (const std::string& program : build_.programs)
            EXPECT_TRUE(fs::exists(dir_ + "/" + program + settings.exe_suffix))
                << program << " is not in " << dir_;
    }

private:
    checker::Build build_;
    std::string dir_;
    bool installed_;
};

void register_programs_check(const checker::Build& build, const std::string& programs_dir,
                             bool installed)
{
    testing::RegisterTest(
        "install", "case.runs_the_programs_it_is_given", nullptr, nullptr, __FILE__, __LINE__,
        [=]() -> testing::Test* { return new ProgramsTest(build, programs_dir, installed); });
}

void register_tests(const checker::Build& build, const std::string& programs_dir, bool installed)
{
    register_programs_check(build, programs_dir, installed);
    for (checker::Entry& entry : checker::suite(build)) {
        const std::string& name = entry.record.name;
        // Installed, the cases alone.
        if (installed && (name.find(".case.") == std::string::npos || !entry.must_fail.empty()))
            continue;
        const std::size_t dot = name.find('.');
        testing::RegisterTest(name.substr(0, dot).c_str(), name.substr(dot + 1).c_str(), nullptr,
                              nullptr, __FILE__, __LINE__, [=]() -> testing::Test* {
                                  return new RecordTest(build, entry, programs_dir);
                              });
    }
}

// Writes each block that differs, from the bottom of each page up, so that
// a block written leaves the lines of those above it where they were.
int write_pages(const checker::Build& build, const std::vector<std::string>& programs)
{
    std::map<std::string, std::map<int, std::pair<int, std::string>>> blocks;
    std::vector<std::string> left;
    for (const checker::Entry& entry : checker::suite(build)) {
        const pages::Record& record = entry.record;
        const pages::PageRun* run = pages::run_of(record);
        if (run == nullptr || run->first_line == 0 || !entry.must_fail.empty() ||
            (record.name.find(".lesson.") == std::string::npos &&
             record.name.find(".exercise.") == std::string::npos) ||
            (!programs.empty() &&
             std::find(programs.begin(), programs.end(), record.program) == programs.end()))
            continue;
        // A block that breaks a rule of the page is left for its author, and
        // said to be.
        if (!record.errors.empty()) {
            left.push_back(fs::relative(run->page, build.source_dir).generic_string() + ":" +
                           std::to_string(run->first_line));
            continue;
        }
        const checker::Outcome outcome =
            checker::check(record, setup_for(build, entry, build_settings::current().programs_dir));
        if (!outcome.differences.empty() && !outcome.block.empty())
            blocks[run->page][run->first_line] = {run->end_line, outcome.block};
    }
    std::vector<std::string> written;
    for (const auto& [page, changes] : blocks) {
        std::string text;
        text::read_file(page, text);
        std::vector<std::string> lines = text::lines_of(text);
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            // From the command's line to the fence that closes the block.
            const int first = change->first;
            const int end = change->second.first;
            std::vector<std::string> block = text::lines_of(change->second.second);
            lines.erase(lines.begin() + first - 1, lines.begin() + end - 1);
            lines.insert(lines.begin() + first - 1, block.begin(), block.end());
            written.push_back(fs::relative(page, build.source_dir).generic_string() + ":" +
                              std::to_string(first));
        }
        std::string out;
        for (const std::string& line : lines)
            out += line + "\n";
        if (out != text) {
            std::ofstream(page, std::ios::binary) << out;
        }
    }
    if (written.empty() && left.empty())
        std::cout << "write-pages: every block is as this build shows it\n";
    for (const std::string& one : written)
        std::cout << "write-pages: wrote " << one << "\n";
    for (const std::string& one : left)
        std::cout << "write-pages: left " << one
                  << " as it is: it breaks a rule of the page, which its test names\n";
    return left.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    build_settings::take_option(argc, argv);
    const checker::Build build = checker::build_of(build_settings::current());
    // The runner is the system's own: a Windows build's programs are run by
    // a records_test built for Windows, and a Linux build's by one for Linux.
#ifdef _WIN32
    const bool windows = true;
    const char* const system = "Windows";
#else
    const bool windows = false;
    const char* const system = "Linux";
#endif
    if (build.windows != windows) {
        std::cerr << "records_test: this runner is for " << system
                  << ", and the settings are of a build for another system\n";
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--write") == 0)
        return write_pages(build, std::vector<std::string>(argv + 2, argv + argc));
    testing::InitGoogleTest(&argc, argv);
    std::string programs_dir = build_settings::current().programs_dir;
    bool installed = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--installed=", 12) == 0) {
            programs_dir = argv[i] + 12;
            installed = true;
        }
    register_tests(build, programs_dir, installed);
    return demo_test::run_tests();
}
