# cmake -P change-step.cmake FOLDER compile|link -- COMMAND...
# How the build compiles and links a lesson's change (lesson_change in
# records.cmake): runs COMMAND, CMake's own compile or link command for the
# change's target, and keeps what it says in FOLDER/log, the change's tree,
# FOLDER/tree, taken off the paths it names, so that they read as ./run shows
# them from the project's root (calldivide/main.cpp:12:5: error: ...). A change that
# does not compile or link is no failure of the build but its outcome:
# FOLDER/outcome says "not built", and an empty file stands for the object
# or program, so that the build holds the change built until its source or
# its commands change. Linked, FOLDER/outcome says "built".
set(folder ${CMAKE_ARGV3})
set(step ${CMAKE_ARGV4})
set(command "")
set(output "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 6 ${last})
  list(APPEND command "${CMAKE_ARGV${i}}")
  if(CMAKE_ARGV${i} STREQUAL "-o")
    math(EXPR next "${i} + 1")
    set(output "${CMAKE_ARGV${next}}")
  endif()
endforeach()
if(NOT step MATCHES "^(compile|link)$" OR NOT CMAKE_ARGV5 STREQUAL "--" OR output STREQUAL "")
  message(FATAL_ERROR "usage: cmake -P change-step.cmake FOLDER compile|link -- COMMAND, whose -o names its output")
endif()

# What the compiler said is kept apart, for a link run again alone.
if(step STREQUAL "compile")
  file(REMOVE ${folder}/outcome ${folder}/compile-failed)
elseif(EXISTS ${folder}/compile-failed)
  # Its object is the empty file of a compile that failed: nothing to link.
  file(WRITE ${output} "")
  return()
endif()
# g++ quotes as in a UTF-8 locale, as on a learner's terminal.
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND ${command} OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the ${step} command of ${folder} did not run: ${status}")
endif()
# A launcher such as ccache may give the compiler the file's path relative to
# the folder the command runs in, which this script is run in.
file(RELATIVE_PATH relative ${CMAKE_CURRENT_BINARY_DIR} ${folder}/tree)
string(REPLACE "${folder}/tree/" "" said "${said}")
string(REPLACE "${relative}/" "" said "${said}")
if(step STREQUAL "compile")
  file(WRITE ${folder}/compile.log "${said}")
  if(status EQUAL 0)
    return()
  endif()
  file(WRITE ${folder}/compile-failed "")
else()
  file(READ ${folder}/compile.log compiled)
  string(PREPEND said "${compiled}")
endif()
file(WRITE ${folder}/log "${said}")
if(status EQUAL 0)
  file(WRITE ${folder}/outcome "built")
else()
  file(WRITE ${folder}/outcome "not built")
  file(WRITE ${output} "")
endif()
