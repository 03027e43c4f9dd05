# cmake -DCOMMAND=<word>|<word>... -P failing-run.cmake
# A test binary's run, which is all ctest sees of a test, fails for a test
# that fails: COMMAND (the binary, under its emulator) runs its test
# TestRun.FailsWhereAsked, told to fail; and for a filter that names no test.
string(REPLACE "|" ";" command "${COMMAND}")
set(problems "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEMO_TEST_FAIL_ON_PURPOSE=1
  ${command} --gtest_filter=TestRun.FailsWhereAsked
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "1" OR NOT out MATCHES "\\[  FAILED  \\] TestRun\\.FailsWhereAsked")
  string(APPEND problems "a test that failed ended its run with ${status}:\n${out}${err}\n")
endif()
execute_process(COMMAND ${command} --gtest_filter=TestRun.NoSuchTest
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "1" OR NOT err MATCHES "no test here is named TestRun\\.NoSuchTest")
  string(APPEND problems "a filter that named no test ended its run with ${status}:\n${out}${err}\n")
endif()
if(problems)
  message(NOTICE "${problems}")
  message(FATAL_ERROR "a run that ctest would count as passed did not fail")
endif()
