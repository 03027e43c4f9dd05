// What a preset claims of its build, proved in that build: libcxx's standard
// library is libc++; sanitize's AddressSanitizer reports what it finds,
// UndefinedBehaviorSanitizer's first report ends the program, and its locals
// left without an initializer are filled with a pattern; the release
// presets' builds are optimized.
#include <climits>
#include <cstddef>

#include <gtest/gtest.h>

namespace {

#ifdef PROVE_LIBCXX
TEST(Preset, LibcxxBuildsWithLibcxx)
{
#ifndef _LIBCPP_VERSION
    FAIL() << "this build's standard library is not libc++";
#endif
}
#endif

#ifdef PROVE_SANITIZE
TEST(PresetDeathTest, SanitizeReportsAHeapBufferOverflow)
{
    EXPECT_DEATH(
        {
            int* volatile numbers = new int[2];
            numbers[2] = 1;  // NOLINT: the fault the sanitizer must report
            delete[] numbers;
        },
        "AddressSanitizer: heap-buffer-overflow");
}

// Every report fatal, as the preset's name says: a report that let the
// program go on would leave the rest of a run unchecked.
TEST(PresetDeathTest, SanitizeEndsAtUndefinedBehaviour)
{
    EXPECT_EXIT(
        {
            volatile int largest = INT_MAX;
            const int beyond = largest + 1;  // NOLINT: the fault the sanitizer must report
            static_cast<void>(beyond);
        },
        ::testing::ExitedWithCode(1), "runtime error: signed integer overflow");
}

// Leaves bytes that differ from each other where the next call's locals go.
__attribute__((noinline)) void leave_bytes_on_the_stack()
{
    volatile unsigned char bytes[256];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<unsigned char>(i);
}

// Whether a local left without an initializer holds one byte, not zero,
// repeated: the pattern of -ftrivial-auto-var-init=pattern, not what an
// earlier call left. The compiler's warning of the read is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((noinline)) bool uninitialized_local_holds_a_pattern()
{
    volatile unsigned char bytes[16];  // NOLINT: left without an initializer, on purpose
    for (std::size_t i = 1; i < sizeof bytes; ++i)
        if (bytes[i] != bytes[0])
            return false;
    return bytes[0] != 0;
}
#pragma GCC diagnostic pop

TEST(Preset, SanitizeFillsUninitializedLocalsWithAPattern)
{
    leave_bytes_on_the_stack();
    EXPECT_TRUE(uninitialized_local_holds_a_pattern());
}
#endif

#ifdef PROVE_RELEASE
TEST(Preset, ReleaseBuildsOptimized)
{
#if !defined(__OPTIMIZE__) || !defined(NDEBUG)
    FAIL() << "this build is not optimized, or keeps assert";
#endif
}
#endif

}  // namespace
