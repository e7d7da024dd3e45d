# Writes the source archive of the release, <name>-<version>-source.tar.gz, beside the packages:
# the last commit as git archive gives it, which depends on nothing but the commit; sets
# _orrery_archive_commit to that commit.
# Run by cpack: after the .deb (CPACK_POST_BUILD_SCRIPTS), and before the zip, whose texts name
# the archive's SHA-256 (through windows_release_texts.cmake). A tree that is not a git checkout
# (one unpacked from this archive, say) writes none: its source archive is the one it came from.
set(_orrery_archive "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-source.tar.gz")
# Only a checkout of its own: a tree unpacked inside some other checkout must not archive that.
execute_process(COMMAND git rev-parse --show-toplevel
                WORKING_DIRECTORY "${CPACK_ORRERY_SOURCE_DIR}"
                OUTPUT_VARIABLE _orrery_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
file(REAL_PATH "${CPACK_ORRERY_SOURCE_DIR}" _orrery_source)
if(_orrery_top)
    file(REAL_PATH "${_orrery_top}" _orrery_top)
endif()
if(NOT _orrery_top STREQUAL _orrery_source)
    message(STATUS "not a git checkout: no source archive written")
    return()
endif()
execute_process(COMMAND git status --porcelain --untracked-files=no
                WORKING_DIRECTORY "${CPACK_ORRERY_SOURCE_DIR}"
                OUTPUT_VARIABLE _orrery_changes)
if(_orrery_changes)
    message(WARNING "the source archive holds the last commit, without the changes since:\n${_orrery_changes}")
endif()
execute_process(COMMAND git rev-parse --verify HEAD
                WORKING_DIRECTORY "${CPACK_ORRERY_SOURCE_DIR}"
                OUTPUT_VARIABLE _orrery_archive_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# Written under another name first: a failed run must not leave half an archive.
execute_process(COMMAND git archive --format=tar.gz
                        --prefix=${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}/
                        -o "${_orrery_archive}.part" ${_orrery_archive_commit}
                WORKING_DIRECTORY "${CPACK_ORRERY_SOURCE_DIR}"
                RESULT_VARIABLE _orrery_result)
if(NOT _orrery_result EQUAL 0)
    file(REMOVE "${_orrery_archive}.part")
    message(FATAL_ERROR "git archive failed")
endif()
file(RENAME "${_orrery_archive}.part" "${_orrery_archive}")
message(STATUS "source archive: ${_orrery_archive} generated.")
