/*
 * Turns the records that pages reads from tests/cases, for the programs in the build's settings,
 * into a plain list of cases.
 */
#include "cases.h"

#include <algorithm>
#include <iterator>

#include "build_settings.h"
#include "pages.h"

namespace demo_test {

const std::vector<std::string>& program_names()
{
    return build_settings::current().programs;
}

const std::vector<Case>& all_cases()
{
    // Built on the first call and kept, so references into it stay good between calls.
    static const std::vector<Case> cases = [] {
        const std::vector<pages::Record> records =
            pages::case_records(build_settings::current().source_dir + "/tests/cases",
                                "tests/cases", program_names(), "", "");
        std::vector<Case> list;
        std::transform(records.begin(), records.end(), std::back_inserter(list),
                       [](const pages::Record& record) {
                           // The name is what follows the last dot: "a.b" gives "b". Without a
                           // dot, npos + 1 wraps to 0 and the whole name stays.
                           return Case{record.program,
                                       record.name.substr(record.name.rfind('.') + 1),
                                       record.input};
                       });
        return list;
    }();
    return cases;
}

}  // namespace demo_test
