# The reader as a desktop program: its identity (application id and version,
# handed to the code through a generated header), the window icon built into
# the program, what `cmake --install` puts where, and the Debian package that
# `cpack -G DEB` builds from the same install rules.
#
# The version has one source, project(VERSION ...) in the top CMakeLists.txt.

include(GNUInstallDirs)

set(KLANO_APP_ID org.klano.Reader)
set(KLANO_RELEASE_DATE 2026-12-13)
set(KLANO_HOMEPAGE "https://www.example.org/" CACHE STRING
  "Home page named in the AppStream metadata and the Debian package")
set(KLANO_SCREENSHOT_URL "https://www.example.org/klano-reader/docs" CACHE STRING
  "Where the screenshots of docs/ are published, for the AppStream metadata")

set(klano_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(klano_icon_sizes 48 128 256)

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
install(TARGETS klano-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${klano_data}/${KLANO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${klano_data}/${KLANO_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${KLANO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KLANO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${klano_data}/icons/${KLANO_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${klano_icon_sizes})
  install(FILES ${klano_data}/icons/${size}/${KLANO_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# --- Debian package ----------------------------------------------------------
set(CPACK_PACKAGE_NAME klano-reader)
set(CPACK_PACKAGE_VENDOR "KLANO Reader")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KLANO Reader <klano-reader@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the spectra of orchestral instrument tones")
set(CPACK_PACKAGE_DESCRIPTION "KLANO Reader shows the tones of the KLANO TIMBRE DATABASE, a collection of
orchestral instrument tones: the list of tones of an instrument, and for each
tone its harmonics as lines on a logarithmic frequency axis, with their levels
and, optionally, their phases. The interface is German.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY klano-reader)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KLANO_HOMEPAGE})
# The dependencies are those of the libraries the program links, as
# dpkg-shlibdeps finds them (needs dpkg-dev and file).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
