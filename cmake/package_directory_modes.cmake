# Run by cpack after it installed the packages' files into its staging folder and before it packs
# them (CPACK_PRE_BUILD_SCRIPTS): the folders there were made under the builder's umask, and a
# package's folders are 0755 whatever that was (0700 ones would make /usr/libexec/xscreensaver
# unreadable to users where the package creates it). The files have their modes from install().
file(GLOB_RECURSE _orrery_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER _orrery_folders EXCLUDE REGEX "^$")
foreach(_orrery_folder IN ITEMS "${CPACK_TEMPORARY_DIRECTORY}" LISTS _orrery_folders)
    if(IS_DIRECTORY "${_orrery_folder}" AND NOT IS_SYMLINK "${_orrery_folder}")
        file(CHMOD "${_orrery_folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
