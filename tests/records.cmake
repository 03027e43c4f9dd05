# Registers each record as a test that run-record.cmake checks: the output
# cases under tests/cases, every run the lesson pages show, and the checker's
# own fixtures, which must fail. The same in every build, native or for
# Windows, where CMAKE_CROSSCOMPILING_EMULATOR runs them.
include(${CMAKE_CURRENT_LIST_DIR}/read-page.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/language-mode.cmake)

# No test may hang: one that runs this long fails, by its name.
set(test_timeout 100)
set(records ${PROJECT_BINARY_DIR}/records)
set(record_runner ${CMAKE_CURRENT_LIST_DIR}/run-record.cmake)

# The blocks of a page that this build takes before the plain one: its
# preset's, then those of the preset it is made from (libcxx-cxx17 is libcxx
# in C++17), then clang++'s where it compiles.
set(PRESET "" CACHE STRING "The configure preset this build was made with, for the tests that prove it")
set(build_tags "")
if(WIN32)
  set(build_tags mingw)
else()
  if(PRESET IN_LIST page_tags)
    list(APPEND build_tags ${PRESET})
  endif()
  foreach(tag IN LISTS page_tags)
    if(PRESET MATCHES "^${tag}-")
      list(APPEND build_tags ${tag})
    endif()
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND build_tags strict-clang)
  endif()
endif()
# g++ with warnings made errors shows what strict-gcc's block shows, in any
# build: a change that g++ warns of is not built there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_COMPILE_WARNING_AS_ERROR AND NOT "strict-gcc" IN_LIST build_tags)
  list(APPEND build_tags strict-gcc)
endif()

# How the build compiles each program, for a record that changes one: each
# program's own compile command, from compile_commands.json, which the build
# writes; then the link, with the flags the build links with.
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
  message(FATAL_ERROR "the lessons' changes are compiled with the commands of compile_commands.json, which this build does not write")
endif()
set(settings ${CMAKE_CURRENT_BINARY_DIR}/compile-settings.cmake)
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
separate_arguments(link_flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
set(content "set(COMPILE_COMMANDS ${PROJECT_BINARY_DIR}/compile_commands.json)\n")
string(APPEND content "set(COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})\n")
string(APPEND content "set(CXX ${CMAKE_CXX_COMPILER})\n")
string(APPEND content "set(CXX_FLAGS ${flags})\nset(LINK_FLAGS ${link_flags})\n")
string(APPEND content "set(EXECUTABLE_SUFFIX ${CMAKE_EXECUTABLE_SUFFIX})\n")
# compile_commands.json is written anew at every configure, so the build step
# does not depend on it: these lines, which change only when what they name
# does, tell it when a program's command may have changed. Where something
# else changed it, a test finds its change built with another command and
# builds it again.
foreach(program IN LISTS PROGRAMS)
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES CXX_STANDARD COMPILE_WARNING_AS_ERROR)
    string(APPEND content "# ${program} ${property}: $<TARGET_PROPERTY:${program},${property}>\n")
  endforeach()
endforeach()
file(GENERATE OUTPUT ${settings} CONTENT "${content}")

set(RECORD_LAUNCHER "" CACHE STRING "A command that runs each record's program, such as valgrind")
string(REPLACE ";" " " launcher "${RECORD_LAUNCHER}")
set(record_common -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DCOMPILE_SETTINGS=${settings}
  -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} "-DLAUNCHER=${launcher}")
if(WIN32)
  list(APPEND record_common -DWINDOWS=ON)
endif()
if(PROGRAM_CXX_STANDARD)
  list(APPEND record_common -DOTHER_MODE=ON)
endif()

# record_test_properties(TEST [PROPERTY VALUE...]): the time limit,
# record_properties and record_environment, which every test that runs a
# program of the build has, and the properties given.
function(record_test_properties test)
  set_tests_properties(${test} PROPERTIES TIMEOUT ${test_timeout} ${record_properties} ${ARGN})
  if(record_environment)
    set_property(TEST ${test} PROPERTY ENVIRONMENT ${record_environment})
  endif()
endfunction()

