# add_language_mode_test(): a test PROGRAM.language_mode for each program,
# which compiles a file as that program is compiled and checks the
# __cplusplus it gets against the mode the build names: the one in its
# preset's name (cxx17), else PROGRAM_CXX_STANDARD, else the compiler's own
# default, or C++14 for throwspec. So a mode that the build names but does not
# give a program fails, and so does a preset that has lost its own. Each also
# checks that no GNU extensions are on. The tests have the time limit and the
# properties of a record's test.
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

function(add_language_mode_test)
  set(named ${PROGRAM_CXX_STANDARD})
  if(PRESET MATCHES "(^|-)cxx([0-9]+)$")
    set(named ${CMAKE_MATCH_2})
  endif()
  set(values 98 199711L 11 201103L 14 201402L 17 201703L 20 202002L)
  foreach(program IN LISTS PROGRAMS)
    program_standard(standard ${program} "${named}")
    list(FIND values ${standard} at)
    if(standard STREQUAL "23")
      set(lowest 202003L)
      set(highest 202301L)
      set(expected "a draft of C++23, above 202002L and below 202302L")
    elseif(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET values ${at} lowest)
      set(highest ${lowest})
      set(expected "${lowest}, C++${standard}")
    else()
      message(FATAL_ERROR "no __cplusplus is known for C++${standard}")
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
endfunction()
