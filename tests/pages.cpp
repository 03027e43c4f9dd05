// The pages' tool, run on the machine that builds:
//
//   pages blocks PAGE HEADING KIND [NUMBER]
//       prints the blocks of one kind under one heading of a page, or only
//       the NUMBERth of them: how CI reads the README's commands.
//   pages spans PAGE HEADING
//       prints the code spans of the prose under one heading, one a line:
//       how CI finds the commands the README shows outside its blocks.
//   pages write-changes --settings=FILE
//       makes the change of each record that has one to a copy of its
//       program's file, in a folder of the build's built_dir named for the
//       program and the key of what it is made from (checker::change_folder),
//       and lists the changes made in built_dir/changes.cmake, for the build
//       to compile each as a target of its program's making
//       (tests/records.cmake). FILE is the build's settings
//       (support/build_settings.h). A change made from the same text is
//       kept as it was, and the list is written only where it differs, so
//       that nothing is built or configured again for it.
//   pages replay --settings=FILE [--program=NAME] [PRESET...]
//       runs each console block of every page as a learner does: through
//       ./run --preset PRESET NAME (./run NAME for the plain blocks, of the
//       default preset), on a terminal, in the project that FILE's build is
//       of, the block's change made first with git apply and undone after,
//       and compares what the terminal shows as the records are compared.
//       A Windows block, which shows the run alone, is run once its change
//       is built. Every program's page, or NAME's alone; every preset a
//       page has a block for, or those named; a preset's blocks of each
//       page side by side with other presets' of other pages. It changes
//       the programs' files while it runs: run it in a clone.
//
// And what ./run asks of a page, in ./run's own words:
//
//   pages changes|exercises ROOT PROGRAM [N]
//       lists the changes of the program's page, or its exercises, one a
//       line, as "N. Heading": ./run --try PROGRAM, ./run --check PROGRAM;
//       with N, says only where the page has no change or exercise N.
//   pages try ROOT PROGRAM N [--ask]
//       makes change N to PROGRAM/main.cpp, with --ask having shown its
//       question and waited for Enter: ./run --try PROGRAM N.
//   pages check --settings=FILE PROGRAM N [PRESET]
//       runs the program as its build has it, through ./run [--preset
//       PRESET] PROGRAM on a terminal, and compares the run with exercise
//       N's block, as the records compare: ./run --check PROGRAM N.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "build_settings.h"
#include "check.h"
#include "process.h"
#include "suite.h"

namespace fs = std::filesystem;

namespace {

// The cores this process may run on: on Linux those its affinity allows, as
// a build limited to some of the machine's (taskset, a container) has;
// std::thread::hardware_concurrency counts the machine's.
unsigned usable_cores()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

// The page a command names, read as it is named; false, having said so,
// where it cannot be read.
bool read_named_page(const char* path, pages::Page& page)
{
    if (pages::read_page(path, path, page))
        return true;
    std::cerr << "pages: " << path << " cannot be read\n";
    return false;
}

int print_blocks(int argc, char** argv)
{
    if (argc < 5 || argc > 6) {
        std::cerr << "usage: pages blocks PAGE HEADING KIND [NUMBER]\n";
        return 2;
    }
    pages::Page page;
    if (!read_named_page(argv[2], page))
        return 1;
    const int wanted = argc == 6 ? std::stoi(argv[5]) : 0;
    int found = 0;
    for (const pages::Block& block : page.blocks)
        if (block.heading == argv[3] && block.kind == argv[4] && (++found == wanted || wanted == 0))
            std::cout << block.text;
    if (found == 0) {
        std::cerr << "pages: " << argv[2] << " has no " << argv[4] << " block under '" << argv[3]
                  << "'\n";
        return 1;
    }
    return 0;
}

// The code spans of a page's prose under one heading, one a line.
int print_spans(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: pages spans PAGE HEADING\n";
        return 2;
    }
    pages::Page page;
    if (!read_named_page(argv[2], page))
        return 1;
    for (const pages::Span& span : page.spans)
        if (span.heading == argv[3])
            std::cout << span.text << "\n";
    return 0;
}