# case_inputs(PROGRAM VAR): the .stdin files of PROGRAM's cases, sorted; empty
# for a program that reads no input.
function(case_inputs program var)
  file(GLOB inputs ${PROJECT_SOURCE_DIR}/tests/cases/${program}/*.stdin)
  list(SORT inputs)
  set(${var} "${inputs}" PARENT_SCOPE)
endfunction()

# add_record_test(TEST RECORD [PROGRAM FILE] [DEFINE -DVAR=VALUE...]
#                 [PROPERTIES ...]): TEST checks RECORD, run on FILE, within
# the time limit, in a folder of its own, with record_properties and
# record_environment too.
function(add_record_test test record)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PROGRAM" "DEFINE;PROPERTIES")
  get_filename_component(folder "${record}" DIRECTORY)
  get_filename_component(program "${folder}" NAME)
  set(reads_input OFF)
  case_inputs(${program} inputs)
  if(inputs)
    set(reads_input ON)
  endif()
  # A record that changes its program has the change built by the build
  # step, ahead of the test.
  set(built "")
  if(EXISTS ${record}.diff)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/built/${test})
    add_custom_command(OUTPUT ${built}/key
      COMMAND ${CMAKE_COMMAND} ${record_common} -DRECORD=${record} -DBUILT=${built} -DBUILD_ONLY=ON
        -P ${record_runner}
      DEPENDS ${record}.diff ${PROJECT_SOURCE_DIR}/${program}/main.cpp ${settings} ${record_runner}
      COMMENT "Building the change of ${test}" VERBATIM)
    add_custom_target(built.${test} ALL DEPENDS ${built}/key)
  endif()
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} ${record_common} -DRECORD=${record}
    -DPROGRAM=${arg_PROGRAM} -DREADS_INPUT=${reads_input} ${arg_DEFINE} -DBUILT=${built}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/work/${test} -P ${record_runner})
  record_test_properties(${test} ${arg_PROPERTIES})
endfunction()

# case_records(DIR VAR): every case under DIR, each NAME.stdout in the folder
# of a program, as PROGRAM/NAME; and, last, a record that fails for each file
# that is not a case's, which a misspelt name would leave untested.
function(case_records dir var)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${dir})
  set(cases "")
  set(errors "")
  foreach(file IN LISTS files)
    if(NOT file MATCHES "^([^/]+)/([a-z0-9_]+)\\.(stdin|stdout)$")
      string(APPEND errors "${shown}/${file}: not NAME.stdout or NAME.stdin in a program's folder\n")
    elseif(NOT CMAKE_MATCH_1 IN_LIST PROGRAMS)
      string(APPEND errors "${shown}/${file}: ${CMAKE_MATCH_1} names no program (${PROGRAMS})\n")
    elseif(CMAKE_MATCH_3 STREQUAL "stdout")
      list(APPEND cases ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
    elseif(NOT EXISTS ${dir}/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.stdout)
      string(APPEND errors "${shown}/${file}: a case's input without its NAME.stdout\n")
    endif()
  endforeach()
  # A program with no case: the folder to add, and what goes in it.
  foreach(program IN LISTS PROGRAMS)
    if(NOT "${cases}" MATCHES "(^|;)${program}/")
      string(APPEND errors "${shown}/${program}/ holds no case of ${program}: add NAME.stdout there, with exactly what the program writes to standard output, and NAME.stdin beside it if it reads input\n")
    endif()
  endforeach()
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${dir})
  error_record(${name}/files/are_known "${shown}" "${errors}" check)
  set(${var} ${cases} ${check} PARENT_SCOPE)
endfunction()

# error_record(NAME WHERE ERRORS VAR): a record that fails with ERRORS, or
# passes where they are empty, as VAR; WHERE says what it checked.
function(error_record name where errors var)
  set(check ${records}/${name})
  file(REMOVE ${check}.error)
  file(WRITE ${check}.where "${where}")
  if(errors)
    file(WRITE ${check}.error "${errors}")
  endif()
  set(${var} ${check} PARENT_SCOPE)
endfunction()

# test_files_record(DIR SUITE_TESTS VAR): a record that fails for each
# NAME_test.cpp in DIR that names no program and no test of SUITE_TESTS:
# nothing would build it. Sets VAR_programs to the programs that have one.
function(test_files_record dir suite_tests var)
  file(GLOB files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*_test.cpp)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${dir})
  set(errors "")
  set(programs "")
  foreach(file IN LISTS files)
    string(REGEX REPLACE "_test\\.cpp$" "" stem ${file})
    if(stem IN_LIST PROGRAMS)
      list(APPEND programs ${stem})
    elseif(NOT stem IN_LIST suite_tests)
      string(APPEND errors "${shown}/${file}: names no program (${PROGRAMS}) and no test of the suite (${suite_tests}), so nothing builds it\n")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${shown}" name)
  error_record(test_files/${name}/are_built "${shown}" "${errors}" check)
  set(${var} ${check} PARENT_SCOPE)
  set(${var}_programs ${programs} PARENT_SCOPE)
endfunction()

# listed_record(ROOT VAR): a record that fails for each folder of ROOT that
# holds a main.cpp and is not in PROGRAMS: nothing would build or test it.
function(listed_record root var)
  file(GLOB mains CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*/main.cpp)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${root})
  set(folder_of "")
  if(shown)
    set(folder_of "${shown}/")
  endif()
  set(errors "")
  foreach(main IN LISTS mains)
    string(REGEX REPLACE "/main.cpp$" "" folder ${main})
    if(NOT folder IN_LIST PROGRAMS)
      string(APPEND errors "${folder_of}${main}: ${folder} is not in PROGRAMS in CMakeLists.txt, so nothing builds or tests it\n")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${shown}" name)
  error_record(listed/${name}/are_listed "${shown}" "${errors}" check)
  set(${var} ${check} PARENT_SCOPE)
