# add_program_library(PROGRAM TARGET [STANDARD N] [DEFINITIONS ...])
# Compiles PROGRAM's file again as the object library TARGET, for a test to
# call its function: in the program's language mode unless STANDARD names
# another, with the program's options and DEFINITIONS, and with main renamed
# PROGRAM_main, out of the test's way. The program's own build shows g++'s
# deprecation note for throwspec's list once; the library does not repeat it.
function(add_program_library program target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "STANDARD" "DEFINITIONS")
  add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/${program}/main.cpp)
  target_compile_definitions(${target} PRIVATE main=${program}_main ${arg_DEFINITIONS})
  get_target_property(options ${program} COMPILE_OPTIONS)
  if(options)
    target_compile_options(${target} PRIVATE ${options})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-deprecated)
  endif()
  set(standard ${arg_STANDARD})
  if(NOT standard)
    get_target_property(standard ${program} CXX_STANDARD)
  endif()
  if(standard)
    set_target_properties(${target} PROPERTIES CXX_STANDARD ${standard} CXX_STANDARD_REQUIRED ON)
  endif()
  # Compiled as the program is, but for main's name, the file is the same
  # code: the static checks read it once, in the program's own command.
  if(NOT arg_STANDARD AND NOT arg_DEFINITIONS)
    set_target_properties(${target} PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
  endif()
endfunction()
