# The release packages, made by the `package` target:
#   linux preset:   orrery_<version>_amd64.deb  (the saver as an XScreenSaver hack, and its session
#                   watcher orrery-watch), and beside it orrery_<version>_amd64.buildinfo  (the
#                   environment it was built in)
#   windows preset: orrery-<version>-win32.zip  (orrery.scr and its texts), and beside it the
#                   Debian source package of its QtCore (qtbase-opensource-src_*.dsc and its files)
#                   and SHA256SUMS of these and the source archive
#   both:           orrery-<version>-source.tar.gz  (the source of the last commit, from git)
# Everything a package holds is installed in the component "saver"; tests and benchmarks have no
# install rules, and only that component is packaged. The packaged texts live in packaging/.

set(ORRERY_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(ORRERY_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

set(CPACK_PACKAGE_NAME orrery)
set(CPACK_PACKAGE_VENDOR "The Orrery authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orrery authors <maintainers@users.noreply.c-seed-255b2011.example>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};saver;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every package is the same bytes for the same commit: its times are SOURCE_DATE_EPOCH, which
# cpack sets from the commit when the builder has not.
set(CPACK_ORRERY_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CPACK_ORRERY_PYTHON ${Python3_EXECUTABLE})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_directory_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_reproducible.cmake)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME orrery-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_ORRERY_QT_PREFIX ${ORRERY_QT_PREFIX})
    # The texts name the source archive's SHA-256, so it is written before the zip.
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/windows_release_texts.cmake)
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/qtcore_source.cmake)

    # Windows users read these in Notepad, so they get CRLF line ends.
    function(orrery_windows_text source name)
        file(READ ${source} text)
        string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" text "${text}")
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        set(out ${ORRERY_PACKAGE_FILES}/${name})
        set(old "")
        if(EXISTS ${out})
            file(READ ${out} old)
        endif()
        if(NOT "${old}" STREQUAL "${text}")
            file(WRITE ${out} "${text}")
        endif()
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        install(FILES ${out} DESTINATION . COMPONENT saver)
    endfunction()

    install(TARGETS orrery RUNTIME DESTINATION . COMPONENT saver)
    orrery_windows_text(${ORRERY_PACKAGING}/windows/README.txt README.txt)
    orrery_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
    orrery_windows_text(${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES THIRD-PARTY-NOTICES.txt)
    # Windows has no /usr/share/common-licenses: the archive carries the texts QtCore's LGPL needs.
    orrery_windows_text(/usr/share/common-licenses/LGPL-3 LGPL-3.txt)
    orrery_windows_text(/usr/share/common-licenses/GPL-3 GPL-3.txt)
else()
    set(CPACK_ORRERY_BUILD_DEPENDS ${ORRERY_BUILD_DEPENDS})
    set(CPACK_ORRERY_BUILD_ENVIRONMENT ${ORRERY_BUILD_ENVIRONMENT})
    set(CPACK_ORRERY_CHANGELOG ${ORRERY_CHANGELOG})
    list(APPEND CPACK_POST_BUILD_SCRIPTS
        ${PROJECT_SOURCE_DIR}/cmake/deb_buildinfo.cmake ${PROJECT_SOURCE_DIR}/cmake/source_archive.cmake)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # Depends names the libraries of the release that builds the package. The release package is
    # built on Debian 12: Debian 13's renamed libraries provide those names, so it installs on both
    # (scripts/test-debian13); one built on Debian 13 installs there only.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The saver is no GL hack: xscreensaver-gl (a hundred hacks, and xscreensaver-gl-visual, which
    # picks the visual of a "GL:" entry) would add nothing it needs.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "screen saver of drifting circles and orbiting dots
Fifty white circle outlines drift across a black screen and push each
other and the edges away, while 173 white dots fly from circle to
circle, are captured into orbit and spread themselves evenly around it.

This package holds the saver as a hack for XScreenSaver, with its
settings file. It also runs on its own, in a window or full screen, and
orrery-watch starts it when the session is idle on desktops that run no
other program's screen saver, such as GNOME and KDE Plasma.")

    # Debian keeps manual pages and changelogs compressed, without a time stamp.
    find_program(ORRERY_GZIP gzip REQUIRED)
    foreach(page orrery.6 orrery-watch.1)
        configure_file(${ORRERY_PACKAGING}/linux/${page} ${ORRERY_PACKAGE_FILES}/${page} @ONLY)
        add_custom_command(OUTPUT ${ORRERY_PACKAGE_FILES}/${page}.gz
            COMMAND ${ORRERY_GZIP} -9nkf ${page}
            WORKING_DIRECTORY ${ORRERY_PACKAGE_FILES}
            DEPENDS ${ORRERY_PACKAGE_FILES}/${page})
    endforeach()
    add_custom_command(OUTPUT ${ORRERY_PACKAGE_FILES}/changelog.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${ORRERY_PACKAGING}/linux/changelog changelog
        COMMAND ${ORRERY_GZIP} -9nf changelog
        WORKING_DIRECTORY ${ORRERY_PACKAGE_FILES}
        DEPENDS ${ORRERY_PACKAGING}/linux/changelog)
    add_custom_target(orrery_package_files ALL
        DEPENDS ${ORRERY_PACKAGE_FILES}/orrery.6.gz ${ORRERY_PACKAGE_FILES}/orrery-watch.1.gz
                ${ORRERY_PACKAGE_FILES}/changelog.gz)

    # Where Debian's XScreenSaver looks for hacks and their settings.
    install(TARGETS orrery RUNTIME DESTINATION libexec/xscreensaver COMPONENT saver)
    # Debian ships programs stripped as dh_strip strips them, without the compiler's .comment;
    # the one in the build keeps its symbols for debugging. (orrery.scr is stripped when it is
    # linked, so the archive holds it as built.)
    # The session watcher that starts it on desktops that run no other program's saver (GNOME,
    # Plasma); it finds the saver by this layout, relative to itself.
    install(TARGETS orrery-watch RUNTIME DESTINATION bin COMPONENT saver)
    foreach(program libexec/xscreensaver/orrery bin/orrery-watch)
        install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                          COMMAND_ERROR_IS_FATAL ANY)"
                COMPONENT saver)
    endforeach()
    install(FILES ${ORRERY_PACKAGING}/linux/orrery.xml
            DESTINATION share/xscreensaver/config COMPONENT saver)
    # Desktops that list screen savers from this folder (MATE's) find it beside XScreenSaver's own.
    install(FILES ${ORRERY_PACKAGING}/linux/orrery.desktop
            DESTINATION share/applications/screensavers COMPONENT saver)
    install(FILES ${ORRERY_PACKAGE_FILES}/orrery.6.gz DESTINATION share/man/man6 COMPONENT saver)
    install(FILES ${ORRERY_PACKAGE_FILES}/orrery-watch.1.gz DESTINATION share/man/man1 COMPONENT saver)
    # The watcher's autostart entry, which `orrery-watch --enable` copies into the user's
    # ~/.config/autostart: in /etc/xdg/autostart it would be on for every user.
    install(FILES ${ORRERY_PACKAGING}/linux/orrery-watch.desktop DESTINATION share/orrery COMPONENT saver)
    # The licence is in copyright, as Debian wants it; a second copy is lintian's extra-license-file.
    install(FILES ${ORRERY_PACKAGING}/linux/copyright ${ORRERY_PACKAGE_FILES}/changelog.gz
                  ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
            DESTINATION share/doc/orrery COMPONENT saver)