endfunction()

# add_case_tests(PREFIX DIR [PROPERTIES ...]): every case, run on the
# programs in DIR, as the test PREFIX<program>.case.<name>.
function(add_case_tests prefix bin)
  case_records(${PROJECT_SOURCE_DIR}/tests/cases cases)
  list(POP_BACK cases files_check)
  foreach(case IN LISTS cases)
    string(REGEX MATCH "^[^/]+" program ${case})
    get_filename_component(name ${case} NAME)
    add_record_test(${prefix}${program}.case.${name} ${PROJECT_SOURCE_DIR}/tests/cases/${case}
      PROGRAM ${bin}/${program}${CMAKE_EXECUTABLE_SUFFIX} ${ARGN})
  endforeach()
  if(prefix STREQUAL "")
    add_record_test(cases.files_are_known ${files_check})
  endif()
endfunction()

# missing_page_record(PAGE NAME VAR): a record that fails, for a page that
# is missing.
function(missing_page_record page name var)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${page})
  error_record(${name} "${shown}" "${shown} is missing: a program's folder holds its lesson, with at least its run as a console block\n" check)
  set(${var} ${check} PARENT_SCOPE)
endfunction()

# Every run of every lesson page, as the test <program>.lesson.<heading>.
function(add_page_tests)
  foreach(program IN LISTS PROGRAMS)
    set(page ${PROJECT_SOURCE_DIR}/${program}/README.md)
    # A program's folder holds its lesson: without one, a test says so.
    if(NOT EXISTS ${page})
      missing_page_record(${page} ${program}/page check)
      add_record_test(${program}.lesson.page ${check})
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    read_page_records(${page} ${program} "${build_tags}" ${records}/${program} names)
    foreach(name IN LISTS names)
      add_record_test(${program}.lesson.${name} ${records}/${program}/${name}
        PROGRAM $<TARGET_FILE:${program}>)
    endforeach()
  endforeach()
endfunction()

