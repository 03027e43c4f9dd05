# cmake -DRECORD=<stem> -DPROGRAM=<built program> ... -P run-record.cmake
#
# Checks one record: runs a program once and compares what it did with what
# it should, byte for byte. A record is a set of files with one stem, in the
# folder named after its program:
#   STEM.stdin    what the program reads (none where there is no such file)
#   STEM.stdout   its exact standard output; standard error must stay empty
#   STEM.stderr   its exact standard error, where it is not empty
#   STEM.output-to  a file standard output goes to, such as /dev/full; it is
#                 then not compared
#   STEM.screen   or its standard output and error as a terminal interleaves
#                 them, after `./run`'s own lines for building it
#   STEM.ending   how it ends: "exit status N", "signal SIGNAME" or "not
#                 built"; "exit status 0" where there is no such file
#   STEM.diff     a change to the program's main.cpp, made with `git apply`
#                 on a copy, which is built as the program is built
#   STEM.where    where the record stands, for a failure to name
#   STEM.command  the command a page shows for it; after `./run`, the screen
#                 starts with ./run's line for building a changed program
#   STEM.first-line  the line of the page where its screen's block starts
#   STEM.error    what is wrong with the record itself, which fails it
# The output cases under tests/cases are records; so is every run a lesson
# page shows, as read-page.cmake writes it.
#
# Also given: WORK, a folder of the check's own; SOURCE_DIR, the project's;
# COMPILE_SETTINGS, where the build's compile_commands.json is, whose command
# for the program compiles its change, and how the build links; READS_INPUT=ON for a
# program that reads standard input; WINDOWS=ON where the programs are
# Windows programs, then run through cmd (and EMULATOR, Wine, from another
# system) so that the status is the whole one cmd shows; LAUNCHER, a command
# that runs a Linux program, such as valgrind, its words separated by spaces. EXPECT_FAILURE=<reason> turns it
# round: the record must fail, and its failure must say <reason>.
# OTHER_MODE=ON in a build whose programs are in a language mode of its
# choosing, not ./run's: there a page's compiler lines are not compared.
# BUILT, a folder for the changed program of a record with a diff, which
# BUILD_ONLY=ON makes without checking anything.
cmake_minimum_required(VERSION 3.25)

