// What a preset claims of its build, proved in that build: libcxx's standard
// library is libc++, and sanitize's AddressSanitizer reports what it finds.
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
#endif

}  // namespace
