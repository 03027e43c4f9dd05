# cmake -DLIST=FILE -DCONFIGURED=MD5 -DBUILD=DIR -DCONFIG=CONFIG -DJOBS=N -P changes-built.cmake
# The test changes.built: the build step built every change of the
# list the build was configured with, whose MD5 is CONFIGURED; where the
# pages' tool has listed others since (a fresh build's first, a page's new
# change), the build is built again, which configures it again first, and
# so builds them.
file(MD5 ${LIST} listed)
if(listed STREQUAL CONFIGURED)
  message("the build step built every change ${LIST} lists")
  return()
endif()
set(build --build ${BUILD} --parallel ${JOBS})
# A build of one configuration names none, where CMake's own is empty.
if(CONFIG)
  list(APPEND build --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${build} RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "building the changes that ${LIST} lists failed (${status})")
endif()
