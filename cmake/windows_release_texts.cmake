# Run by cpack after it staged the zip's files and before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# removes the release files of an earlier run, checks QtCore's source package in the prefix,
# writes the source archive and puts its SHA-256 and commit into the staged README.txt and
# THIRD-PARTY-NOTICES.txt, so that the zip says which source it is of. Any failure leaves none of
# the release files.
include("${CMAKE_CURRENT_LIST_DIR}/windows_release_files.cmake")
orrery_release_remove()
orrery_qtcore_source_files(_orrery_qtcore_files)

include("${CMAKE_CURRENT_LIST_DIR}/source_archive.cmake")
if(EXISTS "${ORRERY_RELEASE_ARCHIVE}")
    file(SHA256 "${ORRERY_RELEASE_ARCHIVE}" _orrery_archive_sha256)
else()
    # A tree unpacked from the source archive knows its commit (git archive wrote it in) but not
    # the archive's sum.
    file(STRINGS "${CPACK_ORRERY_SOURCE_DIR}/cmake/source-commit" _orrery_archive_commit LIMIT_COUNT 1)
    if(NOT _orrery_archive_commit MATCHES "^[0-9a-f]+$")
        orrery_release_fail("this tree is neither a git checkout nor unpacked from a source archive: "
                            "it cannot say which source the zip is of")
    endif()
    set(_orrery_archive_sha256 "not known to this build, which was made from the unpacked archive")
endif()

# The notices are the Debian package's too, which has no such record: the zip's copy gets it in
# place of this line.
set(_orrery_notices_line "      (its SHA-256 and commit: in the copy of this file in the zip)")
foreach(_orrery_text README.txt THIRD-PARTY-NOTICES.txt)
    set(_orrery_path "${CPACK_TEMPORARY_DIRECTORY}/${_orrery_text}")
    file(READ "${_orrery_path}" _orrery_content)
    set(_orrery_filled "${_orrery_content}")
    string(REPLACE "${_orrery_notices_line}"
           "      SHA-256 @ORRERY_SOURCE_SHA256@\n      commit @ORRERY_SOURCE_COMMIT@ of Orrery's repository"
           _orrery_filled "${_orrery_filled}")
    string(REPLACE "@ORRERY_SOURCE_SHA256@" "${_orrery_archive_sha256}" _orrery_filled "${_orrery_filled}")
    string(REPLACE "@ORRERY_SOURCE_COMMIT@" "${_orrery_archive_commit}" _orrery_filled "${_orrery_filled}")
    if(_orrery_filled STREQUAL _orrery_content)
        orrery_release_fail("${_orrery_text} has no place for the source archive's SHA-256 and commit")
    endif()
    # file(READ) drops the CR of each CRLF: the line ends that Notepad needs are put back.
    string(REPLACE "\r\n" "\n" _orrery_filled "${_orrery_filled}")
    string(REPLACE "\n" "\r\n" _orrery_filled "${_orrery_filled}")
    file(WRITE "${_orrery_path}" "${_orrery_filled}")
endforeach()
