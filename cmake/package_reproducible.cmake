# Run by cpack after the packages (CPACK_POST_BUILD_SCRIPTS): each package it wrote, made
# independent of the build's folder, user and umask (package_reproducible.py says how).
foreach(_orrery_package IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND "${CPACK_ORRERY_PYTHON}" "${CPACK_ORRERY_SOURCE_DIR}/cmake/package_reproducible.py"
                            "${_orrery_package}"
                    RESULT_VARIABLE _orrery_result)
    if(NOT _orrery_result EQUAL 0)
        message(FATAL_ERROR "cannot rewrite ${_orrery_package}")
    endif()
    # cpack copies the package beside the build only when it differs from the one there: a build
    # again of the same bytes would leave a package older than its program.
    get_filename_component(_orrery_name "${_orrery_package}" NAME)
    file(REMOVE "${CPACK_PACKAGE_DIRECTORY}/${_orrery_name}")
endforeach()
