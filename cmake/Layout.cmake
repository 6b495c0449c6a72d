# Where an install puts the program and its data. Debian's games live in
# games/ with their data in share/games/NAME; that is the layout whenever the
# prefix is /usr, as a distribution's build has it. Elsewhere (/usr/local,
# ~/.local) the program goes in bin/, which is on everyone's PATH.
#
# The program finds its data by the relative path between the two
# (MURKVALE_DATA_REL), so a prefix can still be moved as a whole.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(_murkvale_games ON)
else()
  set(_murkvale_games OFF)
endif()
option(MURKVALE_GAMES_DIRS "Install into games/ and share/games/murkvale (a distribution's layout)" ${_murkvale_games})
if(MURKVALE_GAMES_DIRS)
  set(MURKVALE_BINDIR games)
  set(MURKVALE_SHARE ${CMAKE_INSTALL_DATADIR}/games/murkvale)
else()
  set(MURKVALE_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(MURKVALE_SHARE ${CMAKE_INSTALL_DATADIR}/murkvale)
endif()
cmake_path(ABSOLUTE_PATH MURKVALE_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE MURKVALE_FULL_BINDIR)
cmake_path(ABSOLUTE_PATH MURKVALE_SHARE BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE MURKVALE_FULL_SHARE)
