#include "pages.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace pages {

namespace {

// "# Heading", "## Heading"...
bool is_heading(const std::string& line)
{
    const std::size_t hashes = line.find_first_not_of('#');
    // The hashes must be followed by a space, so "#include" is no heading. A line of hashes alone,
    // or an empty one, gives npos and is refused before line[hashes] is read.
    return hashes > 0 && hashes != std::string::npos && line[hashes] == ' ';
}

// A link's target that names a scheme, as https: does, leaves the project.
bool has_scheme(const std::string& target)
{
    const std::size_t letters = target.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
    return letters > 0 && letters != std::string::npos && target[letters] == ':';
}

// A line of prose without its code spans, where [a][b] is code, not a link.
std::string outside_code(const std::string& line)
{
    std::string text;
    bool in_code = false;
    for (char c : line) {
        if (c == '`')
            in_code = !in_code;
        else if (!in_code)
            text += c;
    }
    return text;
}

// Reads a page line by line into its blocks, spans and links, and what a
// renderer would show otherwise.
class PageReader {
public:
    explicit PageReader(Page& page) : page_(page) {}

    void read(const std::string& line)
    {
        ++number_;
        refuse_unread_fence(line);
        if (in_block_) {
            read_block_line(line);
            return;
        }
        read_prose_after_block(line);
        read_structure(line);
        if (!in_block_ && !text::starts_with(line, "```") && !is_heading(line))
            page_.prose[heading_line_] += line + " ";
        read_spans(line);
        refuse_unread_links(line);
        read_links(line);
    }

    void finish()
    {
        if (in_details_)
            page_.problems.push_back(std::to_string(details_line_) +
                                     ": a <details> section that is never closed");
    }

private:
    // A fence indented by up to three spaces, or made of tildes, is a fence
    // where the page is rendered: refused, so that no block goes unread.
    void refuse_unread_fence(const std::string& line)
    {
        const std::size_t indent = line.find_first_not_of(' ');
        const bool indented_fence =
            indent != std::string::npos && indent >= 1 && indent <= 3 &&
            (line.compare(indent, 3, "```") == 0 || line.compare(indent, 3, "~~~") == 0);
        if (indented_fence || (!in_block_ && text::starts_with(line, "~~~")))
            page_.problems.push_back(
                std::to_string(number_) +
                ": a fence must start its line and be made of ```, or the checker would not "
                "read the block it opens or closes");
    }

    void read_block_line(const std::string& line)
    {
        if (line == "```") {
            in_block_ = false;
            after_block_ = true;
            page_.blocks.back().end_line = number_;
        }
        else {
            page_.blocks.back().text += line + "\n";
        }
    }

    // The prose after a block, up to the next block, heading or <details>.
    void read_prose_after_block(const std::string& line)
    {
        if (text::starts_with(line, "```") || is_heading(line) ||
            text::starts_with(line, "<details>"))
            after_block_ = false;
        else if (after_block_)
            page_.blocks.back().after += line + "\n";
    }

    // A line that opens a block, a heading, or a <details> section, or
    // closes one.
    void read_structure(const std::string& line)
    {
        if (text::starts_with(line, "```")) {
            in_block_ = true;
            Block block;
            block.kind = line.substr(3);
            block.line = number_ + 1;
            block.heading = heading_;
            block.heading_line = heading_line_;
            block.collapsed = in_details_;
            block.part = part_;
            page_.blocks.push_back(block);
        }
        else if (is_heading(line)) {
            heading_ = line.substr(line.find(' ') + 1);
            heading_line_ = number_;
            const std::size_t level = line.find(' ');
            if (level <= 2)
                part_ = level == 2 ? heading_ : "";
        }
        else if (text::starts_with(line, "<details>")) {
            if (in_details_)
                page_.problems.push_back(std::to_string(number_) +
                                         ": a <details> section inside another");
            in_details_ = true;
            details_line_ = number_;
        }
        else if (text::starts_with(line, "</details>")) {
            if (!in_details_)
                page_.problems.push_back(std::to_string(number_) +
                                         ": a </details> that closes no <details> section");
            in_details_ = false;
        }
    }

