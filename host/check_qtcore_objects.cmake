cmake_minimum_required(VERSION 3.25)
# Run after the link of a program that takes QList's code, and no more, from the static QtCore:
# reads the program's GNU ld link map and, when it took another QtCore object, says which one and
# for whose reference, removes the program and fails, so the build fails with it.
#   cmake -D MAP=<link map> -D PROGRAM=<linked file> -D ALLOWED=<object,object...> -P check_qtcore_objects.cmake
get_filename_component(name "${PROGRAM}" NAME)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
if(NOT EXISTS "${MAP}")
    file(REMOVE "${PROGRAM}")
    message(FATAL_ERROR "${name}: the link map ${MAP} is missing, so what QtCore brought is unknown")
endif()

file(READ "${MAP}" map)
if(NOT map MATCHES "^Archive member included to satisfy reference by file [(]symbol[)]\n")
    file(REMOVE "${PROGRAM}")
    message(FATAL_ERROR "${name}: ${MAP} does not open with the archive members of a GNU ld link map")
endif()
# The map opens with the archive members the link took, each with the reference that took it.
string(FIND "${map}" "\nDiscarded input sections" end)
if(end EQUAL -1)
    string(FIND "${map}" "\nMemory Configuration" end)
endif()
string(SUBSTRING "${map}" 0 ${end} members)
# A member stands at the start of a line; the reference follows, on the next line if the name is long.
string(REGEX MATCHALL "\n[^ \n]*libQt5Core[.]a[(][^)\n]+[)][ \n]+[^\n]+" taken "\n${members}")

set(found)
set(faults)
foreach(entry IN LISTS taken)
    string(REGEX MATCH "libQt5Core[.]a[(]([^)\n]+)[)][ \n]+([^\n]+)$" _ "${entry}")
    set(object "${CMAKE_MATCH_1}")
    set(reason "${CMAKE_MATCH_2}")
    list(APPEND found "${object}")
    if(NOT object IN_LIST ALLOWED)
        string(REGEX REPLACE "^[^ ]*/" "" reason "${reason}")
        list(APPEND faults "${object}, for ${reason}")
    endif()
endforeach()

if(faults)
    file(REMOVE "${PROGRAM}")
    list(JOIN ALLOWED ", " allowed)
    list(JOIN faults "\n  " faults)
    # Indented lines are printed as they are, one object a line.
    message(FATAL_ERROR "QtCore beyond QList's code:\n"
        "  ${name} links more of QtCore than ${allowed}, and was removed.\n"
        "  Each further object brings start-up code, DLLs or size; the reference that brought it:\n"
        "  ${faults}")
endif()
list(JOIN found ", " found)
message(STATUS "${name}: QtCore objects ${found}")
