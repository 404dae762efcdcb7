# deb_games_dir.cmake — run by CPack on its staging folder before it builds the Debian package:
# the program moves from usr/bin to usr/games, where Debian keeps the programs of games.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT EXISTS "${staged}/usr/bin/lanternward")
  message(FATAL_ERROR "deb_games_dir.cmake: ${staged}/usr/bin/lanternward is missing")
endif()
file(MAKE_DIRECTORY "${staged}/usr/games")
file(RENAME "${staged}/usr/bin/lanternward" "${staged}/usr/games/lanternward")
file(GLOB left "${staged}/usr/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${staged}/usr/bin")
endif()
