/*
 * Finds the output cases in a folder of files and gives them to the checker as records and to the
 * function tests as plain cases. case_records sorts the paths, makes a record of each well-formed
 * .stdout of a known program, with the .stdin of the same stem as its input, and collects
 * complaints about the rest. Those complaints reach a caller only through the extra record that
 * files_check names. all_cases passes no such name, so it gets the cases alone, and it reads the
 * folder once, on its first call.
 */
#include "cases.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "build_settings.h"
#include "pages.h"
#include "text.h"

namespace fs = std::filesystem;

// The records of the cases, and of errors alone, which the function tests
// read as the checker does: here, so that a build of the function tests
// alone compiles no page reader.
namespace pages {

Record error_record(const std::string& name, const std::string& where, const std::string& errors)
{
    Record record;
    record.name = name;
    record.where = where;
    record.errors = errors;
    return record;
}

// Files are read from dir, while shown is the folder's name in messages and in each record's
// where.
std::vector<Record> case_records(const std::string& dir, const std::string& shown,
                                 const std::vector<std::string>& programs,
                                 const std::string& prefix, const std::string& files_check)
{
    std::vector<Record> records;
    std::string errors;
    std::vector<std::string> files;
    // Without this test a missing folder would make the iterator throw; with it, each program is
    // reported below as having no case.
    if (fs::is_directory(dir))
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_directory())
                files.push_back(fs::relative(entry.path(), dir).generic_string());
    // A directory is iterated in no specified order, so the sort is what keeps records and
    // complaints in the same order on every run.
    std::sort(files.begin(), files.end());
    std::set<std::string> with_cases;
    for (const std::string& file : files) {
        // PROGRAM/NAME.stdin or PROGRAM/NAME.stdout, NAME of lower case,
        // digits and _.
        const std::size_t slash = file.find('/');
        const std::size_t dot = file.rfind('.');
        std::string parts[4];
        // With hello/two_words.stdout the parts are hello, two_words and stdout. In hello/.stdout
        // the dot directly follows the slash, so the parts stay empty and the form is refused.
        if (slash != std::string::npos && dot != std::string::npos && dot > slash + 1) {
            parts[1] = file.substr(0, slash);
            parts[2] = file.substr(slash + 1, dot - slash - 1);
            parts[3] = file.substr(dot + 1);
        }
        // The allowed characters leave out '/' and '.', which refuses deeper folders, as in
        // a/b/c.stdout, whose name part is b/c. It also keeps dots out of case names, which
        // all_cases relies on.
        const bool form = !parts[1].empty() &&
                          parts[2].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                              std::string::npos &&
                          (parts[3] == "stdin" || parts[3] == "stdout");
        const std::string at = shown + "/" + file + ": ";
        if (!form) {
            errors += at + "not NAME.stdout or NAME.stdin in a program's folder\n";
        }
        else if (std::find(programs.begin(), programs.end(), parts[1]) == programs.end()) {
            errors += at + parts[1] + " names no program (" + text::joined(programs) + ")\n";
        }
        else if (parts[3] == "stdout") {
            Record record;
            record.program = parts[1];
            record.name = prefix + record.program + ".case." + parts[2];
            record.where = shown + "/" + parts[1] + "/" + parts[2];
            const std::string stem = dir + "/" + parts[1] + "/" + parts[2];
            CaseOutputs outputs;
            text::read_file(stem + ".stdout", outputs.out);
            record.shows = outputs;
            // The result of the read is kept, so a case with an empty .stdin still differs from
            // one that has none.
            record.has_input = text::read_file(stem + ".stdin", record.input);
            records.push_back(record);
            with_cases.insert(record.program);
        }
        else if (!fs::exists(dir + "/" + parts[1] + "/" + parts[2] + ".stdout")) {
            errors += at + "a case's input without its NAME.stdout\n";
        }
    }
    // A program with no case: the folder to add, and what goes in it.
    for (const std::string& program : programs)
        if (!with_cases.count(program))
            errors +=
                shown + "/" + program + "/ holds no case of " + program +
                ": add NAME.stdout there, with exactly what the program writes to standard output, "
                "and NAME.stdin beside it if it reads input\n";
    // Added even when errors is empty, so that the check is in the list whether or not it found
    // anything.
    if (!files_check.empty())
        records.push_back(error_record(files_check, shown, errors));
    return records;
}

}  // namespace pages

namespace demo_test {

const std::vector<std::string>& program_names()
{
    return build_settings::current().programs;
}

const std::vector<Case>& all_cases()
{
    // Filling this reads the build's settings, so take_option must have run before the first call.
    static const std::vector<Case> cases = [] {
        const std::vector<pages::Record> records =
            pages::case_records(build_settings::current().source_dir + "/tests/cases",
                                "tests/cases", program_names(), "", "");
        std::vector<Case> list;
        std::transform(records.begin(), records.end(), std::back_inserter(list),
                       [](const pages::Record& record) {
                           // With the empty prefix a record is named hello.case.two_words, and
                           // what follows the last dot is the case's own name.
                           return Case{record.program,
                                       record.name.substr(record.name.rfind('.') + 1),
                                       record.input};
                       });
        return list;
    }();
    return cases;
}

}  // namespace demo_test
