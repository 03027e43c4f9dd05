/*
 * Works out which tags a build takes in three passes over one constant table: by platform or exact
 * preset, then by preset prefix, then by compiler. The order of the passes is the order of the
 * result.
 */
#include "tags.h"

#include <algorithm>

#include "text.h"

namespace pages {

const std::vector<Tag>& known_tags()
{
    static const std::vector<Tag> tags = {
        {"libcxx", "", false, false, ""},
        {"sanitize", "", false, false, ""},
        {"strict-clang", "Clang", false, false, ""},
        {"strict-gcc", "GNU", true, false, ""},
        {"mingw", "", false, true, ""},
        {"cxx17", "", false, false, "17"},
        {"libcxx-cxx17", "", false, false, "17"},
        {"cxx23", "", false, false, "23"},
    };
    return tags;
}

std::vector<std::string> build_tags(const std::string& preset, const std::string& compiler,
                                    bool warnings_as_errors, bool windows)
{
    std::vector<std::string> taken;
    // A tag matched by two passes keeps its first place: strict-gcc built with GNU and warnings as
    // errors matches by preset and by compiler.
    const auto take = [&](const Tag& tag) {
        if (std::find(taken.begin(), taken.end(), tag.name) == taken.end())
            taken.push_back(tag.name);
    };
    const std::vector<Tag>& tags = known_tags();
    for (const Tag& tag : tags)
        if (tag.windows == windows && (windows || tag.name == preset))
            take(tag);
    // Preset libcxx-cxx17 already took its own tag above and adds libcxx here.
    for (const Tag& tag : tags)
        if (!windows && !tag.windows && text::starts_with(preset, tag.name + "-"))
            take(tag);
    for (const Tag& tag : tags)
        if (!tag.compiler.empty() && tag.compiler == compiler &&
            (warnings_as_errors || !tag.warnings_as_errors))
            take(tag);
    return taken;
}

}  // namespace pages
