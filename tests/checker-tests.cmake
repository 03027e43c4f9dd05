# Read by ctest with a build's tests, where the build runs another build's
# checker (CHECKER_BUILD): asks that checker for the records it finds in this
# build's settings, and adds a test for each, named as the build's own
# records_test would name it, and the installed cases after them. Set before
# it: checker, settings, timeout, installed (the option that runs the cases
# on the installed programs), and cmake, the build's own, since ctest knows
# no CMAKE_COMMAND.

# Lists the tests of `checker` run with ARGN, into the list `out`, as
# SUITE.NAME; a listing that fails is a test that fails, PREFIX then
# records.listed, and says why.
function(listed_tests out prefix)
  execute_process(COMMAND ${checker} --settings=${settings} ${ARGN} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status STREQUAL "0")
    add_test(${prefix}records.listed ${cmake} -E echo
      "the checker ${checker} did not list this build's records (${status}): ${error}")
    set_tests_properties(${prefix}records.listed PROPERTIES FAIL_REGULAR_EXPRESSION "did not list")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(names "")
  set(suite "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  ([^ ]+)")
      list(APPEND names ${suite}.${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

listed_tests(records "")
foreach(name IN LISTS records)
  add_test(${name} ${checker} --settings=${settings} --gtest_filter=${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
endforeach()
if(installed)
  listed_tests(cases installed. ${installed})
  foreach(name IN LISTS cases)
    add_test(installed.${name} ${checker} --settings=${settings} ${installed} --gtest_filter=${name})
    set_tests_properties(installed.${name} PROPERTIES TIMEOUT ${timeout} FIXTURES_REQUIRED installed)
  endforeach()
endif()
