# The package target of a build whose QtCore prefix keeps no source package, as those of
# scripts/build-qtcore --from-tree: no release can be packed with a QtCore whose source is not
# published beside it. Removes the release files of an earlier run, as a failed package run
# does, and says why in one line; the target then fails.
# Included by the build's package-refused.cmake (cmake/packaging.cmake), which sets the CPACK_
# variables it reads.
include("${CMAKE_CURRENT_LIST_DIR}/windows_release_files.cmake")
orrery_release_remove()
message(NOTICE "package: no release from ${CPACK_ORRERY_QT_PREFIX}, whose QtCore has no source package "
               "in source/ (scripts/build-qtcore --from-tree builds such prefixes): the release must carry "
               "its QtCore's source; pack it with a prefix of scripts/build-qtcore or --from-source DIR")
