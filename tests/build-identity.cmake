# add_build_identity_test(): the test build.identity, which compiles
# build_identity.cpp as the first program is compiled (its mode, its options,
# the build's flags) and checks what the compiler and runtime say of the build
# against what its settings say: compiler, standard library, mode,
# sanitizers, optimization, warnings as errors, system. The same facts, as
# the cache gives them, stand in tests/identity, one line, from which CI sees
# what its builds cover; the test, which CI sees pass, proves them.
function(add_build_identity_test)
  list(GET PROGRAMS 0 program)
  set(compiler other)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(compiler gcc)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(compiler clang)
  endif()
  set(library libstdc++)
  if(CMAKE_CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
    set(library libc++)
  endif()
  program_standard(mode ${program} "${PROGRAM_CXX_STANDARD}")
  set(sanitizers "")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=([^ ]+)")
    string(REPLACE "," ";" named "${CMAKE_MATCH_1}")
    foreach(sanitizer address undefined)
      if(sanitizer IN_LIST named)
        list(APPEND sanitizers ${sanitizer})
      endif()
    endforeach()
  endif()
  list(JOIN sanitizers "," sanitizers)
  if(NOT sanitizers)
    set(sanitizers none)
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(optimized no)
  if(config MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" OR CMAKE_CXX_FLAGS MATCHES "(^| )-O[1-3sz]")
    set(optimized yes)
  endif()
  set(werror no)
  if(CMAKE_COMPILE_WARNING_AS_ERROR)
    set(werror yes)
  endif()
  set(system other)
  if(MINGW)
    set(system mingw)
  elseif(WIN32)
    set(system windows)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(system linux)
  endif()

  set(identity compiler=${compiler} library=${library} mode=${mode} sanitizers=${sanitizers}
    optimized=${optimized} werror=${werror} system=${system})
  list(JOIN identity " " identity)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/identity CONTENT "${identity}\n")
  mode_values(lowest highest ${mode})

  add_executable(build_identity ${PROJECT_SOURCE_DIR}/tests/build_identity.cpp)
  compiled_in_programs_mode(build_identity ${program})
  # The program's own options, and whether its warnings are errors as CMake
  # gives the program's target that.
  target_compile_options(build_identity PRIVATE $<TARGET_PROPERTY:${program},COMPILE_OPTIONS>)
  set(program_werror "$<OR:$<BOOL:$<TARGET_PROPERTY:${program},COMPILE_WARNING_AS_ERROR>>,$<IN_LIST:-Werror,$<TARGET_PROPERTY:${program},COMPILE_OPTIONS>>>")
  if(CMAKE_CXX_FLAGS MATCHES "(^| )-Werror( |$)")
    set(program_werror 1)
  endif()
  target_compile_definitions(build_identity PRIVATE
    PROGRAM_WARNINGS_AS_ERRORS=${program_werror}
    EXPECTED_COMPILER="${compiler}" EXPECTED_LIBRARY="${library}" EXPECTED_MODE="${mode}"
    EXPECTED_SANITIZERS="${sanitizers}" EXPECTED_OPTIMIZED="${optimized}" EXPECTED_WERROR="${werror}"
    EXPECTED_SYSTEM="${system}" MODE_LOWEST=${lowest} MODE_HIGHEST=${highest})
  test_emulator(build_identity)
  add_test(NAME build.identity COMMAND build_identity)
  set_tests_properties(build.identity PROPERTIES TIMEOUT ${test_timeout} ${wine_prefix_fixture})
endfunction()
