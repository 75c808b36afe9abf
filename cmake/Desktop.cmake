# SPDX-License-Identifier: GPL-3.0-or-later
# The reader as a desktop program: its identity (application id and version,
# handed to the code through a generated header), the window icon built into
# the program, and what `cmake --install` puts where. The install rules are
# split into the components that become the Debian packages (Packaging.cmake):
# `reader`, `analyse` and `orchestra`, the sample database.
#
# The version has one source, project(VERSION ...) in the top CMakeLists.txt.

include(GNUInstallDirs)

set(KLANO_APP_ID org.klano.Reader)
set(KLANO_RELEASE_DATE 2026-12-13)
set(KLANO_PACKAGE_reader klano-reader)
set(KLANO_PACKAGE_analyse klano-analyse)
set(KLANO_PACKAGE_orchestra klano-orchestra)

set(klano_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(klano_icon_sizes 48 128 256)

# The sample orchestra's folder, which the folder chooser offers: seen from
# the installed program's folder, and in full under the prefix.
set(klano_orchestra_dir ${CMAKE_INSTALL_DATADIR}/klano-reader)
set(klano_orchestra_full_dir ${CMAKE_INSTALL_FULL_DATADIR}/klano-reader)
file(RELATIVE_PATH klano_orchestra_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${klano_orchestra_full_dir})

# --- identity and window icon ------------------------------------------------
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/app/Version.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/app/Version.h @ONLY)
target_include_directories(klano_app PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)

set(klano_icon_pngs "")
foreach(size ${klano_icon_sizes})
  list(APPEND klano_icon_pngs ${klano_data}/icons/${size}/${KLANO_APP_ID}.png)
endforeach()
# The same pictures the desktop shows in its menus; the program gives them to
# every window it opens (:/icons/<size>/<app-id>.png).
qt_add_resources(klano_app klano_icons PREFIX /icons BASE ${klano_data}/icons FILES ${klano_icon_pngs})

# --- install -----------------------------------------------------------------
install(TARGETS klano-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT reader)
install(FILES ${klano_data}/${KLANO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT reader)
configure_file(${klano_data}/${KLANO_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${KLANO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KLANO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT reader)
install(FILES ${klano_data}/icons/${KLANO_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT reader)
foreach(size ${klano_icon_sizes})
  install(FILES ${klano_data}/icons/${size}/${KLANO_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT reader)
endforeach()

install(TARGETS klano-analyse RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT analyse)

# The sample database, where the reader's manual page says it is.
install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/examples/klano ƒ"
  DESTINATION ${klano_orchestra_dir} COMPONENT orchestra
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The user guide, the manual pages, the packages' copyright files and
# changelog; then the Debian packages.
include(${CMAKE_CURRENT_LIST_DIR}/Docs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
