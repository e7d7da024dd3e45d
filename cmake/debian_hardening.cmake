# Debian's hardening flags for the native build, as Debian builds its own packages: fortified
# libc calls, the stack protector, and relocations made read-only and bound at start-up
# (lintian's hardening-* checks look for all of them). dpkg-buildflags says which flags those
# are; its optimisation, debug and file-name flags are left to the build type and the rest of
# the build. A sanitizer build keeps its own instrumentation alone.
if(NOT WIN32 AND NOT ORRERY_SANITIZE)
    find_program(ORRERY_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env
                "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
                "DEB_CXXFLAGS_STRIP=-g -O2"
                ${ORRERY_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        if(kind STREQUAL "LDFLAGS")
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
    endforeach()
endif()
