# Writes Debian's .buildinfo of the .deb beside it (orrery_<version>_<arch>.buildinfo), so that a
# distributor can build the package again in the environment it was built in. Run by cpack after
# the package (CPACK_POST_BUILD_SCRIPTS). The environment must still be the one the build was
# configured in (build_environment.cmake): otherwise its packages that changed are named and
# neither file is written.
include("${CMAKE_CURRENT_LIST_DIR}/buildinfo.cmake")
foreach(_orrery_deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(_orrery_folder "${_orrery_deb}" DIRECTORY)
    get_filename_component(_orrery_name "${_orrery_deb}" NAME)
    string(REGEX REPLACE "[.]deb$" ".buildinfo" _orrery_buildinfo "${CPACK_PACKAGE_DIRECTORY}/${_orrery_name}")
    orrery_buildinfo("${_orrery_buildinfo}" "${_orrery_folder}" "${_orrery_name}" "${CPACK_ORRERY_CHANGELOG}"
                     ${CPACK_ORRERY_BUILD_DEPENDS})
    orrery_buildinfo_environment("${_orrery_buildinfo}" _orrery_now)
    file(READ "${CPACK_ORRERY_BUILD_ENVIRONMENT}" _orrery_recorded)
    if(NOT _orrery_now STREQUAL _orrery_recorded)
        orrery_environment_changes("${_orrery_recorded}" "${_orrery_now}" _orrery_changed)
        # cpack copies the package out of its staging folder even after a failed script.
        file(REMOVE "${_orrery_buildinfo}" "${_orrery_deb}")
        message(FATAL_ERROR "the build environment changed since the build was configured "
                            "(${_orrery_changed}): configure and build again")
    endif()
endforeach()