    // A code span may go on to the next line of its paragraph, its line end
    // a space; one that a blank line or a fence ends is text.
    void read_spans(const std::string& line)
    {
        if (text::starts_with(line, "```") || line.empty()) {
            if (span_open_)
                page_.spans.pop_back();
            span_open_ = false;
            return;
        }
        for (char c : line) {
            if (c == '`' && !span_open_)
                page_.spans.push_back(Span{"", number_, heading_, heading_line_});
            else if (c != '`' && span_open_)
                page_.spans.back().text += c;
            if (c == '`')
                span_open_ = !span_open_;
        }
        if (span_open_)
            page_.spans.back().text += ' ';
    }

    // A reference-style link, [text][label] with [label]: target below, or
    // an HTML one, <a href="target">, lands where no check looks: refused,
    // for the inline form that is.
    void refuse_unread_links(const std::string& line)
    {
        const std::size_t bracket = line.find_first_not_of(' ');
        if ((bracket <= 3 && line[bracket] == '[' &&
             line.find("]:", bracket) != std::string::npos) ||
            outside_code(line).find("][") != std::string::npos)
            page_.unread_links.emplace_back(number_, "a reference-style link");
        if (outside_code(line).find("<a ") != std::string::npos)
            page_.unread_links.emplace_back(number_, "an HTML link");
    }

    // Links to a page, or to a heading: [text](page.md#anchor), (#anchor);
    // in a code span, that is text.
    void read_links(const std::string& line)
    {
        const std::string prose = outside_code(line);
        std::size_t after_last = 0;  // where the text of the line's next link may start
        for (std::size_t at = prose.find("]("); at != std::string::npos;
             at = prose.find("](", at)) {
            const std::size_t end = prose.find(')', at + 2);
            if (end == std::string::npos)
                break;
            const std::string target = prose.substr(at + 2, end - at - 2);
            const std::size_t open = prose.rfind('[', at);
            const std::string shown =
                open != std::string::npos && open >= after_last
                    ? prose.substr(open + 1, at - open - 1)
                    : open_link_text_ + " " + prose.substr(after_last, at - after_last);
            if (!has_scheme(target))
                page_.links.push_back({number_, target, shown});
            at = end;
            after_last = end + 1;
        }
        // A link's text that the line opens and the next one closes.
        const std::size_t open = prose.rfind('[');
        open_link_text_ = open != std::string::npos && open >= after_last &&
                                  prose.find(']', open) == std::string::npos
                              ? prose.substr(open + 1)
                              : "";
    }

    Page& page_;
    std::string open_link_text_;
    std::string heading_;
    int heading_line_ = 0;
    std::string part_;  // the level-2 heading the lines stand under
    bool after_block_ = false;
    bool in_block_ = false;
    bool in_details_ = false;
    int details_line_ = 0;
    int number_ = 0;
    bool span_open_ = false;
};

}  // namespace

bool read_page(const std::string& path, const std::string& shown, Page& page)
{
    std::string text;
    if (!text::read_file(path, text))
        return false;
    page = Page{path, shown, {}, {}, {}, {}, {}, {}};
    PageReader reader(page);
    for (const std::string& line : text::lines_of(text))
        reader.read(line);
    reader.finish();
    return true;
}

// Each space becomes its own dash and dropped characters leave no trace, so "C++ & Co." becomes
// "c--co". link_errors compares this result with the anchor letter for letter, so both must follow
// the same rule.
std::string heading_anchor(const std::string& heading)
{
    std::string anchor;
    for (char c : heading) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which bytes outside ASCII have where char is signed.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '_' ||
            lower == '-')
            anchor += lower;
        else if (lower == ' ')
            anchor += '-';
    }
    return anchor;
}

// A plus sign becomes "p" and any run of other characters becomes one underscore, with none at
// either end: "Throwing (C++17)" gives "throwing_cpp17". A heading without letters, digits or plus
// signs gives an empty name.
std::string test_name(const std::string& heading)
{
    std::string name;
    for (char c : heading) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))
            name += lower;
        else if (lower == '+')
            name += 'p';
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

