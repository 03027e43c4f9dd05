#include "check.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <cstdlib>

#include "process.h"

using runner::Output;
using runner::Run;
using runner::Streams;

namespace checker {

std::string source_key(const std::string& diff, const std::string& listing)
{
    // FNV-1a, 64 bits, over both with their lengths: enough to tell a build
    // from the text it was made of.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string& part :
         {std::to_string(diff.size()), diff, std::to_string(listing.size()), listing})
        for (unsigned char c : part) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
    std::string text(16, '0');
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, hash >>= 4U)
        *digit = "0123456789abcdef"[hash & 15U];
    return text;
}

std::string change_folder(const pages::Record& record, const std::string& listing)
{
    return record.program + "-" + source_key(record.diff, listing);
}

bool failed(const Outcome& outcome)
{
    return !outcome.errors.empty() || !outcome.differences.empty();
}

std::string fixture_verdict(const Outcome& outcome, const std::string& where,
                            const std::string& reason)
{
    const std::string failures = failure_text(outcome);
    if (!failed(outcome))
        return where + ": passed, but must fail: " + reason;
    if (failures.find(reason) == std::string::npos)
        return where + ": must fail for this reason: " + reason + "\nbut failed for another:\n" +
               failures;
    return "";
}

std::string failure_text(const Outcome& outcome)
{
    std::string all;
    for (const std::string& error : outcome.errors)
        all += error + (text::ends_with(error, "\n") ? "" : "\n");
    for (const Difference& difference : outcome.differences)
        all += difference_text(difference) + "\n";
    return all;
}

std::string difference_text(const Difference& difference)
{
    return difference.what + "\n--- expected\n+++ got\n" +
           unified_diff(difference.expected, difference.got) + "--- what it got, whole:\n" +
           difference.got +
           (text::ends_with(difference.got, "\n") || difference.got.empty() ? "" : "\n") + "---";
}

std::string unified_diff(const std::string& expected, const std::string& got, int context)
{
    const std::vector<std::string> a = text::lines_of(expected), b = text::lines_of(got);
    // The longest common subsequence of lines, from each pair of ends on.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    // Each line of the walk: ' ', '-' or '+', and the line.
    std::vector<std::pair<char, std::string>> walk;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            walk.emplace_back(' ', a[i++]);
            ++j;
        }
        else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            walk.emplace_back('-', a[i++]);
        }
        else {
            walk.emplace_back('+', b[j++]);
        }
    }
    std::string diff;
    const auto about = static_cast<std::size_t>(context);
    const auto changed = [&](std::size_t k) { return walk[k].first != ' '; };
    std::size_t k = 0;
    while (k < walk.size()) {
        if (!changed(k)) {
            ++k;
            continue;
        }
        // A hunk: from `context` lines before this change to `context` lines
        // after the last change that follows within twice that.
        std::size_t start = k >= about ? k - about : 0;
        std::size_t end = k;
        for (std::size_t look = k; look < walk.size() && look <= end + 2 * about; ++look)
            if (changed(look))
                end = look;
        end = std::min(walk.size(), end + about + 1);
        int old_line = 1, new_line = 1, old_count = 0, new_count = 0;
        for (std::size_t before = 0; before < start; ++before) {
            old_line += walk[before].first != '+' ? 1 : 0;
            new_line += walk[before].first != '-' ? 1 : 0;
        }
        std::string body;
        for (std::size_t line = start; line < end; ++line) {
            old_count += walk[line].first != '+' ? 1 : 0;
            new_count += walk[line].first != '-' ? 1 : 0;
            body += walk[line].first + walk[line].second + "\n";
        }
        diff += "@@ -" + std::to_string(old_line) + "," + std::to_string(old_count) + " +" +
                std::to_string(new_line) + "," + std::to_string(new_count) + " @@\n" + body;
        k = end;
    }
    // A last line without its line end differs from one with it: said so.
    const bool expected_ends = text::ends_with(expected, "\n"),
               got_ends = text::ends_with(got, "\n");
    if (expected_ends != got_ends && !expected.empty() && !got.empty())
        diff += std::string("\\ ") + (expected_ends ? "what it got" : "the expected text") +
                " has no line end after its last line\n";
    return diff;
}

