# cmake -D... -P check.cmake: runs one program once and compares what it did
# with what it should, byte for byte. One of three kinds, by what is given
# (or, given CASES_DIR, checks that every file there belongs to a case):
#
#   CASE=<tests/cases/PROGRAM/NAME>   an output case: NAME.stdout is the exact
#       standard output, NAME.stdin the input (none where there is no such
#       file); standard error must stay empty and the exit status be 0.
#   PAGE=<lesson page> CHECK=<N>      the Nth check of a lesson page: the
#       screen of its console block for BUILD, standard output and error as
#       they interleave, and how the run ends. A check with a diff runs the
#       program's file changed by it, compiled as COMPILE_SETTINGS says.
#   ARGS=<...> [OUTPUT_TO=<file>] [STATUS=<N>] [STDOUT=<text>] [STDERR=<text>]
#       PROGRAM run with those arguments (separated by ","), standard output
#       sent to OUTPUT_TO (a file of the check's own if none), and the exit
#       status, output and error it must give.
#
# Always: PROGRAM, the program built; WORK, a folder of the check's own;
# WINDOWS=ON where the programs end lines with CR LF; EMULATOR, a command that
# runs PROGRAM where this system cannot (Wine): there only the last byte of an
# exit status is seen.
cmake_minimum_required(VERSION 3.25)

# A program's end in words: "exit N", "signal SIGNAME" or CMake's own text.
function(ending_of result var)
  if(result MATCHES "^-?[0-9]+$")
    set(ending "exit ${result}")
  elseif(result STREQUAL "Subprocess aborted")
    set(ending "signal SIGABRT")
  elseif(result STREQUAL "Floating-point exception")
    set(ending "signal SIGFPE")
  elseif(result STREQUAL "Segmentation fault")
    set(ending "signal SIGSEGV")
  else()
    set(ending "${result}")
  endif()
  set(${var} "${ending}" PARENT_SCOPE)
endfunction()

# Runs COMMAND..., standard input from INPUT (or nothing), standard output to
# OUT and error to ERR (the same file merges them as a terminal shows them),
# and sets RESULT to how it ended.
function(run_once)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "INPUT;OUT;ERR;RESULT" "COMMAND")
  set(input "${arg_INPUT}")
  if(NOT input)
    set(input "${WORK}/no-input")
    file(WRITE "${input}" "")
  endif()
  execute_process(COMMAND ${EMULATOR} ${arg_COMMAND}
    INPUT_FILE "${input}" OUTPUT_FILE "${arg_OUT}" ERROR_FILE "${arg_ERR}"
    RESULT_VARIABLE result TIMEOUT 60)
  ending_of("${result}" ending)
  set(${arg_RESULT} "${ending}" PARENT_SCOPE)
endfunction()

# Fails with TEXT as it stands: CMake's own error messages rewrap text.
function(fail text)
  message("${text}")
  message(FATAL_ERROR "the check failed")
endfunction()