std::string heading_mode(const std::string& heading, std::string& error)
{
    error.clear();
    const std::size_t open = heading.rfind('(');
    if (!text::ends_with(heading, ")") || open == std::string::npos)
        return "";
    const std::string said = heading.substr(open + 1, heading.size() - open - 2);
    // "until C++17": the change needs a mode before that one.
    const std::string until = "until ";
    const bool before = text::starts_with(said, until);
    const std::string named = before ? said.substr(until.size()) : said;
    const std::string lower = text::lowered(named);
    if (!text::starts_with(lower, "c++"))
        return "";
    std::string mode = named.substr(3);
    const std::vector<std::string> known =
        before ? std::vector<std::string>{"14", "17", "20", "23"}
               : std::vector<std::string>{"11", "14", "17", "20", "23"};
    if (text::starts_with(named, "C++") &&
        std::find(known.begin(), known.end(), mode) != known.end())
        return before ? "<" + mode : mode;
    error = "the heading's language mode, '" + said + "', is none of C++11, C++14, C++17, C++20, " +
            "C++23, nor 'until' one of the last four";
    return "";
}

namespace {

bool digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The counts of a hunk's header, "@@ -START[,COUNT] +START[,COUNT] @@": a count
// left out is 1. False for a line of another form.
// A hunk's header, "@@ -START,COUNT +START,COUNT @@": where its lines stand
// in the file before and after, and how many there are.
struct Hunk {
    int starts[2] = {0, 0};
    int counts[2] = {0, 0};
};

bool hunk_header(const std::string& line, Hunk& hunk)
{
    const std::size_t end = line.find(" @@", 3);
    if (!text::starts_with(line, "@@ -") || end == std::string::npos)
        return false;
    const std::string ranges = line.substr(4, end - 4);
    const std::size_t plus = ranges.find(" +");
    if (plus == std::string::npos)
        return false;
    const std::string range[] = {ranges.substr(0, plus), ranges.substr(plus + 2)};
    for (int i = 0; i < 2; ++i) {
        const std::size_t comma = range[i].find(',');
        const std::string start = range[i].substr(0, comma);
        const std::string count = comma == std::string::npos ? "1" : range[i].substr(comma + 1);
        if (!digits(start) || !digits(count))
            return false;
        hunk.starts[i] = std::stoi(start);
        hunk.counts[i] = std::stoi(count);
    }
    return true;
}

}  // namespace

std::string hunk_errors(const std::string& diff, const std::string& listing)
{
    std::string errors;
    std::string header;
    Hunk hunk;
    int old_lines = 0, new_lines = 0;
    // Where the next hunk's lines stand after the change: the lines that
    // the hunks before it added, less those they took away.
    int moved = 0;
    bool in_place = true;
    const std::vector<std::string> file = text::lines_of(listing);
    std::vector<std::string> lines = text::lines_of(diff);
    lines.push_back("@@ end");
    for (const std::string& line : lines) {
        if (text::starts_with(line, "@@ ")) {
            if (!header.empty() && (old_lines != hunk.counts[0] || new_lines != hunk.counts[1]))
                errors += "the hunk '" + header + "' counts " + std::to_string(hunk.counts[0]) +
                          " old and " + std::to_string(hunk.counts[1]) +
                          " new lines, and its body holds " + std::to_string(old_lines) + " and " +
                          std::to_string(new_lines) + "\n";
            else if (!header.empty() && !in_place)
                errors += "the hunk '" + header + "' stands elsewhere in the file: git apply " +
                          "would take it at an offset, and a learner's editor shows other lines\n";
            else if (!header.empty() && hunk.starts[1] != hunk.starts[0] + moved)
                errors += "the hunk '" + header + "' starts at line " +
                          std::to_string(hunk.starts[1]) + " of the changed file, where the " +
                          "hunks before it put line " + std::to_string(hunk.starts[0]) + " at " +
                          std::to_string(hunk.starts[0] + moved) + "\n";
            if (!header.empty())
                moved += hunk.counts[1] - hunk.counts[0];
            header.clear();
            if (hunk_header(line, hunk)) {
                header = line;
                old_lines = new_lines = 0;
                in_place = true;
            }
        }
        else if (header.empty()) {
        }
        else if (text::starts_with(line, "+")) {
            ++new_lines;
        }
        else if (text::starts_with(line, "-") || line.empty() || line[0] == ' ') {
            // The file's line that this one of the hunk's stands for, from 1.
            const int at = hunk.starts[0] + old_lines;
            const std::string old_text = line.empty() ? "" : line.substr(1);
            if (!listing.empty() && (at < 1 || at > static_cast<int>(file.size()) ||
                                     file[static_cast<std::size_t>(at - 1)] != old_text))
                in_place = false;
            ++old_lines;
            if (!text::starts_with(line, "-"))
                ++new_lines;
        }
    }
    return errors;
}