std::string terminal_screen(const std::string& bytes)
{
    std::string screen;
    std::string line;  // its cells; '\0' for one nothing was written in
    std::size_t column = 0;
    const auto put = [&](const std::string& text) {
        for (char c : text) {
            if (line.size() <= column)
                line.resize(column + 1, '\0');
            line[column++] = c;
        }
    };
    const auto end_line = [&] {
        while (!line.empty() && line.back() == '\0')
            line.pop_back();
        std::replace(line.begin(), line.end(), '\0', ' ');
        screen += line;
        line.clear();
        column = 0;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            end_line();
            screen += '\n';
            continue;
        }
        if (c == '\r') {
            column = 0;
            continue;
        }
        if (c == '\b') {
            column -= column > 0 ? 1 : 0;
            continue;
        }
        std::size_t end = i + 2;
        while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 ||
                                      bytes[end] == ';' || bytes[end] == '?'))
            ++end;
        if (c != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[' || end >= bytes.size()) {
            put(c == '\x1b' ? "\\e" : std::string(1, c));
            continue;
        }
        // A control sequence: ESC [ PARAMETERS FINAL.
        const std::string parameters = bytes.substr(i + 2, end - i - 2);
        const std::size_t count =
            parameters.empty() || parameters.find_first_not_of("0123456789") != std::string::npos
                ? 1
                : std::stoul(parameters);
        const char final = bytes[end];
        // The cursor shown or hidden, and colours and weights (a sanitizer's
        // report on a terminal), change no cell's character.
        const bool unseen = ((final == 'h' || final == 'l') && parameters == "?25") ||
                            (final == 'm' && parameters.find('?') == std::string::npos);
        if (final == 'K' && (parameters.empty() || parameters == "0"))
            line.resize(std::min(line.size(), column));  // erased to the line's end
        else if (final == 'C')
            column += count;
        else if (final == 'D')
            column -= std::min(column, count);
        else if (!unseen)
            put("\\e[" + parameters + final);
        i = end;
    }
    end_line();
    return screen;
}

namespace {

// A carriage return shows, as every other character does.
std::string visible(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '\r' ? std::string("\\r") : std::string(1, c);
    return shown;
}

// A program's text as Windows writes it: every line ends in CR LF. It is
// compared as the LF text the record holds; a line of the program's with a
// bare LF fails. Wine's own lines end in LF, as on Linux.
std::string from_windows(const std::string& text, const std::string& what, Outcome& outcome)
{
    std::string lf;
    bool bare = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lf += text.substr(start);
            break;
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else if (!text::starts_with(line, "wine: "))
            bare = true;
        lf += line + "\n";
        start = end + 1;
    }
    if (bare)
        outcome.errors.push_back(what +
                                 ": a line ends in LF alone, not in CR LF as Windows writes it");
    return lf;
}

// Lines a Windows block may show as "...": what Windows or Wine write of
// their own. Never the runtime's line, nor the program's.
bool windows_own(const std::string& line)
{
    return line.empty() || text::starts_with(line, "wine: ") ||
           line ==
               "This application has requested the Runtime to terminate it in an unusual way." ||
           line == "Please contact the application's support team for more information.";
}

// The page's line of the first line that differs: the block's command
// stands on its first line.
int first_difference(const std::string& got, const std::string& expected, int first_line)
{
    const std::vector<std::string> a = text::lines_of(got), b = text::lines_of(expected);
    int line = first_line + 1;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        ++line;
    return line;
}

// Compares a screen that may hold one "..." line, standing for lines of
// Windows' own, with the screen got. True where they match.
bool screens_match(const std::string& got, const std::string& expected, const std::string& what,
                   Outcome& outcome)
{
    if (got == expected)
        return true;
    const std::size_t at = text::starts_with(expected, "...\n") ? 0 : expected.find("\n...\n");
    if (at == std::string::npos)
        return false;
    const std::string before = at == 0 ? "" : expected.substr(0, at + 1);
    const std::string after = expected.substr(at == 0 ? 4 : at + 5);
    if (got.size() < before.size() + after.size() || !text::starts_with(got, before) ||
        !text::ends_with(got, after))
        return false;
    const std::string middle = got.substr(before.size(), got.size() - before.size() - after.size());
    const std::vector<std::string> lines = text::lines_of(middle);
    const auto other = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return !windows_own(line); });
    if (other != lines.end())
        outcome.errors.push_back(what + ": '...' stands for lines of Windows' own, and '" + *other +
                                 "' is none");
    return true;
}

