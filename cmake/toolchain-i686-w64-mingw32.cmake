# 32-bit Windows, the suite's bitness: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# -DVORAN_MINGW_PREFIX=<unpacked voran-mingw-i686 prefix> (or the environment variable).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORAN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
