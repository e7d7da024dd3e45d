# Writes the Debian source package of the QtCore linked into orrery.scr beside the zip: the .dsc
# and the files it names, as scripts/build-qtcore kept them in the prefix's source/, each checked
# against the .dsc's SHA-256 sums. They are the Corresponding Source that QtCore's LGPL-3.0 asks
# the release to convey. Then SHA256SUMS, of these, the zip and the source archive: the files a
# redistributor passes on together. Run by cpack after the packages (CPACK_POST_BUILD_SCRIPTS);
# any failure leaves none of the release files.
include("${CMAKE_CURRENT_LIST_DIR}/windows_release_files.cmake")
orrery_qtcore_source_files(_orrery_files)
set(_orrery_sums "")
foreach(_orrery_file IN LISTS _orrery_files)
    get_filename_component(_orrery_name "${_orrery_file}" NAME)
    file(COPY_FILE "${_orrery_file}" "${CPACK_PACKAGE_DIRECTORY}/${_orrery_name}" RESULT _orrery_result)
    if(_orrery_result)
        orrery_release_fail("cannot copy ${_orrery_file}: ${_orrery_result}")
    endif()
    message(STATUS "QtCore source: ${CPACK_PACKAGE_DIRECTORY}/${_orrery_name}")
endforeach()
# cpack copies the zip beside them only after this script (CPACK_PACKAGE_FILES is where it is now).
list(APPEND _orrery_files ${CPACK_PACKAGE_FILES})
if(EXISTS "${ORRERY_RELEASE_ARCHIVE}")
    list(APPEND _orrery_files "${ORRERY_RELEASE_ARCHIVE}")
endif()
foreach(_orrery_file IN LISTS _orrery_files)
    get_filename_component(_orrery_name "${_orrery_file}" NAME)
    file(SHA256 "${_orrery_file}" _orrery_sum)
    list(APPEND _orrery_sums "${_orrery_name}|${_orrery_sum}  ${_orrery_name}\n")
endforeach()
list(SORT _orrery_sums)
list(TRANSFORM _orrery_sums REPLACE "^[^|]*[|]" "")
list(JOIN _orrery_sums "" _orrery_sums)
file(WRITE "${ORRERY_RELEASE_SUMS}" "${_orrery_sums}")
message(STATUS "checksums: ${ORRERY_RELEASE_SUMS}")
