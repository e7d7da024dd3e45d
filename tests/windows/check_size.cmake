cmake_minimum_required(VERSION 3.25)
# Fails when a file is larger than MAX bytes.
#   cmake -D FILE=<path> -D MAX=<bytes> -P check_size.cmake
if(NOT EXISTS "${FILE}")
    message(FATAL_ERROR "${FILE} is missing (not built?)")
endif()
get_filename_component(name "${FILE}" NAME)
file(SIZE "${FILE}" size)
if(size GREATER MAX)
    message(FATAL_ERROR "${name} is ${size} bytes, more than ${MAX}")
endif()
message(STATUS "${name}: ${size} bytes, at most ${MAX}")
