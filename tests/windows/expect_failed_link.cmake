cmake_minimum_required(VERSION 3.25)
# Links TARGET afresh in the build tree and fails unless the link fails and leaves no PROGRAM.
# Prints the build's output, in which the caller looks for the reason.
#   cmake -D BUILD_DIR=<build tree> -D TARGET=<target> -D PROGRAM=<its file> -P expect_failed_link.cmake
file(REMOVE "${PROGRAM}")
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target "${TARGET}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "the build of ${TARGET} succeeded")
endif()
if(EXISTS "${PROGRAM}")
    message(FATAL_ERROR "the failed build of ${TARGET} left ${PROGRAM} behind")
endif()
