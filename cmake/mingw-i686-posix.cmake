# Cross build for 32-bit Windows with mingw-w64's posix thread model (GoogleTest needs std::mutex),
# linked statically so that no executable needs libgcc, libstdc++ or winpthread DLLs.
# QtCore comes from the static build of scripts/build-qtcore, found through ORRERY_QT_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB i686-w64-mingw32-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump CACHE FILEPATH "")

# M_PI and friends, which glibc's headers give C++ code anyway; mingw's hide them under -std=c++17.
# The world's numbers are floats, computed in double and rounded when stored. On the x87 FPU that
# takes -ffloat-store (GCC 12 keeps C++ floats in 80-bit registers otherwise) and the 53-bit
# precision control that Windows gives a process, which mingw's start-up code would set to 64 bits
# unless CRT_fp8.o is linked. SSE2 arithmetic would do as well but rules out older processors.
# -fexcess-precision=fast keeps a float constant a float, as GCC 12 has it (its only choice for
# C++): GCC 14's default, standard, gives 3.14f the long double value of 3.14, so double(3.14f)
# and every expression with a float constant would depend on the compiler.
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES -ffloat-store -fexcess-precision=fast")
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES -ffloat-store -fexcess-precision=fast")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -l:CRT_fp8.o")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The Qt prefix, unless given, is the one scripts/build-qtcore has finished.
get_filename_component(_orrery_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT ORRERY_QT_PREFIX)
    execute_process(COMMAND "${_orrery_source_dir}/scripts/build-qtcore" --print-prefix
                    OUTPUT_VARIABLE _orrery_qt_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _orrery_result ERROR_QUIET)
    if(_orrery_result EQUAL 0 AND EXISTS "${_orrery_qt_prefix}/.complete")
        set(ORRERY_QT_PREFIX "${_orrery_qt_prefix}" CACHE PATH "Static QtCore for Windows" FORCE)
    endif()
endif()
# try_compile projects read this file again; they need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORRERY_QT_PREFIX)

# With the package mode ONLY, a plain CMAKE_PREFIX_PATH would be looked up under the mingw sysroot,
# so the Qt prefix is a root of its own; the host's Qt is never seen.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${ORRERY_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under Wine in the harness that scripts/wine/harness starts for this build
# directory (scripts/test-windows does that).
set(CMAKE_CROSSCOMPILING_EMULATOR "${_orrery_source_dir}/scripts/wine/run;--state;${CMAKE_BINARY_DIR}/wine")
