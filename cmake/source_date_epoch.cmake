# Sets the environment's SOURCE_DATE_EPOCH, the one time that the release packages carry, when
# the builder has not set it: in a tree unpacked from the source archive, the commit time that
# git archive wrote into cmake/source-date-epoch; in a git checkout, that of the last commit.
# Read by cpack (as CPACK_PROJECT_CONFIG_FILE), so it is the commit at packaging time that counts.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    file(STRINGS "${CPACK_ORRERY_SOURCE_DIR}/cmake/source-date-epoch" _orrery_epoch LIMIT_COUNT 1)
    if(NOT _orrery_epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND git log -1 --format=%ct
                        WORKING_DIRECTORY "${CPACK_ORRERY_SOURCE_DIR}"
                        OUTPUT_VARIABLE _orrery_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT _orrery_epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "no SOURCE_DATE_EPOCH: this tree has neither git history nor the "
                            "date of a source archive; set SOURCE_DATE_EPOCH")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${_orrery_epoch}")
endif()
