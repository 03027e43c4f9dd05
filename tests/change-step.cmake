# cmake -P change-step.cmake FOLDER compile|link -- COMMAND...
# How the build compiles and links a lesson's change (lesson_change in
# records.cmake): runs COMMAND, CMake's own compile or link command for the
# change's target, and keeps what it says in FOLDER/log, naming the files of
# the change's tree, FOLDER/tree, as ./run names them from the project's root
# (calldivide/main.cpp:12:5: error: ...). A change that does not compile or
# link is no failure of the build but its outcome:
# FOLDER/outcome says "not built", and an empty file stands for the object
# or program, so that the build holds the change built until its source or
# its commands change. Linked, FOLDER/outcome says "built".
set(folder ${CMAKE_ARGV3})
set(step ${CMAKE_ARGV4})
set(command "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 6 ${last})
  list(APPEND command "${CMAKE_ARGV${i}}")
endforeach()
if(NOT step MATCHES "^(compile|link)$" OR NOT CMAKE_ARGV5 STREQUAL "--")
  message(FATAL_ERROR "usage: cmake -P change-step.cmake FOLDER compile|link -- COMMAND")
endif()
# A link may take several commands, the program's the one that names it
# with -o: MinGW-w64's archives the objects first.
list(FIND command -o at)
if(at LESS 0)
  if(step STREQUAL "compile")
    message(FATAL_ERROR "the compile command of ${folder} names no object with -o")
  endif()
  if(NOT EXISTS ${folder}/compile-failed)
    execute_process(COMMAND ${command} RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
      message(FATAL_ERROR "a step of linking ${folder} failed (${status}): ${command}")
    endif()
  endif()
  return()
endif()
math(EXPR at "${at} + 1")
list(GET command ${at} output)
get_filename_component(output ${output} ABSOLUTE)

# The file is compiled as it is named from the project's root, in the
# change's tree, as ./run compiles it: so it is named so where the program
# names its own file too, in a sanitizer's report or an assertion's. The
# files the command writes are named from where CMake runs it, this folder.
set(in ${CMAKE_CURRENT_BINARY_DIR})
set(source "")
set(depfile "")
if(step STREQUAL "compile")
  set(in ${folder}/tree)
  set(words "")
  set(after "")
  foreach(word IN LISTS command)
    string(FIND "${word}" "${folder}/tree/" found)
    if(after STREQUAL "-c" AND found EQUAL 0)
      string(LENGTH "${folder}/tree/" skipped)
      string(SUBSTRING "${word}" ${skipped} -1 source)
      set(word ${source})
    elseif(after MATCHES "^-(o|MF)$" OR word MATCHES "^@")
      set(mark "")
      if(word MATCHES "^@")
        set(mark @)
      endif()
      string(REGEX REPLACE "^@" "" path "${word}")
      get_filename_component(path "${path}" ABSOLUTE)
      set(word "${mark}${path}")
      if(after STREQUAL "-MF")
        set(depfile ${path})
      endif()
    endif()
    list(APPEND words "${word}")
    set(after "${word}")
  endforeach()
  set(command "${words}")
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
execute_process(COMMAND ${command} WORKING_DIRECTORY ${in}
  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the ${step} command of ${folder} did not run: ${status}")
endif()
string(REPLACE "${folder}/tree/" "" said "${said}")
if(step STREQUAL "compile")
  file(WRITE ${folder}/compile.log "${said}")
  if(status EQUAL 0)
    # The compiler's list of the files the object was made from names the
    # file from the tree: the build reads it from its own folder.
    if(depfile AND source AND EXISTS ${depfile})
      file(READ ${depfile} depends)
      string(REPLACE " ${source}" " ${folder}/tree/${source}" depends "${depends}")
      file(WRITE ${depfile} "${depends}")
    endif()
    return()
  endif()
  file(WRITE ${folder}/compile-failed "")
  # And the list the build would miss, without which it compiles the file
  # again on every build.
  if(depfile)
    file(RELATIVE_PATH object ${CMAKE_CURRENT_BINARY_DIR} ${output})
    file(WRITE ${depfile} "${object}: ${folder}/tree/${source}\n")
  endif()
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