// Runs the program on input; the same place takes both outputs where
// merged, as a terminal shows them. Such a run is a page's, what a learner
// sees: without the test suite's settings for the sanitizers.
Run run(const Setup& setup, const std::string& program, const std::string& input, bool merged,
        const std::string& output_to = "")
{
    Streams streams;
    streams.error_to_output = merged;
#ifndef _WIN32
    if (merged)
        streams.unset_environment = {"ASAN_OPTIONS", "UBSAN_OPTIONS"};
#endif
    if (!output_to.empty()) {
        streams.output = Output::named;
        streams.output_path = output_to;
    }
    if (!setup.learners_command.empty()) {
        streams.output = Output::terminal;
        streams.error_to_output = true;
        streams.working_directory = setup.source_dir;
        Run got = runner::run_command(setup.learners_command, input, streams, setup.learners_limit);
        got.out = terminal_screen(got.out);
        if (!setup.after_each.empty()) {
            Streams quiet;
            quiet.error_to_output = true;
            quiet.working_directory = setup.source_dir;
            runner::run_command(setup.after_each, "", quiet, std::chrono::minutes(5));
        }
        return got;
    }
    std::vector<std::string> argv = setup.windows ? std::vector<std::string>{} : setup.launcher;
    argv.push_back(program);
    return runner::run_command(argv, input, streams, setup.run_limit);
}

// How ./run's run ended, by its last line, which it takes off the screen;
// its own exit status must be the one that line names.
std::string ending_of_run(const pages::Record& record, const Run& got, std::string& screen,
                          Outcome& outcome)
{
    std::string ending = "exit status 0";
    const std::string own = "run: " + record.program + ": ";
    const std::size_t last = screen.rfind('\n', screen.size() > 1 ? screen.size() - 2 : 0);
    const std::size_t start = last == std::string::npos ? 0 : last + 1;
    const bool said = text::starts_with(screen.substr(start), own) && text::ends_with(screen, "\n");
    if (said) {
        ending = screen.substr(start + own.size(), screen.size() - start - own.size() - 1);
        screen.resize(start);
    }
    // ./run exits with the program's status, 1 where it does not fit in an
    // exit status or the program was not built, and 128 and the signal's
    // number for a signal.
    const std::string status = runner::outcome(got);
    std::string expected = ending;
    if (text::starts_with(ending, "exit status ")) {
        const std::string number = ending.substr(12);
        const bool small = number.size() <= 3 && !number.empty() &&
                           number.find_first_not_of("0123456789") == std::string::npos &&
                           std::stoi(number) <= 255;
        expected = small ? ending : "exit status 1";
    }
    else if (ending == "not built") {
        expected = "exit status 1";
    }
    const bool agrees = text::starts_with(ending, "signal ")
                            ? got.exit_code > 128 && got.exit_code < 256
                            : status == expected;
    if (!agrees)
        outcome.errors.push_back(
            record.where + ": ./run ended with " + status +
            (said ? ", where its last line says " + record.program + " ended with " + ending
                  : ", and no line of its own says how " + record.program + " ended"));
    return ending;
}

// The program a record runs: the build's own, or the record's change as the
// build built it, which leaves the program, the compiler's log and the
// outcome in `built`. `building` is what ./run shows before the run: its
// line for building the changed program and the compiler's; `ending` is set
// where the change did not build.
struct Program {
    std::string path;
    std::string building;
    std::string ending;
};