std::string link_errors(const Page& page)
{
    std::string errors;
    const fs::path folder = fs::path(page.path).parent_path();
    for (const Link& link : page.links) {
        const int line = link.line;
        const std::string& target = link.target;
        const std::size_t hash = target.find('#');
        const std::string file = target.substr(0, hash);
        const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
        const std::string path = file.empty() ? page.path : (folder / file).string();
        const std::string at = page.shown + ":" + std::to_string(line) + ": the link to " + file;
        if (!fs::exists(path))
            errors += at + " lands on no file\n";
        else if (!anchor.empty() && text::ends_with(path, ".md")) {
            // Its headings alone: a fenced line that starts with # would
            // count too, which no page here has.
            std::string text;
            text::read_file(path, text);
            bool found = false;
            for (const std::string& one : text::lines_of(text))
                if (is_heading(one) && heading_anchor(one.substr(one.find(' ') + 1)) == anchor)
                    found = true;
            // What the reader clicks names where they land: a link to an
            // existing but other heading is seen.
            std::string shown = link.text;
            shown.erase(0, shown.find_first_not_of(' '));
            if (!found)
                errors += at + "#" + anchor + " lands on no heading there\n";
            else if (heading_anchor(shown) != anchor)
                errors += at + "#" + anchor + " shows '" + shown +
                          "', which is not the heading it lands on\n";
        }
    }
    for (const auto& [line, form] : page.unread_links)
        errors += page.shown + ":" + std::to_string(line) + ": " + form +
                  ", which the checker does not follow: write it inline, [text](target)\n";
    return errors;
}

