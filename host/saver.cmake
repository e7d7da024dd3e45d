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
set_target_properties(orrery PROPERTIES
    OUTPUT_NAME orrery
    SUFFIX .scr
    # The saver has a WinMain of its own; Qt's qtmain must stay out.
    Qt5_NO_LINK_QTMAIN ON
)
