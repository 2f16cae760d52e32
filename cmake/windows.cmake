# The Windows build (MinGW-w64 cross build): the DLLs a Windows program needs beside it,
# laid out as windeployqt lays them (Qt DLLs next to the programs, plugins in folders
# named after their kind), once into the build's bin/ so the tests run under Wine, and
# once into the package (ZIP and NSIS installer).

# The voran prefix's parts, from the toolchain file, or found from Qt's own location.
if(NOT VORAN_MINGW_PREFIX)
  get_filename_component(VORAN_MINGW_PREFIX "${Qt6_DIR}/../../../.." ABSOLUTE)
endif()
set(_qt "${VORAN_MINGW_PREFIX}/qt")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
  set(_gcc_runtime libgcc_s_dw2-1.dll)
  set(_triple i686-w64-mingw32)
else()
  set(_gcc_runtime libgcc_s_seh-1.dll)
  set(_triple x86_64-w64-mingw32)
endif()
# MinGW's own runtime: the compiler's (C++ library, unwinder), the threads library, zlib.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_gcc_dir "${_libstdcxx}" DIRECTORY)
set(VORAN_WINDOWS_RUNTIME_DLLS
  "${_gcc_dir}/libstdc++-6.dll"
  "${_gcc_dir}/${_gcc_runtime}"
  "/usr/${_triple}/lib/libwinpthread-1.dll"
  "/usr/${_triple}/lib/zlib1.dll"
  "${VORAN_MINGW_PREFIX}/sqlite/bin/sqlite3.dll"
  "${VORAN_MINGW_PREFIX}/xlsxwriter/bin/libxlsxwriter.dll")
foreach(_m Core Gui Widgets Sql PrintSupport)
  list(APPEND VORAN_WINDOWS_RUNTIME_DLLS "${_qt}/bin/Qt6${_m}.dll")
endforeach()
# Plugins by folder: windows is the desktop platform, offscreen the headless one (tools,
# tests); direct2d and minimal are not used.
set(VORAN_WINDOWS_PLUGINS
  platforms/qwindows.dll platforms/qoffscreen.dll
  sqldrivers/qsqlite.dll
  styles/qwindowsvistastyle.dll
  imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll)
# The fonts the reports measure with when no system font does it (the offscreen platform on
# Windows reads fonts only from a folder): Liberation Sans has Arial's metrics.
file(GLOB VORAN_WINDOWS_FONTS /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-*.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-*.ttf)
set(_missing "")
foreach(_f IN LISTS VORAN_WINDOWS_RUNTIME_DLLS)
  if(NOT EXISTS "${_f}")
    list(APPEND _missing "${_f}")
  endif()
endforeach()
foreach(_p IN LISTS VORAN_WINDOWS_PLUGINS)
  if(NOT EXISTS "${_qt}/plugins/${_p}")
    list(APPEND _missing "${_qt}/plugins/${_p}")
  endif()
endforeach()
if(_missing OR NOT VORAN_WINDOWS_FONTS)
  message(FATAL_ERROR "Windows runtime files missing: ${_missing} ${VORAN_WINDOWS_FONTS}"
    " (scripts/bootstrap installs MinGW, zlib and fonts-liberation2)")
endif()

# Into the build: programs and tests in bin/ find them beside them.
set(_bin "${CMAKE_BINARY_DIR}/bin")
file(COPY ${VORAN_WINDOWS_RUNTIME_DLLS} DESTINATION "${_bin}")
foreach(_p IN LISTS VORAN_WINDOWS_PLUGINS)
  get_filename_component(_d "${_p}" DIRECTORY)
  file(COPY "${_qt}/plugins/${_p}" DESTINATION "${_bin}/${_d}")
endforeach()
file(COPY ${VORAN_WINDOWS_FONTS} DESTINATION "${_bin}/fonts")
# Qt's Brazilian Portuguese for its own dialogs (Debian's qt6-translations-l10n; the .qm
# files are the same on every system): Qt looks in translations/ beside its DLLs when they
# lie in the program's folder.
set(VORAN_WINDOWS_QT_TRANSLATION /usr/share/qt6/translations/qtbase_pt_BR.qm)
if(NOT EXISTS "${VORAN_WINDOWS_QT_TRANSLATION}")
  message(FATAL_ERROR "${VORAN_WINDOWS_QT_TRANSLATION} missing (scripts/bootstrap installs qt6-translations-l10n)")
endif()
file(COPY "${VORAN_WINDOWS_QT_TRANSLATION}" DESTINATION "${_bin}/translations")
if(VORAN_BUILD_TESTS)
  # The tests' own needs: QtTest, and DejaVu Sans, the desktop font the window-fit test
  # measures captions with (the offscreen platform reads fonts only from fonts/).
  file(COPY "${_qt}/bin/Qt6Test.dll" DESTINATION "${_bin}")
  file(GLOB _dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
  file(COPY ${_dejavu} DESTINATION "${_bin}/fonts")
endif()

# Into the package: one folder, the library, its programs and what they load.
install(FILES ${VORAN_WINDOWS_RUNTIME_DLLS} DESTINATION . COMPONENT runtime)
foreach(_p IN LISTS VORAN_WINDOWS_PLUGINS)
  get_filename_component(_d "${_p}" DIRECTORY)
  install(FILES "${_qt}/plugins/${_p}" DESTINATION "${_d}" COMPONENT runtime)
endforeach()
install(FILES ${VORAN_WINDOWS_FONTS} DESTINATION fonts COMPONENT runtime)
install(FILES /usr/share/doc/fonts-liberation2/copyright DESTINATION fonts RENAME LICENSE-liberation.txt COMPONENT runtime)
install(FILES "${VORAN_WINDOWS_QT_TRANSLATION}" DESTINATION translations COMPONENT runtime)
