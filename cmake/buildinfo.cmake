# Debian's .buildinfo of a build (deb-buildinfo(5)), as dpkg-genbuildinfo writes it:
#   orrery_buildinfo(OUT FOLDER PACKAGE_FILE CHANGELOG BUILD_DEPENDS...)
# writes OUT for the package PACKAGE_FILE in FOLDER, built from a source whose Debian changelog
# is CHANGELOG and whose Build-Depends are BUILD_DEPENDS. Its Installed-Build-Depends are those
# packages, build-essential and the essential ones, with all that they depend on, each at its
# installed version. Used at configure time (build_environment.cmake) and by cpack
# (deb_buildinfo.cmake).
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
    file(STRINGS "${buildinfo}" lines)
    set(environment "")
    set(in_field FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^Installed-Build-Depends:")
            set(in_field TRUE)
        elseif(in_field AND line MATCHES "^ (.+[)]),?$")
            string(APPEND environment "${CMAKE_MATCH_1}\n")
        else()
            set(in_field FALSE)
        endif()
    endforeach()
    set(${var} "${environment}" PARENT_SCOPE)
endfunction()
