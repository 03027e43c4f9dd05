// The checker's own mechanism, where no fixture page can show it: how a
// fixture's outcome is judged, and a change that the build step has not
// built as the page now has it.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "check.h"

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
    const auto dir = std::filesystem::temp_directory_path() / "checker_test_built";
    std::filesystem::create_directories(dir);
    std::string listing;
    ASSERT_TRUE(pages::read_file(std::string(build_settings::source_dir) + "/calldivide/main.cpp",
                                 listing));
    pages::Record record;
    record.program = "calldivide";
    record.where = "page.md:3: 'A change'";
    record.diff = "--- a/calldivide/main.cpp\n+++ b/calldivide/main.cpp\n";
    record.command = "$ ./run calldivide";
    pages::Setup setup;
    setup.built = dir.string();
    setup.source_dir = build_settings::source_dir;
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

}  // namespace
