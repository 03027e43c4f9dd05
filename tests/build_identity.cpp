// What this build is, from inside a file compiled as its programs are: the
// compiler, its standard library, the language mode, the sanitizers, whether
// it optimizes, the system it is for, and whether the programs' warnings are
// errors. It prints one line, "build identity: ...", and fails where a fact
// differs from what the build's cache says (EXPECTED_*, given by CMake, which
// writes the same facts into tests/identity for CI to read).
//
// Each fact is the compiler's or the runtime's own, not the build's word for
// it, but for the warnings: no macro says that they are errors, so that one
// is the option CMake gives the programs' target, which
// checker.warnings_are_errors sees making a warning fail the build.
#include <cstdio>
#include <string>

#if defined(__linux__)
// Defined by the runtime of UndefinedBehaviorSanitizer, where it is linked,
// for g++ as for clang++: g++ gives no macro for it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name
extern "C" void __ubsan_handle_add_overflow_abort() __attribute__((weak));
#endif

namespace {

#if defined(__has_feature)
#define IDENTITY_HAS_FEATURE(x) __has_feature(x)
#else
#define IDENTITY_HAS_FEATURE(x) 0
#endif

std::string compiler()
{
#if defined(__clang__)
    return "clang";
#elif defined(__GNUC__)
    return "gcc";
#else
    return "other";
#endif
}

std::string library()
{
#if defined(_LIBCPP_VERSION)
    return "libc++";
#elif defined(__GLIBCXX__)
    return "libstdc++";
#else
    return "other";
#endif
}

// The mode the build names where __cplusplus is one of its values
// (MODE_LOWEST to MODE_HIGHEST, from cmake/language-mode.cmake's table), and
// else the value itself.
std::string mode()
{
    const long value = static_cast<long>(__cplusplus);
    if (value >= MODE_LOWEST && value <= MODE_HIGHEST)
        return EXPECTED_MODE;
    return std::to_string(value) + "L";
}

bool address_sanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || IDENTITY_HAS_FEATURE(address_sanitizer)
    return true;
#else
    return false;
#endif
}

bool undefined_behavior_sanitizer()
{
#if defined(__linux__)
    return __ubsan_handle_add_overflow_abort != nullptr;
#else
    return false;
#endif
}

std::string sanitizers()
{
    std::string found = address_sanitizer() ? "address" : "";
    if (undefined_behavior_sanitizer())
        found += found.empty() ? "undefined" : ",undefined";
    return found.empty() ? std::string("none") : found;
}

std::string optimized()
{
#if defined(__OPTIMIZE__)
    return "yes";
#else
    return "no";
#endif
}

std::string target_system()
{
#if defined(_WIN32) && defined(__MINGW32__)
    return "mingw";
#elif defined(_WIN32)
    return "windows";
#elif defined(__linux__)
    return "linux";
#else
    return "other";
#endif
}

}  // namespace

int main()
{
    struct Fact {
        const char* name;
        std::string is;
        const char* expected;
    };
    const Fact facts[] = {
        {"compiler", compiler(), EXPECTED_COMPILER},
        {"library", library(), EXPECTED_LIBRARY},
        {"mode", mode(), EXPECTED_MODE},
        {"sanitizers", sanitizers(), EXPECTED_SANITIZERS},
        {"optimized", optimized(), EXPECTED_OPTIMIZED},
        {"werror", PROGRAM_WARNINGS_AS_ERRORS ? "yes" : "no", EXPECTED_WERROR},
        {"system", target_system(), EXPECTED_SYSTEM},
    };
    std::string line = "build identity:";
    for (const Fact& fact : facts)
        line += std::string(" ") + fact.name + "=" + fact.is;
    std::printf("%s\n", line.c_str());
    int status = 0;
    for (const Fact& fact : facts) {
        if (fact.is != fact.expected) {
            std::printf("%s is %s, and the build's settings say %s\n", fact.name, fact.is.c_str(),
                        fact.expected);
            status = 1;
        }
    }
    return status;
}