namespace {

// Joins each line of errors to where it stands.
std::string placed(const std::string& where, const std::string& errors)
{
    std::string out;
    for (const std::string& line : text::lines_of(errors))
        out += where + ": " + line + "\n";
    return out;
}

// A block read for the build `tag`: its screen, its ending, and what is wrong.
struct Screen {
    std::string command;
    // What remains after the command and the lines that give the ending are taken off, each line
    // ended by a newline.
    std::string screen;
    std::string ending = "exit status 0";
    // Holds one complaint per line, so that placed can put the block's position before each.
    std::string errors;
};

Screen read_block(const Block& block, const Tag& tag, const std::string& program)
{
    Screen read;
    std::string expected_command = "$ ./run " + program;
    if (tag.windows)
        expected_command = "> build\\bin\\" + program + ".exe";
    else if (!tag.name.empty())
        expected_command = "$ ./run --preset " + tag.name + " " + program;
    const std::size_t end = block.text.find('\n');
    read.command = block.text.substr(0, end);
    if (read.command != expected_command)
        read.errors += "the block's command is '" + read.command + "', where the run of " +
                       program + " in its build runs '" + expected_command + "'\n";
    std::string screen = end == std::string::npos ? "" : block.text.substr(end + 1);
    std::vector<std::string> lines = text::lines_of(screen);
    if (tag.windows) {
        if (lines.size() >= 2 && lines[lines.size() - 2] == "> echo %ERRORLEVEL%") {
            const std::string status = lines.back();
            lines.resize(lines.size() - 2);
            // cmd shows a status as a signed 32-bit number.
            const std::string magnitude = status.substr(text::starts_with(status, "-") ? 1 : 0);
            bool number = status == "0" ||
                          (digits(magnitude) && magnitude[0] != '0' && magnitude.size() <= 10);
            if (number) {
                const long long value = std::stoll(status);
                number = value >= -2147483648LL && value <= 2147483647LL;
            }
            if (!number)
                read.errors +=
                    "'" + status + "' is no status as cmd shows it, a signed 32-bit number\n";
            read.ending = "exit status " + status;
        }
        else {
            read.errors +=
                "a Windows block must end in '> echo %ERRORLEVEL%' and the status it shows\n";
        }
    }
    else if (!lines.empty() && text::starts_with(lines.back(), "run: " + program + ": ")) {
        read.ending = lines.back().substr(("run: " + program + ": ").size());
        lines.pop_back();
    }
    int dots = 0;
    for (const std::string& line : lines) {
        if (line == "...")
            ++dots;
        // An elision begins or ends a line of text; "..." inside a line, as
        // in catch (...), is the program's or the compiler's own text.
        else if (line.size() > 3 &&
                 (text::starts_with(line, "...") || text::ends_with(line, "...")))
            read.errors += "'...' stands only as a whole line\n";
        read.screen += line + "\n";
    }
    if (dots > 0 && !tag.windows)
        read.errors += "'...' stands only in a Windows block, for lines of Windows' own\n";
    if (dots > 1)
        read.errors += "'...' stands once at most in a block\n";
    return read;
}

// What is wrong with the page as a whole: what a renderer would show
// otherwise, links that land nowhere, a cpp block the listing does not hold.
std::string page_problems(const Page& page, const std::string& program, const std::string& listing)
{
    std::string errors;
    for (const std::string& problem : page.problems)
        errors += page.shown + ":" + problem + "\n";
    errors += link_errors(page);
    for (const Block& block : page.blocks)
        if (block.kind == "cpp" && listing.find(block.text) == std::string::npos)
            errors += page.shown + ":" + std::to_string(block.line) +
                      ": the cpp block quotes what " + program +
                      "/main.cpp does not hold as it is quoted\n";
    return errors;
}

// Gives a default Tag for the empty name, so read_block expects the plain "$ ./run PROGRAM"
// command for a plain block. It returns a reference to static data, which callers may hold.
const Tag& tag_named(const std::string& name)
{
    static const Tag plain;
    const std::vector<Tag>& tags = known_tags();
    const auto found =
        std::find_if(tags.begin(), tags.end(), [&](const Tag& tag) { return tag.name == name; });
    return found == tags.end() ? plain : *found;
}

// One run's record: the block the build takes is its screen, the first of
// `tags` that the run has, else the plain one; every block of the run is
// read, and what is wrong in any fails it. Where the heading names a mode,
// the blocks it would take after that one are records in `fallback_blocks`.
Record run_record(const std::map<std::string, const Block*>& run,
                  const std::vector<std::string>& tags, const Page& page,
                  const std::string& program, const std::string& name, const std::string& diff,
                  const std::string& mode)
{
    std::vector<std::string> taken;
    for (const std::string& tag : tags)
        if (run.count(tag))
            taken.push_back(tag);
    taken.push_back("");
    // After them, for a build in the heading's mode, the block of the preset
    // that builds every program in that mode: the one run of the change that
    // a page may have where no preset of ./run's own mode builds it.
    for (const Tag& tag : known_tags())
        if (!mode.empty() && tag.standard == mode && run.count(tag.name) != 0 &&
            std::find(taken.begin(), taken.end(), tag.name) == taken.end())
            taken.push_back(tag.name);
    Record base;
    base.program = program;
    base.name = name;
    base.diff = diff;
    base.mode = mode;
    std::map<std::string, OtherBlock> of_block;
    for (const auto& [tag, block] : run) {
        Screen read = read_block(*block, tag_named(tag), program);
        base.errors += placed(page.shown + ":" + std::to_string(block->line), read.errors);
        OtherBlock& one = of_block[tag];
        one.where = page.shown + ":" + std::to_string(block->line) + ": '" + block->heading + "'";
        one.ending = read.ending;
        PageRun shown;
        shown.page = page.path;
        shown.screen = read.screen;
        shown.command = read.command;
        shown.first_line = block->line;
        shown.end_line = block->end_line;
        shown.tag = tag;
        one.shows = shown;
    }
    Record record = base;
    record.heading = run.begin()->second->heading;
    for (std::size_t i = 0; i < taken.size() && (i == 0 || !mode.empty()); ++i) {
        const OtherBlock& one = of_block[taken[i]];
        if (i == 0) {
            record.where = one.where;
            record.ending = one.ending;
            record.shows = one.shows;
        }
        else {
            record.fallback_blocks.push_back(one);
        }
    }
    return record;
}

// What is wrong with a console block for another build, `tag`, in the run
// under way: a tag no build has, no plain block before it, a second one.
std::string tagged_block_error(const std::string& tag,
                               const std::map<std::string, const Block*>& run)
{
    std::vector<std::string> known;
    std::transform(known_tags().begin(), known_tags().end(), std::back_inserter(known),
                   [](const Tag& one) { return one.name; });
    if (std::find(known.begin(), known.end(), tag) == known.end())
        return "a console block for no known build, '" + tag + "' (known: " + text::joined(known) +
               ")";
    if (run.empty())
        return "a console block for '" + tag +
               "' with no plain console block before it in its section";
    if (run.count(tag))
        return "a second console block for '" + tag + "' for one run";
    return "";
}

// Text with each run of white space made one space, and none at its ends.
std::string squeezed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n';
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Whether a code span of the prose is a statement, ending in ;, or a call
// with a value of its own, as `handler(5)` or `f('x')`: code the program or
// a change must hold. A call with a name for what it passes (`f(t)`), a
// name alone, a specification (`throw(int)`) are mentions.
bool is_statement_or_call(const std::string& span)
{
    if (text::ends_with(span, ";"))
        return true;
    const std::size_t open = span.find('(');
    if (open == 0 || open == std::string::npos || span.back() != ')')
        return false;
    const std::string name = span.substr(0, open);
    const std::string value = span.substr(open + 1, span.size() - open - 2);
    const bool named = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == ':';
    });
    const bool literal =
        !value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) != 0 ||
                           value[0] == '\'' || value[0] == '"');
    return named && name != "throw" && name != "noexcept" && literal;
}

