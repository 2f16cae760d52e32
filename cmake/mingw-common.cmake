# Shared part of the MinGW-w64 toolchain files: Debian 12's MinGW-w64 GCC 12 (posix thread
# model: std::thread and std::mutex need it) and a voran Windows prefix holding qt/ sqlite/
# xlsxwriter/ gtest/ (scripts/windows unpacks one from the shared toolchain archives).
# The including file sets VORAN_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
#
# The prefix is the CMake variable VORAN_MINGW_PREFIX, else the environment variable of that
# name. Target libraries come only from the MinGW sysroot and that prefix, never from Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VORAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORAN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VORAN_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB ${VORAN_MINGW_TRIPLE}-ranlib)

if(NOT VORAN_MINGW_PREFIX AND NOT "$ENV{VORAN_MINGW_PREFIX}" STREQUAL "")
  set(VORAN_MINGW_PREFIX "$ENV{VORAN_MINGW_PREFIX}")
endif()
if(NOT VORAN_MINGW_PREFIX OR NOT IS_DIRECTORY "${VORAN_MINGW_PREFIX}/qt/lib/cmake/Qt6")
  message(FATAL_ERROR "VORAN_MINGW_PREFIX must name an unpacked voran MinGW prefix (qt/ sqlite/ "
    "xlsxwriter/ gtest/); scripts/windows unpacks one. Got: '${VORAN_MINGW_PREFIX}'")
endif()
# try_compile() projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORAN_MINGW_PREFIX)
list(REMOVE_DUPLICATES CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)

set(_voran_parts "")
foreach(_part qt sqlite xlsxwriter gtest)
  list(APPEND _voran_parts "${VORAN_MINGW_PREFIX}/${_part}")
endforeach()
list(APPEND CMAKE_PREFIX_PATH ${_voran_parts})
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
# pkg-config (libxlsxwriter) sees only the Windows .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${VORAN_MINGW_PREFIX}/xlsxwriter/lib/pkgconfig:${VORAN_MINGW_PREFIX}/gtest/lib/pkgconfig:${VORAN_MINGW_PREFIX}/qt/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Qt's cross build runs the Linux moc, rcc and uic of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt for moc, rcc, uic")

set(CMAKE_FIND_ROOT_PATH /usr/${VORAN_MINGW_TRIPLE} ${_voran_parts})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Test programs and the gtest case listing run under Wine (cmake/wine-run passes the QT_*
# settings Wine would drop).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
