# cmake -DCTEST=<ctest> -DBUILD=<folder> -DWORK=<folder> -DREADME=<tests/README.md>
#       -DBINARIES=<file>|<file>... [-DLISTING=<file>] -P test-listing.cmake
# The build's tests as ctest lists them, which is what it runs: each with the
# time limit the authors' page gives, none disabled or made to skip by a
# property, each test binary of the build (BINARIES) run by one test at
# least, and each test that runs no GoogleTest test (no --gtest_filter=) named
# by README, by its name or by a pattern of it such as `NAME.language_mode`
# (a part in capitals stands for any one part). A test that would never run,
# or never end, or that no page says is there, fails here by its name, where
# a run of ctest would pass it over. LISTING names a listing to read in place
# of ctest's, as listing-faults.json, which must fail each rule.
file(READ "${README}" readme)
if(NOT readme MATCHES "time limit of[ \n]+([0-9]+)[ \n]+seconds")
  message(FATAL_ERROR "${README} no longer says \"a time limit of N seconds\" of every test")
endif()
set(limit ${CMAKE_MATCH_1})
if(LISTING)
  file(READ "${LISTING}" json)
else()
  # Listed from a folder of its own (WORK) that holds the build's tests:
  # ctest writes the log of a run, even of one that only lists, where it
  # starts, and the build's own is the one of the run this test is in.
  file(MAKE_DIRECTORY "${WORK}")
  file(WRITE "${WORK}/CTestTestfile.cmake" "subdirs([==[${BUILD}]==])\n")
  execute_process(COMMAND "${CTEST}" --test-dir "${WORK}" --show-only=json-v1
    OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "ctest did not list the tests of ${BUILD} (${status}): ${error}")
  endif()
endif()
# The names README gives in code spans, each as a pattern of whole names;
# a span of placeholders alone, such as `NAME`, names no test.
string(REGEX MATCHALL "`[A-Za-z0-9_.*]*[a-z][A-Za-z0-9_.*]*`" spans "${readme}")
list(REMOVE_DUPLICATES spans)
set(named "")
foreach(span IN LISTS spans)
  string(REGEX REPLACE "^`(.*)`$" "\\1" span "${span}")
  string(REPLACE "." "\\." pattern "${span}")
  string(REPLACE "*" ".*" pattern "${pattern}")
  string(REGEX REPLACE "(^|\\.)[A-Z][A-Z_]*(\\\\|$)" "\\1[^.]+\\2" pattern "${pattern}")
  list(APPEND named "^${pattern}$")
endforeach()

string(JSON count LENGTH "${json}" tests)
# Each test's own text, taken apart from the others once: string(JSON) reads
# the whole text it is given anew at every look into it, which, test by
# test, costs the square of the listing. The array as CMake writes it has
# each test at one indentation, "\n  },\n  {\n" between two, a text no JSON
# string holds (its line breaks are escaped). Where that does not give one
# text per test, each is taken out by its place in the listing instead.
string(JSON array GET "${json}" tests)
string(ASCII 1 apart)
string(REPLACE "\n  },\n  {\n" "\n  }${apart}  {\n" array "${array}")
string(REGEX REPLACE "^\\[\n(.*)\n\\]$" "\\1" array "${array}")
string(REGEX MATCHALL "${apart}" separators "${array}")
list(LENGTH separators separated)
set(problems "")
set(commands "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  if(separated EQUAL last)
    string(FIND "${array}" "${apart}" end)
    string(SUBSTRING "${array}" 0 ${end} test)
    if(NOT end EQUAL -1)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${array}" ${end} -1 array)
    endif()
  else()
    string(JSON test GET "${json}" tests ${i})
  endif()
  string(JSON name GET "${test}" name)
  string(JSON command ERROR_VARIABLE no_command GET "${test}" command)
  string(APPEND commands "${command}\n")
  if(NOT command MATCHES "\"--gtest_filter=")
    set(found "")
    foreach(pattern IN LISTS named)
      if(name MATCHES "${pattern}")
        set(found yes)
        break()
      endif()
    endforeach()
    if(NOT found)
      string(APPEND problems "${name}: runs no GoogleTest test, and ${README} does not name it\n")
    endif()
  endif()
  string(JSON properties ERROR_VARIABLE none LENGTH "${test}" properties)
  set(timeout "")
  if(NOT none)
    math(EXPR last_property "${properties} - 1")
    foreach(j RANGE ${last_property})
      string(JSON property GET "${test}" properties ${j} name)
      string(JSON value GET "${test}" properties ${j} value)
      if(property STREQUAL "TIMEOUT")
        string(REGEX REPLACE "\\.0*$" "" timeout "${value}")
      elseif(property MATCHES "^(DISABLED|WILL_FAIL)$" AND value)
        string(APPEND problems "${name}: ${property} is set, so its failure is never seen\n")
      elseif(property STREQUAL "SKIP_RETURN_CODE")
        string(APPEND problems "${name}: SKIP_RETURN_CODE is set, and ctest counts a skipped test as passed\n")
      elseif(property STREQUAL "SKIP_REGULAR_EXPRESSION" AND NOT value STREQUAL "[ \"\\\\[  SKIPPED \\\\]\" ]")
        # GoogleTest's own, on every test it lists, never matches: a skip
        # fails in the test binaries' main before it is reported.
        string(APPEND problems "${name}: SKIP_REGULAR_EXPRESSION is ${value}, and ctest counts a skipped test as passed\n")
      endif()
    endforeach()
  endif()
  if(NOT timeout STREQUAL limit)
    if(timeout STREQUAL "")
      set(timeout "none")
    endif()
    string(APPEND problems "${name}: its time limit is ${timeout}, and ${README} says ${limit} seconds\n")
  endif()
endforeach()
string(REPLACE "|" ";" binaries "${BINARIES}")
foreach(binary IN LISTS binaries)
  string(FIND "${commands}" "\"${binary}\"" found)
  if(found EQUAL -1)
    string(APPEND problems "${binary}: built as a test binary, and ctest runs no test of it\n")
  endif()
endforeach()
if(problems)
  # Written as it is, a line each, and then failed.
  message(NOTICE "${problems}")
  message(FATAL_ERROR "of the ${count} tests ctest lists, those above would not run, or not end, or are not named")
endif()
message("${count} tests, each with a limit of ${limit} seconds, none disabled or skipping")
