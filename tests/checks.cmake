# Tests that run a program once through check.cmake: each output case under
# tests/cases, and each check of the lesson pages. The same in every build,
# native or for Windows: there CMAKE_CROSSCOMPILING_EMULATOR runs them.
include(${CMAKE_CURRENT_LIST_DIR}/lesson-page.cmake)

set(check_script ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
# No test may hang: one that runs this long fails, by its name.
set(test_timeout 100)
set(check_common -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR})
if(WIN32)
  list(APPEND check_common -DWINDOWS=ON)
endif()

# The build whose expected screens a lesson's checks take, where a page shows
# one of its own.
if(WIN32)
  set(lesson_build mingw)
elseif(CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
  set(lesson_build libc++)
elseif(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(lesson_build sanitizers)
else()
  set(lesson_build default)
endif()

# add_check(NAME ARGS...): the test NAME, check.cmake given ARGS (each
# -DVAR=VALUE) and a folder of its own, within the time limit.
function(add_check name)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${check_common} ${ARGN}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/checks/${name} -P ${check_script})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${test_timeout})
endfunction()

# add_case_checks(PREFIX DIR [PROPERTY VALUE...]): every case, run on the
# programs in DIR, as the test PREFIX<program>.case.<name>, with those test
# properties.
function(add_case_checks prefix dir)
  foreach(program IN LISTS PROGRAMS)
    file(GLOB stdouts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/cases/${program}/*.stdout)
    foreach(stdout IN LISTS stdouts)
      get_filename_component(name ${stdout} NAME_WE)
      set(test ${prefix}${program}.case.${name})
      add_check(${test} -DPROGRAM=${dir}/${program}${CMAKE_EXECUTABLE_SUFFIX}
        -DCASE=${PROJECT_SOURCE_DIR}/tests/cases/${program}/${name})
      if(ARGN)
        set_tests_properties(${test} PROPERTIES ${ARGN})
      endif()
    endforeach()
  endforeach()
endfunction()

# Every check of every lesson page, as the test <program>.lesson.<title>. A
# check with a diff compiles the changed file as the program is compiled.
function(add_lesson_checks)
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/compile-settings.cmake)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  separate_arguments(link_flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  set(content "set(CXX ${CMAKE_CXX_COMPILER_LAUNCHER} ${CMAKE_CXX_COMPILER})\n")
  string(APPEND content "set(CXX_FLAGS ${flags})\nset(LINK_FLAGS ${link_flags})\n")
  string(APPEND content "set(EXECUTABLE_SUFFIX ${CMAKE_EXECUTABLE_SUFFIX})\n")
  foreach(program IN LISTS PROGRAMS)
    get_target_property(standard ${program} CXX_STANDARD)
    if(standard)
      string(APPEND content "set(STANDARD_${program} ${CMAKE_CXX${standard}_STANDARD_COMPILE_OPTION})\n")
    endif()
  endforeach()
  file(WRITE ${settings} "${content}")

  foreach(program IN LISTS PROGRAMS)
    set(page ${PROJECT_SOURCE_DIR}/${program}/README.md)
    if(NOT EXISTS ${page})
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    lesson_page_read(${page} checks)
    if(checks_count EQUAL 0)
      continue()
    endif()
    foreach(n RANGE 1 ${checks_count})
      lesson_test_name("${checks_${n}_title}" name)
      set(test ${program}.lesson.${name})
      add_check(${test} -DPROGRAM=$<TARGET_FILE:${program}> -DPAGE=${page} -DCHECK=${n}
        -DBUILD=${lesson_build} -DCOMPILE_SETTINGS=${settings} -DSOURCE_DIR=${PROJECT_SOURCE_DIR})
    endforeach()
  endforeach()
endfunction()
