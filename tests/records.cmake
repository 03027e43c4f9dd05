# The records' test binary, records_test, and the lessons' changes that its
# records run: made by the pages' tool, which runs on the machine that builds
# (tests/pages.cpp), and built ahead of it as targets of their own. The
# records themselves are read by the C++ code in support/: pages.cpp reads a
# page, suite.cpp lists every record, check.cpp checks one.

set(PRESET "" CACHE STRING "The configure preset this build was made with, for the tests that prove it")

# The checker is a tool of the machine that builds, which reads the build it
# checks from that build's settings: one build can check another. A build
# given CHECKER_BUILD runs that build's records_test and pages' tool, and
# compiles neither, nor the checker's own tests and fixtures.
set(CHECKER_BUILD "" CACHE PATH "A build folder of this project, built for this machine, whose checker this build runs; empty: its own")
set(checker "")
if(CHECKER_BUILD)
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "CHECKER_BUILD is for a build of this machine: a build for Windows runs its own records_test, since its runner is what the build proves")
  endif()
  set(checker ${CHECKER_BUILD}/tests/records_test)
  if(NOT EXISTS ${checker} OR NOT EXISTS ${CHECKER_BUILD}/tests/pages)
    message(FATAL_ERROR "CHECKER_BUILD is ${CHECKER_BUILD}, which holds no built checker (tests/records_test, tests/pages): build it first")
  endif()
endif()

# support/ in its layers, each a library of its own: test_runner holds the
# text helpers, the build's settings, the cases and their records, and the
# process runner, all that the programs' function tests need; checker, the
# reader of pages, the suite of records and their check, which a build
# given CHECKER_BUILD compiles not; test_main, the test binaries' main on
# GoogleTest. The pages' tool links no GoogleTest.
set(runner_sources support/text.cpp support/tags.cpp support/build_settings.cpp support/cases.cpp)
if(WIN32)
  list(APPEND runner_sources support/process_windows.cpp)
else()
  list(APPEND runner_sources support/process.cpp)