set(failures "")
# Records a difference: WHAT names where the expected text is written.
function(expect what got expected)
  if(NOT got STREQUAL expected)
    # A carriage return shows, as every other character does.
    string(REPLACE "\r" "\\r" expected "${expected}")
    string(REPLACE "\r" "\\r" got "${got}")
    string(APPEND failures "${what}\n--- expected\n${expected}\n--- got\n${got}\n---\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

# The exit statuses that a run through the emulator can show.
function(expect_ending what got expected)
  if(EMULATOR AND expected MATCHES "^exit (-?[0-9]+)$")
    math(EXPR low_byte "${CMAKE_MATCH_1} & 255")
    set(expected "exit ${low_byte}")
  endif()
  expect("${what}" "${got}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(as_written text var)
  if(WINDOWS)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# A file's bytes as a text. file(READ) drops every carriage return, so they
# are put back from the file's bytes in hex; a file that the text still does
# not match says so.
function(read_file file var)
  set(text "")
  if(EXISTS "${file}")
    file(READ "${file}" text)
    file(READ "${file}" hex HEX)
    if(hex MATCHES "^(..)*0d0a")
      string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    string(HEX "${text}" rebuilt)
    if(NOT rebuilt STREQUAL hex)
      string(APPEND text "\n(not all of it shown; its bytes in hex: ${hex})\n")
    endif()
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

if(DEFINED CASES_DIR)
  # Every file under it is a case's input or output, and every case has
  # its output: a misspelt ending would leave a case silently untested.
  file(GLOB_RECURSE files RELATIVE "${CASES_DIR}" "${CASES_DIR}/*")
  foreach(file IN LISTS files)
    if(NOT file MATCHES "^[a-z]+/[a-z0-9_]+\\.(stdin|stdout)$")
      string(APPEND failures "tests/cases/${file}: not NAME.stdout or NAME.stdin in a program's folder\n")
    else()
      string(REGEX REPLACE "\\.stdin$" ".stdout" output "${file}")
      if(NOT EXISTS "${CASES_DIR}/${output}")
        string(APPEND failures "tests/cases/${file}: a case's input without its NAME.stdout\n")
      endif()
    endif()
  endforeach()

elseif(DEFINED CASE)
  get_filename_component(case_name "${CASE}" NAME)
  get_filename_component(program_dir "${CASE}" DIRECTORY)
  get_filename_component(program_name "${program_dir}" NAME)
  set(stdin "")
  if(EXISTS "${CASE}.stdin")
    set(stdin "${CASE}.stdin")
  endif()
  run_once(COMMAND "${PROGRAM}" INPUT "${stdin}" OUT "${WORK}/out" ERR "${WORK}/err" RESULT ending)
  read_file("${CASE}.stdout" expected)
  as_written("${expected}" expected)
  read_file("${WORK}/out" out)
  read_file("${WORK}/err" err)
  set(where "tests/cases/${program_name}/${case_name}")
  expect("${where}.stdout: standard output" "${out}" "${expected}")
  expect("${where}: standard error" "${err}" "")
  expect("${where}: how it ended" "${ending}" "exit 0")

elseif(DEFINED ARGS)
  string(REPLACE "," ";" args "${ARGS}")
  set(out "${WORK}/out")
  if(OUTPUT_TO)
    set(out "${OUTPUT_TO}")
  endif()
  run_once(COMMAND "${PROGRAM}" ${args} OUT "${out}" ERR "${WORK}/err" RESULT ending)
  get_filename_component(program_name "${PROGRAM}" NAME)
  set(what "${program_name} ${ARGS}")
  if(NOT OUTPUT_TO)
    read_file("${out}" got)
    as_written("${STDOUT}" expected)
    expect("${what}: standard output" "${got}" "${expected}")
  endif()
  read_file("${WORK}/err" got)
  as_written("${STDERR}" expected)
  expect("${what}: standard error" "${got}" "${expected}")
  if("${STATUS}" STREQUAL "")
    set(STATUS 0)
  endif()
  expect_ending("${what}: how it ended" "${ending}" "exit ${STATUS}")

else()
  include("${CMAKE_CURRENT_LIST_DIR}/lesson-page.cmake")
  lesson_page_read("${PAGE}" page)
  get_filename_component(program_dir "${PAGE}" DIRECTORY)
  get_filename_component(program_name "${program_dir}" NAME)
  set(where "${program_name}/README.md, '${page_${CHECK}_title}' (line ${page_${CHECK}_line})")
  set(screen "${page_${CHECK}_console_${BUILD}}")
  if(screen STREQUAL "")
    set(screen "${page_${CHECK}_console_default}")
  endif()

  # The command: "$ ./run [--preset P] NAME" as a learner types it on Linux,
  # "> build\bin\NAME.exe" in a Windows console.
  if(screen MATCHES "^\\$ \\./run (--preset [a-z+-]+ )?([a-z]+)\n")
    set(posix ON)
    set(named "${CMAKE_MATCH_2}")
  elseif(screen MATCHES "^> build\\\\bin\\\\([a-z]+)\\.exe\n")
    set(posix OFF)
    set(named "${CMAKE_MATCH_1}")
  else()
    fail("${where}: the console block starts with no command that runs a program")
  endif()
  if(NOT named STREQUAL program_name)
    fail("${where}: the console block runs ${named}, not ${program_name}")
  endif()
  string(FIND "${screen}" "\n" end)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${screen}" ${end} -1 screen)

  # How it ends: ./run's own line for a program that does not exit with 0, or
  # the status as Windows' console shows it.
  set(expected_ending "exit 0")
  if(posix AND screen MATCHES "(^|\n)run: ${program_name} was ended by signal (SIG[A-Z]+)\n$")
    set(expected_ending "signal ${CMAKE_MATCH_2}")
    string(REGEX REPLACE "run: [^\n]*\n$" "" screen "${screen}")
  elseif(posix AND screen MATCHES "(^|\n)run: ${program_name} exited with status ([0-9]+)\n$")
    set(expected_ending "exit ${CMAKE_MATCH_2}")
    string(REGEX REPLACE "run: [^\n]*\n$" "" screen "${screen}")
  elseif(NOT posix AND screen MATCHES "(^|\n)> echo %ERRORLEVEL%\n(-?[0-9]+)\n$")
    set(expected_ending "exit ${CMAKE_MATCH_2}")
    string(REGEX REPLACE "> echo %ERRORLEVEL%\n[^\n]*\n$" "" screen "${screen}")
  endif()

  # What trydivide reads shows after its prompt, echoed as it was typed.
  set(input "")
  set(prompt "Enter two numbers:")
  if(program_name STREQUAL "trydivide")
    string(FIND "${screen}" "${prompt}" at)
    string(FIND "${screen}" "\n" end)
    if(NOT at EQUAL 0)
      fail("${where}: the screen does not start with trydivide's prompt")
    endif()
    string(LENGTH "${prompt}" prompt_length)
    math(EXPR typed_length "${end} + 1 - ${prompt_length}")
    string(SUBSTRING "${screen}" ${prompt_length} ${typed_length} typed)
    math(EXPR after "${end} + 1")
    string(SUBSTRING "${screen}" ${after} -1 later)
    set(screen "${prompt}${later}")
    set(input "${WORK}/input")
    file(WRITE "${input}" "${typed}")
  endif()

  set(program "${PROGRAM}")
  set(diff "${page_${CHECK}_diff}")
  if(NOT diff STREQUAL "")
    include("${CMAKE_CURRENT_LIST_DIR}/apply-diff.cmake")
    apply_diff("${SOURCE_DIR}" "${program_name}" "${diff}" "${where}" changed)
    file(MAKE_DIRECTORY "${WORK}/${program_name}")
    file(WRITE "${WORK}/${program_name}/main.cpp" "${changed}")
    include("${COMPILE_SETTINGS}")
    set(program "${WORK}/${program_name}-changed${EXECUTABLE_SUFFIX}")
    # The file is compiled as it is named from the project's root, so that a
    # diagnostic names it as a learner's build would.
    execute_process(COMMAND ${CXX} ${CXX_FLAGS} ${STANDARD_${program_name}}
      -o "${program}" "${program_name}/main.cpp" ${LINK_FLAGS}
      WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT built STREQUAL "0")
      fail("${where}: the changed program does not build:\n${log}")
    endif()
  endif()

  # As a learner runs it, without the test suite's settings for the
  # sanitizers.
  unset(ENV{ASAN_OPTIONS})
  unset(ENV{UBSAN_OPTIONS})
  run_once(COMMAND "${program}" INPUT "${input}" OUT "${WORK}/screen" ERR "${WORK}/screen" RESULT ending)
  read_file("${WORK}/screen" got)
  as_written("${screen}" expected)
  # A last line "..." stands for whatever the system adds of its own.
  as_written("...\n" any_rest)
  string(LENGTH "${expected}" expected_length)
  string(LENGTH "${any_rest}" any_length)
  if(expected_length GREATER_EQUAL any_length)
    math(EXPR kept "${expected_length} - ${any_length}")
    string(SUBSTRING "${expected}" ${kept} -1 tail)
    if(tail STREQUAL any_rest)
      string(SUBSTRING "${expected}" 0 ${kept} expected)
      string(SUBSTRING "${got}" 0 ${kept} got)
    endif()
  endif()
  expect("${where}: the screen (${BUILD} build)" "${got}" "${expected}")
  expect_ending("${where}: how it ended (${BUILD} build)" "${ending}" "${expected_ending}")
endif()

if(failures)
  fail("${failures}")
endif()
file(REMOVE_RECURSE "${WORK}")