// Makes a page's change in dir, as a learner's git apply does: the one way
// the build step, ./run --try and the replay make a change.
runner::Run apply_change(const std::string& diff, const std::string& dir)
{
    runner::Streams streams;
    streams.error_to_output = true;
    streams.working_directory = dir;
    return runner::run_command({"git", "apply"}, diff, streams, std::chrono::minutes(1));
}

// Makes one change in its folder, unless the folder holds it already: the
// program's file with the diff applied, as tree/PROGRAM/main.cpp there, as
// in the project, and the key of what it was made from; where the diff does
// not apply, git's words as its log and "not applied" as its outcome, for
// the records to say. True where the folder holds a change for the build to
// compile.
bool make_change(const std::string& dir, const pages::Record& record, const std::string& listing)
{
    const std::string key = checker::source_key(record.diff, listing);
    std::string stored;
    if (text::read_file(dir + "/source-key", stored) && stored == key) {
        std::string outcome;
        return !text::read_file(dir + "/outcome", outcome) || outcome != "not applied";
    }
    fs::remove_all(dir);
    const std::string tree = dir + "/tree";
    fs::create_directories(tree + "/" + record.program);
    std::ofstream(tree + "/" + record.program + "/main.cpp", std::ios::binary) << listing;
    std::ofstream(dir + "/change.diff", std::ios::binary) << record.diff;
    const runner::Run applied = apply_change(record.diff, tree);
    const bool made = runner::outcome(applied) == "exit status 0";
    if (!made) {
        std::ofstream(dir + "/log", std::ios::binary) << applied.out;
        std::ofstream(dir + "/outcome", std::ios::binary) << "not applied";
    }
    // Last, so that a folder left half made is made again.
    std::ofstream(dir + "/source-key", std::ios::binary) << key;
    return made;
}

// Reads the settings that --settings=FILE names; false, with the reason
// said, where it cannot.
bool read_settings(const std::string& option, build_settings::Settings& settings)
{
    const std::string file = option.substr(11);
    std::string text;
    if (!text::read_file(file, text)) {
        std::cerr << "pages: " << file << " cannot be read\n";
        return false;
    }
    if (const std::string errors = build_settings::parse(text, settings); !errors.empty()) {
        std::cerr << "pages: " << file << ": not a build's settings:\n" << errors;
        return false;
    }
    return true;
}

int write_changes(int argc, char** argv)
{
    const std::string option = argc == 3 ? argv[2] : "";
    if (!text::starts_with(option, "--settings=")) {
        std::cerr << "usage: pages write-changes --settings=FILE\n";
        return 2;
    }
    build_settings::Settings settings;
    if (!read_settings(option, settings))
        return 1;
    const checker::Build build = checker::build_of(settings);
    const std::string& out = settings.built_dir;
    fs::create_directories(out);
    // git looks no higher than the folder for a repository: inside the
    // project's own, it would take the paths as the project's and could skip
    // the file.
    setenv("GIT_CEILING_DIRECTORIES", out.c_str(), 1);
    // Each change once, however many records run it.
    std::map<std::string, std::string> listings;
    std::map<std::string, pages::Record> changes;
    for (const checker::Entry& entry : checker::suite(build)) {
        const pages::Record& record = entry.record;
        if (record.diff.empty())
            continue;
        if (listings.count(record.program) == 0)
            text::read_file(settings.source_dir + "/" + record.program + "/main.cpp",
                            listings[record.program]);
        changes.emplace(checker::change_folder(record, listings[record.program]), record);
    }
    // Each change on a thread of its own, as many at once as there are cores.
    std::vector<const std::pair<const std::string, pages::Record>*> work;
    work.reserve(changes.size());
    std::transform(changes.begin(), changes.end(), std::back_inserter(work),
                   [](const auto& change) { return &change; });
    std::vector<char> made(work.size(), 0);
    std::atomic<std::size_t> next{0};
    std::string failure;
    std::vector<std::thread> workers;
    const unsigned count = usable_cores();
    std::mutex failing;
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < work.size(); n = next++) {
                try {
                    const pages::Record& record = work[n]->second;
                    made[n] =
                        make_change(out + "/" + work[n]->first, record, listings.at(record.program))
                            ? 1
                            : 0;
                }
                catch (const std::exception& error) {
                    const std::lock_guard<std::mutex> lock(failing);
                    failure = error.what();
                }
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    if (!failure.empty()) {
        std::cerr << "pages: " << failure << "\n";
        return 1;
    }
    std::string list = "# The lessons' changes that the pages' tool made, for the build to "
                       "compile: written by\n# pages write-changes, read by tests/records.cmake.\n";
    for (std::size_t n = 0; n < work.size(); ++n)
        if (made[n] != 0)
            list += "lesson_change(" + work[n]->second.program + " " + work[n]->first + ")\n";
    std::string listed;
    text::read_file(out + "/changes.cmake", listed);
    // Changes no record has any more are gone with it, but for those of the
    // list the build was configured with: the build that runs this tool
    // still builds their targets, from their folders.
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && changes.count(name) == 0 &&
            listed.find(" " + name + ")\n") == std::string::npos)
            fs::remove_all(entry.path());
    }
    if (listed != list)
        std::ofstream(out + "/changes.cmake", std::ios::binary) << list;
    return 0;
}

