cmake_minimum_required(VERSION 3.25)
# Fails when a GNU ld link map shows an object of QtCore among the static initialisers, the code
# that runs before WinMain (.ctors lists and the C run-time's .CRT$XC and .CRT$XI tables).
# Prints every object that brings one.
#   cmake -D MAP=<link map> -P check_static_initialisers.cmake
if(NOT EXISTS "${MAP}")
    message(FATAL_ERROR "${MAP} is missing (not linked?)")
endif()
get_filename_component(name "${MAP}" NAME)
# Input sections with names this short stand on one line with their address, size and object.
file(STRINGS "${MAP}" lines REGEX "^ [.](ctors|CRT[$]X[CI])[^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ ")

set(objects)
set(faults)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ [^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +" "" object "${line}")
    get_filename_component(object "${object}" NAME)
    list(APPEND objects "${object}")
    if(object MATCHES "^libQt5Core[.]a[(](.+)[)]$")
        list(APPEND faults "${name}: QtCore's ${CMAKE_MATCH_1} runs a static initialiser at load")
    endif()
endforeach()
list(REMOVE_DUPLICATES objects)
list(JOIN objects " " objects)
message(STATUS "${name}: static initialisers from ${objects}")

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
endif()