std::string statement_errors(const Page& page, const std::string& program,
                             const std::string& listing)
{
    std::string changed;  // the lines of every diff of the page, but their headers
    for (const Block& block : page.blocks)
        if (block.kind == "diff")
            for (const std::string& line : text::lines_of(block.text))
                if (!text::starts_with(line, "@@") && !text::starts_with(line, "--- ") &&
                    !text::starts_with(line, "+++ ") && !line.empty())
                    changed += line.substr(1) + "\n";
    const std::string code = squeezed(listing) + "\n" + squeezed(changed);
    std::string errors;
    for (const Span& span : page.spans) {
        const std::string statement = squeezed(span.text);
        if (!is_statement_or_call(statement) || code.find(statement) != std::string::npos)
            continue;
        errors += page.shown + ":" + std::to_string(span.line) + ": `" + statement +
                  "` is code of the prose that neither " + program +
                  "/main.cpp nor a diff of the page holds\n";
    }
    return errors;
}

// The status a console block shows its run ending with, as ./run or cmd
// gives it: 0 where ./run adds no line, 1 for a program not built; -1 for a
// signal, which ends no run with a status.
int shown_status(const Block& block)
{
    const std::vector<std::string> lines = text::lines_of(block.text);
    if (lines.empty())
        return -1;
    const std::string& last = lines.back();
    if (block.kind == "console mingw")
        return digits(last) || (last.size() > 1 && last[0] == '-' && digits(last.substr(1)))
                   ? std::stoi(last)
                   : -1;
    const std::size_t own = last.find(": ", 5);  // after "run: NAME"
    if (!text::starts_with(last, "run: ") || own == std::string::npos)
        return 0;
    const std::string ending = last.substr(own + 2);
    if (ending == "not built")
        return 1;
    if (text::starts_with(ending, "exit status ") && digits(ending.substr(12)))
        return std::stoi(ending.substr(12));
    return text::starts_with(ending, "signal ") ? -1 : 0;
}

// A status the prose of a section gives a run, "exits with status N" or
// "ends with exit status N", must be what a console block of that section
// shows: the prose then speaks of a run the page checks.
std::string status_errors(const Page& page)
{
    std::string errors;
    for (const auto& section_prose : page.prose) {
        // A structured binding, which a lambda may not name before C++20.
        const int section = section_prose.first;
        const std::string squeezed_text = squeezed(section_prose.second);
        // "ends with exit status N" is found as "with exit status N".
        for (const std::string& said :
             {std::string("exits with status "), std::string("with exit status ")}) {
            for (std::size_t at = squeezed_text.find(said); at != std::string::npos;
                 at = squeezed_text.find(said, at + 1)) {
                std::size_t end = at + said.size();
                while (end < squeezed_text.size() &&
                       std::isdigit(static_cast<unsigned char>(squeezed_text[end])) != 0)
                    ++end;
                if (end == at + said.size())
                    continue;
                const int status = std::stoi(squeezed_text.substr(at + said.size()));
                const bool shown =
                    std::any_of(page.blocks.begin(), page.blocks.end(), [&](const Block& block) {
                        return block.heading_line == section &&
                               text::starts_with(block.kind, "console") &&
                               shown_status(block) == status;
                    });
                if (!shown)
                    errors += page.shown + ":" + std::to_string(section) + ": '" +
                              squeezed_text.substr(at, end - at) +
                              "': no console block of the section shows a run ending so\n";
            }
        }
    }
    return errors;
}