// A command in the project's folder, its output on a pipe; true where it
// exited with status 0.
bool quietly(const std::vector<std::string>& argv, const std::string& dir,
             const std::string& input = "")
{
    runner::Streams streams;
    streams.error_to_output = true;
    streams.working_directory = dir;
    return runner::outcome(runner::run_command(argv, input, streams, std::chrono::minutes(5))) ==
           "exit status 0";
}

// Whether the program's file in the project at root is as committed.
bool as_committed(const std::string& root, const std::string& program)
{
    return quietly({"git", "diff", "--quiet", "HEAD", "--", program + "/main.cpp"}, root);
}

// ./run as a learner types it for a preset's build: ./run [--preset PRESET].
std::vector<std::string> learners_run(const std::string& root, const std::string& preset)
{
    std::vector<std::string> run = {root + "/run"};
    if (preset != "default")
        run.insert(run.end(), {"--preset", preset});
    return run;
}

bool reads_input(const build_settings::Settings& settings, const std::string& program)
{
    return std::find(settings.reading_input.begin(), settings.reading_input.end(), program) !=
           settings.reading_input.end();
}

// The number a learner gives a page's step by: its place among `steps`,
// from 1; 0 for none.
std::size_t step_number(const std::vector<pages::Step>& steps, const std::string& heading)
{
    const auto found = std::find_if(steps.begin(), steps.end(), [&](const pages::Step& step) {
        return step.heading == heading;
    });
    return found == steps.end() ? 0 : static_cast<std::size_t>(found - steps.begin()) + 1;
}

// How the replay runs one record through ./run: what it runs first, the
// command whose run is compared, and what it checks after.
struct Replay {
    std::vector<std::string> run;  // ./run [--preset PRESET]
    std::string program;
    std::string root;
    bool windows = false;
    bool reads_input = false;
};

// A change's block, run as a learner does: ./run --try NAME N, which makes
// the change, builds it and runs it, and ./run --undo NAME after each run.
// A Windows block shows the run alone: its change is made and built by
// ./run --try first, and the run is ./run's of the built program.
checker::Setup change_setup(const Replay& replay, std::size_t number)
{
    checker::Setup setup;
    std::vector<std::string> tried = replay.run;
    tried.insert(tried.end(), {"--try", replay.program, std::to_string(number)});
    const std::vector<std::string> undo = {replay.run[0], "--undo", replay.program};
    if (replay.windows) {
        quietly(tried, replay.root);
        setup.learners_command = replay.run;
        setup.learners_command.push_back(replay.program);
        return setup;
    }
    setup.learners_command = tried;
    setup.trailer = "run: " + replay.program + "/main.cpp keeps the change: ./run --undo " +
                    replay.program + " takes it back";
    setup.after_each = undo;
    return setup;
}