endif()
add_library(test_runner STATIC ${runner_sources})
target_include_directories(test_runner PUBLIC support)
set_target_properties(test_runner PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
find_package(Threads REQUIRED)
target_link_libraries(test_runner PUBLIC Threads::Threads)
add_library(test_main STATIC support/main.cpp support/run_tests.cpp)
set_target_properties(test_main PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
target_link_libraries(test_main PUBLIC test_runner GTest::gtest)
if(NOT checker)
  add_library(checker STATIC support/pages.cpp support/suite.cpp support/check.cpp)
  set_target_properties(checker PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_link_libraries(checker PUBLIC test_runner)
  # ctest starts the records' binary once for each of some hundreds of tests,
  # and each start reads every page and fixture: in a build for debugging,
  # g++ and clang++ compile the checker and its runner with -Og, which keeps
  # them easy to step through and takes a quarter off each start, for a
  # compile hardly longer. The test files keep the build's own flags, those
  # they read GoogleTest's precompiled header with.
  if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    target_compile_options(checker PRIVATE $<$<CONFIG:Debug>:-Og>)
    target_compile_options(test_runner PRIVATE $<$<CONFIG:Debug>:-Og>)
  endif()
endif()
list(GET PROGRAMS 0 first_program)

# The pages' tool: a target of this build where it runs here, another
# build's where CHECKER_BUILD names one, and else built by the compiler of
# the machine that builds, HOST_CXX, under the build's compiler launcher.
if(checker)
  set(pages_tool ${CHECKER_BUILD}/tests/pages)
  add_custom_target(pages_tool)
elseif(CMAKE_CROSSCOMPILING)
  set(HOST_CXX c++ CACHE STRING "The compiler of the machine that builds, for the pages' tool")
  list(JOIN CMAKE_CXX_COMPILER_LAUNCHER " " host_launcher)
  set(pages_tool ${CMAKE_CURRENT_BINARY_DIR}/host/pages)
  # The files the script builds, as it lists them, and the headers beside.
  execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/build-pages-tool --sources
    OUTPUT_VARIABLE host_sources COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${host_sources}" host_sources)
  string(REPLACE "\n" ";" host_sources "${host_sources}")
  list(TRANSFORM host_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  file(GLOB host_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  list(APPEND host_sources ${host_headers})
  add_custom_command(OUTPUT ${pages_tool}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/build-pages-tool ${pages_tool} ${HOST_CXX} "${host_launcher}"
    DEPENDS ${host_sources} ${CMAKE_CURRENT_SOURCE_DIR}/build-pages-tool
    COMMENT "Building the pages' tool for this machine" VERBATIM)
  add_custom_target(pages_tool DEPENDS ${pages_tool})
else()
  add_executable(pages pages.cpp)
  set_target_properties(pages PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_link_libraries(pages PRIVATE checker)
  set(pages_tool $<TARGET_FILE:pages>)
  add_custom_target(pages_tool DEPENDS pages)
endif()
# Where ./run finds the tool, once it has built the target pages_tool.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pages-tool CONTENT "${pages_tool}\n")

# The pages, cases and fixtures the records come from: a change to any lists
# the tests again, since the test binary is linked again.
file(GLOB_RECURSE record_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/cases/* ${PROJECT_SOURCE_DIR}/tests/checker/*)
file(GLOB lesson_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/README.md)
list(APPEND record_sources ${lesson_pages} ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tests/README.md)
set(program_files ${PROGRAMS})
list(TRANSFORM program_files PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM program_files APPEND /main.cpp)

# The lessons' changes. The build step's pages' tool makes each change to a
# copy of its program's file, in a folder of built/ named for the program and
# the key of what it is made from, and lists the changes it made in
# built/changes.cmake, which the build then reads: each is a target of its
# own, made as its program's target is (lesson_change), built with the
# programs. A change the list names since the build was configured is built
# by the test changes.built, which configures the build again first.
list(JOIN PROGRAMS "," program_list)
list(JOIN PROGRAMS_READING_INPUT "," reading_list)
set(built ${CMAKE_CURRENT_BINARY_DIR}/built)
set(build_settings_file ${CMAKE_CURRENT_BINARY_DIR}/settings)
add_custom_command(OUTPUT ${built}/stamp
  COMMAND ${pages_tool} write-changes --settings=${build_settings_file}
  COMMAND ${CMAKE_COMMAND} -E touch ${built}/stamp
  DEPENDS pages_tool ${pages_tool} ${record_sources} ${program_files} ${build_settings_file}
  COMMENT "Making the lessons' changes" VERBATIM)
add_custom_target(lesson_changes ALL DEPENDS ${built}/stamp)
set(change_list ${built}/changes.cmake)
if(NOT EXISTS ${change_list})
  file(WRITE ${change_list} "")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${change_list})
file(MD5 ${change_list} configured_changes)

# lesson_change(PROGRAM FOLDER): the change to PROGRAM's file that
# built/FOLDER/tree holds, as the target FOLDER, whose program is
# built/FOLDER/PROGRAM. It is made by add_program, as the program's target
# is, in the same folder, and then takes every property the program's target
# was given after: so it is compiled and linked with the program's mode,
# definitions, options, warnings made errors and compiler launcher, by
# CMake's own rules. Its compile and link commands run under
# change-step.cmake, which keeps what the compiler says in built/FOLDER/log,
# for the records to compare, and makes a change that does not compile no
# failure of the build. Called from built/changes.cmake at the end of the
# project's CMakeLists.txt, once every program's target has all it is given.
function(lesson_change program folder)
  set(dir ${PROJECT_BINARY_DIR}/tests/built/${folder})
  set(source ${dir}/tree/${program}/main.cpp)
  set_source_files_properties(${source} PROPERTIES GENERATED ON)
  add_program(${folder} ${source})
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES INCLUDE_DIRECTORIES
      CXX_STANDARD CXX_STANDARD_REQUIRED CXX_EXTENSIONS COMPILE_WARNING_AS_ERROR
      CXX_COMPILER_LAUNCHER INTERPROCEDURAL_OPTIMIZATION POSITION_INDEPENDENT_CODE
      MSVC_RUNTIME_LIBRARY LINK_OPTIONS LINK_DIRECTORIES LINK_LIBRARIES)
    get_property(given TARGET ${program} PROPERTY ${property} SET)
    if(given)
      get_property(value TARGET ${program} PROPERTY ${property})
      set_property(TARGET ${folder} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set(step "\"${CMAKE_COMMAND}\" -P \"${PROJECT_SOURCE_DIR}/tests/change-step.cmake\" \"${dir}\"")
  # The folder alone, in every configuration, for what a link writes too (a
  # Windows program's import library); its code is the lesson's, not the
  # project's, for the static checks.
  set_target_properties(${folder} PROPERTIES OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY $<1:${dir}> ARCHIVE_OUTPUT_DIRECTORY $<1:${dir}>
    EXPORT_COMPILE_COMMANDS OFF RULE_LAUNCH_COMPILE "${step} compile --" RULE_LAUNCH_LINK "${step} link --")
  add_dependencies(${folder} lesson_changes)
endfunction()
# The call's words are read when it runs, in the project's folder.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL include ${PROJECT_BINARY_DIR}/tests/built/changes.cmake)
# Before any record runs, the changes the list names since the build was
# configured: the records' tests come after this one, which is named as no
# kind of record is, so that a run that leaves out one kind (ctest -E
# lesson) still builds the changes the others run.
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(jobs GREATER 8)
  set(jobs 8)
endif()
add_test(NAME changes.built COMMAND ${CMAKE_COMMAND} -DLIST=${change_list}
  -DCONFIGURED=${configured_changes} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DJOBS=${jobs}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/changes-built.cmake)
set_tests_properties(changes.built PROPERTIES TIMEOUT ${test_timeout})
set(after_changes DEPENDS changes.built)

# What the tests are told of this build (support/build_settings.h), in a
# plain file beside the test binaries that they read when they run: a value
# that changes compiles nothing again, and a build in another folder or mode
# compiles the test files alike.
# A flag as the file writes it, NAME true or false: whether the condition
# ARGN holds. From the preset, compiler, warnings and system, the checker
# says which blocks of a page are this build's.
function(flag_setting name)
  if(${ARGN})
    set(${name} true PARENT_SCOPE)
  else()
    set(${name} false PARENT_SCOPE)
  endif()
endfunction()
flag_setting(other_mode PROGRAM_CXX_STANDARD)
flag_setting(warnings_as_errors CMAKE_COMPILE_WARNING_AS_ERROR)
flag_setting(windows WIN32)
flag_setting(checker_fixtures NOT checker)
set(content "")
foreach(setting
    "source_dir=${PROJECT_SOURCE_DIR}"
    "programs_dir=$<TARGET_FILE_DIR:${first_program}>"
    "exe_suffix=${CMAKE_EXECUTABLE_SUFFIX}"
    "programs=${program_list}"
    "reading_input=${reading_list}"
    "preset=${PRESET}"
    "compiler=${CMAKE_CXX_COMPILER_ID}"
    "warnings_as_errors=${warnings_as_errors}"
    "suite_tests=$<TARGET_PROPERTY:records_test,SUITE_TESTS>"
    # No launcher: CI's memcheck gives records_test a copy of this file that
    # names valgrind and the program that must fail under it for leaking.
    "launcher="
    "leaks_program="
    "built_dir=${built}"
    "other_mode=${other_mode}"
    "cxx_standard=${PROGRAM_CXX_STANDARD}"
    "windows=${windows}"
    "checker_fixtures=${checker_fixtures}")
  string(APPEND content "${setting}\n")
endforeach()
file(GENERATE OUTPUT ${build_settings_file} CONTENT "${content}")

# add_records_test(): the test binary and its tests, or, where the build runs
# another build's checker, that build's binary and the tests it finds here.
function(add_records_test)
  # Where a launcher such as valgrind runs the records, it fails one of a
  # program that leaks: built for the settings that name one (CI's memcheck).
  add_executable(leaks EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/checker/leaks/main.cpp)
  # It leaks on purpose: the static checks leave it out.
  set_target_properties(leaks PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/installed)
  set(installed --installed=${prefix}/${CMAKE_INSTALL_BINDIR})
  if(checker)
    # The records tests need the programs and the changes built, as the
    # build step does; ctest lists them from the checker when it runs.
    add_custom_target(records_test ALL DEPENDS ${PROGRAMS} lesson_changes)
    leave_out_test(records checker)
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/checker-tests.cmake)
    file(WRITE ${listing} "set(cmake [==[${CMAKE_COMMAND}]==])\n"
      "set(checker [==[${checker}]==])\n"
      "set(settings [==[${build_settings_file}]==])\n"
      "set(timeout ${test_timeout})\n"
      "set(installed [==[${installed}]==])\n"
      "include([==[${CMAKE_CURRENT_SOURCE_DIR}/checker-tests.cmake]==])\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${listing})
  else()
    add_executable(records_test records_test.cpp)
    set_target_properties(records_test PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
      LINK_DEPENDS "${record_sources};${build_settings_file}")
    # Its own main, and the checker's.
    target_link_libraries(records_test PRIVATE test_main checker)
    set_property(GLOBAL APPEND PROPERTY demo_tests records_test)
    set_property(GLOBAL APPEND PROPERTY suite_tests records)
    # Built before its tests run, not before it compiles.
    add_dependencies(records_test ${PROGRAMS})
    test_emulator(records_test)
    gtest_discover_tests(records_test DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT ${discovery_timeout} PROPERTIES TIMEOUT ${test_timeout} ${wine_prefix_fixture}
      ${after_changes})
  endif()
  if(WIN32)
    return()
  endif()
  # Installed, the programs pass the same output cases as where they were built.
  add_test(NAME install COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${prefix} --config $<CONFIG>)
  set_tests_properties(install PROPERTIES FIXTURES_SETUP installed TIMEOUT ${test_timeout})
  if(NOT checker)
    gtest_discover_tests(records_test DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      TEST_PREFIX installed. TEST_FILTER *.case.* EXTRA_ARGS ${installed}
      PROPERTIES TIMEOUT ${test_timeout} FIXTURES_REQUIRED installed ${after_changes})
  endif()
endfunction()
