# The language modes a build may name for the programs' files
# (PROGRAM_CXX_STANDARD), each with the values of __cplusplus it may give,
# lowest and highest. 23 is a draft, any value after C++20's and below
# C++23's own, 202302L: g++ 12 gives 202100L and clang++ 14 202101L. CI builds every program in
# each mode with each compiler; `cmake -P cmake/language-mode.cmake` prints
# the modes, for it.
set(LANGUAGE_MODES 11 14 17 20 23)
set(cplusplus_11 201103L 201103L)
set(cplusplus_14 201402L 201402L)
set(cplusplus_17 201703L 201703L)
set(cplusplus_20 202002L 202002L)
set(cplusplus_23 202003L 202301L)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${LANGUAGE_MODES})
  return()
endif()

# mode_values(LOWEST HIGHEST MODE): the bounds of __cplusplus in MODE.
function(mode_values lowest highest mode)
  if(NOT mode IN_LIST LANGUAGE_MODES)
    message(FATAL_ERROR "no __cplusplus is known for C++${mode}: the modes are ${LANGUAGE_MODES}")
  endif()
  list(GET cplusplus_${mode} 0 low)
  list(GET cplusplus_${mode} 1 high)
  set(${lowest} ${low} PARENT_SCOPE)
  set(${highest} ${high} PARENT_SCOPE)
endfunction()

# program_standard(OUT PROGRAM NAMED): the language mode PROGRAM is compiled
# in, as the build names it: NAMED where given, else the program's own
# CXX_STANDARD, else the compiler's default.
function(program_standard out program named)
  set(standard ${named})
  if(NOT standard)
    get_target_property(standard ${program} CXX_STANDARD)
  endif()
  if(NOT standard)
    set(standard ${CMAKE_CXX_STANDARD_COMPUTED_DEFAULT})
  endif()
  set(${out} ${standard} PARENT_SCOPE)
endfunction()

# compiled_in_programs_mode(TARGET PROGRAM): TARGET is compiled in PROGRAM's
# own mode, where the program has one.
function(compiled_in_programs_mode target program)
  get_target_property(standard ${program} CXX_STANDARD)
  if(standard)
    set_target_properties(${target} PROPERTIES CXX_STANDARD ${standard} CXX_STANDARD_REQUIRED ON)
  endif()
endfunction()

# add_language_mode_test(): a test PROGRAM.language_mode for each program,
# which compiles a file as that program is compiled and checks the
# __cplusplus it gets against the mode the build names: the one in its
# preset's name (cxx17), else PROGRAM_CXX_STANDARD, else the compiler's own
# default, or C++14 for throwspec. So a mode that the build names but does not
# give a program fails, and so does a preset that has lost its own. Each also
# checks that no GNU extensions are on. The tests have the time limit and the
# properties of a record's test.
function(add_language_mode_test)
  set(named ${PROGRAM_CXX_STANDARD})
  if(PRESET MATCHES "(^|-)cxx([0-9]+)$")
    set(named ${CMAKE_MATCH_2})
  endif()
  foreach(program IN LISTS PROGRAMS)
    program_standard(standard ${program} "${named}")
    mode_values(lowest highest ${standard})
    if(lowest STREQUAL highest)
      set(expected "${lowest}, C++${standard}")
    else()
      set(expected "a draft of C++${standard}, from ${lowest} to ${highest}")
    endif()
    set(test language_mode.${program})
    add_executable(${test} ${PROJECT_SOURCE_DIR}/tests/language_mode.cpp)
    # Compiled as the program is: its mode, its options.
    compiled_in_programs_mode(${test} ${program})
    target_compile_definitions(${test} PRIVATE LOWEST=${lowest} HIGHEST=${highest} EXPECTED="${expected}")
    test_emulator(${test})
    add_test(NAME ${program}.language_mode COMMAND ${test})
    set_tests_properties(${program}.language_mode PROPERTIES TIMEOUT ${test_timeout} ${wine_prefix_fixture})
  endforeach()
  # And the check itself fails a value outside its bounds: the file compiled
  # as the first program is, with bounds below the value it gets, and with
  # bounds above it. A bound dropped, or the two joined so that neither can
  # fail, is seen.
  list(GET PROGRAMS 0 program)
  program_standard(standard ${program} "${named}")
  mode_values(lowest highest ${standard})
  string(REGEX REPLACE "L$" "" lowest "${lowest}")
  string(REGEX REPLACE "L$" "" highest "${highest}")
  math(EXPR below "${lowest} - 1")
  math(EXPR above "${highest} + 1")
  set(probes "")
  foreach(probe "above:1:${below}" "below:${above}:${above}")
    string(REPLACE ":" ";" probe "${probe}")
    list(GET probe 0 side)
    list(GET probe 1 low)
    list(GET probe 2 high)
    set(target language_mode.value_${side})
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/language_mode.cpp)
    compiled_in_programs_mode(${target} ${program})
    target_compile_definitions(${target} PRIVATE LOWEST=${low}L HIGHEST=${high}L EXPECTED="${low}L to ${high}L")
    test_emulator(${target})
    get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
    if(NOT emulator)
      set(emulator "")
    endif()
    list(APPEND emulator $<TARGET_FILE:${target}>)
    list(JOIN emulator "|" command)
    list(APPEND probes "-D${side}=${command}")
  endforeach()
  add_test(NAME tests.language_mode_fails_outside_its_bounds COMMAND ${CMAKE_COMMAND} ${probes}
    -P ${PROJECT_SOURCE_DIR}/tests/language-mode-bounds.cmake)
  set_tests_properties(tests.language_mode_fails_outside_its_bounds PROPERTIES TIMEOUT ${test_timeout} ${wine_prefix_fixture})
endfunction()
