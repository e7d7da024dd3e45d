# The screen saver executable orrery.scr: the start-up, the saver window, the animation's window
# procedure and its OpenGL context, on top of the host library and the world.
add_library(orrery_saver STATIC
    ${CMAKE_CURRENT_LIST_DIR}/saver_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/saver_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exception_frame.cpp
    ${PROJECT_SOURCE_DIR}/animation/animation_proc.cpp
    ${PROJECT_SOURCE_DIR}/render/wgl_context.cpp
)
target_include_directories(orrery_saver PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${PROJECT_SOURCE_DIR}/animation
    ${PROJECT_SOURCE_DIR}/render
)
target_link_libraries(orrery_saver PUBLIC orrery_host orrery_world opengl32 gdi32 user32 comctl32 advapi32 kernel32)

add_executable(orrery WIN32
    ${CMAKE_CURRENT_LIST_DIR}/winmain.cpp
    ${PROJECT_SOURCE_DIR}/resources/orrery.rc
)
target_link_libraries(orrery PRIVATE orrery_saver)
# What users copy onto their machine carries no symbol table.
target_link_options(orrery PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
# QList's code (qlist.o, qarraydata.o) leaves itself only for qBadAlloc, which lives in qglobal.o;
# that object would bring QSysInfo, logging, QString, QLocale, threads and settings: seven more
# DLLs, four static initialisers and 5 MiB. Section garbage collection cannot drop them, since
# each object's one unwind table keeps all its functions. qBadAlloc only throws std::bad_alloc, as
# the C++ run-time's __throw_bad_alloc does: naming that at the link keeps qglobal.o out. The map
# is read right after the link (below) and by tests/windows.
target_link_options(orrery PRIVATE
    "LINKER:--defsym=__Z9qBadAllocv=__ZSt17__throw_bad_allocv"
    "LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/orrery.map")
set_target_properties(orrery PROPERTIES
    OUTPUT_NAME orrery
    SUFFIX .scr
    # The saver has a WinMain of its own; Qt's qtmain must stay out.
    Qt5_NO_LINK_QTMAIN ON
)

# The link fails when QtCore brings more than QList's code (qlist.o, qarraydata.o): the map names
# each further object and the reference that brought it, and the program is removed so that the
# next build links it again.
#   orrery_link_only_qlist_of_qtcore(TARGET MAP)
function(orrery_link_only_qlist_of_qtcore target map)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D MAP=${map} -D PROGRAM=$<TARGET_FILE:${target}>
                -D ALLOWED=qlist.o,qarraydata.o -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_qtcore_objects.cmake
        VERBATIM)
endfunction()
orrery_link_only_qlist_of_qtcore(orrery ${CMAKE_CURRENT_BINARY_DIR}/orrery.map)

# The oldest Windows that loads orrery.scr is Vista: that is the newest of its imports
# (tests/windows/windows_versions.txt). Its header says so, so that an older Windows refuses the
# file as one for a later version rather than failing on a missing function.
target_link_options(orrery PRIVATE
    "LINKER:--major-os-version=6" "LINKER:--minor-os-version=0"
    "LINKER:--major-subsystem-version=6" "LINKER:--minor-subsystem-version=0")