// An exercise, both ways through ./run --check NAME N: the program as
// committed is not yet right, and with the page's answer made it is done.
std::string checked_both_ways(const Replay& replay, std::size_t number, const std::string& answer)
{
    std::vector<std::string> check = replay.run;
    check.insert(check.end(), {"--check", replay.program, std::to_string(number)});
    const std::string done =
        "run: " + replay.program + ": exercise " + std::to_string(number) + " is done\n";
    runner::Streams streams;
    streams.working_directory = replay.root;
    const runner::Run before = runner::run_command(check, "", streams, std::chrono::minutes(5));
    std::string errors;
    if (runner::outcome(before) != "exit status 1" ||
        before.out.find(": not yet\n") == std::string::npos)
        errors += "./run --check on the program as committed ended with " +
                  runner::outcome(before) + ", not 'not yet':\n" + before.out;
    apply_change(answer, replay.root);
    const runner::Run after = runner::run_command(check, "", streams, std::chrono::minutes(5));
    if (runner::outcome(after) != "exit status 0" || after.out != done)
        errors += "./run --check with the page's answer ended with " + runner::outcome(after) +
                  ", not '" + done + "':\n" + after.out + after.err;
    return errors;
}

// One lane of the replay: the blocks one preset's build shows of one
// program's page, run in the page's order, and what they came to.
struct Lane {
    std::string preset;
    std::string program;
    bool first_of_preset = false;  // its preset's first lane, which builds the pages' tool
    std::string report;            // its lines, printed once every lane has ended
    int replayed = 0;
    int failed = 0;
};

// ./run --undo, and git's checkout behind it, take the index's lock, which
// two at once cannot both have: the lanes take theirs one at a time.
std::vector<std::string> undo_command(const std::string& root, const std::string& program)
{
    return {"flock", root + "/.git/replay.lock", root + "/run", "--undo", program};
}

// Each record of the lane's page that its preset's build takes, through
// ./run on a terminal, as a learner runs it.
void replay_lane(Lane& lane, const build_settings::Settings& settings)
{
    const std::string& root = settings.source_dir;
    const std::string& program = lane.program;
    const std::string tag = lane.preset == "default" ? "" : lane.preset;
    const auto known = std::find_if(pages::known_tags().begin(), pages::known_tags().end(),
                                    [&](const pages::Tag& one) { return one.name == tag; });
    Replay how;
    how.root = root;
    how.windows = known != pages::known_tags().end() && known->windows;
    how.run = learners_run(root, lane.preset);
    how.program = program;
    how.reads_input = reads_input(settings, program);
    if (lane.first_of_preset) {
        // The build's own pages' tool first, which ./run --try builds on
        // first use and says so: no page's block shows it.
        std::vector<std::string> changes_listed = how.run;
        changes_listed.insert(changes_listed.end(), {"--try", program});
        quietly(changes_listed, root);
    }
    pages::Page page;
    std::string listing;
    text::read_file(root + "/" + program + "/main.cpp", listing);
    if (!pages::read_page(root + "/" + program + "/README.md", program + "/README.md", page))
        return;  // the records' tests say it is missing
    const std::vector<pages::Step> changes = pages::changes_of(page);
    const std::vector<pages::Step> exercises = pages::exercises_of(page);
    std::vector<std::string> tags;
    if (!tag.empty())
        tags.push_back(tag);
    for (const pages::Record& record :
         pages::page_records(page, program, tags, listing, program + ".lesson.")) {
        const pages::PageRun* run = pages::run_of(record);
        if (run == nullptr || run->tag != tag || record.unsolved)
            continue;
        ++lane.replayed;
        std::vector<std::string> as_committed_run = how.run;
        as_committed_run.push_back(program);
        // Built as committed first, where the block runs it so: the page's
        // first run shows no build, nor does the first use of a preset
        // show. A change's run builds the changed file whatever was built
        // before, and shows that alike.
        if (record.built_first || record.diff.empty())
            quietly(as_committed_run, root);
        checker::Setup setup;
        std::string errors;
        if (record.built_first) {
            const std::size_t number = step_number(exercises, record.heading);
            errors = checked_both_ways(how, number, record.diff);
            setup.learners_command = as_committed_run;
        }
        else if (!record.diff.empty()) {
            setup = change_setup(how, step_number(changes, record.heading));
        }
        else {
            setup.learners_command = as_committed_run;
        }
        if (!setup.after_each.empty())
            setup.after_each = undo_command(root, program);
        setup.windows = how.windows;
        setup.reads_input = how.reads_input;
        setup.source_dir = root;
        const checker::Outcome outcome = checker::check(record, setup);
        quietly(undo_command(root, program), root);
        if (!as_committed(root, program)) {
            errors += "./run --undo " + program + " left " + program +
                      "/main.cpp as it is not committed\n";
            quietly({"flock", root + "/.git/replay.lock", "git", "checkout", "--",
                     program + "/main.cpp"},
                    root);
        }
        std::string shown = "./run";
        for (std::size_t i = 1; i < setup.learners_command.size(); ++i)
            shown += " " + setup.learners_command[i];
        if (checker::failed(outcome) || !errors.empty()) {
            ++lane.failed;
            lane.report += "pages: " + record.where + ", through " + shown + ", differs:\n" +
                           checker::failure_text(outcome) + errors;
        }
        else {
            lane.report += "pages: " + record.where + ": as " + shown + " shows it\n";
        }
    }
}

