# cmake -DCXX=<clang++> -DWORK=<folder> -P msvc-target.cmake
#
# What clang-cl does with throwspec's list, as clang++ does it for the same
# target: in C++14 it accepts the list and compiles no check of it, where for
# Linux it compiles a call to the unexpected handler; in C++17 it refuses the
# list. clang-cl's flags for /EHsc are given by hand, as it would set them.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY "${WORK}")
set(source "${WORK}/list.cpp")
file(WRITE "${source}" "void demo(int i) throw(int) { if (i) throw 1.0f; }\n")
set(msvc --target=x86_64-pc-windows-msvc -fms-compatibility -fms-extensions -fcxx-exceptions -fexceptions)

function(compile var)
  execute_process(COMMAND ${CXX} ${ARGN} -S -emit-llvm -o - "${source}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${var}_result "${result}" PARENT_SCOPE)
  set(${var}_out "${out}" PARENT_SCOPE)
  set(${var}_err "${err}" PARENT_SCOPE)
endfunction()

set(failures "")
compile(linux -std=c++14 -Wno-deprecated)
if(NOT linux_out MATCHES "__cxa_call_unexpected")
  string(APPEND failures "for Linux, C++14: no call to the unexpected handler was found\n${linux_err}\n")
endif()
compile(windows ${msvc} -std=c++14)
if(NOT windows_result STREQUAL "0" OR NOT windows_out MATCHES "_CxxThrowException")
  string(APPEND failures "for the MSVC target, C++14: no throw compiled\n${windows_err}\n")
elseif(windows_out MATCHES "unexpected|terminate")
  string(APPEND failures "for the MSVC target, C++14: the list is checked after all\n")
endif()
compile(windows17 ${msvc} -std=c++17)
if(windows17_result STREQUAL "0" OR NOT windows17_err MATCHES "ISO C\\+\\+17 does not allow dynamic exception specifications")
  string(APPEND failures "for the MSVC target, C++17: the list is not refused as expected\n${windows17_err}\n")
endif()
if(failures)
  message("${failures}")
  message(FATAL_ERROR "clang++ for the MSVC target does not do what the README says")
endif()