endif()

file(GLOB ORRERY_QTCORE_DSC "${ORRERY_QT_PREFIX}/source/*.dsc")
if(WIN32 AND NOT ORRERY_QTCORE_DSC)
    # A prefix without the source package it was built from, as scripts/build-qtcore --from-tree
    # makes, links orrery.scr but packs no release: this package target says so in one line (and
    # removes an earlier run's files) where cpack would fail in its scripts. CMake would make its
    # own package target again from an earlier configuration's CPackConfig.cmake.
    file(REMOVE ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package-refused.cmake @ONLY CONTENT [[
set(CPACK_PACKAGE_DIRECTORY "@CPACK_PACKAGE_DIRECTORY@")
set(CPACK_PACKAGE_FILE_NAME "@CPACK_PACKAGE_FILE_NAME@")
set(CPACK_PACKAGE_NAME "@CPACK_PACKAGE_NAME@")
set(CPACK_PACKAGE_VERSION "@CPACK_PACKAGE_VERSION@")
set(CPACK_ORRERY_QT_PREFIX "@ORRERY_QT_PREFIX@")
include("@PROJECT_SOURCE_DIR@/cmake/windows_release_refused.cmake")
]])
    add_custom_target(package
        COMMAND ${CMAKE_COMMAND} -P package-refused.cmake
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
else()
    include(CPack)
endif()
