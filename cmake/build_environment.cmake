# The build environment, recorded at configure time as Debian's .buildinfo records it: the
# Installed-Build-Depends of the packages below (cmake/buildinfo.cmake), one a line, in
# ORRERY_BUILD_ENVIRONMENT. dpkg gives upgraded headers, libraries and compilers their packaged
# file times, older than the objects built from the old ones, so nothing would be built again;
# when the record changes, the build's objects go and everything is built anew. Any change of
# dpkg's database configures the build again, so that a plain build notices an upgrade.
if(WIN32)
    set(ORRERY_BUILD_DEPENDS g++-mingw-w64-i686 binutils-mingw-w64-i686 cmake ninja-build googletest)
else()
    set(ORRERY_BUILD_DEPENDS cmake ninja-build pkg-config qtbase5-dev libgl-dev libegl-dev libx11-dev
        libwayland-dev wayland-protocols plasma-wayland-protocols libglib2.0-dev libpng-dev googletest libgtest-dev
        libgmock-dev libbenchmark-dev)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/buildinfo.cmake)
set(ORRERY_BUILD_ENVIRONMENT ${CMAKE_BINARY_DIR}/build-environment)
set(ORRERY_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/linux/changelog)

# dpkg-genbuildinfo lists the package with its sums; at configure time there is none yet, so an
# empty file stands in for it.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _orrery_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_orrery_stand_in ${CMAKE_BINARY_DIR}/CMakeFiles/build-environment)
file(MAKE_DIRECTORY ${_orrery_stand_in})
set(_orrery_deb orrery_${PROJECT_VERSION}_${_orrery_arch}.deb)
file(TOUCH ${_orrery_stand_in}/${_orrery_deb})
orrery_buildinfo(${_orrery_stand_in}/buildinfo ${_orrery_stand_in} ${_orrery_deb} ${ORRERY_CHANGELOG}
                 ${ORRERY_BUILD_DEPENDS})
orrery_buildinfo_environment(${_orrery_stand_in}/buildinfo _orrery_environment)
file(REMOVE_RECURSE ${_orrery_stand_in})

set(_orrery_recorded "")
if(EXISTS ${ORRERY_BUILD_ENVIRONMENT})
    file(READ ${ORRERY_BUILD_ENVIRONMENT} _orrery_recorded)
endif()
if(NOT _orrery_recorded STREQUAL _orrery_environment)
    if(_orrery_recorded)
        orrery_environment_changes("${_orrery_recorded}" "${_orrery_environment}" _orrery_changed)
        # On stderr: scripts/run and scripts/test drop configure's progress, not why all is built.
        message(NOTICE "The build environment changed (${_orrery_changed}): everything is built again")
        file(GLOB_RECURSE _orrery_objects ${CMAKE_BINARY_DIR}/*.o ${CMAKE_BINARY_DIR}/*.obj)
        list(FILTER _orrery_objects INCLUDE REGEX "/CMakeFiles/[^/]+[.]dir/")
        if(_orrery_objects)
            file(REMOVE ${_orrery_objects})
        endif()
    endif()
    file(WRITE ${ORRERY_BUILD_ENVIRONMENT} "${_orrery_environment}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             /var/lib/dpkg/status ${ORRERY_BUILD_ENVIRONMENT})
