#include "suite.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace checker {

namespace {

bool listed(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> sorted_names(const std::string& dir)
{
    std::vector<std::string> names;
    if (fs::is_directory(dir))
        std::transform(
            fs::directory_iterator(dir), fs::directory_iterator(), std::back_inserter(names),
            [](const fs::directory_entry& entry) { return entry.path().filename().string(); });
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of root that holds a main.cpp and is not a listed program:
// nothing would build or test it.
std::string unlisted_errors(const Build& build, const std::string& root, const std::string& shown)
{
    std::string errors;
    for (const std::string& folder : sorted_names(root))
        if (fs::exists(root + "/" + folder + "/main.cpp") && !listed(build.programs, folder))
            errors += (shown.empty() ? "" : shown + "/") + folder + "/main.cpp: " + folder +
                      " is not in PROGRAMS in CMakeLists.txt, so nothing builds or tests it\n";
    return errors;
}

// A NAME_test.cpp in dir that no test binary of the build is built from:
// `built` names each test file the build builds, NAME for NAME_test.cpp,
// and each it leaves out as NAME/WHY, where WHY must hold of the build:
// "windows" of a Windows build, "checker" of one that runs another build's
// checker (that build runs the file), "preset" of a preset the file does not
// prove, as its "#ifdef PROVE_NAME" sections say (NAME for the presets
// whose names begin with name). Or one that skips a test: ctest counts a skipped test as passed,
// and no test here has a reason to skip on the system it is built for, so
// one that cannot run fails, saying why.
std::string test_file_errors(const Build& build, const std::string& dir, const std::string& shown,
                             const std::vector<std::string>& built)
{
    std::string errors;
    for (const std::string& file : sorted_names(dir)) {
        if (!text::ends_with(file, "_test.cpp"))
            continue;
        const std::string stem = file.substr(0, file.size() - 9);
        const bool windows = listed(built, stem + "/windows");
        const bool checker = listed(built, stem + "/checker");
        if (!listed(built, stem) && !windows && !checker && !listed(built, stem + "/preset"))
            errors += shown + "/" + file +
                      ": no test binary of this build is built from it, and the build gives no "
                      "reason to leave it out (it builds and leaves out " +
                      text::joined(built) + ")\n";
        if (windows && !build.windows)
            errors += shown + "/" + file +
                      ": left out as a Windows build leaves it out, and this build is not for "
                      "Windows\n";
        if (checker && build.checker_fixtures)
            errors += shown + "/" + file +
                      ": left out as a build that runs another build's checker leaves it out, and "
                      "this build runs its own\n";
        std::string text;
        text::read_file(dir + "/" + file, text);
        if (listed(built, stem + "/preset"))
            for (const std::string& line : text::lines_of(text)) {
                const std::string section = "#ifdef PROVE_";
                if (!text::starts_with(line, section))
                    continue;
                const std::string name = text::lowered(line.substr(section.size()));
                if (text::starts_with(build.preset, name))
                    errors += shown + "/" + file + ": left out as a preset it does not prove " +
                              "leaves it out, and it proves this build's, " + build.preset + " (" +
                              line + ")\n";
            }
        if (text.find("GTEST_SKIP") != std::string::npos)
            errors += shown + "/" + file +
                      ": skips a test, which ctest counts as passed: make it fail, saying why\n";
    }
    return errors;
}

// A record made of files: STEM.stdout, and beside it .stdin, .stderr,
// .ending and .diff where it has them.
pages::Record file_record(const std::string& stem, const std::string& shown,
                          const std::string& program, const std::string& name)
{
    pages::Record record;
    record.program = program;
    record.name = name;
    record.where = shown;
    pages::CaseOutputs outputs;
    text::read_file(stem + ".stdout", outputs.out);
    text::read_file(stem + ".stderr", outputs.err);
    record.shows = outputs;
    record.has_input = text::read_file(stem + ".stdin", record.input);
    text::read_file(stem + ".diff", record.diff);
    text::read_file(stem + ".ending", record.ending);
    return record;
}

std::string missing_page_error(const std::string& shown)
{
    return shown + " is missing: a program's folder holds its lesson, with at least its run as a "
                   "console block\n";
}

// The records of a lesson page, named PREFIX + heading, or one that fails
// where the page is missing.
std::vector<pages::Record> lesson_records(const Build& build, const std::string& page_path,
                                          const std::string& shown, const std::string& program,
                                          const std::string& prefix)
{
    pages::Page page;
    if (!pages::read_page(page_path, shown, page)) {
        pages::Record missing =
            pages::error_record(prefix + "page", shown, missing_page_error(shown));
        missing.program = program;
        return {missing};
    }
    std::string listing;
    text::read_file(build.source_dir + "/" + program + "/main.cpp", listing);
    return pages::page_records(page, program, build.tags, listing, prefix);
}

// A line of must-fail.txt: FIXTURE: REASON, "windows " before it for a
// fixture only a Windows build takes. Comments and empty lines are none.
struct FixtureLine {
    std::string fixture;
    std::string reason;
    bool windows_only = false;
};

std::vector<FixtureLine> fixture_lines(const std::string& list)
{
    std::vector<FixtureLine> lines;
    for (std::string line : text::lines_of(list)) {
        if (line.empty() || line[0] == '#')
            continue;
        FixtureLine one;
        one.windows_only = text::starts_with(line, "windows ");
        if (one.windows_only)
            line = line.substr(8);
        const std::size_t colon = line.find(": ");
        one.fixture = line.substr(0, colon);
        one.reason = colon == std::string::npos ? "" : line.substr(colon + 2);
        lines.push_back(one);
    }
    return lines;
}

}  // namespace

std::string unlisted_fixtures(const std::string& dir, const std::string& shown,
                              const std::string& list, const std::vector<std::string>& programs)
{
    std::set<std::string> named;
    for (const FixtureLine& line : fixture_lines(list))
        named.insert(line.fixture);
    const std::set<std::string> apart = {"must-fail.txt", "leaks", "warns",
                                         "calldivide/target_definition.md"};
    std::set<std::string> found;
    for (const std::string& top : sorted_names(dir)) {
        if (!listed(programs, top) || !fs::is_directory(dir + "/" + top)) {
            found.insert(top);
            continue;
        }
        for (const std::string& file : sorted_names(dir + "/" + top))
            found.insert(top + "/" +
                         (text::ends_with(file, ".md") ? file : file.substr(0, file.find('.'))));
    }
    std::string errors;
    for (const std::string& fixture : found)
        if (!apart.count(fixture) && !named.count(fixture))
            errors += shown + "/" + fixture +
                      " is a fixture that must-fail.txt does not name, so no test checks it\n";
    return errors;
}

std::string readme_program_errors(const std::string& text, const std::vector<std::string>& programs)
{
    std::string errors;
    const std::vector<std::string> numbers = {"no",   "one",    "two",   "three", "four",
                                              "five", "six",    "seven", "eight", "nine",
                                              "ten",  "eleven", "twelve"};
    const std::string count = programs.size() < numbers.size() ? numbers[programs.size()]
                                                               : std::to_string(programs.size());
    const std::string phrase = " small console programs";
    const std::size_t at = text.find(phrase);
    const std::size_t start = at == std::string::npos ? at : text.find_last_of(" \n", at - 1);
    const std::string said =
        text::lowered(at == std::string::npos ? "" : text.substr(start + 1, at - start - 1));
    if (said != count)
        errors += "README.md: it says '" + said + phrase +
                  "', and PROGRAMS in CMakeLists.txt has " + std::to_string(programs.size()) +
                  " (" + count + ")\n";
    std::vector<std::string> listed_programs;
    bool in_lessons = false;
    int number = 0, list_line = 0;
    for (const std::string& line : text::lines_of(text)) {
        ++number;
        if (text::starts_with(line, "## ")) {
            in_lessons = line == "## The lessons";
            if (in_lessons)
                list_line = number;
            continue;
        }
        for (std::size_t link = line.find("]("); in_lessons && link != std::string::npos;
             link = line.find("](", link + 2)) {
            const std::size_t end = line.find(')', link);
            const std::string target = line.substr(link + 2, end - link - 2);
            if (text::ends_with(target, "/README.md"))
                listed_programs.push_back(target.substr(0, target.size() - 10));
        }
    }
    if (listed_programs != programs)
        errors += "README.md:" + std::to_string(list_line) + ": the lessons listed are " +
                  text::joined(listed_programs) + ", and PROGRAMS in CMakeLists.txt has " +
                  text::joined(programs) + ", in that order\n";
    return errors;
}

namespace {

// The pages that are no lesson: the README.md of the root and of each
// folder that is no program's (a lesson's links are its own records').
std::vector<std::string> other_pages(const Build& build)
{
    std::vector<std::string> shown;
    for (const std::string& folder : sorted_names(build.source_dir))
        if (std::find(build.programs.begin(), build.programs.end(), folder) ==
                build.programs.end() &&
            fs::is_regular_file(build.source_dir + "/" + folder + "/README.md"))
            shown.push_back(folder + "/README.md");
    shown.insert(shown.begin(), "README.md");
    return shown;
}

// The records of the project as a whole: the links of the pages that are no
// lesson land where they point, every program is listed and in the README,
// every test file is built.
std::vector<Entry> project_entries(const Build& build)
{
    const std::string& root = build.source_dir;
    std::string link_problems;
    const std::vector<std::string> others = other_pages(build);
    for (const std::string& shown : others) {
        pages::Page page;
        if (pages::read_page(root + "/" + shown, shown, page))
            link_problems += pages::link_errors(page);
        else
            link_problems += shown + ": the page could not be read\n";
    }
    std::string readme;
    text::read_file(root + "/README.md", readme);
    return {
        {pages::error_record("pages.links_land", text::joined(others), link_problems)},
        {pages::error_record("programs.are_listed", "the project's folders",
                             unlisted_errors(build, root, ""))},
        {pages::error_record("programs.are_in_the_readme", "README.md",
                             readme_program_errors(readme, build.programs))},
        {pages::error_record("tests.files_are_built", "tests",
                             test_file_errors(build, root + "/tests", "tests", build.suite_tests))},
    };
}

void append(std::vector<Entry>& entries, const std::vector<Entry>& more)
{
    entries.insert(entries.end(), more.begin(), more.end());
}

// Records that each run their own program.
std::vector<Entry> own_program_entries(const std::vector<pages::Record>& records)
{
    std::vector<Entry> entries;
    std::transform(records.begin(), records.end(), std::back_inserter(entries),
                   [](const pages::Record& record) {
                       return Entry{record, record.program};
                   });
    return entries;
}

// The output cases and every lesson's runs.
std::vector<Entry> program_entries(const Build& build)
{
    const std::string& root = build.source_dir;
    std::vector<Entry> entries = own_program_entries(pages::case_records(
        root + "/tests/cases", "tests/cases", build.programs, "", "cases.files_are_known"));
    for (const std::string& program : build.programs)
        append(entries, own_program_entries(
                            lesson_records(build, root + "/" + program + "/README.md",
                                           program + "/README.md", program, program + ".lesson.")));
    return entries;
}

// A fixture of must-fail.txt, named for its fault alone: a fixture only
// borrows its program, which runs it where the build has that program.
struct Fixture {
    std::string file;  // as the list names it, under tests/checker
    std::string reason;
    std::string program;
    std::string built;
    std::string name;
    std::string path;
    std::string shown;
};

Fixture fixture_of(const Build& build, const std::string& dir, const FixtureLine& line)
{
    Fixture fixture;
    fixture.file = line.fixture;
    fixture.reason = line.reason;
    fixture.program = line.fixture.substr(0, line.fixture.find('/'));
    fixture.built = listed(build.programs, fixture.program) ? fixture.program : "";
    std::string fault = line.fixture.substr(line.fixture.rfind('/') + 1);
    if (text::ends_with(fault, ".md"))
        fault.resize(fault.size() - 3);
    fixture.name = "checker." + fault;
    fixture.path = dir + "/" + line.fixture;
    fixture.shown = "tests/checker/" + line.fixture;
    return fixture;
}

// A fixture that is a folder: one that stands for tests/, for the project's
// root, or for tests/cases.
pages::Record folder_fixture(const Build& build, const Fixture& fixture)
{
    bool has_main = false, has_test = false;
    for (const std::string& file : sorted_names(fixture.path)) {
        has_main |= fs::exists(fixture.path + "/" + file + "/main.cpp");
        has_test |= text::ends_with(file, "_test.cpp");
    }
    if (has_test)
        // In a build that builds every program's test.
        return pages::error_record(
            fixture.name, fixture.shown,
            test_file_errors(build, fixture.path, fixture.shown, build.programs));
    if (has_main)
        return pages::error_record(fixture.name, fixture.shown,
                                   unlisted_errors(build, fixture.path, fixture.shown));
    return pages::case_records(fixture.path, fixture.shown, build.programs, "", fixture.name)
        .back();
}

// A fixture that is a page of one run; one of more runs or none is an error
// of the suite's, not the fault the fixture must fail for.
Entry page_fixture(const Build& build, const Fixture& fixture)
{
    std::vector<pages::Record> records =
        lesson_records(build, fixture.path, fixture.shown, fixture.program, fixture.name + ".");
    // An exercise's run gives two records, its answer's and the program's as
    // committed: a fixture named *_unsolved.md is the second, any other the
    // first.
    if (records.size() == 2 && records[1].unsolved)
        records.erase(records.begin() + (text::ends_with(fixture.file, "_unsolved.md") ? 0 : 1));
    if (records.size() != 1)
        return {pages::error_record(fixture.name, fixture.shown,
                                    fixture.shown + ": a fixture page holds one run, not " +
                                        std::to_string(records.size()) + "\n")};
    records[0].name = fixture.name;
    return {records[0], fixture.built, fixture.reason};
}

Entry fixture_entry(const Build& build, const Fixture& fixture)
{
    if (fs::is_directory(fixture.path))
        return {folder_fixture(build, fixture), fixture.built, fixture.reason};
    if (text::ends_with(fixture.file, ".md"))
        return page_fixture(build, fixture);
    return {file_record(fixture.path, fixture.shown, fixture.program, fixture.name), fixture.built,
            fixture.reason};
}

// The checker's own fixtures, which prove the checker, not the build: read
// only where the checker is built.
std::vector<Entry> fixture_entries(const Build& build)
{
    std::vector<Entry> entries;
    if (!build.checker_fixtures)
        return entries;
    const std::string dir = build.source_dir + "/tests/checker";
    std::string list;
    text::read_file(dir + "/must-fail.txt", list);
    entries.push_back(
        {pages::error_record("checker.fixtures_are_listed", "tests/checker/must-fail.txt",
                             unlisted_fixtures(dir, "tests/checker", list, build.programs))});
    for (const FixtureLine& line : fixture_lines(list))
        if (!line.windows_only || build.windows)
            entries.push_back(fixture_entry(build, fixture_of(build, dir, line)));
    return entries;
}

// A definition given to calldivide's target reaches its lessons' changes,
// which are compiled with the program's own command: this page's change
// builds only where it does.
std::vector<Entry> target_definition_entries(const Build& build)
{
    std::vector<Entry> entries;
    for (pages::Record record :
         lesson_records(build, build.source_dir + "/tests/checker/calldivide/target_definition.md",
                        "tests/checker/calldivide/target_definition.md", "calldivide",
                        "checker.target_definition.")) {
        record.name = "checker.target_definition";
        entries.push_back({record, "calldivide"});
    }
    return entries;
}

// A program that reads is given the input of its first case that has one.
void give_first_case_input(const std::vector<Entry>& entries, pages::Record& record)
{
    const auto with_input = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return pages::case_of(entry.record) != nullptr && entry.record.program == record.program &&
               entry.record.has_input;
    });
    if (with_input == entries.end())
        return;
    record.input = with_input->record.input;
    record.has_input = true;
}

// On Windows, a write to a full device, which the Linux tests make with
// descriptors of their own: a host without /dev/full fails a test rather
// than drops these.
std::vector<Entry> full_device_entries(const Build& build, const std::vector<Entry>& so_far)
{
    // Opened, not looked up: Windows sees no file there, and opens it.
    const bool full = std::ifstream("/dev/full").is_open();
    std::vector<Entry> entries = {{pages::error_record(
        "write_failure.full_device_exists", "/dev/full",
        full ? ""
             : "/dev/full is missing on this host, so no Windows program's write to a full "
               "device is tested\n")}};
    for (const std::string& program : full ? build.programs : std::vector<std::string>{}) {
        pages::Record record;
        record.program = program;
        record.name = program + ".write_failure.full_device";
        record.where = program + " writing to /dev/full";
        pages::CaseOutputs outputs;
        outputs.output_to = "/dev/full";
        outputs.err = program + ": standard output could not be written: No space left on device\n";
        record.shows = outputs;
        record.ending = "exit status 1";
        give_first_case_input(so_far, record);
        entries.push_back({record, program});
    }
    return entries;
}

}  // namespace

std::vector<Entry> suite(const Build& build)
{
    std::vector<Entry> entries = project_entries(build);
    append(entries, program_entries(build));
    append(entries, fixture_entries(build));
    append(entries, target_definition_entries(build));
    if (build.windows)
        append(entries, full_device_entries(build, entries));
    if (!build.leaks_program.empty())
        entries.push_back({file_record(build.source_dir + "/tests/checker/leaks/run",
                                       "tests/checker/leaks/run", "leaks", "checker.leaks"),
                           build.leaks_program, "how it ended"});
    return entries;
}

Build build_of(const build_settings::Settings& settings)
{
    Build build;
    build.source_dir = settings.source_dir;
    build.programs = settings.programs;
    build.reading_input = settings.reading_input;
    build.tags = settings.tags;
    build.suite_tests = settings.suite_tests;
    build.preset = settings.preset;
    build.leaks_program = settings.leaks_program;
    build.windows = settings.windows;
    build.checker_fixtures = settings.checker_fixtures;
    return build;
}

}  // namespace checker
