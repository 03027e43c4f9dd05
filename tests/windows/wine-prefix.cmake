# cmake -DWINE=<wine> -DPREFIX=<folder> -P wine-prefix.cmake
# Makes a Wine prefix anew for the tests: with no debugger for a program that
# crashes, which then ends with its own status, as on Windows.
file(REMOVE_RECURSE "${PREFIX}")
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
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
# of the prefix is waited for, so that it is written and idle first.
get_filename_component(wine_dir "${WINE}" DIRECTORY)
find_program(WINESERVER NAMES wineserver wineserver64 HINTS "${wine_dir}")
if(WINESERVER)
  execute_process(COMMAND "${WINESERVER}" -w)
endif()
