# Read by ctest with a build's tests, where the build runs another build's
# checker (CHECKER_BUILD): asks that checker for the records it finds in this
# build's settings, and adds a test for each, named as the build's own
# records_test would name it, and for each case one more, on the installed
# programs. Set before
# it: checker, settings, timeout, installed (the option that runs the cases
# on the installed programs), and cmake, the build's own, since ctest knows
# no CMAKE_COMMAND.

# The checker's tests, SUITE.NAME; a listing that fails is a test that fails,
# and says why.
execute_process(COMMAND ${checker} --settings=${settings} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status TIMEOUT 60)
if(NOT status STREQUAL "0")
  add_test(records.listed ${cmake} -E echo
    "the checker ${checker} did not list this build's records (${status}): ${error}")
  set_tests_properties(records.listed PROPERTIES FAIL_REGULAR_EXPRESSION "did not list" TIMEOUT ${timeout})
  set(listing "")
endif()
set(suite "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([^ ]+)")
    set(name ${suite}.${CMAKE_MATCH_1})
    add_test(${name} ${checker} --settings=${settings} --gtest_filter=${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} DEPENDS changes.built)
    # The cases again, on the installed programs: those that the checker
    # runs with the option that names them.
    if(installed AND name MATCHES "\\.case\\.")
      add_test(installed.${name} ${checker} --settings=${settings} ${installed} --gtest_filter=${name})
      set_tests_properties(installed.${name} PROPERTIES TIMEOUT ${timeout} FIXTURES_REQUIRED installed
        DEPENDS changes.built)
    endif()
  endif()
endforeach()