// Runs the lanes side by side, `workers` at a time: never two of one preset,
// whose build folder one build at a time may use, nor two of one program,
// whose main.cpp ./run --try changes.
void run_side_by_side(std::vector<Lane>& lanes, std::size_t workers,
                      const build_settings::Settings& settings)
{
    std::mutex mutex;
    std::condition_variable lane_ended;
    std::set<std::string> busy;  // presets and programs, as "preset NAME" and "program NAME"
    std::set<std::string> presets_begun;
    std::vector<bool> started(lanes.size(), false);
    const auto worker = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            std::size_t next = 0;
            bool all_started = true;
            for (; next < lanes.size(); ++next) {
                all_started = all_started && started[next];
                if (!started[next] && busy.count("preset " + lanes[next].preset) == 0 &&
                    busy.count("program " + lanes[next].program) == 0)
                    break;
            }
            if (next == lanes.size()) {
                if (all_started)
                    return;
                lane_ended.wait(lock);
                continue;
            }
            Lane& lane = lanes[next];
            started[next] = true;
            lane.first_of_preset = presets_begun.insert(lane.preset).second;
            busy.insert({"preset " + lane.preset, "program " + lane.program});
            lock.unlock();
            try {
                replay_lane(lane, settings);
            }
            catch (const std::exception& error) {
                ++lane.failed;
                lane.report += "pages: " + lane.program + "/README.md, for the preset " +
                               lane.preset + ": " + error.what() + "\n";
            }
            lock.lock();
            busy.erase("preset " + lane.preset);
            busy.erase("program " + lane.program);
            lane_ended.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::min(workers, lanes.size()); ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
}

int replay(int argc, char** argv)
{
    const std::string option = argc >= 3 ? argv[2] : "";
    if (!text::starts_with(option, "--settings=")) {
        std::cerr << "usage: pages replay --settings=FILE [--program=NAME] [PRESET...]\n";
        return 2;
    }
    build_settings::Settings settings;
    if (!read_settings(option, settings))
        return 1;
    const std::string& root = settings.source_dir;
    // ./run --undo takes each program's file back as it is committed after
    // each run: a change of the user's own would go with it.
    const auto changed =
        std::find_if_not(settings.programs.begin(), settings.programs.end(),
                         [&](const std::string& program) { return as_committed(root, program); });
    if (changed != settings.programs.end()) {
        std::cerr << "pages: " << *changed << "/main.cpp differs from what is committed, and "
                  << "replay would undo it: run it in a clone\n";
        return 1;
    }
    std::vector<std::string> presets(argv + 3, argv + argc);
    std::vector<std::string> programs = settings.programs;
    if (!presets.empty() && text::starts_with(presets.front(), "--program=")) {
        programs = {presets.front().substr(10)};
        presets.erase(presets.begin());
        if (std::find(settings.programs.begin(), settings.programs.end(), programs[0]) ==
            settings.programs.end()) {
            std::cerr << "pages: no program is named '" << programs[0] << "'\n";
            return 2;
        }
    }
    if (presets.empty()) {
        presets.push_back("default");
        std::transform(pages::known_tags().begin(), pages::known_tags().end(),
                       std::back_inserter(presets), [](const pages::Tag& tag) { return tag.name; });
    }
    std::vector<Lane> lanes;
    for (const std::string& preset : presets) {
        const auto known = std::find_if(pages::known_tags().begin(), pages::known_tags().end(),
                                        [&](const pages::Tag& one) { return one.name == preset; });
        if (preset != "default" && known == pages::known_tags().end()) {
            std::cerr << "pages: no block is of the preset '" << preset << "'\n";
            return 2;
        }
        std::transform(
            programs.begin(), programs.end(), std::back_inserter(lanes),
            [&](const std::string& program) { return Lane{preset, program, false, "", 0, 0}; });
    }
    // git diff, which ./run runs to see whether a file is as committed, takes
    // the index's lock too where it may, to write back what it learnt: here
    // it may not, or a lane's ./run --undo would find the lock taken.
    setenv("GIT_OPTIONAL_LOCKS", "0", 1);
    // The lanes wait on builds, terminals and Wine more than they compute.
    run_side_by_side(lanes, std::max(2U, usable_cores()), settings);
    int replayed = 0;
    int failed = 0;
    for (const Lane& lane : lanes) {
        std::cout << lane.report;
        replayed += lane.replayed;
        failed += lane.failed;
    }
    std::cout << "pages: " << replayed << " blocks replayed through ./run, " << failed
              << " differ\n";
    return failed == 0 && replayed > 0 ? 0 : 1;
}

