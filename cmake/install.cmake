# install.cmake — installing the game like any Linux game: the program, its data, the menu entry, the
# icon, the AppStream metadata and the manual page under the GNU folders of a prefix, and the Debian
# package of the same files (make install / make uninstall / make package).
#
# An installed program finds its data as ../share/lanternward from its own folder, so one tree
# works from any prefix and can be moved as a whole.
include(GNUInstallDirs)

# The version is the one the game shows in its caption ("Ver1.10a" in shell.cpp), so there is one.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/shell/shell.cpp lw_version_line REGEX "g_versionText\\[[0-9]+\\] = \"Ver[^\"]+\"")
string(REGEX REPLACE ".*\"Ver([^\"]+)\".*" "\\1" LW_VERSION "${lw_version_line}")
if(NOT LW_VERSION MATCHES "^[0-9][0-9A-Za-z.+~]*$")
  message(FATAL_ERROR "src/shell/shell.cpp: g_versionText must read \"Ver<version>\", found '${lw_version_line}'")
endif()
set(LW_RELEASE_DATE 2026-12-15)   # the day of that version: metadata, manual page and changelog
set(LW_APP_ID org.lanternward.lanternward)
set(LW_METADATA_LICENSE FSFAP)
set(LW_PROJECT_LICENSE LicenseRef-proprietary)
set(LW_SCREENSHOT_URL "https://lanternward.invalid/screenshots" CACHE STRING
    "Where docs/title.png and docs/stage.png (scripts/make-screenshots.sh) are published")
set(LW_PACKAGE_MAINTAINER "Lanternward developers <lanternward@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

set(lw_dist ${CMAKE_BINARY_DIR}/dist)
set(lw_desktop_src ${CMAKE_SOURCE_DIR}/content/desktop)
file(MAKE_DIRECTORY ${lw_dist})

# ---- Made at configure time: the metadata and the changelog -----------------------------------
execute_process(COMMAND date -u -R -d "${LW_RELEASE_DATE} 12:00" OUTPUT_VARIABLE LW_RELEASE_DATE_RFC
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${lw_desktop_src}/metainfo.xml.in ${lw_dist}/${LW_APP_ID}.metainfo.xml @ONLY)
configure_file(${lw_desktop_src}/changelog.in ${lw_dist}/changelog @ONLY)

# ---- Made at build time: the manual page, the icons, the compressed documents -----------------
add_executable(lw_manpage ${CMAKE_SOURCE_DIR}/tools/manpage/manpage.cpp ${CMAKE_SOURCE_DIR}/src/shell/command_line.cpp)
target_include_directories(lw_manpage PRIVATE ${CMAKE_SOURCE_DIR}/src)

set(lw_icon_sizes 16 32 48 64 128 256)
set(lw_icons ${lw_dist}/icons/hicolor/scalable/apps/lanternward.svg)
foreach(size ${lw_icon_sizes})
  list(APPEND lw_icons ${lw_dist}/icons/hicolor/${size}x${size}/apps/lanternward.png)
endforeach()

find_program(LW_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${lw_dist}/lanternward.6.gz
  COMMAND lw_manpage --version ${LW_VERSION} --date ${LW_RELEASE_DATE} --out ${lw_dist}/lanternward.6
  COMMAND ${LW_GZIP} -9nf ${lw_dist}/lanternward.6
  DEPENDS lw_manpage
  COMMENT "Writing the manual page from the option table"
  VERBATIM)
add_custom_command(
  OUTPUT ${lw_icons}
  COMMAND ui_art --content ${CMAKE_SOURCE_DIR}/content/ui_art --icons ${lw_dist}/icons
  DEPENDS ui_art ${CMAKE_SOURCE_DIR}/content/ui_art/palette.txt
  COMMENT "Drawing the icon from the soul lamp"
  VERBATIM)
add_custom_command(
  OUTPUT ${lw_dist}/changelog.gz
  COMMAND ${LW_GZIP} -9nfk ${lw_dist}/changelog
  DEPENDS ${lw_desktop_src}/changelog.in
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${lw_dist}/lanternward.6.gz ${lw_icons} ${lw_dist}/changelog.gz)

# ---- Install rules -------------------------------------------------------------------------
install(TARGETS lanternward RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/lanternward)
install(FILES ${lw_desktop_src}/lanternward.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${lw_dist}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${lw_dist}/${LW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${lw_dist}/lanternward.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${lw_desktop_src}/copyright ${lw_dist}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanternward)
set(CPACK_PACKAGE_VERSION ${LW_VERSION})
set(CPACK_PACKAGE_CONTACT "${LW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tower-defence game: guard the soul lamp with golem towers")
set(CPACK_PACKAGE_DESCRIPTION
    "Twenty souls float above a soul lamp, waiting for the crossing night.\n"
    "Shades rise out of the dark, walk the map to the lamp and try to carry\n"
    "the souls away. Tovra, the lamp's new warden, raises golem towers of\n"
    "eight kinds on the old tower floors to stop them. Twenty-two stages in\n"
    "five areas, each in a normal mode with the story told around the battle\n"
    "and a hard mode.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The texts are drawn with a Japanese gothic found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${lw_desktop_src}/postinst ${lw_desktop_src}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps the programs of its games section in /usr/games, which is on every user's PATH;
# from there ../share/lanternward is still /usr/share/lanternward.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_games_dir.cmake)
include(CPack)

# ---- make uninstall: every file an install to that prefix would write -------------------------
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_INSTALL_PREFIX}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)
