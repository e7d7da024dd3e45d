# Run by cpack after the packages (CPACK_POST_BUILD_SCRIPTS): each zip it wrote, made reproducible.
foreach(_orrery_package IN LISTS CPACK_PACKAGE_FILES)
    if(_orrery_package MATCHES "[.]zip$")
        execute_process(COMMAND "${CPACK_ORRERY_PYTHON}" "${CPACK_ORRERY_SOURCE_DIR}/cmake/zip_reproducible.py"
                                "${_orrery_package}"
                        RESULT_VARIABLE _orrery_result)
        if(NOT _orrery_result EQUAL 0)
            message(FATAL_ERROR "cannot rewrite ${_orrery_package}")
        endif()
    endif()
endforeach()