// What is wrong with a block where it stands in an exercise: the run a right
// answer prints is the task, shown before the answer; the answer is hidden.
std::string exercise_block_error(const Block& block, const std::string& diff)
{
    if (block.kind == "diff")
        return block.collapsed ? ""
                               : "an exercise's answer stands outside a <details> section: the "
                                 "learner is to write it first";
    if (block.kind != "console" && !text::starts_with(block.kind, "console "))
        return "";
    if (block.collapsed)
        return "an exercise's run stands inside a <details> section: it is what the learner's "
               "answer is to print";
    return diff.empty() ? "" : "an exercise's run stands after its answer";
}

// An exercise's records, from those its runs gave from `first` on: each run
// is what its answer shows once built, and the program as committed must not
// show it. Returns what is wrong with the exercise as a whole.
std::string exercise_records(std::vector<Record>& records, std::size_t first,
                             const std::string& answer, const std::string& stem, const Page& page,
                             const std::string& section, int section_line)
{
    const std::string where =
        page.shown + ":" + std::to_string(section_line) + ": '" + section + "': ";
    if (first == records.size())
        return answer.empty() ? "" : where + "an exercise shows no run for its answer to print\n";
    if (answer.empty())
        return where + "an exercise with no answer: a diff in a <details> section after its run\n";
    const std::size_t end = records.size();
    for (std::size_t i = first; i < end; ++i) {
        Record& run = records[i];
        const std::string name = run.name.substr(run.name.find_last_of('.') + 1);
        run.diff = answer;
        run.built_first = true;
        run.name = stem + "exercise." + name;
        Record unsolved = run;
        unsolved.diff.clear();
        unsolved.unsolved = true;
        unsolved.name = stem + "unsolved." + name;
        records.push_back(unsolved);
    }
    return "";
}

// A page's records, made as its blocks come, section by section: each
// section's runs, its diff, and what is wrong where a block stands.
class PageRecords {
public:
    PageRecords(const Page& page, const std::string& program, const std::vector<std::string>& tags,
                const std::string& listing, const std::string& prefix)
        : page_(page), program_(program), tags_(tags), listing_(listing), prefix_(prefix),
          page_errors_(page_problems(page, program, listing))
    {
    }

    void take(const Block& block)
    {
        if (block.heading_line != section_line_)
            start_section(block);
        std::string misplaced = take_block(block);
        if (misplaced.empty())
            misplaced = placement_error(block);
        if (!misplaced.empty())
            page_errors_ += page_.shown + ":" + std::to_string(block.line) + ": '" + section_ +
                            "': " + misplaced + "\n";
    }

    // A wrong block anywhere fails every record of the page, and the page's
    // own record where it has none.
    std::vector<Record> finish()
    {
        finish_section();
        page_errors_ += statement_errors(page_, program_, listing_);
        page_errors_ += status_errors(page_);
        if (page_errors_.empty())
            return records_;
        if (records_.empty()) {
            records_.push_back(error_record(prefix_ + "page", page_.shown, ""));
            records_.back().program = program_;
        }
        for (Record& record : records_)
            record.errors += page_errors_;
        return records_;
    }

private:
    void start_section(const Block& block)
    {
        if (section_line_ != -1)
            finish_section();
        section_ = block.heading;
        section_line_ = block.heading_line;
        section_name_ = test_name(section_);
        diff_.clear();
        in_section_ = 0;
        exercise_ = block.part == exercises_part;
        section_records_ = records_.size();
        std::string wrong_mode;
        mode_ = heading_mode(section_, wrong_mode);
        if (!wrong_mode.empty())
            page_errors_ += page_.shown + ":" + std::to_string(section_line_) + ": '" + section_ +
                            "': " + wrong_mode + "\n";
    }

