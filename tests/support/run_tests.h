// How a test binary runs its tests, once GoogleTest has its arguments: as
// RUN_ALL_TESTS, where a test that ends in std::terminate fails by its name
// and the type thrown, a test that skips fails, and a filter that names no
// test fails the run.
#pragma once

namespace demo_test {

int run_tests();

}  // namespace demo_test