# The checker's own fixtures under tests/checker, each named in
# tests/checker/must-fail.cmake with the reason it must fail for, as the test
# checker.<fixture's own name>: a page, PROGRAM/NAME.md, a record, PROGRAM/NAME, or a
# folder of cases.
function(add_checker_tests)
  set(dir ${PROJECT_SOURCE_DIR}/tests/checker)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/must-fail.cmake)
  function(must_fail fixture reason)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOWS_ONLY" "" "")
    if(arg_WINDOWS_ONLY AND NOT WIN32)
      return()
    endif()
    string(REGEX MATCH "^[^/]+" program ${fixture})
    string(REGEX REPLACE "\\.md$" "" fixture_name ${fixture})
    # Named for the fault alone: a fixture only borrows its program.
    get_filename_component(fault ${fixture_name} NAME)
    set(test checker.${fault})
    file(GLOB mains ${dir}/${fixture}/*/main.cpp)
    file(GLOB test_files ${dir}/${fixture}/*_test.cpp)
    if(test_files)
      test_files_record(${dir}/${fixture} "" record)
    elseif(mains)
      listed_record(${dir}/${fixture} record)
    elseif(IS_DIRECTORY ${dir}/${fixture})
      case_records(${dir}/${fixture} cases)
      list(POP_BACK cases record)
    elseif(fixture MATCHES "\\.md$" AND NOT EXISTS ${dir}/${fixture})
      missing_page_record(${dir}/${fixture} checker/${fixture_name} record)
    elseif(fixture MATCHES "\\.md$")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/${fixture})
      read_page_records(${dir}/${fixture} ${program} "${build_tags}" ${records}/checker/${fixture_name}/${program} names)
      list(LENGTH names count)
      if(NOT count EQUAL 1)
        message(FATAL_ERROR "${dir}/${fixture}: a fixture page holds one run, not ${count}")
      endif()
      set(record ${records}/checker/${fixture_name}/${program}/${names})
    else()
      set(record ${dir}/${fixture})
    endif()
    set(built "")
    if(program IN_LIST PROGRAMS)
      set(built $<TARGET_FILE:${program}>)
    endif()
    add_record_test(${test} ${record} PROGRAM "${built}" DEFINE "-DEXPECT_FAILURE=${reason}")
  endfunction()
  include(${dir}/must-fail.cmake)
endfunction()

# add_tests_of_every_build(): what a native build and a Windows build test
# alike: the language mode, the output cases, the lessons and the checker's
# fixtures.
function(add_tests_of_every_build)
  add_language_mode_test()
  # The links of the pages that are no lesson land where they point.
  set(errors "")
  foreach(page README.md tests/README.md)
    page_blocks(${PROJECT_SOURCE_DIR}/${page} b)
    link_errors(${PROJECT_SOURCE_DIR}/${page} "${b_links}" found)
    string(APPEND errors "${found}")
  endforeach()
  error_record(pages/links_land "README.md, tests/README.md" "${errors}" links)
  add_record_test(pages.links_land ${links})
  # A build that is to make warnings errors refuses a file that warns, for
  # the reason of a warning made an error.
  if(CMAKE_COMPILE_WARNING_AS_ERROR OR PRESET MATCHES "^strict-")
    add_executable(warning_probe EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/checker/warns/main.cpp)
    add_test(NAME checker.warnings_are_errors
      COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target warning_probe)
    set_tests_properties(checker.warnings_are_errors PROPERTIES TIMEOUT ${test_timeout}
      PASS_REGULAR_EXPRESSION "-Werror(=|,-W)unused-variable")
  endif()
  # Where a launcher such as valgrind runs the records, it fails one of a
  # program that leaks.
  if(RECORD_LAUNCHER)
    add_executable(leaks ${PROJECT_SOURCE_DIR}/tests/checker/leaks/main.cpp)
    add_record_test(checker.leaks ${PROJECT_SOURCE_DIR}/tests/checker/leaks/run
      PROGRAM $<TARGET_FILE:leaks> DEFINE "-DEXPECT_FAILURE=how it ended")
  endif()
  listed_record(${PROJECT_SOURCE_DIR} listed)
  add_record_test(programs.are_listed ${listed})
  list(GET PROGRAMS 0 program)
  add_case_tests("" $<TARGET_FILE_DIR:${program}>)
  add_page_tests()
  add_checker_tests()
  # A definition given to one program's target reaches its lessons' changes,
  # which are compiled with the program's own command: this page's change
  # builds only where it does.
  target_compile_definitions(calldivide PRIVATE CHANGES_TAKE_THE_TARGETS_OPTIONS)
  set(page ${PROJECT_SOURCE_DIR}/tests/checker/calldivide/target_definition.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  read_page_records(${page} calldivide "${build_tags}" ${records}/checker/target_definition/calldivide names)
  add_record_test(checker.target_definition ${records}/checker/target_definition/calldivide/${names}
    PROGRAM $<TARGET_FILE:calldivide>)
endfunction()