// False where the record cannot run: its change is not built from the text
// at hand, or does not apply; the reason is in outcome.
bool program_of(const pages::Record& record, const Setup& setup, Program& program, Outcome& outcome)
{
    program.path = setup.program;
    // Through ./run, the change is made in the project, and ./run builds it.
    if (record.diff.empty() || !setup.learners_command.empty())
        return true;
    std::string listing, key, result, log;
    text::read_file(setup.source_dir + "/" + record.program + "/main.cpp", listing);
    text::read_file(setup.built + "/source-key", key);
    // The pages' tool writes the key as it makes the change, and the build
    // the outcome as it compiles it: a change made and not yet compiled is
    // not built either.
    if (key != source_key(record.diff, listing) ||
        !text::read_file(setup.built + "/outcome", result)) {
        outcome.errors.push_back(record.where + ": the change is not built as the page and " +
                                 record.program +
                                 "/main.cpp now have it: build first (cmake --build), then test");
        return false;
    }
    text::read_file(setup.built + "/log", log);
    if (result == "not applied") {
        outcome.errors.push_back(record.where + ": the diff does not apply to " + record.program +
                                 "/main.cpp, as git apply says:\n" + log);
        return false;
    }
    program.path = setup.built + "/" + record.program + setup.suffix;
    if (result == "not built") {
        program.building = log;
        program.ending = "not built";
    }
    // After ./run, the screen starts with its line for building the changed
    // program; a Windows console shows the run alone.
    if (pages::run_of(record) != nullptr &&
        text::starts_with(pages::run_of(record)->command, "$ ./run "))
        program.building = "run: building " + record.program + "\n" + log;
    // An exercise's block shows the answer's run once it is built.
    if (record.built_first && program.ending.empty())
        program.building.clear();
    return true;
}

// A case: standard output and standard error apart, each byte for byte.
// Returns how the program ended.
std::string compare_case(const pages::Record& record, const pages::CaseOutputs& expected,
                         const Setup& setup, const Program& program, Outcome& outcome)
{
    const Run got = run(setup, program.path, record.input, false, expected.output_to);
    if (expected.output_to.empty()) {
        std::string out = got.out;
        if (setup.windows)
            out = from_windows(out, record.where + ": standard output", outcome);
        if (out != expected.out)
            outcome.differences.push_back({record.where + ".stdout: standard output",
                                           visible(expected.out), visible(out), 0});
    }
    std::string err = got.err;
    if (setup.windows)
        err = from_windows(err, record.where + ": standard error", outcome);
    if (err != expected.err)
        outcome.differences.push_back(
            {record.where + ": standard error", visible(expected.err), visible(err), 0});
    return runner::outcome(got);
}

// What a page's run of a program that reads input was typed. The screen
// shows it after the prompt, as the terminal echoed it: the prompt is what
// the program writes before it reads, so a run on no input shows where the
// typed text starts. `screen` loses the typed text; `prompt` is the screen
// up to it.
struct Typed {
    std::string input;
    std::string text;
    std::string prompt;
};

Typed typed_input(const pages::Record& record, const Setup& setup, const std::string& program,
                  std::string& screen, Outcome& outcome)
{
    Typed typed{record.input, "", ""};
    if (!setup.reads_input || record.has_input)
        return typed;
    std::string alone = run(setup, program, "", true).out;
    if (setup.windows && setup.learners_command.empty())
        alone = from_windows(alone, record.where + ": the screen", outcome);
    // Through ./run, its lines for building come first, in the run on no
    // input too: the prompt is on the first line after them.
    std::size_t from = 0;
    for (std::size_t end = screen.find('\n');
         !setup.learners_command.empty() && end != std::string::npos &&
         alone.compare(from, end + 1 - from, screen, from, end + 1 - from) == 0;
         end = screen.find('\n', from))
        from = end + 1;
    const std::size_t first_end = screen.find('\n', from);
    const std::string first_line = screen.substr(
        from, first_end == std::string::npos ? std::string::npos : first_end + 1 - from);
    std::size_t length = 0;
    while (length < first_line.size() && from + length < alone.size() &&
           first_line[length] == alone[from + length])
        ++length;
    if (length < first_line.size()) {
        typed.text = first_line.substr(length);
        typed.input = typed.text;
        typed.prompt = screen.substr(0, from + length);
        screen = typed.prompt + screen.substr(from + first_line.size());
    }
    return typed;
}