// A program's page in the project at root; false, having said so, where it
// cannot be read.
bool read_program_page(const std::string& root, const std::string& program, pages::Page& page)
{
    if (pages::read_page(root + "/" + program + "/README.md", program + "/README.md", page))
        return true;
    std::cerr << "run: " << program << "/README.md cannot be read\n";
    return false;
}

// The step a learner names by its number, 1 for the first; nullptr, having
// said so, where the page has none of that number.
const pages::Step* numbered(const std::vector<pages::Step>& steps, const std::string& number,
                            const std::string& program, const std::string& what)
{
    const bool digits = !number.empty() && number.size() < 6 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
    const std::size_t n = digits ? std::stoul(number) : 0;
    if (n >= 1 && n <= steps.size())
        return &steps[n - 1];
    const std::string option = what == "change" ? "--try" : "--check";
    std::cerr << "run: " << program << "'s page has no " << what << " " << number << ": ./run "
              << option << " " << program << " lists its " << steps.size() << "\n";
    return nullptr;
}

// pages changes|exercises ROOT PROGRAM [N]: a program's changes to try, or
// its exercises, one a line, numbered in the page's order; with N, nothing,
// where the page has a step N, and else why not, with status 2.
int print_steps(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: pages " << argv[1] << " ROOT PROGRAM [N]\n";
        return 2;
    }
    pages::Page page;
    if (!read_program_page(argv[2], argv[3], page))
        return 1;
    const bool changes = std::strcmp(argv[1], "changes") == 0;
    const std::vector<pages::Step> steps =
        changes ? pages::changes_of(page) : pages::exercises_of(page);
    if (steps.empty()) {
        std::cerr << "run: " << argv[3] << "'s page has no " << (changes ? "changes" : "exercises")
                  << "\n";
        return 1;
    }
    if (argc == 5)
        return numbered(steps, argv[4], argv[3], changes ? "change" : "exercise") ? 0 : 2;
    for (std::size_t i = 0; i < steps.size(); ++i)
        std::cout << i + 1 << ". " << steps[i].heading << "\n";
    return 0;
}

// Text without the blank lines at its ends.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of('\n') + 1 - first);
}

// pages try ROOT PROGRAM N [--ask]: makes a page's change N to the program's
// file, as ./run --try does, having shown its question and waited for Enter
// where --ask is given.
int try_change(int argc, char** argv)
{
    if (argc < 5 || argc > 6 || (argc == 6 && std::strcmp(argv[5], "--ask") != 0)) {
        std::cerr << "usage: pages try ROOT PROGRAM N [--ask]\n";
        return 2;
    }
    const std::string root = argv[2], program = argv[3];
    pages::Page page;
    if (!read_program_page(root, program, page))
        return 1;
    const std::vector<pages::Step> steps = pages::changes_of(page);
    const pages::Step* step = numbered(steps, argv[4], program, "change");
    if (step == nullptr)
        return 2;
    if (argc == 6) {
        std::cout << argv[4] << ". " << step->heading << "\n\n"
                  << trimmed(step->diff->after) << "\n\nsay what you think, then press Enter\n"
                  << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
    }
    const runner::Run applied = apply_change(step->diff->text, root);
    if (runner::outcome(applied) != "exit status 0") {
        std::cerr << "run: the change does not apply to " << program
                  << "/main.cpp, as git apply says:\n"
                  << applied.out;
        return 1;
    }
    return 0;
}

