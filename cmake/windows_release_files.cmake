# The files of the Windows release that the package target writes beside the zip, for the scripts
# that cpack runs around it (windows_release_texts.cmake, qtcore_source.cmake):
#   orrery_qtcore_source_files(OUT)  the .dsc of QtCore's source package in the prefix's source/
#                                    and the files it names, each checked against the .dsc
#   orrery_release_fail(MESSAGE)     removes every release file and stops: a zip must never lie
#                                    beside source files that are not its own
include("${CMAKE_CURRENT_LIST_DIR}/control_field.cmake")
set(ORRERY_RELEASE_ZIP "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
set(ORRERY_RELEASE_ARCHIVE "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-source.tar.gz")
set(ORRERY_RELEASE_SUMS "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")

function(orrery_qtcore_source_files out)
    set(prefix "${CPACK_ORRERY_QT_PREFIX}")
    file(GLOB dsc "${prefix}/source/*.dsc")
    list(LENGTH dsc count)
    if(NOT count EQUAL 1)
        orrery_release_fail("${prefix}/source holds no single .dsc of QtCore's source package, which the "
                            "release must carry: build the prefix with scripts/build-qtcore from the pinned source")
    endif()
    orrery_control_field("${dsc}" Checksums-Sha256 sums)
    set(files "${dsc}")
    foreach(line IN LISTS sums)
        if(NOT line MATCHES "^([0-9a-f]+) [0-9]+ (.+)$")
            orrery_release_fail("${dsc} has a Checksums-Sha256 line \"${line}\" that is no sum")
        endif()
        set(file "${prefix}/source/${CMAKE_MATCH_2}")
        set(want "${CMAKE_MATCH_1}")
        if(NOT EXISTS "${file}")
            orrery_release_fail("${file}, which ${dsc} names, is missing")
        endif()
        file(SHA256 "${file}" sum)
        if(NOT sum STREQUAL want)
            orrery_release_fail("${file} does not match ${dsc}")
        endif()
        list(APPEND files "${file}")
    endforeach()
    list(LENGTH files count)
    if(count LESS 2)
        orrery_release_fail("${dsc} names no files with SHA-256 sums")
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Removes the zip, the source archive, SHA256SUMS and every file that SHA256SUMS names. cpack
# copies the zip out of its staging folder even after a failed post-build script: that copy goes
# too.
function(orrery_release_remove)
    set(files "${ORRERY_RELEASE_ZIP}" "${ORRERY_RELEASE_ARCHIVE}" "${ORRERY_RELEASE_SUMS}" ${CPACK_PACKAGE_FILES})
    if(EXISTS "${ORRERY_RELEASE_SUMS}")
        file(STRINGS "${ORRERY_RELEASE_SUMS}" lines REGEX "^[0-9a-f]+  [^/]+$")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
            list(APPEND files "${CPACK_PACKAGE_DIRECTORY}/${name}")
        endforeach()
    endif()
    file(GLOB dsc "${CPACK_ORRERY_QT_PREFIX}/source/*")
    foreach(file IN LISTS dsc)
        get_filename_component(name "${file}" NAME)
        list(APPEND files "${CPACK_PACKAGE_DIRECTORY}/${name}")
    endforeach()
    file(REMOVE ${files})
endfunction()

macro(orrery_release_fail)
    orrery_release_remove()
    message(FATAL_ERROR ${ARGN})
endmacro()