// The block as this build shows it, from its command to its last line, the
// typed text put back after its prompt: what the mode that writes pages puts
// in place of a block that differs.
std::string block_shown(const pages::Record& record, const pages::PageRun& page_run,
                        const std::string& got_screen, const std::string& building,
                        const Typed& typed, const std::string& ending)
{
    std::string shown = got_screen;
    if (!typed.text.empty() && text::starts_with(shown, building + typed.prompt))
        shown.insert(building.size() + typed.prompt.size(), typed.text);
    std::string block = page_run.command + "\n" + shown;
    if (text::starts_with(page_run.command, "> "))
        block += "> echo %ERRORLEVEL%\n" + ending.substr(ending.find_last_of(' ') + 1) + "\n";
    else if (ending != "exit status 0")
        block += "run: " + record.program + ": " + ending + "\n";
    return block;
}

// Whether the block is of a preset that builds every program in a mode of
// its own: only that preset's build takes it, in that mode, and compares
// what the compiler says there.
bool in_own_mode(const pages::PageRun& page_run)
{
    const std::vector<pages::Tag>& tags = pages::known_tags();
    return std::any_of(tags.begin(), tags.end(), [&](const pages::Tag& tag) {
        return tag.name == page_run.tag && !tag.standard.empty();
    });
}

// In a build whose programs are in another language mode than ./run's, the
// compiler may say other things of a changed file, which the page shows for
// ./run's build and that build checks: here the run after them must be the
// page's. Where it is, `building` and `screen` become the page's lines for
// building and the run after them.
void take_other_modes_building(const pages::Record& record, const pages::PageRun& page_run,
                               const std::string& shown_run, std::string& building,
                               std::string& shown_building, std::string& screen)
{
    const std::string& expected = page_run.screen;
    if (expected.size() < shown_run.size() || !text::ends_with(expected, shown_run))
        return;
    const std::string shown_lines = expected.substr(0, expected.size() - shown_run.size());
    if (text::starts_with(shown_lines, "run: building " + record.program + "\n")) {
        building = shown_building = shown_lines;
        screen = shown_run;
    }
}

// A page's run: its screen, as a terminal interleaves both outputs, after
// ./run's lines for building. Returns how the program ended.
std::string compare_screen(const pages::Record& record, const pages::PageRun& page_run,
                           const Setup& setup, Program program, Outcome& outcome)
{
    std::string expected_screen = page_run.screen;
    std::string got_screen;
    Typed typed;
    std::string ending = program.ending;
    std::string& building = program.building;
    if (ending == "not built") {
        got_screen = building;
    }
    else {
        // The screen after ./run's lines for building, which the run itself
        // shows.
        std::string screen = expected_screen;
        std::string shown_building = screen.substr(0, building.size());
        if (shown_building == building)
            screen = screen.substr(building.size());
        typed = typed_input(record, setup, program.path, screen, outcome);
        const Run got = run(setup, program.path, typed.input, true);
        // A learner's run that did not end was stopped: what its screen
        // holds then is no answer to compare, and why is all there is to
        // say. The record's own ending is given back, so that no difference
        // in how it ended is added to that.
        if (!setup.learners_command.empty() && got.timed_out) {
            const auto limit = setup.learners_limit.count();
            outcome.errors.push_back(record.where + ": the run did not end within " +
                                     (limit % 60000 == 0
                                          ? std::to_string(limit / 60000) + " minutes"
                                          : std::to_string(limit) + " ms") +
                                     ", and was stopped");
            return record.ending;
        }
        ending = runner::outcome(got);
        std::string shown_run = got.out;
        if (!setup.trailer.empty()) {
            if (text::ends_with(shown_run, setup.trailer + "\n"))
                shown_run.resize(shown_run.size() - setup.trailer.size() - 1);
            else
                outcome.errors.push_back(record.where + ": ./run's last line is not '" +
                                         setup.trailer + "'");
        }
        if (!setup.learners_command.empty())
            ending = ending_of_run(record, got, shown_run, outcome);
        else if (setup.windows)
            shown_run = from_windows(shown_run, record.where + ": the screen", outcome);
        if (setup.other_mode && setup.learners_command.empty() && !in_own_mode(page_run))
            take_other_modes_building(record, page_run, shown_run, building, shown_building,
                                      screen);
        got_screen = building + shown_run;
        if (shown_building == building)
            expected_screen = building + screen;
    }
    const std::string what = record.where + ": the screen";
    if (!screens_match(got_screen, expected_screen, what, outcome)) {
        const int line = first_difference(got_screen, expected_screen, page_run.first_line);
        outcome.differences.push_back(
            {what + ", from line " + std::to_string(line) + " of the page on, differs",
             visible(expected_screen), visible(got_screen), line});
    }
    outcome.block = block_shown(record, page_run, got_screen, building, typed, ending);
    return ending;
}