// The first line that differs of two texts, as "line N, expected: ..." and
// "line N, got: ...", a line that is not there said to be none.
std::string first_line_differing(const std::string& expected, const std::string& got)
{
    const std::vector<std::string> a = text::lines_of(expected), b = text::lines_of(got);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::string at = "line " + std::to_string(i + 1) + ", ";
    return at + "expected: " + (i < a.size() ? a[i] : "(no line)") + "\n" + at +
           "got:      " + (i < b.size() ? b[i] : "(no line)") + "\n";
}

// pages check --settings=FILE PROGRAM N [PRESET]: runs the program as it is
// built, through ./run on a terminal, as exercise N's block does, and
// compares with the records' own comparison: ./run --check.
int check_exercise(int argc, char** argv)
{
    const std::string option = argc >= 3 ? argv[2] : "";
    if (!text::starts_with(option, "--settings=") || argc < 5 || argc > 6) {
        std::cerr << "usage: pages check --settings=FILE PROGRAM N [PRESET]\n";
        return 2;
    }
    build_settings::Settings settings;
    if (!read_settings(option, settings))
        return 1;
    const std::string& root = settings.source_dir;
    const std::string program = argv[3], number = argv[4];
    const std::string preset = argc == 6 ? argv[5] : "default";
    pages::Page page;
    if (!read_program_page(root, program, page))
        return 1;
    const std::vector<pages::Step> exercises = pages::exercises_of(page);
    const pages::Step* step = numbered(exercises, number, program, "exercise");
    if (step == nullptr)
        return 2;
    std::string listing;
    text::read_file(root + "/" + program + "/main.cpp", listing);
    checker::Setup setup;
    setup.learners_command = learners_run(root, preset);
    setup.learners_command.push_back(program);
    setup.windows = settings.windows;
    setup.reads_input = reads_input(settings, program);
    setup.source_dir = root;
    std::string verdict;
    for (pages::Record record :
         pages::page_records(page, program, settings.tags, listing, program + ".lesson.")) {
        if (!record.built_first || record.unsolved || record.heading != step->heading)
            continue;
        // The program is the learner's, as ./run built it; and what is wrong
        // with the page, such as a diff that no longer fits the learner's
        // file, is the records' to find, not the learner's.
        record.diff.clear();
        record.errors.clear();
        const checker::Outcome outcome = checker::check(record, setup);
        for (const checker::Difference& difference : outcome.differences)
            verdict += text::ends_with(difference.what, "how it ended")
                           ? "how it ended, expected: " + difference.expected +
                                 "\nhow it ended, got:      " + difference.got + "\n"
                           : first_line_differing(difference.expected, difference.got);
        for (const std::string& error : outcome.errors)
            verdict += error + (text::ends_with(error, "\n") ? "" : "\n");
        if (!verdict.empty())
            break;
    }
    const std::string exercise = "run: " + program + ": exercise " + number;
    if (!verdict.empty()) {
        std::cout << exercise << ": not yet\n" << verdict;
        return 1;
    }
    std::cout << exercise << " is done\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "blocks") == 0)
        return print_blocks(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "spans") == 0)
        return print_spans(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "write-changes") == 0)
        return write_changes(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "replay") == 0)
        return replay(argc, argv);
    if (argc > 1 &&
        (std::strcmp(argv[1], "changes") == 0 || std::strcmp(argv[1], "exercises") == 0))
        return print_steps(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "try") == 0)
        return try_change(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "check") == 0)
        return check_exercise(argc, argv);
    std::cerr << "usage: pages blocks PAGE HEADING KIND [NUMBER]\n       pages spans PAGE "
                 "HEADING\n       pages write-changes --settings=FILE\n       pages replay "
                 "--settings=FILE [PRESET...]\n       pages changes|exercises ROOT PROGRAM [N]\n"
                 "       pages try ROOT PROGRAM N [--ask]\n       pages check --settings=FILE "
                 "PROGRAM N [PRESET]\n";
    return 2;
}