    // Takes the block into the section under way; returns what is wrong
    // with the block itself.
    std::string take_block(const Block& block)
    {
        if (block.end_line == 0)
            return "the block is never closed";
        if (block.kind == "diff")
            return take_diff(block);
        if (block.kind == "console") {
            finish_run();
            ++in_section_;
            run_name_ = section_name_ + (in_section_ > 1 ? "_" + std::to_string(in_section_) : "");
            run_[""] = &block;
            unchecked_diff_ = nullptr;
            return "";
        }
        if (text::starts_with(block.kind, "console ")) {
            const std::string tag = block.kind.substr(8);
            std::string wrong = tagged_block_error(tag, run_);
            if (wrong.empty())
                run_[tag] = &block;
            return wrong;
        }
        if (text::starts_with(block.text, "$ ./run") || text::starts_with(block.text, "> "))
            return "a run shown in a '" + block.kind +
                   "' block, which nothing checks: show it in a console block";
        return "";
    }

    std::string take_diff(const Block& block)
    {
        const bool had_diff = !diff_.empty();
        finish_run();
        diff_ = block.text;
        unchecked_diff_ = &block;
        if (had_diff)
            return "a second diff in one section";
        const std::string wrong = hunk_errors(diff_, listing_);
        return wrong.empty() ? "" : wrong.substr(0, wrong.size() - 1);
    }

    // What is wrong with a block where it stands in its section.
    std::string placement_error(const Block& block) const
    {
        if (exercise_)
            return exercise_block_error(block, diff_);
        const bool console = block.kind == "console" || text::starts_with(block.kind, "console ");
        if (console && !diff_.empty() && !block.collapsed)
            return "a run after a diff stands outside a <details> section: the learner is to "
                   "guess it first";
        return "";
    }

    void finish_run()
    {
        if (run_.empty())
            return;
        records_.push_back(
            run_record(run_, tags_, page_, program_, prefix_ + run_name_, diff_, mode_));
        run_.clear();
    }

    // A section's diff that no run follows fails: it would never be applied.
    void finish_section()
    {
        finish_run();
        if (exercise_)
            page_errors_ += exercise_records(records_, section_records_, diff_, stem(), page_,
                                             section_, section_line_);
        if (unchecked_diff_ != nullptr && !exercise_) {
            const std::string where = page_.shown + ":" + std::to_string(unchecked_diff_->line);
            Record record =
                error_record(prefix_ + section_name_ + ".diff", where + ": '" + section_ + "'",
                             where + ": the diff is followed by no console block, so no run "
                                     "checks it\n");
            record.program = program_;
            records_.push_back(record);
            unchecked_diff_ = nullptr;
        }
    }

    // The prefix without its ".lesson.", for an exercise's records.
    std::string stem() const
    {
        const std::string lesson = ".lesson.";
        return text::ends_with(prefix_, lesson)
                   ? prefix_.substr(0, prefix_.size() - lesson.size() + 1)
                   : prefix_;
    }

    const Page& page_;
    const std::string& program_;
    const std::vector<std::string>& tags_;
    const std::string& listing_;
    const std::string& prefix_;
    std::vector<Record> records_;
    std::string page_errors_;
    // The section under way: its heading, line and test name, its diff and
    // the mode its heading names, and the first of its records.
    std::string section_;
    int section_line_ = -1;
    std::string section_name_;
    std::string diff_;
    std::string mode_;
    bool exercise_ = false;
    std::size_t section_records_ = 0;
    // Its diff, until a run follows it.
    const Block* unchecked_diff_ = nullptr;
    // The run under way: its blocks by tag, "" for the plain one; and its
    // number in the section, and its name.
    std::map<std::string, const Block*> run_;
    int in_section_ = 0;
    std::string run_name_;
};

}  // namespace

std::vector<Step> changes_of(const Page& page)
{
    std::vector<Step> steps;
    for (const Block& block : page.blocks)
        if (block.kind == "diff" && block.part != exercises_part)
            steps.push_back({block.heading, &block});
    return steps;
}

std::vector<Step> exercises_of(const Page& page)
{
    std::vector<Step> steps;
    int line = -1;
    for (const Block& block : page.blocks) {
        if (block.part != exercises_part)
            continue;
        if (block.heading_line != line)
            steps.push_back({block.heading, nullptr});
        line = block.heading_line;
        if (block.kind == "diff")
            steps.back().diff = &block;
    }
    return steps;
}

std::vector<Record> page_records(const Page& page, const std::string& program,
                                 const std::vector<std::string>& tags, const std::string& listing,
                                 const std::string& prefix)
{
    PageRecords records(page, program, tags, listing, prefix);
    for (const Block& block : page.blocks)
        records.take(block);
    return records.finish();
}

}  // namespace pages
