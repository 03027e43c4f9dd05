# cmake -Dabove=<word>|<word>... -Dbelow=<word>|<word>... -P language-mode-bounds.cmake
# language_mode.cpp fails a __cplusplus outside the bounds it is given, and
# says what it expected: `above`, its build with bounds below the value the
# mode gives, and `below`, with bounds above it (each under its emulator).
set(problems "")
foreach(side above below)
  string(REPLACE "|" ";" command "${${side}}")
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "1" OR NOT out MATCHES "expected [0-9]+L to [0-9]+L")
    string(APPEND problems "a __cplusplus ${side} the bounds ended the check with ${status}:\n${out}${err}\n")
  endif()
endforeach()
if(problems)
  message(NOTICE "${problems}")
  message(FATAL_ERROR "the language mode's check passed a value outside its bounds")
endif()
