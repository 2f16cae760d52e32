# 64-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake
# -DVORAN_MINGW_PREFIX=<unpacked voran-mingw-x86_64 prefix> (or the environment variable).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORAN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