set(failures "")
# Records a difference: WHAT says where the expected text is written.
function(expect what got expected)
  if(NOT got STREQUAL expected)
    # A carriage return shows, as every other character does.
    string(REPLACE "\r" "\\r" expected "${expected}")
    string(REPLACE "\r" "\\r" got "${got}")
    string(APPEND failures "${what}\n--- expected\n${expected}\n--- got\n${got}\n---\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

# A file's bytes as a text, or "" where there is no such file. file(READ)
# turns CR LF into LF, so each CR LF is put back where the file's bytes in
# hex show one; lines may end either way, as Wine's own end in LF.
function(read_file file var)
  set(text "")
  if(EXISTS "${file}")
    file(READ "${file}" read)
    file(READ "${file}" hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(pos 0)
    set(start 0)
    set(cr OFF)
    foreach(byte IN LISTS bytes)
      if(cr AND byte STREQUAL "0a")
        math(EXPR length "${pos} - ${start}")
        string(SUBSTRING "${read}" ${start} ${length} line)
        string(APPEND text "${line}\r\n")
        math(EXPR pos "${pos} + 1")
        set(start ${pos})
        set(cr OFF)
      else()
        if(cr)
          math(EXPR pos "${pos} + 1")
        endif()
        set(cr OFF)
        if(byte STREQUAL "0d")
          set(cr ON)
        else()
          math(EXPR pos "${pos} + 1")
        endif()
      endif()
    endforeach()
    if(cr)
      math(EXPR pos "${pos} + 1")
    endif()
    string(SUBSTRING "${read}" ${start} -1 rest)
    string(APPEND text "${rest}")
    string(HEX "${text}" rebuilt)
    if(NOT rebuilt STREQUAL hex)
      string(APPEND text "\n(not all of it shown; its bytes in hex: ${hex})\n")
    endif()
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# How a run ended, in the words ./run uses, from execute_process's result.
function(ending_of result var)
  if(result MATCHES "^-?[0-9]+$")
    set(ending "exit status ${result}")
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

# A program's text as Windows writes it: every line ends in CR LF. It is
# compared as the LF text the record holds; a line of the program's with a
# bare LF fails.
function(from_windows text what var)
  # Wine's own lines end in LF, as on Linux.
  string(REGEX REPLACE "(^|\r\n)wine: [^\r\n]*\n" "\\1" without_crlf "${text}")
  string(REGEX REPLACE "\r\n" "" without_crlf "${without_crlf}")
  if(without_crlf MATCHES "\n")
    string(APPEND failures "${what}: a line ends in LF alone, not in CR LF as Windows writes it\n")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Lines a Windows block may show as "...": what Windows or Wine write of their
# own. Never the runtime's line, nor the program's.
set(windows_own "^(wine: [^\n]*|This application has requested the Runtime to terminate it in an unusual way\\.|Please contact the application's support team for more information\\.|)\n")

# Compares a screen that may hold one "..." line, standing for lines of
# Windows' own, with the screen got.
function(expect_screen what got expected)
  string(FIND "${expected}" "...\n" at)
  if(at GREATER_EQUAL 0 AND (at EQUAL 0 OR expected MATCHES "\n\\.\\.\\.\n"))
    string(REGEX MATCH "^(.*\n)?\\.\\.\\.\n(.*)$" parts "${expected}")
    set(before "${CMAKE_MATCH_1}")
    set(after "${CMAKE_MATCH_2}")
    string(LENGTH "${before}" before_length)
    string(LENGTH "${after}" after_length)
    string(LENGTH "${got}" got_length)
    math(EXPR middle_length "${got_length} - ${before_length} - ${after_length}")
    if(middle_length GREATER_EQUAL 0)
      string(SUBSTRING "${got}" 0 ${before_length} got_before)
      string(SUBSTRING "${got}" ${before_length} ${middle_length} middle)
      math(EXPR after_start "${before_length} + ${middle_length}")
      string(SUBSTRING "${got}" ${after_start} -1 got_after)
      if(got_before STREQUAL before AND got_after STREQUAL after)
        while(NOT middle STREQUAL "")
          if(NOT middle MATCHES "${windows_own}")
            string(REGEX MATCH "^[^\n]*" line "${middle}")
            string(APPEND failures "${what}: '...' stands for lines of Windows' own, and '${line}' is none\n")
            set(failures "${failures}" PARENT_SCOPE)
            return()
          endif()
          string(REGEX REPLACE "${windows_own}" "" middle "${middle}")
        endwhile()
        return()
      endif()
    endif()
  endif()
  expect("${what}" "${got}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

separate_arguments(LAUNCHER UNIX_COMMAND "${LAUNCHER}")
get_filename_component(program_dir "${RECORD}" DIRECTORY)
get_filename_component(program "${program_dir}" NAME)
get_filename_component(record_name "${RECORD}" NAME)
if(EXISTS "${RECORD}.where")
  file(READ "${RECORD}.where" where)
else()
  file(RELATIVE_PATH where "${SOURCE_DIR}" "${RECORD}")
endif()
if(NOT BUILD_ONLY)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
endif()

if(EXISTS "${RECORD}.error")
  file(READ "${RECORD}.error" failures)
endif()

# The program as the record has it: changed by its diff, and built. The build
# step does that ahead of the test, with BUILD_ONLY=ON, and leaves in BUILT
# the program, the compiler's log and the outcome; the test then reads them.
# Without BUILT, or where the build step has not run, the test does it itself.
set(run_program "${PROGRAM}")
set(building "")
set(ending "")
set(runs OFF)
if(EXISTS "${RECORD}.stdout" OR EXISTS "${RECORD}.screen")
  set(runs ON)
endif()
if(EXISTS "${RECORD}.diff")
  include("${COMPILE_SETTINGS}")
  # What the build depends on, so that a test never takes a build of another
  # diff, file or setting: one it finds stale it builds again in WORK.
  file(READ "${RECORD}.diff" key)
  file(READ "${SOURCE_DIR}/${program}/main.cpp" text)
  file(READ "${COMPILE_SETTINGS}" settings)
  # The program's own compile command, as the build wrote it.
  file(READ "${COMPILE_COMMANDS}" commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  set(compile "")
  foreach(i RANGE ${last})
    string(JSON command GET "${commands}" ${i} command)
    if(command MATCHES " -o CMakeFiles/${program}\\.dir/")
      set(compile "${command}")
      break()
    endif()
  endforeach()
  if(compile STREQUAL "")
    message(FATAL_ERROR "${COMPILE_COMMANDS} holds no command that compiles ${program}")
  endif()
  string(SHA256 key "${key}${text}${settings}${compile}")
  set(stored "")
  if(BUILT AND EXISTS "${BUILT}/key")
    file(READ "${BUILT}/key" stored)
  endif()
  if(BUILD_ONLY OR NOT stored STREQUAL key)
    if(NOT BUILD_ONLY)
      set(BUILT "${WORK}/built")
    endif()
    file(REMOVE_RECURSE "${BUILT}")
    set(tree "${BUILT}/tree")
    file(MAKE_DIRECTORY "${tree}/${program}")
    file(COPY_FILE "${SOURCE_DIR}/${program}/main.cpp" "${tree}/${program}/main.cpp")
    # git looks no higher than BUILT for a repository: inside the project's
    # own, it would take the paths as the project's and could skip the file.
    set(ENV{GIT_CEILING_DIRECTORIES} "${BUILT}")
    execute_process(COMMAND git apply "${RECORD}.diff" WORKING_DIRECTORY "${tree}"
      RESULT_VARIABLE applied OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT applied STREQUAL "0")
      set(outcome "not applied")
    else()
      # Compiled as it is named from the project's root, as ./run shows it,
      # in a UTF-8 locale, whose quotes g++ uses on a learner's terminal; then
      # linked, as the build does it: a compiler launcher can keep the one
      # step, not both in one.
      set(ENV{LC_ALL} C.UTF-8)
      # With this copy's object file and source in place of the program's.
      separate_arguments(compile UNIX_COMMAND "${compile}")
      foreach(option -o -c)
        list(FIND compile ${option} at)
        math(EXPR at "${at} + 1")
        list(REMOVE_AT compile ${at})
        if(option STREQUAL "-o")
          list(INSERT compile ${at} "${BUILT}/main.o")
        else()
          list(INSERT compile ${at} "${program}/main.cpp")
        endif()
      endforeach()
      file(WRITE "${BUILT}/compile" "${compile}")
      execute_process(COMMAND ${COMPILER_LAUNCHER} ${compile}
        WORKING_DIRECTORY "${tree}" RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
      if(built STREQUAL "0")
        execute_process(COMMAND ${COMPILER_LAUNCHER} ${CXX} ${CXX_FLAGS} -o "${BUILT}/${program}${EXECUTABLE_SUFFIX}"
          "${BUILT}/main.o" ${LINK_FLAGS}
          WORKING_DIRECTORY "${tree}" RESULT_VARIABLE built OUTPUT_VARIABLE link_log ERROR_VARIABLE link_log)
        string(APPEND log "${link_log}")
      endif()
      set(outcome "built")
      if(NOT built STREQUAL "0")
        set(outcome "not built")
      endif()
    endif()
    file(WRITE "${BUILT}/log" "${log}")
    file(WRITE "${BUILT}/outcome" "${outcome}")
    file(WRITE "${BUILT}/key" "${key}")
    if(BUILD_ONLY)
      return()
    endif()
  endif()
  set(changed "${BUILT}/${program}${EXECUTABLE_SUFFIX}")
  file(READ "${BUILT}/outcome" outcome)
  file(READ "${BUILT}/log" log)
  if(outcome STREQUAL "not applied")
    string(APPEND failures "${where}: the diff does not apply to ${program}/main.cpp, as git apply says:\n${log}")
    set(runs OFF)
  else()
    set(run_program "${changed}")
    # A Windows console shows the program's run alone, after its build.
    if(outcome STREQUAL "not built")
      set(building "${log}")
      set(ending "not built")
    endif()
    if(EXISTS "${RECORD}.command")
      file(READ "${RECORD}.command" command)
      if(command MATCHES "^\\$ \\./run ")
        set(building "run: building ${program}\n${log}")
      endif()
    endif()
  endif()
endif()

# A page's run is what a learner sees, without the test suite's settings for
# the sanitizers.
if(EXISTS "${RECORD}.command")
  unset(ENV{ASAN_OPTIONS})
  unset(ENV{UBSAN_OPTIONS})
endif()
read_file("${RECORD}.screen" expected_screen)
set(input "${WORK}/no-input")
file(WRITE "${input}" "")
if(EXISTS "${RECORD}.stdin")
  set(input "${RECORD}.stdin")
endif()

# Runs the program on INPUT, standard output to OUT and error to ERR (the same
# file merges them as a terminal shows them), and sets VAR to how it ended.
function(run input out err var)
  if(WINDOWS)
    # cmd shows the whole status, where Wine's own exit keeps its last byte.
    string(REPLACE "/" "\\" path "${run_program}")
    if(EMULATOR)
      set(path "Z:${path}")
    endif()
    # It is echoed last on standard error, which may be the output's file
    # too; cmd echoes the space before a redirection.
    execute_process(COMMAND ${EMULATOR} cmd /c "${path} & echo %ERRORLEVEL% 1>&2"
      INPUT_FILE "${input}" OUTPUT_FILE "${out}" ERROR_FILE "${err}"
      RESULT_VARIABLE result TIMEOUT 60)
    read_file("${err}" text)
    if(text MATCHES "^(.*[^0-9-])?(-?[0-9]+) \r\n$")
      file(WRITE "${err}" "${CMAKE_MATCH_1}")
      set(result "exit status ${CMAKE_MATCH_2}")
    else()
      set(result "no status shown by cmd (${result})")
    endif()
  else()
    execute_process(COMMAND ${LAUNCHER} "${run_program}"
      INPUT_FILE "${input}" OUTPUT_FILE "${out}" ERROR_FILE "${err}"
      RESULT_VARIABLE result TIMEOUT 60)
    ending_of("${result}" result)
  endif()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

if(NOT runs)
  # Nothing to run: a diff that does not apply, or a record of errors alone.
elseif(ending STREQUAL "not built")
  set(got_screen "${building}")
elseif(EXISTS "${RECORD}.stdout")
  set(out_file "${WORK}/out")
  if(EXISTS "${RECORD}.output-to")
    file(READ "${RECORD}.output-to" out_file)
  endif()
  run("${input}" "${out_file}" "${WORK}/err" ending)
  read_file("${WORK}/err" err)
  if(NOT EXISTS "${RECORD}.output-to")
    read_file("${out_file}" out)
    if(WINDOWS)
      from_windows("${out}" "${where}: standard output" out)
    endif()
    read_file("${RECORD}.stdout" expected)
    expect("${where}.stdout: standard output" "${out}" "${expected}")
  endif()
  if(WINDOWS)
    from_windows("${err}" "${where}: standard error" err)
  endif()
  read_file("${RECORD}.stderr" expected)
  expect("${where}: standard error" "${err}" "${expected}")
else()
  # What a program that reads input was given shows after its prompt, as the
  # terminal echoed it: the prompt is what the program writes before it
  # reads, so a run on no input shows where the typed text starts.
  # The screen after ./run's lines for building, which the run itself shows.
  set(screen "${expected_screen}")
  string(LENGTH "${building}" building_length)
  string(SUBSTRING "${screen}" 0 ${building_length} shown_building)
  if(shown_building STREQUAL building)
    string(SUBSTRING "${screen}" ${building_length} -1 screen)
  endif()
  if(READS_INPUT AND NOT EXISTS "${RECORD}.stdin")
    run("${input}" "${WORK}/prompt" "${WORK}/prompt" ignored)
    read_file("${WORK}/prompt" alone)
    string(REGEX MATCH "^[^\n]*\n" first_line "${screen}")
    string(LENGTH "${first_line}" first_length)
    set(prompt_length 0)
    foreach(n RANGE 1 ${first_length})
      string(SUBSTRING "${first_line}" 0 ${n} a)
      string(SUBSTRING "${alone}" 0 ${n} b)
      if(NOT a STREQUAL b)
        break()
      endif()
      set(prompt_length ${n})
    endforeach()
    if(prompt_length LESS first_length)
      string(SUBSTRING "${first_line}" ${prompt_length} -1 typed)
      set(input "${WORK}/typed")
      file(WRITE "${input}" "${typed}")
      string(SUBSTRING "${screen}" 0 ${prompt_length} prompt)
      string(SUBSTRING "${screen}" ${first_length} -1 later)
      set(screen "${prompt}${later}")
    endif()
  endif()
  run("${input}" "${WORK}/screen" "${WORK}/screen" ending)
  read_file("${WORK}/screen" got_screen)
  if(WINDOWS)
    from_windows("${got_screen}" "${where}: the screen" got_screen)
  endif()
  if(OTHER_MODE)
    # A build in another language mode than ./run's: the compiler may say
    # other things of the file, which the page shows for ./run's build and
    # that build checks. Here the run after them must be the page's.
    string(LENGTH "${got_screen}" run_length)
    string(LENGTH "${expected_screen}" shown_length)
    if(shown_length GREATER_EQUAL run_length)
      math(EXPR at "${shown_length} - ${run_length}")
      string(SUBSTRING "${expected_screen}" ${at} -1 shown_run)
      string(SUBSTRING "${expected_screen}" 0 ${at} shown_lines)
      if(shown_run STREQUAL got_screen AND shown_lines MATCHES "^run: building ${program}\n")
        set(building "${shown_lines}")
        set(screen "${got_screen}")
        set(shown_building "${building}")
      endif()
    endif()
  endif()
  set(got_screen "${building}${got_screen}")
  if(shown_building STREQUAL building)
    set(expected_screen "${building}${screen}")
  endif()
endif()

set(failures_before_run "${failures}")
if(runs AND EXISTS "${RECORD}.screen")
  set(what "${where}: the screen")
  if(EXISTS "${RECORD}.first-line")
    file(READ "${RECORD}.first-line" first)
    # The first line that differs, as a line of the page: the block's command
    # stands on its first line.
    set(line ${first})
    set(a "${got_screen}")
    set(b "${expected_screen}")
    while(NOT a STREQUAL "" AND NOT b STREQUAL "")
      string(REGEX MATCH "^[^\n]*\n?" la "${a}")
      string(REGEX MATCH "^[^\n]*\n?" lb "${b}")
      if(NOT la STREQUAL lb)
        break()
      endif()
      string(LENGTH "${la}" n)
      string(SUBSTRING "${a}" ${n} -1 a)
      string(SUBSTRING "${b}" ${n} -1 b)
      math(EXPR line "${line} + 1")
    endwhile()
    math(EXPR line "${line} + 1")
    set(what "${what}, from line ${line} of the page on,")
  endif()
  expect_screen("${what} differs" "${got_screen}" "${expected_screen}")
endif()

if(runs)
  set(expected_ending "exit status 0")
  if(EXISTS "${RECORD}.ending")
    file(READ "${RECORD}.ending" expected_ending)
  endif()
  expect("${where}: how it ended" "${ending}" "${expected_ending}")
endif()

# Writing mode, for tests/write-pages: a page's block that differs from what
# this build shows is written out as the build shows it, with the page and
# the line where its text starts. A block that breaks a rule of the page is
# left for its author.
if(DEFINED ENV{RECORD_WRITE_DIR} AND runs AND EXISTS "${RECORD}.first-line" AND NOT EXISTS "${RECORD}.error"
   AND NOT failures STREQUAL failures_before_run)
  file(READ "${RECORD}.command" command)
  file(READ "${RECORD}.first-line" first)
  string(REGEX MATCH "^[^:]+" page "${where}")
  set(block "${command}\n${got_screen}")
  if(command MATCHES "^> ")
    string(REGEX REPLACE "^exit status " "" status "${ending}")
    string(APPEND block "> echo %ERRORLEVEL%\n${status}\n")
  elseif(NOT ending STREQUAL "exit status 0")
    string(APPEND block "run: ${program}: ${ending}\n")
  endif()
  string(MAKE_C_IDENTIFIER "${page}" name)
  file(WRITE "$ENV{RECORD_WRITE_DIR}/${name}.${first}" "${page}\n${first}\n${block}")
endif()

if(DEFINED EXPECT_FAILURE)
  string(FIND "${failures}" "${EXPECT_FAILURE}" found)
  if(failures STREQUAL "")
    set(failures "${where}: passed, but must fail: ${EXPECT_FAILURE}\n")
  elseif(found EQUAL -1)
    set(failures "${where}: must fail for this reason: ${EXPECT_FAILURE}\nbut failed for another:\n${failures}")
  else()
    set(failures "")
  endif()
endif()
file(REMOVE_RECURSE "${WORK}")
if(failures)
  # As it stands: CMake's own error messages rewrap text.
  message("${failures}")
  message(FATAL_ERROR "the check failed")
endif()
