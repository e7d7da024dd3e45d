# Debian's .buildinfo of a build (deb-buildinfo(5)), as dpkg-genbuildinfo writes it:
#   orrery_buildinfo(OUT FOLDER PACKAGE_FILE CHANGELOG BUILD_DEPENDS...)
# writes OUT for the package PACKAGE_FILE in FOLDER, built from a source whose Debian changelog
# is CHANGELOG and whose Build-Depends are BUILD_DEPENDS. Its Installed-Build-Depends are those
# packages, build-essential and the essential ones, with all that they depend on, each at its
# installed version. Used at configure time (build_environment.cmake) and by cpack
# (deb_buildinfo.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/control_field.cmake)

function(orrery_buildinfo out folder package_file changelog)
    set(work "${out}.d")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    list(JOIN ARGN ", " depends)
    file(WRITE "${work}/control" "Source: orrery\nBuild-Depends: ${depends}\n\n"
                                 "Package: orrery\nArchitecture: any\nDescription: screen saver\n")
    file(WRITE "${work}/files" "${package_file} x11 optional\n")
    execute_process(COMMAND dpkg-genbuildinfo --build=any -O "-c${work}/control" "-l${changelog}"
                            "-f${work}/files" "-u${folder}"
                    WORKING_DIRECTORY "${work}"
                    OUTPUT_FILE "${out}.part" RESULT_VARIABLE result ERROR_VARIABLE error)
    file(REMOVE_RECURSE "${work}")
    if(NOT result EQUAL 0)
        file(REMOVE "${out}.part")
        message(FATAL_ERROR "dpkg-genbuildinfo failed: ${error}")
    endif()
    file(RENAME "${out}.part" "${out}")
endfunction()

# The Installed-Build-Depends field of the .buildinfo BUILDINFO, one "name (= version)" a line.
function(orrery_buildinfo_environment buildinfo var)
    orrery_control_field("${buildinfo}" Installed-Build-Depends packages)
    list(TRANSFORM packages REPLACE ",$" "")
    list(JOIN packages "\n" environment)
    set(${var} "${environment}\n" PARENT_SCOPE)
endfunction()

# The lines in which the environments OLD and NEW (as orrery_buildinfo_environment gives them)
# differ, both versions of each changed package, joined by ", ".
function(orrery_environment_changes old new var)
    string(REPLACE "\n" ";" old "${old}")
    string(REPLACE "\n" ";" new "${new}")
    set(changes ${old} ${new})
    list(REMOVE_ITEM changes "")
    foreach(line IN LISTS old)
        if(line IN_LIST new)
            list(REMOVE_ITEM changes "${line}")
        endif()
    endforeach()
    list(SORT changes)
    list(JOIN changes ", " changes)
    set(${var} "${changes}" PARENT_SCOPE)
endfunction()