// A section whose heading names a language mode needs it: in a build that
// names an older one, its change must not build, and no block is compared;
// in that mode or a later one it must build, and its run is compared with
// the first block the build takes that shows a run, passing over one that
// says "not built" for its own preset's older default mode. A build that
// names no mode takes its block as any other. A section that needs a mode
// before one, "(until C++17)", is compared only in a build in an older
// mode, or in one that names none. False where no block is compared; else
// `taken` is the record to compare.
bool taken_in_mode(const pages::Record& record, const Setup& setup, bool built,
                   pages::Record& taken, Outcome& outcome)
{
    taken = record;
    if (record.mode.empty() || setup.mode.empty())
        return true;
    // "(until C++17)": what the change shows is gone from that mode on,
    // where it may build or not (a library may keep what the standard
    // removed, or warn of it), and no block is compared.
    if (record.mode[0] == '<')
        return std::stoi(setup.mode) < std::stoi(record.mode.substr(1));
    const bool older = std::stoi(setup.mode) < std::stoi(record.mode);
    // C++23 is a draft to these compilers, whose libraries may lack what it
    // adds (libstdc++ 12 gives clang++ 14 no std::expected): a build in it
    // may leave such a change unbuilt where the block it takes says so, the
    // compiler's words being those of the block's own mode.
    if (!older && !built && record.mode == "23" && record.ending == "not built")
        return false;
    if (older == built) {
        outcome.errors.push_back(record.where + ": the heading names C++" + record.mode +
                                 ", and the change " + (built ? "builds" : "does not build") +
                                 " in this build's C++" + setup.mode);
        return false;
    }
    if (older)
        return false;
    const auto shown =
        std::find_if(record.fallback_blocks.begin(), record.fallback_blocks.end(),
                     [](const pages::OtherBlock& later) { return later.ending != "not built"; });
    if (record.ending == "not built" && shown != record.fallback_blocks.end()) {
        taken.where = shown->where;
        taken.ending = shown->ending;
        taken.shows = shown->shows;
    }
    return true;
}

// The program as committed must not print what an exercise asks for: its
// run differing from the block is the record passing.
void unsolved_verdict(const pages::Record& record, Outcome& outcome)
{
    outcome.block.clear();
    if (!outcome.errors.empty())
        return;
    if (outcome.differences.empty())
        outcome.errors.push_back(record.where + ": " + record.program +
                                 "/main.cpp as committed already prints what the exercise asks "
                                 "for, so the exercise asks for nothing");
    outcome.differences.clear();
}

}  // namespace

Outcome check(const pages::Record& record, const Setup& setup)
{
    Outcome outcome;
    if (!record.errors.empty())
        outcome.errors.push_back(record.errors);
    if (!runs(record))
        return outcome;
    Program program;
    if (!program_of(record, setup, program, outcome))
        return outcome;
    pages::Record taken = record;
    // The program as committed, against an exercise's block, builds in any
    // mode: what its heading names is the answer's.
    if (!record.unsolved && !taken_in_mode(record, setup, program.ending.empty(), taken, outcome))
        return outcome;
    const bool other_block = taken.where != record.where;
    if (other_block) {
        program = Program{};
        program_of(taken, setup, program, outcome);
    }

    const pages::PageRun* page_run = pages::run_of(taken);
    const std::string ending =
        page_run != nullptr ? compare_screen(taken, *page_run, setup, program, outcome)
                            : compare_case(taken, *pages::case_of(taken), setup, program, outcome);
    if (ending != taken.ending)
        outcome.differences.push_back(
            {taken.where + ": how it ended", taken.ending, ending,
             page_run != nullptr && page_run->end_line > 0 ? page_run->end_line - 1 : 0});
    // The mode that writes pages puts a block in the place of the record's
    // own: another block taken is left for its author.
    if (other_block)
        outcome.block.clear();
    if (record.unsolved)
        unsolved_verdict(record, outcome);
    return outcome;
}

}  // namespace checker
