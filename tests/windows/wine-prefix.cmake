# cmake -DWINE=<wine> -DPREFIX=<folder> [-DKEEP_SERVER=ON | -DSTOP=ON] -P wine-prefix.cmake
# Makes a Wine prefix anew, for the tests and for ./run: with no debugger for
# a program that crashes, which then ends with its own status, as on
# Windows. With KEEP_SERVER=ON, as for the tests, its server is left running
# until STOP=ON stops it, after the last test: a test that started while a
# server was starting or ending met a Wine that could not start its program.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
get_filename_component(wine_dir "${WINE}" DIRECTORY)
find_program(WINESERVER NAMES wineserver wineserver64 HINTS "${wine_dir}" /usr/lib/wine)
if(NOT WINESERVER)
  message(FATAL_ERROR "no wineserver beside ${WINE}: the tests need one to keep running")
endif()
# What the tests' runs under Wine had to run again (tests/windows/wine-test)
# is shown by the cleanup, and is made anew with the prefix.
set(retries "${PREFIX}.retries")
# Each server of the prefix has a folder of its own in the temporary folder,
# named for the prefix's device and inode in hexadecimal, which it leaves
# when it ends: removed once its server is stopped, so that runs of the
# tests do not fill the temporary folder.
function(remove_server_folders)
  execute_process(COMMAND stat -c "%D %i" "${PREFIX}" OUTPUT_VARIABLE file_id ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT file_id MATCHES "^([0-9a-f]+) ([0-9]+)$")
    return()
  endif()
  set(device ${CMAKE_MATCH_1})
  math(EXPR inode "${CMAKE_MATCH_2}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" inode "${inode}")
  set(temporary /tmp)
  if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
    set(temporary "$ENV{TMPDIR}")
  endif()
  file(GLOB server_dirs LIST_DIRECTORIES true "${temporary}/wine-*/server-${device}-${inode}")
  foreach(dir IN LISTS server_dirs)
    file(REMOVE_RECURSE "${dir}")
    get_filename_component(parent "${dir}" DIRECTORY)
    file(GLOB left "${parent}/*" "${parent}/.*")
    if(NOT left)
      file(REMOVE_RECURSE "${parent}")
    endif()
  endforeach()
endfunction()
if(STOP)
  execute_process(COMMAND "${WINESERVER}" -k)
  remove_server_folders()
  if(EXISTS "${retries}")
    file(READ "${retries}" again)
    message("the tests under Wine ran these again, as Wine lost them:\n${again}")
  else()
    message("no test under Wine had to be run again")
  endif()
  return()
endif()
file(REMOVE "${retries}")
# A server left by an earlier run of the tests ends first, or one that a
# test program's listing started before the fixture, on a prefix of Wine's
# making, and its folder goes with the prefix.
if(EXISTS "${PREFIX}")
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
  remove_server_folders()
endif()
file(REMOVE_RECURSE "${PREFIX}")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
execute_process(COMMAND "${WINE}" wineboot --init RESULT_VARIABLE made OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(made STREQUAL "0")
  execute_process(COMMAND "${WINE}" reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
    /v Debugger /t REG_SZ /d "" /f RESULT_VARIABLE made OUTPUT_VARIABLE log ERROR_VARIABLE log)
endif()
if(NOT made STREQUAL "0")
  message("${log}")
  message(FATAL_ERROR "Wine could not make its prefix in ${PREFIX}")
endif()
# The prefix's own processes go on for a while after wineboot; a test started
# while they finish met a page fault of Wine's on a busy machine. The server
# of the prefix is waited for, so that it is written and idle first; then one
# is started that stays until it is stopped. It runs on in the background,
# its output nowhere, so that CTest does not wait for it.
execute_process(COMMAND "${WINESERVER}" -w)
if(NOT KEEP_SERVER)
  return()
endif()
execute_process(COMMAND "${WINESERVER}" -p
  INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE started)
if(NOT started STREQUAL "0")
  message(FATAL_ERROR "the Wine server of ${PREFIX} could not be started (${started})")
endif()
# The first program Wine starts starts its services too, and they stay as long
# as the server, holding what that program's output was: were it a test's,
# CTest would wait for that test until its time ran out. So a program of the
# fixture's own, with its output nowhere, starts them.
execute_process(COMMAND "${WINE}" cmd /c exit
  INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE started)
if(NOT started STREQUAL "0")
  message(FATAL_ERROR "Wine could not start a program in ${PREFIX} (${started})")
endif()
