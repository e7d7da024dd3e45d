cmake_minimum_required(VERSION 3.25)
# Fails when a GNU ld link map of a mingw-w64 program shows code that runs before WinMain and is
# not the run-times' own. Before the program's main, the loader calls the TLS callbacks (.CRT$XL*)
# and the C run-time's start-up walks the C initialisers (.CRT$XI*), the C++ initialisers
# (.CRT$XC*), the thread-local initialisers (.CRT$XD*, which it runs for the main thread through
# its TLS callback) and GCC's constructor list (.ctors, .ctors.*, .ctor). Every entry of every
# object in these is read; those of the C run-time, winpthread, libstdc++ and GCC's own start-up
# objects are allowed, known by object and section. Prints every entry it finds.
#   cmake -D MAP=<link map> -P check_code_before_winmain.cmake
if(NOT EXISTS "${MAP}")
    message(FATAL_ERROR "${MAP} is missing (not linked?)")
endif()
get_filename_component(name "${MAP}" NAME)

# Pairs of a section and an object (the archive's file name with its member in brackets).
set(allowed
    # The bounds of the C run-time's two tables of initialisers (null entries), and its own set-up
    # before C and before C++.
    "^[.]CRT[$]X[CI][AZ]$"      "^libmingw32[.]a[(][^)]*cinitexe[.]o[)]$"
    "^[.]CRT[$]X[CI]AA$"        "^crt2[.]o$"
    # Its TLS support: the callbacks that run the thread-local initialisers and their clean-up,
    # and the bounds of both tables.
    "^[.]CRT[$]X[LD][A-Z]$"     "^libmingw32[.]a[(][^)]*tlssup[.]o[)]$"
    # winpthread's callback, which cleans up after threads that end.
    "^[.]CRT[$]XL[A-Z]$"        "^lib(win)?pthread[.]a[(][^)]*thread[.]o[)]$"
    # winpthreads 12's constructors (Debian 13) only look up kernel32 functions that older
    # Windows lack, with GetModuleHandleA and GetProcAddress, and keep the addresses: misc.o's
    # _winpthreads_init GetTickCount64 and GetSystemTimePreciseAsFileTime (falling back to
    # GetSystemTimeAsFileTime), thread.o's _ctor the vectored exception handler functions.
    "^[.]ctors$"                "^lib(win)?pthread[.]a[(][^)]*(misc|thread)[.]o[)]$"
    # libstdc++'s own static objects: the emergency exception pool, locales, streams.
    "^[.]ctors([.][0-9]+)?$"    "^libstdc[+][+][.]a[(]"
    # GCC's registration of the exception frames.
    "^[.]ctors([.][0-9]+)?$"    "^crt(begin|end)[.]o$"
)

file(READ "${MAP}" map)
# Only the memory map says what went into the program; the list of discarded sections precedes it.
string(FIND "${map}" "\nLinker script and memory map\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${name} is not a GNU ld link map: no memory map in it")
endif()
string(SUBSTRING "${map}" ${start} -1 map)
# An input section stands on one line with its address, size and object, or, with a long name,
# alone on its line with the rest on the next.
string(REGEX MATCHALL "\n [.](ctors?|CRT[$]X[CILD])[^ \n]*[ \n]+0x[0-9a-f]+ +0x[0-9a-f]+ +[^\n]+"
       entries "${map}")

set(found)
set(faults)
set(crt_seen FALSE)
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^\n ([^ \n]+)[ \n]+0x[0-9a-f]+ +0x([0-9a-f]+) +([^\n]+)$" _ "${entry}")
    set(section "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    get_filename_component(object "${CMAKE_MATCH_3}" NAME)
    if(size MATCHES "^0+$")
        continue()
    endif()
    list(APPEND found "${object} ${section}")
    set(ok FALSE)
    set(rules ${allowed})
    while(rules AND NOT ok)
        list(POP_FRONT rules section_rule object_rule)
        if(section MATCHES "${section_rule}" AND object MATCHES "${object_rule}")
            set(ok TRUE)
        endif()
    endwhile()
    if(object MATCHES "^crt2[.]o$")
        set(crt_seen TRUE)
    endif()
    if(ok)
        continue()
    endif()
    if(object MATCHES "^libQt5Core[.]a[(](.+)[)]$")
        list(APPEND faults "${name}: QtCore's ${CMAKE_MATCH_1} runs code before WinMain (${section})")
    else()
        list(APPEND faults "${name}: ${object} runs code before WinMain (${section}), not a run-time's start-up")
    endif()
endforeach()
list(JOIN found "\n  " listing)
message(STATUS "${name}: code that runs before WinMain:\n  ${listing}")

# The C run-time's own entries are in every program's map: without them the map was misread.
if(NOT crt_seen)
    message(FATAL_ERROR "${name}: none of the C run-time's start-up entries found (crt2.o); not a mingw-w64 program's map?")
endif()
if(faults)
    # Indented lines are printed as they are, one fault a line.
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "${name}: code that is not a run-time's start-up runs before WinMain:\n  ${faults}")
endif()
